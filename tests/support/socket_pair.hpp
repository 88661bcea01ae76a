#pragma once
// Two connected ends of a local stream socket: what one end of a connection does, seen from
// the other, with no network.

#include <utility>

namespace support {

/// A connected pair of non-blocking stream sockets; the ends it still holds close with it.
class SocketPair {
 public:
  SocketPair();
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  ~SocketPair();

  bool made() const { return made_; }
  /// End 0 or 1, or -1 once closed or given away.
  int end(int which) const { return ends_[which]; }
  /// Gives an end to whoever will close it.
  int release(int which) { return std::exchange(ends_[which], -1); }
  void close(int which);

 private:
  int ends_[2] = {-1, -1};
  bool made_ = false;
};

}  // namespace support
