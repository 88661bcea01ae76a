/*
 * Offers the stored donut frames at the default pause under the name "donut".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(donut)

FrameList DonutFrames() { return donutStoredFrames(); }

FrameType Donut() { return DefaultFrameType(DonutFrames()); }

FLIPBOOK_STORED_SET(Donut, "donut")

}  // namespace frames
