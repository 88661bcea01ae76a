#pragma once

#include <chrono>
#include <optional>

namespace platform {

/// When a stream's frames fall due. Each is due one pause after the one before it was due, not
/// after that one's send returned, so lateness never adds up and the frames keep the pause
/// between them on average. A stream that has fallen more than a pause behind (its client
/// stopped reading, its loop was busy) does not catch up in a burst: its beat starts again
/// from now.
class Beat {
 public:
  using Clock = std::chrono::steady_clock;

  /// When the next frame is due, after `pause`, asked at `now`. The first is due a pause from
  /// now.
  Clock::time_point next(std::chrono::nanoseconds pause, Clock::time_point now) {
    Clock::time_point due = last_ ? *last_ + pause : now + pause;
    if (due < now) due = now + pause;
    last_ = due;
    return due;
  }

 private:
  std::optional<Clock::time_point> last_;  ///< when the last frame was due
};

}  // namespace platform
