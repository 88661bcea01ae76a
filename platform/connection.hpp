#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

namespace platform {

/// What the tasks of one connection share. All of them run on the connection's one thread.
struct Connection {
  explicit Connection(boost::asio::ip::tcp::socket socket) : socket(std::move(socket)) {}

  boost::asio::ip::tcp::socket socket;
  bool watching = false;    ///< a task reads and discards input until the client goes
  bool clientGone = false;  ///< input ended, was reset or the socket was closed here
  bool writing = false;
};

/// Starts the task that notices the client going; it reads and discards all input.
void watchForClientGone(const std::shared_ptr<Connection>& connection);

/// Half-closes, then reads what the client still sends for a moment before closing, so that
/// unread input does not turn the close into a reset that destroys the reply in flight.
boost::asio::awaitable<void> closeGracefully(std::shared_ptr<Connection> connection);

/// Where this thread's input that nobody reads lands; its bytes are never looked at.
boost::asio::mutable_buffer discardBuffer();

}  // namespace platform
