#pragma once
// The result of a scan, and the metadata values attached to it.

#include "BarcodeFormat.h"
#include "ByteSegments.h"
#include "ResultMetadataType.h"
#include "ResultPoint.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ruvqr {

// Common base of the metadata values. The kind of a value is found with a
// checked cast: std::dynamic_pointer_cast<IStringMetadata>(value) and so on,
// which gives nullptr for a value of another kind.
class IMetaData {
public:
  virtual ~IMetaData() = default;
};

class IStringMetadata : public IMetaData {
public:
  explicit IStringMetadata(std::string value) : FValue(std::move(value)) {}
  const std::string &Value() const { return FValue; }

private:
  const std::string FValue;
};

class IIntegerMetadata : public IMetaData {
public:
  explicit IIntegerMetadata(std::int32_t value) : FValue(value) {}
  std::int32_t Value() const { return FValue; }

private:
  const std::int32_t FValue;
};

class IByteSegmentsMetadata : public IMetaData {
public:
  explicit IByteSegmentsMetadata(std::shared_ptr<IByteSegments> value) : FValue(std::move(value)) {}
  const std::shared_ptr<IByteSegments> &Value() const { return FValue; }

private:
  const std::shared_ptr<IByteSegments> FValue;
};

using TStringMetadata = IStringMetadata;
using TIntegerMetadata = IIntegerMetadata;
using TByteSegmentsMetadata = IByteSegmentsMetadata;

// Dictionary from metadata key to value.
class TResultMetaData {
public:
  using TMap = std::map<TResultMetadataType, std::shared_ptr<IMetaData>>;

  static std::shared_ptr<IMetaData> CreateStringMetadata(std::string value);
  static std::shared_ptr<IMetaData> CreateIntegerMetadata(std::int32_t value);
  static std::shared_ptr<IMetaData>
  CreateByteSegmentsMetadata(std::shared_ptr<IByteSegments> value);

  // Adds the pair, replacing a value of the same key.
  void Put(TResultMetadataType key, std::shared_ptr<IMetaData> value);
  bool ContainsKey(TResultMetadataType key) const { return FItems.count(key) != 0; }
  // The value of the key, or nullptr.
  std::shared_ptr<IMetaData> Get(TResultMetadataType key) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TMap &Items() const { return FItems; }

private:
  TMap FItems;
};

// The decoded symbol: text, raw bytes, the points that locate it, its format
// and metadata. Owned by whoever receives it (std::unique_ptr).
class TReadResult {
public:
  using TTimeStamp = std::chrono::system_clock::time_point;

  // Raises EArgumentException "Text and bytes are null." when both the text
  // and the raw bytes are empty. The time stamp is the current time.
  TReadResult(std::string text, TBytes rawBytes, TResultPointArray resultPoints,
              TBarcodeFormat format);
  TReadResult(std::string text, TBytes rawBytes, TResultPointArray resultPoints,
              TBarcodeFormat format, TTimeStamp timeStamp);

  const std::string &text() const { return FText; }
  void setText(std::string value) { FText = std::move(value); }
  const TBytes &rawBytes() const { return FRawBytes; }
  void setRawBytes(TBytes value) { FRawBytes = std::move(value); }
  const TResultPointArray &resultPoints() const { return FResultPoints; }
  void setResultPoints(TResultPointArray value) { FResultPoints = std::move(value); }
  TTimeStamp timeStamp() const { return FTimeStamp; }
  TBarcodeFormat BarcodeFormat() const { return FFormat; }

  // The metadata dictionary; nullptr until the first value is put.
  const TResultMetaData *ResultMetaData() const { return FResultMetadata.get(); }
  // Replaces the dictionary (nullptr removes it).
  void setResultMetaData(std::unique_ptr<TResultMetaData> value);
  // Creates the dictionary on first use; replaces a value of the same key.
  void putMetadata(TResultMetadataType type, std::shared_ptr<IMetaData> value);
  // Copies every pair of `metaData` (add or replace); nothing for nullptr.
  void putAllMetaData(const TResultMetaData *metaData);
  // Without points yet the points become `newPoints`; otherwise non-empty
  // `newPoints` are appended after the old ones.
  void addResultPoints(const TResultPointArray &newPoints);

  // The text, or "[N bytes]" when the text is empty.
  std::string ToString() const;

private:
  std::string FText;
  TTimeStamp FTimeStamp;
  std::unique_ptr<TResultMetaData> FResultMetadata;
  TBytes FRawBytes;
  TResultPointArray FResultPoints;
  TBarcodeFormat FFormat;
};

} // namespace ruvqr
