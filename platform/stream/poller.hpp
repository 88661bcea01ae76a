#pragma once

#include <array>
#include <cstdint>
#include <sys/epoll.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "platform/stream/watcher.hpp"

namespace platform {

/// One event loop's watch over the sockets of its streams: an epoll set of its own, which the
/// loop watches as a single descriptor. A watched socket costs its registration in the kernel
/// and nothing here; its owner, a `Watcher`, hears of readiness through one function pointer.
class Poller : public boost::asio::execution_context::service {
 public:
  static boost::asio::execution_context::id id;

  explicit Poller(boost::asio::execution_context& context);
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;

  /// The poller of the loop that runs `context`.
  static Poller& of(boost::asio::io_context& context);

  /// Starts, changes or stops watching `fd` for `events`; false when the kernel refused.
  bool watch(int fd, Watcher& watcher, std::uint32_t events);
  bool change(int fd, Watcher& watcher, std::uint32_t events);
  /// Stops watching `fd`; readiness already gathered for it is never reported.
  void forget(int fd, Watcher& watcher);

 private:
  void shutdown() override {}
  void awaitReadiness();
  void dispatch();

  boost::asio::posix::stream_descriptor epoll_;
  std::array<epoll_event, 64> batch_{};
  int batchSize_ = 0;
  int batchNext_ = 0;
};

}  // namespace platform
