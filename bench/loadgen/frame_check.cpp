/*
 * Compares the opening bytes of a frame with the prefix across calls; a frame counts as bad once,
 * at its first wrong byte or when cut short.
 */
#include "bench/loadgen/frame_check.hpp"

namespace loadgen {

void FrameCheck::startFrame() {
  if (inFrame_ && !frameBad_ && matched_ < prefix.size()) ++badFrames_;
  inFrame_ = true;
  frameBad_ = false;
  matched_ = 0;
}

void FrameCheck::feed(std::string_view bytes) {
  while (!frameBad_ && matched_ < prefix.size() && !bytes.empty()) {
    if (bytes.front() != prefix[matched_]) {
      frameBad_ = true;
      ++badFrames_;
      return;
    }
    ++matched_;
    bytes.remove_prefix(1);
  }
}

}  // namespace loadgen
