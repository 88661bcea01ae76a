#pragma once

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

}  // namespace platform
