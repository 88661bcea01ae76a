#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/http/connection.hpp"
#include "platform/http/head_budget.hpp"
#include "platform/http/socket.hpp"

namespace platform {

/// Serves one accepted connection until it closes or a stream takes it over: reads a request,
/// answers it, and again while the connection stays usable.
boost::asio::awaitable<void> serveConnection(Socket socket, const RequestHandler& handler,
                                             HeadBudget& headBudget);

/// Serves `socket` on `loop`, as a task of its own.
void spawnConnection(Socket socket, boost::asio::io_context& loop, const RequestHandler& handler,
                     HeadBudget& headBudget);

}  // namespace platform
