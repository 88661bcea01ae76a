#include "platform/stream/ticker.hpp"

namespace platform {

namespace asio = boost::asio;

asio::execution_context::id Ticker::id;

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
