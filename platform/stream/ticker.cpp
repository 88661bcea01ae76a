#include "platform/stream/ticker.hpp"

namespace platform {

namespace asio = boost::asio;

asio::execution_context::id Ticker::id;

namespace {

// A stream wakes a pause after it last ran, long enough for its coroutine frame to have left
// the processor's caches; fetching the next one's while this one sends hides the wait. A
// stream's frame is at most a kilobyte (see block_pool); fetching past a smaller one is harmless.
void prefetchFrame(const void* frame) {
  constexpr std::size_t frameBytes = 1024;
  constexpr std::size_t lineBytes = 64;
  const char* const bytes = static_cast<const char*>(frame);
  for (std::size_t at = 0; at < frameBytes; at += lineBytes) __builtin_prefetch(bytes + at);
}

}  // namespace

Ticker::Ticker(asio::execution_context& context)
    : service(context),
      timer_(static_cast<asio::io_context&>(context)),
      wheel_(Clock::now(), slotLength) {}

Ticker& Ticker::of(asio::io_context& context) { return asio::use_service<Ticker>(context); }

void Ticker::sleepUntil(Sleeper& sleeper, Clock::time_point due) {
  const std::int64_t slot = wheel_.file(sleeper, due, now());
  if (!ticking_ && (armedFor_ < 0 || slot < armedFor_)) armAt(slot);
}

void Ticker::tick() {
  ticking_ = true;
  tickTime_ = Clock::now();
  armedFor_ = -1;
  while (Sleeper* due = wheel_.takeDue(tickTime_)) {
    if (const Sleeper* next = wheel_.nextTaken()) prefetchFrame(next->task.address());
    due->task.resume();  // may sleep again, into a later slot
  }
  ticking_ = false;
  if (const auto next = wheel_.nextLook()) armAt(*next);
}

void Ticker::armAt(std::int64_t slot) {
  armedFor_ = slot;
  timer_.expires_at(wheel_.startOf(slot));
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (!error) tick();
  });
}

// The loop is going away: end the sleeping tasks with it.
void Ticker::shutdown() {
  while (Sleeper* sleeper = wheel_.takeAny()) sleeper->task.destroy();
}

}  // namespace platform
