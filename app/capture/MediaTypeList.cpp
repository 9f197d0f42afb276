/*
 * Expands device caps into a flat list of distinct, fixed media types and looks entries up by
 * index or description. Fill takes the caps from a device and passes them to FillFromCaps, which
 * clears the old entries, skips structures that are not in system memory and hands the rest to
 * Expand. Expand reduces each field to a set of values through the helpers, then combines them.
 * Ranges collapse to one value near the preferred size or rate, so a range adds a single choice,
 * not one per possible value.
 */
#include "capture/MediaTypeList.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ruvqr::capture {

namespace {

constexpr int PreferredWidth = 640;
constexpr int PreferredHeight = 480;
constexpr int PreferredFps = 30;

// The member values of a field: a fixed value gives itself, a list each of
// its members; anything else (ranges included) goes through `single`.
template <typename T, typename F> std::vector<T> FieldValues(const GValue *value, F single) {
  std::vector<T> values;
  if (value == nullptr)
    return values;
  // Members that `single` cannot convert are left out, and the others in the list are kept.
  if (GST_VALUE_HOLDS_LIST(value)) {
    for (guint i = 0; i < gst_value_list_get_size(value); ++i)
      if (const auto one = single(gst_value_list_get_value(value, i)))
        values.push_back(*one);
  } else if (const auto one = single(value)) {
    values.push_back(*one);
  }
  return values;
}

std::optional<int> IntValue(const GValue *value, int preferred) {
  if (G_VALUE_HOLDS_INT(value))
    return g_value_get_int(value);
  if (GST_VALUE_HOLDS_INT_RANGE(value)) {
    const int low = gst_value_get_int_range_min(value);
    const int high = gst_value_get_int_range_max(value);
    const int step = std::max(1, gst_value_get_int_range_step(value));
    if (preferred <= low)
      return low;
    // The upper bound may not lie on a step, so this goes back to the last value that does: 100 to
    // 350 by 100 gives 300.
    if (preferred >= high)
      return high - (high - low) % step;
    // Finds the steps on either side of the preferred value and takes the nearer, the lower one on
    // a tie. For 48 to 1920 by 48 and 640, below is 624 and above is 672, so 624 wins. The 64-bit
    // type keeps below + step from overflowing near the top of int.
    const std::int64_t below = low + static_cast<std::int64_t>(preferred - low) / step * step;
    const std::int64_t above = below + step <= high ? below + step : below;
    return static_cast<int>(preferred - below <= above - preferred ? below : above);
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> FractionValue(const GValue *value) {
  if (GST_VALUE_HOLDS_FRACTION(value))
    return std::pair(gst_value_get_fraction_numerator(value),
                     gst_value_get_fraction_denominator(value));
  if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
    const GValue *low = gst_value_get_fraction_range_min(value);
    const GValue *high = gst_value_get_fraction_range_max(value);
    GValue preferred = G_VALUE_INIT;
    g_value_init(&preferred, GST_TYPE_FRACTION);
    gst_value_set_fraction(&preferred, PreferredFps, 1);
    const int belowLow = gst_value_compare(&preferred, low);
    const int aboveHigh = gst_value_compare(&preferred, high);
    g_value_unset(&preferred);
    // Clamps 30 fps into the range: 5 to 15 gives 15, 60 to 120 gives 60, and 15 to 60 gives 30.
    // The bounds are plain fractions, so the recursion goes one level deep.
    if (belowLow == GST_VALUE_LESS_THAN)
      return FractionValue(low);
    if (aboveHigh == GST_VALUE_GREATER_THAN)
      return FractionValue(high);
    return std::pair(PreferredFps, 1);
  }
  return std::nullopt;
}

std::optional<std::string> RawFormatValue(const GValue *value) {
  if (!G_VALUE_HOLDS_STRING(value) || g_value_get_string(value) == nullptr)
    return std::nullopt;
  const std::string name = g_value_get_string(value);
  // Only formats videoconvert can turn into BGR.
  const GstVideoFormat format = gst_video_format_from_string(name.c_str());
  if (format == GST_VIDEO_FORMAT_UNKNOWN || format == GST_VIDEO_FORMAT_ENCODED)
    return std::nullopt;
  return name;
}

// Absent features count as system memory. ANY features are refused, as are structures in other
// memory such as DMABuf.
bool IsSystemMemory(const GstCapsFeatures *features) {
  return features == nullptr ||
         (!gst_caps_features_is_any(features) &&
          gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY));
}

void Expand(const GstStructure *structure, std::vector<TMediaType> &out) {
  const std::string media = gst_structure_get_name(structure);
  const bool jpeg = media == TMediaType::Jpeg;
  if (!jpeg && media != TMediaType::RawVideo)
    return;

  std::vector<std::string> formats;
  if (jpeg)
    formats.emplace_back("MJPG");
  else
    formats =
        FieldValues<std::string>(gst_structure_get_value(structure, "format"), RawFormatValue);
  const auto widths = FieldValues<int>(gst_structure_get_value(structure, "width"),
                                       [](const GValue *v) { return IntValue(v, PreferredWidth); });
  const auto heights =
      FieldValues<int>(gst_structure_get_value(structure, "height"),
                       [](const GValue *v) { return IntValue(v, PreferredHeight); });
  auto rates = FieldValues<std::pair<int, int>>(gst_structure_get_value(structure, "framerate"),
                                                FractionValue);
  // Only an absent field yields the 0/1 entry, which stands for no stated rate. A framerate field
  // that is present but gives no usable value leaves `rates` empty, and the structure then adds
  // nothing.
  if (!gst_structure_has_field(structure, "framerate"))
    rates.emplace_back(0, 1);

  for (const auto &format : formats)
    for (const int width : widths)
      for (const int height : heights)
        for (const auto &[numerator, denominator] : rates) {
          // A zero numerator passes, so the 0/1 entry survives this check.
          if (width <= 0 || height <= 0 || numerator < 0 || denominator <= 0)
            continue;
          TMediaType type{media, format, width, height, numerator, denominator};
          // Structures can overlap once ranges are fixed, for example when one lists 640 and
          // another has a range that contains it. The first occurrence keeps its place in the
          // order.
          if (std::find(out.begin(), out.end(), type) == out.end())
            out.push_back(std::move(type));
        }
}

} // namespace

