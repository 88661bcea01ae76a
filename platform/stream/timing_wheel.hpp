#pragma once

#include <array>
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

/// When a loop's sleeping streams fall due, with no clock or timer of its own: a wheel of slots
/// of one length, each a list of sleepers, and a list beside it for sleepers a turn of the
/// wheel or more ahead. Filing a sleeper and taking it when due cost a few pointer moves
/// whatever the number asleep. A sleeper falls in the slot whose start is nearest its due
/// time, and is taken by the first look at or after that start: so at most half a slot before
/// it is due, and half a slot after, less the look's own delay. The rounding is the same for
/// every due time a whole number of slots apart, so a beat of such a period is kept exactly.
class TimingWheel {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::int64_t slotCount = 1024;

  /// A suspended task waiting for its due time; it lives in the task and links into a slot.
  struct Sleeper {
    Sleeper* next = nullptr;
    std::int64_t slot = 0;
    std::coroutine_handle<> task;
  };

  /// Slots of `slotLength` count from `epoch`.
  TimingWheel(Clock::time_point epoch, Clock::duration slotLength)
      : epoch_(epoch), slotLength_(slotLength) {}
  TimingWheel(const TimingWheel&) = delete;
  TimingWheel& operator=(const TimingWheel&) = delete;

  /// Files `sleeper` to fall due at `due`, at `now`; returns its slot. A due time already
  /// passed falls in the next slot looked at.
  std::int64_t file(Sleeper& sleeper, Clock::time_point due, Clock::time_point now);
  /// The next sleeper due by `now`, taken off the wheel in the order of their slots; null once
  /// none is due. Sleepers filed between two calls are taken by the same look if they are due
  /// by `now`.
  Sleeper* takeDue(Clock::time_point now);
  /// The slot of the next look the wheel needs: the first slot that holds a sleeper, or the
  /// next turn, when sleepers a turn or more ahead move in; nothing when none sleeps.
  std::optional<std::int64_t> nextLook() const;
  /// When `slot` begins.
  Clock::time_point startOf(std::int64_t slot) const { return epoch_ + slot * slotLength_; }
  Clock::duration slotLength() const { return slotLength_; }
  /// The sleeper the next `takeDue` of the same look hands back, if it is known yet.
  const Sleeper* nextTaken() const { return due_; }
  /// Takes off one sleeper, due or not, for the loop's end; null once none sleeps.
  Sleeper* takeAny();

  std::size_t sleeping() const { return sleeping_; }

 private:
  struct Slot {
    Sleeper* head = nullptr;
    Sleeper* tail = nullptr;
  };

  std::int64_t nearestSlot(Clock::time_point time) const;
  std::int64_t slotBegunBy(Clock::time_point time) const;
  void put(Sleeper& sleeper);
  void refileOverflow();

  Clock::time_point epoch_;
  Clock::duration slotLength_;
  std::int64_t cursor_ = 0;  ///< the first slot not yet looked at
  std::array<Slot, slotCount> slots_{};
  Slot overflow_;            ///< sleepers due a whole turn of the wheel or more ahead
  Sleeper* due_ = nullptr;   ///< the rest of the slot being taken
  std::size_t inWheel_ = 0;  ///< sleepers in the slots and in `due_`
  std::size_t sleeping_ = 0;
};

}  // namespace platform
