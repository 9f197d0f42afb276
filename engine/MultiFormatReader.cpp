#include "MultiFormatReader.h"

#include "DeferredError.h"

#include <algorithm>
#include <array>

namespace ruvqr {

namespace {

// The order in which the readers of a POSSIBLE_FORMATS list are created,
// whatever the order of the list.
constexpr std::array kRestrictedOrder{TBarcodeFormat::CODE_128,    TBarcodeFormat::CODE_93,
                                      TBarcodeFormat::ITF,         TBarcodeFormat::QR_CODE,
                                      TBarcodeFormat::DATA_MATRIX, TBarcodeFormat::EAN_13,
                                      TBarcodeFormat::EAN_8,       TBarcodeFormat::UPC_A,
                                      TBarcodeFormat::UPC_E,       TBarcodeFormat::CODE_39};

// The readers tried when no format is named.
constexpr std::array kAllFormatsOrder{TBarcodeFormat::CODE_128, TBarcodeFormat::UPC_A,
                                      TBarcodeFormat::UPC_E,    TBarcodeFormat::EAN_13,
                                      TBarcodeFormat::EAN_8,    TBarcodeFormat::CODE_93,
                                      TBarcodeFormat::ITF,      TBarcodeFormat::CODE_39,
                                      TBarcodeFormat::QR_CODE,  TBarcodeFormat::DATA_MATRIX};

} // namespace

TMultiFormatReader::TMultiFormatReader(TReaderFactory factory) : FFactory(std::move(factory)) {
  if (!FFactory)
    FFactory = CreateReader;
}

void TMultiFormatReader::setHints(const TDecodeHints *value) {
  FreeReaders();
  FHints = value;
  TReaderList list;
  const auto add = [&](TBarcodeFormat format) {
    if (auto reader = FFactory(format, value))
      list.push_back(std::move(reader));
  };
  if (const auto *formats = HintFormats(value)) {
    for (const TBarcodeFormat format : kRestrictedOrder)
      if (std::find(formats->begin(), formats->end(), format) != formats->end())
        add(format);
  }
  // Named formats that have no reader count as not named.
  if (list.empty())
    for (const TBarcodeFormat format : kAllFormatsOrder)
      add(format);
  FReaders = std::move(list);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap &image) {
  setHints(nullptr);
  return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap &image,
                                                        const TDecodeHints *hints) {
  FHints = hints;
  return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap &image, bool WithHints) {
  (void)WithHints;
  return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::DecodeWithState(TBinaryBitmap &image) {
  if (!FReaders)
    setHints(nullptr);
  return decodeInternal(image);
}

TReadResults TMultiFormatReader::decodeMultiple(TBinaryBitmap &image) {
  TReadResults all = decodeMultiple(image, TReadPass::Plain);
  for (const TReadPass pass : {TReadPass::Retries, TReadPass::LastLook})
    for (auto &result : decodeMultiple(image, pass))
      all.push_back(std::move(result));
  return all;
}

TReadResults TMultiFormatReader::decodeMultiple(TBinaryBitmap &image, TReadPass pass) {
  TReadResults all;
  if (!FReaders)
    return all;
  // One reader's decoding error does not lose the other readers' symbols.
  TDeferredError error;
  for (const auto &reader : *FReaders) {
    reader->reset();
    const std::size_t before = all.size();
    error.Run([&] {
      if (auto *multiple = dynamic_cast<IMultipleReader *>(reader.get())) {
        for (auto &result : multiple->decodeMultiplePass(image, FHints, pass))
          if (result)
            all.push_back(std::move(result));
      } else if (auto result = reader->decodePass(image, FHints, pass)) {
        all.push_back(std::move(result));
      }
    });
    // What one reader found, the next ones need not look at again.
    for (std::size_t i = before; i < all.size(); ++i)
      image.AddKnownOutline(all[i]->resultPoints());
  }
  error.RaiseIfNothingFound(all.empty());
  return all;
}

void TMultiFormatReader::reset() {
  if (!FReaders)
    return;
  for (const auto &reader : *FReaders)
    reader->reset();
}

void TMultiFormatReader::FreeReaders() {
  FReaders.reset();
}

std::unique_ptr<TReadResult>
TMultiFormatReader::decodePass(TBinaryBitmap &image, const TDecodeHints *hints, TReadPass pass) {
  FHints = hints;
  return decodeInternal(image, pass);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodePass(TBinaryBitmap &image, TReadPass pass) {
  return decodeInternal(image, pass);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeInternal(TBinaryBitmap &image) {
  // Every reader's plain pass before any reader's retries, and those before
  // any reader's last look: a symbol that some reader finds cheaply does not
  // wait for the others' costly attempts.
  for (const TReadPass pass : {TReadPass::Plain, TReadPass::Retries, TReadPass::LastLook})
    if (auto result = decodeInternal(image, pass))
      return result;
  return nullptr;
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeInternal(TBinaryBitmap &image,
                                                                TReadPass pass) {
  if (!FReaders)
    return nullptr;
  TReaderList &readers = *FReaders;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    IReader &reader = *readers[i];
    reader.reset();
    auto result = reader.decodePass(image, FHints, pass);
    if (result) {
      // The reader that succeeded is tried first next time.
      const auto position = readers.begin() + static_cast<std::ptrdiff_t>(i);
      std::rotate(readers.begin(), position, position + 1);
      return result;
    }
  }
  return nullptr;
}

} // namespace ruvqr
