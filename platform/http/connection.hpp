#pragma once

#include <cstddef>
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/http/socket.hpp"

namespace platform {

/// One client's connection while its requests are read and answered on its loop.
struct Connection {
  explicit Connection(Socket socket) : socket(std::move(socket)) {}

  Socket socket;
  // Its place among the connections of its loop that wait for a request.
  Connection* older = nullptr;
  Connection* newer = nullptr;
  bool waiting = false;
};

/// The connections of one loop that wait for a request (a head not yet whole, a body being
/// dropped after its reply, or nothing sent since the last reply), in the order they began to
/// wait. Without time limits such a connection may wait for ever; when the process runs out of
/// descriptors, the longest waiting are closed to make room for new clients. A stream, or a
/// reply being written, is never among them.
class WaitingConnections : public boost::asio::execution_context::service {
 public:
  static boost::asio::execution_context::id id;

  explicit WaitingConnections(boost::asio::execution_context& context) : service(context) {}
  WaitingConnections(const WaitingConnections&) = delete;
  WaitingConnections& operator=(const WaitingConnections&) = delete;

  /// The list of the loop that runs `context`.
  static WaitingConnections& of(boost::asio::io_context& context);

  /// Puts `connection` last, as the one that began to wait most recently.
  void add(Connection& connection);
  void remove(Connection& connection);
  /// Closes the connections that have waited longest: an eighth of them, at least one and at
  /// most 32, so that room is made a little at a time while accepting fails. How many it closed.
  std::size_t closeLongestWaiting();

 private:
  void shutdown() override {}

  Connection* oldest_ = nullptr;
  Connection* newest_ = nullptr;
  std::size_t count_ = 0;
};

/// Keeps a connection among its loop's waiting ones for as long as it lives.
class Waiting {
 public:
  Waiting(WaitingConnections& list, Connection& connection) : connection_(connection), list_(list) {
    list_.add(connection_);
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  ~Waiting() { list_.remove(connection_); }

 private:
  Connection& connection_;
  WaitingConnections& list_;
};

/// Half-closes, then reads what the client still sends for a moment before closing, so that
/// unread input does not turn the close into a reset that destroys the reply in flight.
boost::asio::awaitable<void> closeGracefully(std::shared_ptr<Connection> connection);

}  // namespace platform
