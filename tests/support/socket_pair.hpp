#pragma once
// Two connected ends of a local stream socket: what one end of a connection does, seen from
// the other, with no network.

#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace support {

/// A connected pair of non-blocking stream sockets; the ends it still holds close with it.
class SocketPair {
 public:
  SocketPair() {
    int made[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, made) != 0) return;
    ends_[0] = made[0];
    ends_[1] = made[1];
    made_ = true;
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  ~SocketPair() {
    close(0);
    close(1);
  }

  bool made() const { return made_; }
  /// End 0 or 1, or -1 once closed or given away.
  int end(int which) const { return ends_[which]; }
  /// Gives an end to whoever will close it.
  int release(int which) { return std::exchange(ends_[which], -1); }
  void close(int which) {
    if (ends_[which] >= 0) ::close(std::exchange(ends_[which], -1));
  }

 private:
  int ends_[2] = {-1, -1};
  bool made_ = false;
};

}  // namespace support
