#pragma once
// The capture graph: a GstPipeline built element by element
//   device element -> capsfilter (chosen media type) -> [jpegdec] ->
//   videoconvert -> capsfilter (BGR) -> appsink (max-buffers 1, drop, no sync)
// It lives on one thread (the window's main thread). Errors from the bus stop
// the graph and are reported with a readable reason: through the callback
// set with SetOnError and through LastError(). Bus messages are read whenever
// State(), Poll() or Grab() is called; no GLib main loop is needed.

#include "capture/GstRef.h"
#include "capture/MediaType.h"
#include "capture/SampleGrabber.h"
#include "capture/VideoDevice.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ruvqr::capture {

enum class TGraphState { gsStopped, gsPlaying };

// What went wrong, so that the window can say what to do about it.
enum class TCaptureErrorKind {
  None,
  GStreamerUnusable, // GStreamer itself cannot be initialised
  NothingSelected,   // no device or no media type given
  MissingElement,    // a GStreamer element (plugin) is not installed
  CannotOpen,        // the device's element cannot be made
  MediaTypeRefused,  // the device does not deliver the chosen media type
  DeviceBusy,        // another program holds the device
  DeviceFailed,      // the device reported an error while starting or playing
  StreamEnded,       // the device stopped delivering frames
};

struct TCaptureFailure {
  TCaptureErrorKind Kind = TCaptureErrorKind::None;
  std::string Device;  // friendly name of the device, empty when none
  std::string Element; // the missing element, for MissingElement (may be empty)
  std::string Package; // the Debian package that holds it (may be empty)
  std::string Detail;  // GStreamer's own (English) text, for the log
};

// The Debian package that installs the GStreamer element `factory`; empty
// when it is not one the capture layer uses.
std::string PackageOfElement(const std::string &factory);

class TCaptureGraph {
public:
  using TErrorCallback = std::function<void(const std::string &reason)>;

  TCaptureGraph() = default;
  ~TCaptureGraph();
  TCaptureGraph(const TCaptureGraph &) = delete;
  TCaptureGraph &operator=(const TCaptureGraph &) = delete;

  // Clears the graph, then builds it for `device` delivering `type` and sets
  // it playing. Returns false when it cannot be built or started; the graph is
  // then cleared and the reason reported like a bus error.
  bool Start(const TVideoDevice &device, const TMediaType &type);
  // Stops and clears the graph (releases the device). Safe when already clear.
  void Clear();

  // Reads pending bus messages (an error stops the graph), then tells whether
  // the graph is playing (or on its way to playing).
  TGraphState State();
  bool Playing() { return State() == TGraphState::gsPlaying; }
  // Reads pending bus messages. Returns true when an error stopped the graph.
  bool Poll();

  // Copies the newest frame into `bitmap` (see TSampleGrabber::Grab); empty
  // and false when the graph is not playing or has no frame yet.
  bool Grab(TBitmap &bitmap, std::chrono::milliseconds timeout = std::chrono::milliseconds(10));
  TSampleGrabber &Grabber() { return FGrabber; }

  // Which run of the graph frames come from now: a new number whenever a
  // graph is built or torn down (Start, Clear, an error that stops it), the
  // same while one graph plays. Work begun on a frame can tell by it whether
  // the capture that frame came from has ended since.
  std::uint64_t Run() const { return FRun; }

  // Frame size of the media type of the current (or last) Start.
  int Width() const { return FType.Width; }
  int Height() const { return FType.Height; }

  // Reason of the last error ("<device name>: <message>"); empty when none
  // happened since the last ClearError() or successful Start().
  const std::string &LastError() const { return FLastError; }
  // The last error as a kind and its particulars; Kind None when none.
  const TCaptureFailure &LastFailure() const { return FLastFailure; }
  void ClearError() {
    FLastError.clear();
    FLastFailure = TCaptureFailure{};
  }
  // Called on the thread that calls Start/State/Poll/Grab, after the graph
  // has been stopped, with the same text as LastError().
  void SetOnError(TErrorCallback callback) { FOnError = std::move(callback); }

private:
  bool Build(const TVideoDevice &device, const TMediaType &type);
  void Fail(TCaptureErrorKind kind, const std::string &reason, const std::string &element = {});

  TGstRef<GstElement> FPipeline;
  TGstRef<GstBus> FBus;
  TSampleGrabber FGrabber;
  TMediaType FType;
  std::string FDeviceName;
  std::string FLastError;
  TCaptureFailure FLastFailure;
  TErrorCallback FOnError;
  std::uint64_t FRun = 0;
};

} // namespace ruvqr::capture
