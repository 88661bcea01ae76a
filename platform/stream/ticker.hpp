#pragma once

#include <array>
#include <chrono>
#include <coroutine>
#include <cstdint>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace platform {

/// One event loop's clock for sleeping streams: a timing wheel of one-millisecond slots driven by
/// one timer. A sleeping stream costs a node in a slot's list and no work until its slot is due;
/// then the loop resumes it inline. Slots are never early and at most a millisecond late.
class Ticker : public boost::asio::execution_context::service {
 public:
  using Clock = std::chrono::steady_clock;

  /// A suspended task waiting for its due time; it lives in the task and links into a slot.
  struct Sleeper {
    Sleeper* next = nullptr;
    std::int64_t slot = 0;
    std::coroutine_handle<> task;
  };

  static boost::asio::execution_context::id id;

  explicit Ticker(boost::asio::execution_context& context);
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  /// The ticker of the loop that runs `context`.
  static Ticker& of(boost::asio::io_context& context);

  /// Resumes `sleeper.task` on this loop once `pause` has passed.
  void sleep(Sleeper& sleeper, std::chrono::nanoseconds pause);

 private:
  static constexpr std::int64_t slotCount = 1024;
  static constexpr auto slotLength = std::chrono::milliseconds(1);

  struct Slot {
    Sleeper* head = nullptr;
    Sleeper* tail = nullptr;
  };

  void shutdown() override;
  std::int64_t slotAt(Clock::time_point time) const;
  void file(Sleeper& sleeper);
  void tick(Clock::time_point now);
  void refileOverflow();
  void arm();
  void armAt(std::int64_t slot);

  boost::asio::steady_timer timer_;
  Clock::time_point epoch_;
  Clock::time_point tickTime_;  ///< while ticking: the time the tick began
  std::int64_t cursor_;         ///< the first slot not yet run
  std::int64_t armedFor_ = -1;  ///< the slot the timer is set for, or -1
  bool ticking_ = false;
  std::array<Slot, slotCount> slots_{};
  Slot overflow_;  ///< sleepers due a whole turn of the wheel or more ahead
  std::size_t inWheel_ = 0;
  std::size_t sleeping_ = 0;
};

}  // namespace platform
