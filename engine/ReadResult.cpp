/*
 * Builds scan results and keeps their metadata in a dictionary that is created when first needed.
 * Metadata values are made by the Create functions, which return them as the common base, and are
 * attached through the result, which passes them on to its dictionary. They are held by shared
 * pointers, so copying pairs between dictionaries shares the value objects.
 */
#include "ReadResult.h"

#include "Exceptions.h"

namespace ruvqr {

std::shared_ptr<IMetaData> TResultMetaData::CreateStringMetadata(std::string value) {
  return std::make_shared<IStringMetadata>(std::move(value));
}

std::shared_ptr<IMetaData> TResultMetaData::CreateIntegerMetadata(std::int32_t value) {
  return std::make_shared<IIntegerMetadata>(value);
}

std::shared_ptr<IMetaData>
TResultMetaData::CreateByteSegmentsMetadata(std::shared_ptr<IByteSegments> value) {
  return std::make_shared<IByteSegmentsMetadata>(std::move(value));
}

void TResultMetaData::Put(TResultMetadataType key, std::shared_ptr<IMetaData> value) {
  FItems[key] = std::move(value);
}

std::shared_ptr<IMetaData> TResultMetaData::Get(TResultMetadataType key) const {
  // find leaves the map as it is; operator[] would add an empty entry, and ContainsKey would then
  // be true for it.
  const auto it = FItems.find(key);
  return it == FItems.end() ? nullptr : it->second;
}

TReadResult::TReadResult(std::string text, TBytes rawBytes, TResultPointArray resultPoints,
                         TBarcodeFormat format)
    : TReadResult(std::move(text), std::move(rawBytes), std::move(resultPoints), format,
                  std::chrono::system_clock::now()) {}

TReadResult::TReadResult(std::string text, TBytes rawBytes, TResultPointArray resultPoints,
                         TBarcodeFormat format, TTimeStamp timeStamp)
    : FText(std::move(text)), FTimeStamp(timeStamp), FRawBytes(std::move(rawBytes)),
      FResultPoints(std::move(resultPoints)), FFormat(format) {
  // Tests the members because the parameters have been moved from by now. One of the two is
  // enough: text without bytes passes, and so do bytes without text.
  if (FText.empty() && FRawBytes.empty())
    throw EArgumentException("Text and bytes are null.");
}

void TReadResult::setResultMetaData(std::unique_ptr<TResultMetaData> value) {
  FResultMetadata = std::move(value);
}

void TReadResult::putMetadata(TResultMetadataType type, std::shared_ptr<IMetaData> value) {
  if (!FResultMetadata)
    FResultMetadata = std::make_unique<TResultMetaData>();
  FResultMetadata->Put(type, std::move(value));
}

void TReadResult::putAllMetaData(const TResultMetaData *metaData) {
  if (metaData == nullptr)
    return;
  if (metaData == FResultMetadata.get())
    return;
  // Even an empty source creates the dictionary, so ResultMetaData() is not nullptr afterwards.
  if (!FResultMetadata)
    FResultMetadata = std::make_unique<TResultMetaData>();
  // Keys that the source lacks keep their present values.
  for (const auto &[key, value] : metaData->Items())
    FResultMetadata->Put(key, value);
}

void TReadResult::addResultPoints(const TResultPointArray &newPoints) {
  if (FResultPoints.empty()) {
    FResultPoints = newPoints;
    return;
  }
  FResultPoints.insert(FResultPoints.end(), newPoints.begin(), newPoints.end());
}

std::string TReadResult::ToString() const {
  if (!FText.empty())
    return FText;
  // With no text and 12 raw bytes this gives "[12 bytes]".
  return "[" + std::to_string(FRawBytes.size()) + " bytes]";
}

} // namespace ruvqr
