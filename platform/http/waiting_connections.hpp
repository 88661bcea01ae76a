#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

#include <boost/asio/io_context.hpp>

#include "platform/http/connection.hpp"

namespace platform {

/// The connections of one loop that wait for a request (a head not yet whole, a body being
/// dropped after its reply, or nothing sent since the last reply), in the order they began to
/// wait. Without time limits such a connection may wait for ever; when the process runs out of
/// descriptors, the longest waiting may be closed to make room for new clients. A stream, or a
/// reply being written, is never among them. Used on its loop only, but for `load`.
class WaitingConnections : public boost::asio::execution_context::service {
 public:
  using Clock = std::chrono::steady_clock;

  /// How many wait, and since when the longest has, for whoever chooses which loop makes room.
  struct Load {
    std::size_t waiting = 0;
    Clock::time_point longestWaitingSince = Clock::time_point::max();
  };

  static boost::asio::execution_context::id id;

  explicit WaitingConnections(boost::asio::execution_context& context) : service(context) {}
  WaitingConnections(const WaitingConnections&) = delete;
  WaitingConnections& operator=(const WaitingConnections&) = delete;

  /// The list of the loop that runs `context`.
  static WaitingConnections& of(boost::asio::io_context& context);

  /// Puts `connection` last, as the one that began to wait most recently.
  void add(Connection& connection);
  void remove(Connection& connection);
  /// Closes up to `most` of the connections that have waited longest. One that began to wait
  /// a moment ago, or whose client has sent bytes not yet read, is passed over, and one whose
  /// request was read but not yet looked at is answered before it closes: a request that has
  /// arrived whole, or is arriving, is never left unanswered. How many it closed.
  std::size_t closeLongestWaiting(std::size_t most);

  /// From any thread.
  Load load() const;

 private:
  void shutdown() override {}
  void publish();

  Connection* oldest_ = nullptr;
  Connection* newest_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> publishedCount_ = 0;
  std::atomic<Clock::rep> publishedLongest_ = Clock::time_point::max().time_since_epoch().count();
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

}  // namespace platform
