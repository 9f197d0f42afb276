#pragma once
// One scan of a camera frame: cut out the centre square (CropCentreSquare) and hand it to the
// engine with format 0 and the hints TRY_HARDER + TRY_HARDER_WITHOUT_ROTATION.

#include "Bitmap.h"

#include <string>

namespace ruvqr::app {

// The decoded text of the frame's centre square, or an empty text when the
// frame is empty or nothing was decoded. Engine exceptions pass out.
std::string ScanCentreSquare(const TBitmap &frame);

} // namespace ruvqr::app
