#pragma once

#include <cstddef>

#include <boost/asio/io_context.hpp>

namespace platform::stream_engine {

/// Opens what the stream engine keeps for the loop that runs `loop` (its ticker's timer, its
/// poller's epoll set, its registry) before the first stream needs them: later, the process
/// may have run out of descriptors. Its stalled streams may pin `stalledBudget` bytes.
void prepareLoop(boost::asio::io_context& loop, std::size_t stalledBudget);

}  // namespace platform::stream_engine
