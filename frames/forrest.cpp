/*
 * Plays the stored forrest frames in a loop at the default pause, as "forrest".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(forrest)

FrameList forrestFrames() { return forrestStoredFrames(); }

FrameType Forrest() { return DefaultFrameType(forrestFrames()); }

FLIPBOOK_STORED_SET(Forrest, "forrest")

}  // namespace frames
