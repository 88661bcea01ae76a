/*
 * Offers the stored nyan frames at the default pause under the name "nyan".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(nyan)

FrameList nyanFrames() { return nyanStoredFrames(); }

FrameType Nyan() { return DefaultFrameType(nyanFrames()); }

FLIPBOOK_STORED_SET(Nyan, "nyan")

}  // namespace frames
