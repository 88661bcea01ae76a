/*
 * Enters the embedded bnr frames in the catalogue under two names, with default settings.
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(bnr)

FrameList BNRframes() { return bnrStoredFrames(); }

FrameType BNR() { return DefaultFrameType(BNRframes()); }

FLIPBOOK_STORED_SET(BNR, "bnr", "batman-running")

}  // namespace frames
