/*
 * Offers the stored parrot frames at the default pause under the name "parrot".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(parrot)

FrameList parrotFrames() { return parrotStoredFrames(); }

FrameType Parrot() { return DefaultFrameType(parrotFrames()); }

FLIPBOOK_STORED_SET(Parrot, "parrot")

}  // namespace frames
