#pragma once
// One scan of a camera frame: cut out the centre square and hand it to the
// engine with format 0 and the hints TRY_HARDER + TRY_HARDER_WITHOUT_ROTATION.

#include "Bitmap.h"

#include <string>

namespace ruvqr::app {

// The centre square of `frame` (see CentreSquare), pixel for pixel; empty
// when the frame is.
TBitmap CropCentreSquare(const TBitmap &frame);

// The decoded text of the frame's centre square, or an empty text when the
// frame is empty or nothing was decoded. Engine exceptions pass out.
std::string ScanCentreSquare(const TBitmap &frame);

} // namespace ruvqr::app
