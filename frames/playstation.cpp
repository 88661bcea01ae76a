/*
 * Wraps the stored playstation frames as a source with the default pause, named "playstation".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(playstation)

FrameList playStationFrames() { return playstationStoredFrames(); }

FrameType PlayStation() { return DefaultFrameType(playStationFrames()); }

FLIPBOOK_STORED_SET(PlayStation, "playstation")

}  // namespace frames
