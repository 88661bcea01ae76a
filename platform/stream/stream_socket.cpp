#include "platform/stream/stream_socket.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/discard.hpp"

namespace platform::stream_socket {

std::ptrdiff_t send(int fd, std::span<const std::string_view> pieces) {
  std::array<iovec, 8> vectors;
  std::size_t count = 0;
  for (const std::string_view bytes : pieces.first(std::min(pieces.size(), vectors.size()))) {
    if (!bytes.empty()) vectors[count++] = {const_cast<char*>(bytes.data()), bytes.size()};
  }
  if (count == 0) return 0;
  // The kernel takes one buffer for less than a vector of them: a small frame and its framing
  // (a chunk's size line and CRLF) are copied together first, which costs less than the vector.
  thread_local std::array<char, gatheredBytes> gathered;
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += vectors[i].iov_len;
  if (count > 1 && size <= gathered.size()) {
    char* end = gathered.data();
    for (std::size_t i = 0; i < count; ++i) {
      end = std::copy_n(static_cast<const char*>(vectors[i].iov_base), vectors[i].iov_len, end);
    }
    vectors[0] = {gathered.data(), size};
    count = 1;
  }
  constexpr int flags = MSG_NOSIGNAL | MSG_DONTWAIT;
  msghdr message{};
  message.msg_iov = vectors.data();
  message.msg_iovlen = count;
  ssize_t written;
  do {
    written = count == 1 ? ::send(fd, vectors[0].iov_base, vectors[0].iov_len, flags)
                         : ::sendmsg(fd, &message, flags);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  return written;
}

void setSendBuffer(int fd, std::size_t bytes) {
  // The kernel doubles what it is given, to cover its own bookkeeping.
  const int size = static_cast<int>(std::min<std::size_t>(bytes / 2, 1 << 30));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

std::size_t unsentBytes(int fd) {
  int unsent = 0;
  if (::ioctl(fd, SIOCOUTQ, &unsent) != 0 || unsent < 0) return 0;
  return static_cast<std::size_t>(unsent);
}

void drainAndClose(int fd, std::size_t limit) {
  const std::span<char> sink = discardBuffer();
  for (std::size_t drained = 0; drained < limit;) {
    const ssize_t size = ::recv(fd, sink.data(), sink.size(), MSG_DONTWAIT);
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) break;
    drained += static_cast<std::size_t>(size);
  }
  ::close(fd);
}

void resetAndClose(int fd) {
  const linger abortive{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  ::close(fd);
}

}  // namespace platform::stream_socket
