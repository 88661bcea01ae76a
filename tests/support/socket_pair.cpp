/*
 * Makes both ends in one call and closes each at most once, since -1 marks an end that is closed
 * or given away.
 */
#include "tests/support/socket_pair.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace support {

SocketPair::SocketPair() {
  int made[2];
  // On failure both ends stay -1, so the destructor closes nothing.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, made) != 0) return;
  ends_[0] = made[0];
  ends_[1] = made[1];
  made_ = true;
}

SocketPair::~SocketPair() {
  close(0);
  close(1);
}

void SocketPair::close(int which) {
  if (ends_[which] >= 0) ::close(std::exchange(ends_[which], -1));
}

}  // namespace support
