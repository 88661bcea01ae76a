/*
 * Offers the stored quaz frames at the default pause under the name "quaz".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(quaz)

FrameList quazFrame() { return quazStoredFrames(); }

FrameType QUAZ() { return DefaultFrameType(quazFrame()); }

FLIPBOOK_STORED_SET(QUAZ, "quaz")

}  // namespace frames
