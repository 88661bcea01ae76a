#pragma once

#include <chrono>
#include <cstdint>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/stream/timing_wheel.hpp"

namespace platform {

/// One event loop's clock for sleeping streams: a timing wheel driven by one timer. A sleeping
/// stream costs a node in a slot's list and no work until its slot is due; then the loop
/// resumes it inline, with every other stream due in the same slot. A task is resumed within
/// half a slot of its due time, either way, and the timer's own delay after.
class Ticker : public boost::asio::execution_context::service {
 public:
  using Clock = TimingWheel::Clock;
  using Sleeper = TimingWheel::Sleeper;

  /// The length of the wheel's slots: what the loop serves in one pass.
  static constexpr auto slotLength = std::chrono::milliseconds(2);

  static boost::asio::execution_context::id id;

  explicit Ticker(boost::asio::execution_context& context);
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  /// The ticker of the loop that runs `context`.
  static Ticker& of(boost::asio::io_context& context);

  /// Resumes `sleeper.task` on this loop once `due` has come (see above).
  void sleepUntil(Sleeper& sleeper, Clock::time_point due);
  /// Now, as the tasks a tick resumes see it: the tick's own start, the same for all of them.
  Clock::time_point now() const { return ticking_ ? tickTime_ : Clock::now(); }

 private:
  void shutdown() override;
  void tick();
  void armAt(std::int64_t slot);

  boost::asio::steady_timer timer_;
  TimingWheel wheel_;
  Clock::time_point tickTime_;  ///< while ticking: the time the tick began
  std::int64_t armedFor_ = -1;  ///< the slot the timer is set for, or -1
  bool ticking_ = false;
};

}  // namespace platform
