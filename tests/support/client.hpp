#pragma once
// A raw TCP connection to the service on the loopback address.

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "tests/support/constants.hpp"
#include "tests/support/wait.hpp"

namespace support {

class Client {
 public:
  /// Connects at once; a small `receiveBuffer` makes a client that never reads stop the
  /// service's writes early.
  explicit Client(int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  Client(Client&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)),
        connected_(other.connected_),
        closedByPeer_(other.closedByPeer_) {}
  Client& operator=(Client&& other) noexcept {
    std::swap(fd_, other.fd_);
    connected_ = other.connected_;
    closedByPeer_ = other.closedByPeer_;
    return *this;
  }
  ~Client() { close(); }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  /// The port of the client's own end: the service's socket for it has this remote port.
  unsigned short localPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }

  /// Sends all of `bytes`; false once the connection refuses more.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  /// Sends what the connection takes of `bytes` at once, without waiting: how much it took.
  std::size_t offer(std::string_view bytes) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
  }

  /// What one read gives, at most `most` bytes, once something arrives within `limit`; nothing
  /// when nothing came or the connection has ended.
  std::string receive(milliseconds limit, std::size_t most = 1 << 16) {
    pollfd ready{fd_, POLLIN, 0};
    if (closedByPeer_ || poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return {};
    std::string bytes(most, '\0');
    const ssize_t size = recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (size <= 0) {
      closedByPeer_ = size == 0 || (errno != EAGAIN && errno != EINTR);
      return {};
    }
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
  }

  /// Whether a read has seen the service end the connection.
  bool closedByPeer() const { return closedByPeer_; }

  void shutdownWrite() { shutdown(fd_, SHUT_WR); }

  /// Ends the connection with a reset rather than an orderly close.
  void reset() {
    linger hard{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
  }

  void close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByPeer_ = false;
};

}  // namespace support
