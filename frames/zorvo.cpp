/*
 * Offers one set of stored frames under two names, "zorvo" and "can-you-hear-me".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(zorvo)

FrameList zorvoFrames() { return zorvoStoredFrames(); }

FrameType Zorvo() { return DefaultFrameType(zorvoFrames()); }

FLIPBOOK_STORED_SET(Zorvo, "zorvo", "can-you-hear-me")

}  // namespace frames
