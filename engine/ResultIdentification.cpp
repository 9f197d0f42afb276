/*
 * Attaches the symbology identifier to a result and, where the content allows, the parsed GS1
 * data. The identifier selects the path: EAN/UPC numbers become a GTIN element string, identifiers
 * that announce element strings have the text parsed, and other QR Code and Data Matrix texts are
 * tried as a Digital Link. Both values travel as metadata, from which the two lookup functions at
 * the end read them back.
 */
#include "ResultIdentification.h"

#include "GS1/DigitalLink.h"
#include "GS1/GS1Metadata.h"
#include "OneD/UPCEReader.h"
#include "SymbologyIdentifier.h"

namespace ruvqr {

namespace {

void putElementStrings(TReadResult &result, GS1::TElementStrings elements, bool digitalLink) {
  result.putMetadata(TResultMetadataType::GS1_ELEMENT_STRINGS,
                     std::make_shared<GS1::IGS1Metadata>(std::move(elements), digitalLink));
}

void putIdentifier(TReadResult &result, const std::string &symbologyIdentifier) {
  result.putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                     TResultMetaData::CreateStringMetadata(symbologyIdentifier));
}

} // namespace

// A UPC-E number is first expanded to its UPC-A form, because the GTIN is built from the full
// number.
std::string GtinOf(const std::string &text, TBarcodeFormat format) {
  std::string digits = text;
  if (format == TBarcodeFormat::UPC_E)
    digits = OneD::TUPCEReader::convertUPCEtoUPCA(text);
  // Beyond 14 digits the unsigned subtraction below would wrap round to a huge count of zeros.
  if (digits.empty() || digits.size() > 14)
    return {};
  // The 8 digits "96385074" get six zeros in front: "00000096385074".
  return std::string(14 - digits.size(), '0') + digits;
}

void IdentifyResult(TReadResult &result, const std::string &symbologyIdentifier,
                    std::string_view elementString) {
  putIdentifier(result, symbologyIdentifier);
  if (TSymbologyIdentifier::carriesElementStrings(symbologyIdentifier))
    putElementStrings(result, GS1::ParseElementStrings(elementString), false);
}

void IdentifyResult(TReadResult &result, const std::string &symbologyIdentifier) {
  const std::string &text = result.text();
  const TBarcodeFormat format = result.BarcodeFormat();
  // Matches identifiers such as "]E0". The 13-digit text "4006381333931" becomes the GTIN
  // "04006381333931" and is parsed as "0104006381333931". Without a GTIN the result keeps the
  // identifier alone.
  if (symbologyIdentifier.size() == 3 && symbologyIdentifier[1] == 'E') {
    putIdentifier(result, symbologyIdentifier);
    const std::string gtin = GtinOf(text, format);
    if (!gtin.empty())
      putElementStrings(result, GS1::ParseElementStrings("01" + gtin), false);
    return;
  }
  if (TSymbologyIdentifier::carriesElementStrings(symbologyIdentifier)) {
    // A view into the result's own text; it stays valid because only metadata is changed below.
    std::string_view data = text;
    if (data.substr(0, 3) == "]C1")
      data.remove_prefix(3);
    IdentifyResult(result, symbologyIdentifier, data);
    return;
  }
  putIdentifier(result, symbologyIdentifier);
  if (format == TBarcodeFormat::QR_CODE || format == TBarcodeFormat::DATA_MATRIX)
    if (auto link = GS1::ParseDigitalLink(text))
      putElementStrings(result, std::move(*link), true);
}

std::unique_ptr<TReadResult> Identified(std::unique_ptr<TReadResult> result,
                                        const std::string &symbologyIdentifier) {
  if (result)
    IdentifyResult(*result, symbologyIdentifier);
  return result;
}

// The checked cast gives nullptr for a missing value or one of another kind, and both end in the
// empty string.
std::string SymbologyIdentifierOf(const TReadResult &result) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto value = std::dynamic_pointer_cast<IStringMetadata>(
            meta->Get(TResultMetadataType::SYMBOLOGY_IDENTIFIER)))
      return value->Value();
  return {};
}

namespace GS1 {

std::shared_ptr<const IGS1Metadata> GS1MetadataOf(const TReadResult &result) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    return std::dynamic_pointer_cast<const IGS1Metadata>(
        meta->Get(TResultMetadataType::GS1_ELEMENT_STRINGS));
  return nullptr;
}

} // namespace GS1

} // namespace ruvqr
