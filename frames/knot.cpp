/*
 * Offers one set of stored frames under two names, "knot" and "torus-knot".
 */
#include "frames/art.hpp"
#include "frames/frames.hpp"

namespace frames {

FLIPBOOK_EMBEDDED_ART(knot)

FrameList KnotFrames() { return knotStoredFrames(); }

FrameType TorusKnot() { return DefaultFrameType(KnotFrames()); }

FLIPBOOK_STORED_SET(TorusKnot, "knot", "torus-knot")

}  // namespace frames
