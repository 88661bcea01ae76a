#include "platform/http/waiting_connections.hpp"

#include <sys/ioctl.h>

namespace platform {

namespace asio = boost::asio;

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

// A client sends its request right behind its handshake: one that began to wait this recently
// may be sending it now, and closing it would leave a viewer with an empty reply.
constexpr auto justBegan = std::chrono::milliseconds(100);

}  // namespace

std::size_t WaitingConnections::closeLongestWaiting(std::size_t most) {
  // Those passed over are few: the loop reads what arrives at once.
  const std::size_t looked = 8 * most + 64;
  std::size_t closed = 0;
  std::size_t seen = 0;
  const Clock::time_point youngest = Clock::now() - justBegan;
  for (Connection* next = oldest_; next && closed < most && seen < looked; ++seen) {
    Connection& connection = *next;
    next = connection.newer;
    if (connection.waitingSince > youngest) break;  // all that follow began later still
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

}  // namespace platform
