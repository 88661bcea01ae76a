/*
 * Plays the stored spidyswing frames in a loop at the default pause, as "spidyswing".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(spidyswing)

FrameList spidyframes() { return spidyswingStoredFrames(); }

FrameType Spidy() { return DefaultFrameType(spidyframes()); }

FLIPBOOK_STORED_SET(Spidy, "spidyswing")

}  // namespace frames
