#include "StructuredAppendJoin.h"
#include "ResultIdentification.h"

#include "SymbolOutline.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace ruvqr {

namespace {

struct TPart {
  int position = 0;
  int count = 0;
  int parity = 0;
};

std::optional<std::int32_t> integerMetadata(const TReadResult &result, TResultMetadataType key) {
  if (const TResultMetaData *meta = result.ResultMetaData())
    if (const auto value = std::dynamic_pointer_cast<IIntegerMetadata>(meta->Get(key)))
      return value->Value();
  return std::nullopt;
}

// The part a result is, when it is one: the sequence indicator holds the
// position (high four bits) and the number of parts less one (low four).
std::optional<TPart> partOf(const TReadResult &result) {
  if (result.BarcodeFormat() != TBarcodeFormat::QR_CODE)
    return std::nullopt;
  const auto sequence = integerMetadata(result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE);
  const auto parity = integerMetadata(result, TResultMetadataType::STRUCTURED_APPEND_PARITY);
  if (!sequence || !parity || *sequence < 0 || *sequence > 0xFF)
    return std::nullopt;
  const TPart part{*sequence >> 4, (*sequence & 0x0F) + 1, *parity};
  // A set has at least two parts.
  if (part.count < 2 || part.position >= part.count)
    return std::nullopt;
  return part;
}

} // namespace

std::vector<std::unique_ptr<TReadResult>>
InsertJoinedStructuredAppend(std::vector<std::unique_ptr<TReadResult>> results) {
  // (count, parity) -> the index of the first result of each position.
  std::map<std::pair<int, int>, std::map<int, std::size_t>> sets;
  for (std::size_t i = 0; i < results.size(); ++i)
    if (const auto part = partOf(*results[i]))
      sets[{part->count, part->parity}].emplace(part->position, i);

  // Joined results by the index of the part they go before.
  std::multimap<std::size_t, std::unique_ptr<TReadResult>> joined;
  for (const auto &[key, positions] : sets) {
    const auto [count, parity] = key;
    if (static_cast<int>(positions.size()) != count)
      continue;
    std::string text;
    TBytes bytes;
    TResultPointArray allPoints;
    std::size_t first = results.size();
    for (const auto &[position, index] : positions) {
      const TReadResult &part = *results[index];
      text += part.text();
      bytes.insert(bytes.end(), part.rawBytes().begin(), part.rawBytes().end());
      allPoints.insert(allPoints.end(), part.resultPoints().begin(), part.resultPoints().end());
      first = std::min(first, index);
    }
    const TOutlineBox box = OutlineBox(allPoints);
    TResultPointArray corners;
    if (!box.Empty())
      corners = {TResultPointHelpers::CreateResultPoint(box.left, box.top),
                 TResultPointHelpers::CreateResultPoint(box.left, box.bottom),
                 TResultPointHelpers::CreateResultPoint(box.right, box.bottom),
                 TResultPointHelpers::CreateResultPoint(box.right, box.top)};
    if (text.empty() && bytes.empty())
      continue;
    auto whole = std::make_unique<TReadResult>(std::move(text), std::move(bytes),
                                               std::move(corners), TBarcodeFormat::QR_CODE);
    whole->putMetadata(TResultMetadataType::STRUCTURED_APPEND_JOINED,
                       TResultMetaData::CreateIntegerMetadata(count));
    whole->putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY,
                       TResultMetaData::CreateIntegerMetadata(parity));
    // The first symbol's header (ECI, FNC1) governs the whole message, so
    // the joined text is identified as the first part is.
    const std::string identifier = SymbologyIdentifierOf(*results[positions.begin()->second]);
    if (!identifier.empty())
      IdentifyResult(*whole, identifier);
    joined.emplace(first, std::move(whole));
  }
  if (joined.empty())
    return results;

  std::vector<std::unique_ptr<TReadResult>> merged;
  merged.reserve(results.size() + joined.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto [begin, end] = joined.equal_range(i);
    for (auto it = begin; it != end; ++it)
      merged.push_back(std::move(it->second));
    merged.push_back(std::move(results[i]));
  }
  return merged;
}

} // namespace ruvqr
