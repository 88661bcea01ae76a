/*
 * Calling `of` is what opens each service for the loop, so the ticker and poller results can be
 * dropped.
 */
#include "platform/stream/engine.hpp"

#include "platform/stream/poller.hpp"
#include "platform/stream/stream_registry.hpp"
#include "platform/stream/ticker.hpp"

namespace platform::stream_engine {

void prepareLoop(boost::asio::io_context& loop, std::size_t stalledBudget) {
  Ticker::of(loop);
  Poller::of(loop);
  StreamRegistry::of(loop).setStalledBudget(stalledBudget);
}

}  // namespace platform::stream_engine
