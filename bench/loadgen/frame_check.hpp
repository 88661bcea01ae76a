#pragma once

#include <cstdint>
#include <string_view>

namespace loadgen {

// Checks that every frame begins by clearing the screen and homing the cursor, so each frame
// draws over the last.
class FrameCheck {
 public:
  static constexpr std::string_view prefix = "\x1b[2J\x1b[H";

  /// A new frame begins; the one before is bad if it ended short of the prefix.
  void startFrame();
  /// The next bytes of the current frame, as a terminal would see them.
  void feed(std::string_view bytes);

  std::uint32_t badFrames() const { return badFrames_; }

 private:
  bool inFrame_ = false;
  bool frameBad_ = false;
  std::uint8_t matched_ = 0;
  std::uint32_t badFrames_ = 0;
};

}  // namespace loadgen
