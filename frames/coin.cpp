/*
 * Offers the stored coin frames at the default pause under the name "coin".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(coin)

FrameList coinFrames() { return coinStoredFrames(); }

FrameType Coin() { return DefaultFrameType(coinFrames()); }

FLIPBOOK_STORED_SET(Coin, "coin")

}  // namespace frames
