#pragma once

#include <cstdint>

namespace platform {

/// What the owner of a socket that a loop's poller watches embeds, to hear of its readiness
/// (EPOLLIN, EPOLLOUT, EPOLLRDHUP, ...) through one function pointer.
struct Watcher {
  void (*ready)(Watcher& watcher, std::uint32_t events);
};

}  // namespace platform
