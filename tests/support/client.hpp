#pragma once
// A raw TCP connection to the service on the loopback address.

#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/wait.hpp"

namespace support {

class Client {
 public:
  /// Connects at once; a small `receiveBuffer` makes a client that never reads stop the
  /// service's writes early.
  explicit Client(int receiveBuffer = 0);
  Client(Client&& other) noexcept;
  Client& operator=(Client&& other) noexcept;
  ~Client() { close(); }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  /// The port of the client's own end: the service's socket for it has this remote port.
  unsigned short localPort() const;

  /// Sends all of `bytes`; false once the connection refuses more.
  bool send(std::string_view bytes);

  /// Sends what the connection takes of `bytes` at once, without waiting: how much it took.
  std::size_t offer(std::string_view bytes);

  /// What one read gives, at most `most` bytes, once something arrives within `limit`; nothing
  /// when nothing came or the connection has ended.
  std::string receive(milliseconds limit, std::size_t most = 1 << 16);

  /// Whether a read has seen the service end the connection.
  bool closedByPeer() const { return closedByPeer_; }

  void shutdownWrite();

  /// Ends the connection with a reset rather than an orderly close.
  void reset();

  void close();

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByPeer_ = false;
};

}  // namespace support
