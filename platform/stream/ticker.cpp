#include "platform/stream/ticker.hpp"

#include <algorithm>

namespace platform {

namespace asio = boost::asio;

asio::execution_context::id Ticker::id;

Ticker::Ticker(asio::execution_context& context)
    : service(context),
      timer_(static_cast<asio::io_context&>(context)),
      epoch_(Clock::now()),
      cursor_(0) {}

Ticker& Ticker::of(asio::io_context& context) { return asio::use_service<Ticker>(context); }

std::int64_t Ticker::slotAt(Clock::time_point time) const {
  return std::chrono::ceil<std::chrono::milliseconds>(time - epoch_).count();
}

void Ticker::sleep(Sleeper& sleeper, std::chrono::nanoseconds pause) {
  const Clock::time_point now = ticking_ ? tickTime_ : Clock::now();
  // With nothing asleep no slot holds anyone, so the wheel may skip the time it was idle.
  if (sleeping_ == 0) {
    cursor_ =
        std::max(cursor_, std::chrono::floor<std::chrono::milliseconds>(now - epoch_).count());
  }
  sleeper.slot = std::max(slotAt(now + pause), cursor_);
  file(sleeper);
  ++sleeping_;
  if (!ticking_ && (armedFor_ < 0 || sleeper.slot < armedFor_)) armAt(sleeper.slot);
}

void Ticker::file(Sleeper& sleeper) {
  Slot& slot = sleeper.slot - cursor_ < slotCount ? slots_[sleeper.slot % slotCount] : overflow_;
  if (&slot != &overflow_) ++inWheel_;
  sleeper.next = nullptr;
  (slot.tail ? slot.tail->next : slot.head) = &sleeper;
  slot.tail = &sleeper;
}

// Sleepers a turn or more ahead wait outside the wheel; once a turn, those that now fall within
// the coming turn move in. Their slots are at least a turn after the one they were filed in,
// so none has passed by then.
void Ticker::refileOverflow() {
  Sleeper* waiting = std::exchange(overflow_.head, nullptr);
  overflow_.tail = nullptr;
  while (waiting) file(*std::exchange(waiting, waiting->next));
}

void Ticker::tick(Clock::time_point now) {
  ticking_ = true;
  tickTime_ = now;
  armedFor_ = -1;
  const std::int64_t last = std::chrono::floor<std::chrono::milliseconds>(now - epoch_).count();
  while (cursor_ <= last) {
    if (cursor_ % slotCount == 0) refileOverflow();
    if (inWheel_ == 0) {
      // Nothing to run before the next refile: skip the empty slots at once.
      const std::int64_t nextTurn = (cursor_ / slotCount + 1) * slotCount;
      cursor_ = overflow_.head ? std::min(last + 1, nextTurn) : last + 1;
      continue;
    }
    Slot& slot = slots_[cursor_ % slotCount];
    Sleeper* due = std::exchange(slot.head, nullptr);
    slot.tail = nullptr;
    ++cursor_;
    while (due) {
      Sleeper& sleeper = *std::exchange(due, due->next);
      --inWheel_;
      --sleeping_;
      sleeper.task.resume();  // may sleep again, into a later slot
    }
  }
  ticking_ = false;
  arm();
}

void Ticker::arm() {
  if (sleeping_ == 0) return;
  std::int64_t next = (cursor_ / slotCount + 1) * slotCount;  // the next refile
  if (inWheel_ > 0) {
    for (next = cursor_; !slots_[next % slotCount].head; ++next) {
    }
  }
  armAt(next);
}

void Ticker::armAt(std::int64_t slot) {
  armedFor_ = slot;
  timer_.expires_at(epoch_ + slot * slotLength);
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (!error) tick(Clock::now());
  });
}

// The loop is going away: end the sleeping tasks with it.
void Ticker::shutdown() {
  for (Slot* slot = slots_.data(); slot != slots_.data() + slotCount; ++slot) {
    while (Sleeper* sleeper = slot->head) {
      slot->head = sleeper->next;
      sleeper->task.destroy();
    }
  }
  while (Sleeper* sleeper = overflow_.head) {
    overflow_.head = sleeper->next;
    sleeper->task.destroy();
  }
}

}  // namespace platform
