#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>

#include "platform/socket.hpp"

namespace platform {

/// One client's connection while its requests are read and answered on its loop.
struct Connection {
  explicit Connection(Socket socket) : socket(std::move(socket)) {}

  Socket socket;
};

/// Half-closes, then reads what the client still sends for a moment before closing, so that
/// unread input does not turn the close into a reset that destroys the reply in flight.
boost::asio::awaitable<void> closeGracefully(std::shared_ptr<Connection> connection);

/// Where this thread's input that nobody reads lands; its bytes are never looked at.
boost::asio::mutable_buffer discardBuffer();

}  // namespace platform
