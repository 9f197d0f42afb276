/*
 * Renders a media type in two forms: a display line and the GStreamer caps that request it. Both
 * leave out the frame rate when its numerator is not positive, and both depend on PixelFormat,
 * which for JPEG is only a label and never enters the caps.
 */
#include "capture/MediaType.h"

#include <cstdint>
#include <string>

namespace ruvqr::capture {

namespace {

// Frame rate as text without the C locale's help: "30", "29.97", "7.5".
std::string FrameRateText(int numerator, int denominator) {
  if (denominator <= 0)
    return "0";
  if (numerator % denominator == 0)
    return std::to_string(numerator / denominator);
  // Rounds to the nearest hundredth in 64 bits, as numerator * 100 can overflow an int. 30000/1001
  // gives 3000500 / 1001 = 2997, shown as "29.97".
  const std::int64_t hundredths =
      (static_cast<std::int64_t>(numerator) * 100 + denominator / 2) / denominator;
  std::string text = std::to_string(hundredths / 100);
  const auto fraction = static_cast<int>(hundredths % 100);
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    // Drops a trailing zero: 15/2 gives 750 hundredths, so the text is "7.5", not "7.50".
    if (fraction % 10 != 0)
      text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

} // namespace

std::string TMediaType::Description() const {
  std::string text = std::to_string(Width) + " x " + std::to_string(Height) + "  " + PixelFormat;
  if (FpsNumerator > 0)
    text += "  " + FrameRateText(FpsNumerator, FpsDenominator) + " fps";
  return text;
}

TCapsPtr TMediaType::Caps() const {
  GstStructure *structure = gst_structure_new(Media.c_str(), "width", G_TYPE_INT, Width, "height",
                                              G_TYPE_INT, Height, nullptr);
  if (!IsJpeg())
    gst_structure_set(structure, "format", G_TYPE_STRING, PixelFormat.c_str(), nullptr);
  // A device that states no frame rate gets none asked of it.
  if (FpsNumerator > 0)
    gst_structure_set(structure, "framerate", GST_TYPE_FRACTION, FpsNumerator, FpsDenominator,
                      nullptr);
  // The new caps take ownership of the structure, so it is not freed here.
  return TCapsPtr(gst_caps_new_full(structure, nullptr));
}

} // namespace ruvqr::capture
