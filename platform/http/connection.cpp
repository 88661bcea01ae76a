#include "platform/http/connection.hpp"

#include <algorithm>
#include <chrono>
#include <span>

#include <boost/asio/buffer.hpp>

#include "platform/base/discard.hpp"

namespace platform {

namespace asio = boost::asio;
using namespace std::chrono_literals;

asio::execution_context::id WaitingConnections::id;

WaitingConnections& WaitingConnections::of(asio::io_context& context) {
  return asio::use_service<WaitingConnections>(context);
}

void WaitingConnections::add(Connection& connection) {
  if (connection.waiting) return;
  connection.older = newest_;
  connection.newer = nullptr;
  (newest_ ? newest_->newer : oldest_) = &connection;
  newest_ = &connection;
  connection.waiting = true;
  ++count_;
}

void WaitingConnections::remove(Connection& connection) {
  if (!connection.waiting) return;
  (connection.older ? connection.older->newer : oldest_) = connection.newer;
  (connection.newer ? connection.newer->older : newest_) = connection.older;
  connection.older = connection.newer = nullptr;
  connection.waiting = false;
  --count_;
}

std::size_t WaitingConnections::closeLongestWaiting() {
  const std::size_t closing = std::clamp<std::size_t>(count_ / 8, 1, 32);
  std::size_t closed = 0;
  while (oldest_ && closed < closing) {
    Connection& connection = *oldest_;
    remove(connection);
    // Its task wakes to a failed read and ends; the descriptor is free at once.
    boost::system::error_code ignored;
    connection.socket.close(ignored);
    ++closed;
  }
  return closed;
}

asio::awaitable<void> closeGracefully(std::shared_ptr<Connection> connection) {
  boost::system::error_code ignored;
  connection->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  Timer deadline(connection->socket.get_executor(), 1s);
  // The drain may end, and close the socket, after the deadline has already fired: cancelling
  // a closed socket then fails, which must not throw out of the loop.
  deadline.async_wait([connection](boost::system::error_code error) {
    boost::system::error_code ignored;
    if (!error) connection->socket.cancel(ignored);
  });
  const std::span<char> sink = discardBuffer();
  for (std::size_t drained = 0; drained < (1u << 20);) {
    auto [error, size] =
        co_await connection->socket.async_read_some(asio::buffer(sink.data(), sink.size()));
    if (error) break;
    drained += size;
  }
  deadline.cancel();
  connection->socket.close(ignored);
}

}  // namespace platform
