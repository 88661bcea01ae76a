/*
 * Drives one blocking TCP socket from connect to close. The constructor only records whether
 * connecting worked, so callers check that before they send or receive. The descriptor is owned by
 * one object at a time, with -1 meaning none, and reads alone notice that the peer has gone.
 */
#include "tests/support/client.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "tests/support/constants.hpp"

namespace support {

Client::Client(int receiveBuffer) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) {
    // Set before connecting, because the window offered in the handshake depends on it.
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

Client::Client(Client&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      connected_(other.connected_),
      closedByPeer_(other.closedByPeer_) {}

Client& Client::operator=(Client&& other) noexcept {
  // The old descriptor passes to the other object, whose destructor closes it.
  std::swap(fd_, other.fd_);
  connected_ = other.connected_;
  closedByPeer_ = other.closedByPeer_;
  return *this;
}

unsigned short Client::localPort() const {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

bool Client::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part, so the loop drops what was sent and goes on. Without
    // MSG_NOSIGNAL, a write to a closed connection would kill the process with SIGPIPE.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::size_t Client::offer(std::string_view bytes) {
  const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

std::string Client::receive(milliseconds limit, std::size_t most) {
  pollfd ready{fd_, POLLIN, 0};
  if (closedByPeer_ || poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return {};
  std::string bytes(most, '\0');
  const ssize_t size = recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
  if (size <= 0) {
    // Zero is an orderly end and errors such as a reset count as one too, but EAGAIN and EINTR
    // only mean that this read brought nothing.
    closedByPeer_ = size == 0 || (errno != EAGAIN && errno != EINTR);
    return {};
  }
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

void Client::shutdownWrite() { shutdown(fd_, SHUT_WR); }

void Client::reset() {
  // Lingering for zero seconds makes close discard unsent data and send an RST.
  linger hard{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close();
}

void Client::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace support