void TMediaTypeList::Fill(const TVideoDevice &device) {
  const TCapsPtr caps = device.Caps();
  FillFromCaps(caps.get());
}

void TMediaTypeList::FillFromCaps(const GstCaps *caps) {
  // Clears before the early return, so null or ANY caps leave an empty list and not the previous
  // device's entries.
  FItems.clear();
  if (caps == nullptr || gst_caps_is_any(caps))
    return;
  for (guint i = 0; i < gst_caps_get_size(caps); ++i)
    if (IsSystemMemory(gst_caps_get_features(caps, i)))
      Expand(gst_caps_get_structure(caps, i), FItems);
}

const TMediaType &TMediaTypeList::Item(int i) const {
  // Static, so the returned reference stays valid after the call. A reference to a real item lasts
  // only until the list is filled or cleared again.
  static const TMediaType none;
  if (i < 0 || i >= Count())
    return none;
  return FItems[static_cast<std::size_t>(i)];
}

std::string TMediaTypeList::Description(int i) const {
  // Checked here as well because the empty item from Item() would describe itself as "0 x 0"
  // instead of giving an empty string.
  if (i < 0 || i >= Count())
    return {};
  return Item(i).Description();
}

// Descriptions round the rate, so different types can share one: 30000/1001 and 2997/100 both read
// "29.97". The earlier entry is returned in that case.
int TMediaTypeList::IndexOfDescription(const std::string &description) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<std::size_t>(i)].Description() == description)
      return i;
  return -1;
}

} // namespace ruvqr::capture
