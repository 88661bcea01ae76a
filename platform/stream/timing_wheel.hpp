#pragma once

#include <array>
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

/// When a loop's sleeping streams fall due, with no clock or timer of its own: a wheel of
/// one-millisecond slots, each a list of sleepers, and a list beside it for sleepers a turn of
/// the wheel or more ahead. Filing a sleeper and taking it when due cost a few pointer moves
/// whatever the number asleep. A sleeper is due in the slot where its pause ends, rounded up:
/// never taken before its pause has passed, and taken by the first look at or after that
/// slot's start.
class TimingWheel {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::int64_t slotCount = 1024;
  static constexpr auto slotLength = std::chrono::milliseconds(1);

  /// A suspended task waiting for its due time; it lives in the task and links into a slot.
  struct Sleeper {
    Sleeper* next = nullptr;
    std::int64_t slot = 0;
    std::coroutine_handle<> task;
  };

  /// Slots count from `epoch`.
  explicit TimingWheel(Clock::time_point epoch) : epoch_(epoch) {}
  TimingWheel(const TimingWheel&) = delete;
  TimingWheel& operator=(const TimingWheel&) = delete;

  /// Files `sleeper` to fall due once `pause` has passed from `now`; returns its slot.
  std::int64_t file(Sleeper& sleeper, Clock::time_point now, std::chrono::nanoseconds pause);
  /// The next sleeper due by `now`, taken off the wheel in the order of their slots; null once
  /// none is due. Sleepers filed between two calls are taken by the same look if they are due
  /// by `now`.
  Sleeper* takeDue(Clock::time_point now);
  /// The slot of the next look the wheel needs: the first slot that holds a sleeper, or the
  /// next turn, when sleepers a turn or more ahead move in; nothing when none sleeps.
  std::optional<std::int64_t> nextLook() const;
  /// When `slot` begins.
  Clock::time_point startOf(std::int64_t slot) const { return epoch_ + slot * slotLength; }
  /// Takes off one sleeper, due or not, for the loop's end; null once none sleeps.
  Sleeper* takeAny();

  std::size_t sleeping() const { return sleeping_; }

 private:
  struct Slot {
    Sleeper* head = nullptr;
    Sleeper* tail = nullptr;
  };

  std::int64_t slotAt(Clock::time_point time) const;
  void put(Sleeper& sleeper);
  void refileOverflow();

  Clock::time_point epoch_;
  std::int64_t cursor_ = 0;  ///< the first slot not yet looked at
  std::array<Slot, slotCount> slots_{};
  Slot overflow_;            ///< sleepers due a whole turn of the wheel or more ahead
  Sleeper* due_ = nullptr;   ///< the rest of the slot being taken
  std::size_t inWheel_ = 0;  ///< sleepers in the slots and in `due_`
  std::size_t sleeping_ = 0;
};

}  // namespace platform
