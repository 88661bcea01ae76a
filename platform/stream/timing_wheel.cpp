#include "platform/stream/timing_wheel.hpp"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

using Sleeper = TimingWheel::Sleeper;

Sleeper* popFront(Sleeper*& head, Sleeper*& tail) {
  Sleeper* first = std::exchange(head, head->next);
  if (!head) tail = nullptr;
  return first;
}

}  // namespace

std::int64_t TimingWheel::nearestSlot(Clock::time_point time) const {
  return slotBegunBy(time + slotLength_ / 2);
}

std::int64_t TimingWheel::slotBegunBy(Clock::time_point time) const {
  const Clock::duration since = time - epoch_;
  const std::int64_t slot = since / slotLength_;
  return since < Clock::duration::zero() && since % slotLength_ != Clock::duration::zero()
             ? slot - 1
             : slot;
}

std::int64_t TimingWheel::file(Sleeper& sleeper, Clock::time_point due, Clock::time_point now) {
  // With nothing asleep no slot holds anyone, so the wheel may skip the time it was idle.
  if (sleeping_ == 0) cursor_ = std::max(cursor_, slotBegunBy(now));
  sleeper.slot = std::max(nearestSlot(due), cursor_);
  put(sleeper);
  ++sleeping_;
  return sleeper.slot;
}

void TimingWheel::put(Sleeper& sleeper) {
  Slot& slot = sleeper.slot - cursor_ < slotCount ? slots_[sleeper.slot % slotCount] : overflow_;
  if (&slot != &overflow_) ++inWheel_;
  sleeper.next = nullptr;
  (slot.tail ? slot.tail->next : slot.head) = &sleeper;
  slot.tail = &sleeper;
}

// Sleepers a turn or more ahead wait outside the wheel; once a turn, those that now fall within
// the coming turn move in. Their slots are at least a turn after the one they were filed in,
// so none has passed by then.
void TimingWheel::refileOverflow() {
  Sleeper* waiting = std::exchange(overflow_.head, nullptr);
  overflow_.tail = nullptr;
  while (waiting) put(*std::exchange(waiting, waiting->next));
}

TimingWheel::Sleeper* TimingWheel::takeDue(Clock::time_point now) {
  const std::int64_t last = slotBegunBy(now);
  while (!due_) {
    if (cursor_ > last) return nullptr;
    if (cursor_ % slotCount == 0) refileOverflow();
    if (inWheel_ == 0) {
      // Nothing to take before the next refile: skip the empty slots at once.
      const std::int64_t nextTurn = (cursor_ / slotCount + 1) * slotCount;
      cursor_ = overflow_.head ? std::min(last + 1, nextTurn) : last + 1;
      continue;
    }
    Slot& slot = slots_[cursor_ % slotCount];
    due_ = std::exchange(slot.head, nullptr);
    slot.tail = nullptr;
    ++cursor_;
  }
  --inWheel_;
  --sleeping_;
  return std::exchange(due_, due_->next);
}

std::optional<std::int64_t> TimingWheel::nextLook() const {
  if (sleeping_ == 0) return std::nullopt;
  if (due_) return cursor_ - 1;
  // Sleepers a turn ahead move into the wheel when the next turn begins, which may be the slot
  // at the cursor: look then at the latest.
  const std::int64_t nextTurn = (cursor_ + slotCount - 1) / slotCount * slotCount;
  const std::int64_t end = overflow_.head ? nextTurn : cursor_ + slotCount;
  if (inWheel_ > 0) {
    for (std::int64_t slot = cursor_; slot < end; ++slot) {
      if (slots_[slot % slotCount].head) return slot;
    }
  }
  return nextTurn;
}

TimingWheel::Sleeper* TimingWheel::takeAny() {
  if (sleeping_ == 0) return nullptr;
  --sleeping_;
  if (due_) {
    --inWheel_;
    return std::exchange(due_, due_->next);
  }
  for (Slot& slot : slots_) {
    if (slot.head) {
      --inWheel_;
      return popFront(slot.head, slot.tail);
    }
  }
  return popFront(overflow_.head, overflow_.tail);
}

}  // namespace platform
