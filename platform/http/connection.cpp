#include "platform/http/connection.hpp"

#include <algorithm>
#include <chrono>
#include <span>
#include <sys/ioctl.h>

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
  connection.waitingSince = Clock::now();
  connection.waiting = true;
  ++count_;
  publish();
}

void WaitingConnections::remove(Connection& connection) {
  if (!connection.waiting) return;
  (connection.older ? connection.older->newer : oldest_) = connection.newer;
  (connection.newer ? connection.newer->older : newest_) = connection.older;
  connection.older = connection.newer = nullptr;
  connection.waiting = false;
  --count_;
  publish();
}

namespace {

bool hasUnreadInput(Connection& connection) {
  int unread = 0;
  return ::ioctl(connection.socket.native_handle(), FIONREAD, &unread) == 0 && unread > 0;
}

}  // namespace

std::size_t WaitingConnections::closeLongestWaiting(std::size_t most) {
  // Those passed over are few: the loop reads what arrives at once.
  const std::size_t looked = 8 * most + 64;
  std::size_t closed = 0;
  std::size_t seen = 0;
  for (Connection* next = oldest_; next && closed < most && seen < looked; ++seen) {
    Connection& connection = *next;
    next = connection.newer;
    if (hasUnreadInput(connection)) continue;
    remove(connection);
    // Its task wakes to a cancelled read and closes the socket at once, unless what it read
    // has already come back to it.
    connection.closedForRoom = true;
    boost::system::error_code ignored;
    connection.socket.cancel(ignored);
    ++closed;
  }
  return closed;
}

void WaitingConnections::publish() {
  publishedCount_.store(count_, std::memory_order_relaxed);
  const Clock::time_point longest = oldest_ ? oldest_->waitingSince : Clock::time_point::max();
  publishedLongest_.store(longest.time_since_epoch().count(), std::memory_order_relaxed);
}

WaitingConnections::Load WaitingConnections::load() const {
  return {publishedCount_.load(std::memory_order_relaxed),
          Clock::time_point(Clock::duration(publishedLongest_.load(std::memory_order_relaxed)))};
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
