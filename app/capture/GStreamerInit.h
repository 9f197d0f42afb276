#pragma once
// One place that makes sure GStreamer is initialised before the capture
// layer touches it. Safe to call any number of times and from any thread.

#include <string>

namespace ruvqr::capture {

// Initialises GStreamer (idempotent). Returns false and fills `error` (when
// given) with a readable reason if GStreamer cannot be initialised.
bool InitGStreamer(std::string *error = nullptr);

} // namespace ruvqr::capture
