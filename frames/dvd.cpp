#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(dvd)

namespace {
// The recording was made at ten pictures a second.
constexpr std::chrono::nanoseconds dvdPause = std::chrono::milliseconds(100);
}  // namespace

FrameList dvdFrames() { return dvdStoredFrames(); }

FrameType Dvd() {
  return {DefaultGetFrame(dvdFrames()), DefaultGetLength(dvdFrames()), [] { return dvdPause; }};
}

FLIPBOOK_STORED_SET(Dvd, "dvd")

}  // namespace frames
