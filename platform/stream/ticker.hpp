#pragma once

#include <chrono>
#include <cstdint>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/stream/timing_wheel.hpp"

namespace platform {

/// One event loop's clock for sleeping streams: a timing wheel driven by one timer. A sleeping
/// stream costs a node in a slot's list and no work until its slot is due; then the loop
/// resumes it inline. Slots are never early and at most a millisecond late.
class Ticker : public boost::asio::execution_context::service {
 public:
  using Clock = TimingWheel::Clock;
  using Sleeper = TimingWheel::Sleeper;

  static boost::asio::execution_context::id id;

  explicit Ticker(boost::asio::execution_context& context);
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  /// The ticker of the loop that runs `context`.
  static Ticker& of(boost::asio::io_context& context);

  /// Resumes `sleeper.task` on this loop once `pause` has passed.
  void sleep(Sleeper& sleeper, std::chrono::nanoseconds pause);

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
