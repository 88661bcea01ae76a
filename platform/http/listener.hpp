#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/base/failure.hpp"
#include "platform/http/connection_loop.hpp"
#include "platform/http/head_budget.hpp"
#include "platform/http/socket.hpp"

namespace platform {

/// The server's event loops, one a core; connections go to them in turn.
using Loops = std::vector<std::unique_ptr<boost::asio::io_context>>;

/// Opens one listening socket for IPv4 and IPv6 on `port` (IPv4 alone on a host without IPv6),
/// with address reuse, and the socket buffers every accepted connection starts with.
Failure openListener(Acceptor& acceptor, unsigned short port);

/// Accepts connections and hands each to the next loop in turn; returns only when accepting
/// fails for good. A failure that passes (the system short of something for a moment) is
/// written and tried again after 5 ms, doubling the wait up to 1 s. Out of descriptors, it
/// accepts those who wait with descriptors held in reserve and has the loops close as many
/// connections, the heaviest first, to make room; with nobody waiting, it tries again when
/// someone does.
boost::asio::awaitable<Failure> acceptConnections(Acceptor& acceptor, Loops& loops,
                                                  const RequestHandler& handler,
                                                  HeadBudget& headBudget);

}  // namespace platform
