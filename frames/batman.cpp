/*
 * Enters the embedded batman frames in the catalogue as "batman", with the default frame type.
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(batman)

FrameList BatmanFrames() { return batmanStoredFrames(); }

FrameType Batman() { return DefaultFrameType(BatmanFrames()); }

FLIPBOOK_STORED_SET(Batman, "batman")

}  // namespace frames
