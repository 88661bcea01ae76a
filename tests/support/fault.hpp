#pragma once
// Helpers of the fault tests: streams that count their frames, many raw clients at once, and
// counts in the service's log.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>  // service.hpp uses std::exchange
#include <vector>

#include "tests/support/service.hpp"

namespace fault {

using service::Clock;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr std::string_view clearAndHome = "\x1b[2J\x1b[H";
constexpr std::string_view stopped = "Client stopped listening";

inline std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

/// Waits until `holds()` is true, at most `limit`; whether it became true.
inline bool eventually(const std::function<bool()>& holds, milliseconds limit,
                       milliseconds step = 20ms) {
  const auto end = Clock::now() + limit;
  while (!holds()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

/// Raises this process's soft open-file limit to its hard limit, which it returns.
inline rlim_t raiseOwnFileLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

/// How many times "Client stopped listening" has been logged.
inline std::size_t streamsEnded(const service::Process& process) {
  return occurrences(process.errors(), stopped);
}

/// Reads what has arrived on `fd`, waiting at most `limit` for the first byte, and at most `most`
/// bytes; `closed` is set when the connection has ended.
inline std::string receive(int fd, milliseconds limit, bool& closed, std::size_t most = 1 << 20) {
  pollfd ready{fd, POLLIN, 0};
  if (closed || poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return {};
  std::string bytes(most, '\0');
  const ssize_t size = recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
  if (size <= 0) {
    closed = size == 0 || (errno != EAGAIN && errno != EINTR);
    return {};
  }
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

struct Received {
  std::string bytes;
  bool closed = false;
};

/// Reads until `text` has arrived, or when it is empty until the connection ends; at most
/// `limit`, and no longer than that takes.
inline Received readUntil(int fd, std::string_view text, milliseconds limit = 3s) {
  Received received;
  const auto end = Clock::now() + limit;
  while (!received.closed && (text.empty() || received.bytes.find(text) == std::string::npos)) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left <= 0ms) break;
    received.bytes += receive(fd, left, received.closed);
  }
  return received;
}

/// A raw connection to the service that may open with a small receive buffer, so that a
/// client that never reads stops the service's writes early.
class RawClient {
 public:
  explicit RawClient(int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(service::port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  RawClient(RawClient&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), connected_(other.connected_) {}
  RawClient& operator=(RawClient&& other) noexcept {
    std::swap(fd_, other.fd_);
    connected_ = other.connected_;
    return *this;
  }
  ~RawClient() { close(); }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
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
};

/// A client playing one stream of the service, counting the frames that reach it.
class Stream {
 public:
  explicit Stream(std::string_view name, std::string_view userAgent = "curl/8.0") {
    client_.send(service::get("/" + std::string(name), userAgent));
  }

  service::Client& client() { return client_; }
  /// Whether the reply is a stream: status 200, chunked.
  bool started() const {
    return head_.starts_with("HTTP/1.1 200 ") &&
           head_.find("Transfer-Encoding: chunked\r\n") != std::string::npos;
  }
  int frames() const { return frames_; }
  /// Whether the service has ended the connection, as far as reads have seen.
  bool closed() const { return closed_; }

  /// Reads until `more` further frames have begun or `limit` has passed; whether they did.
  bool readFrames(int more, milliseconds limit = 2s) {
    const int wanted = frames_ + more;
    const auto end = Clock::now() + limit;
    while (frames_ < wanted && !closed_) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
      if (left <= 0ms) break;
      take(receive(client_.fd(), left, closed_));
    }
    return frames_ >= wanted;
  }
  /// Reads at most `size` bytes, once something has arrived within `limit`.
  void readSome(std::size_t size, milliseconds limit) {
    take(receive(client_.fd(), limit, closed_, size));
  }

 private:
  void take(std::string_view piece) {
    if (head_.size() < 512) head_.append(piece.substr(0, 512 - head_.size()));
    const std::string window = tail_ + std::string(piece);
    frames_ += static_cast<int>(occurrences(window, clearAndHome));
    // Kept so that a prefix cut in two by the reads is still found, and never found twice.
    tail_ = window.substr(window.size() - std::min(window.size(), clearAndHome.size() - 1));
  }

  service::Client client_;
  std::string head_;
  std::string tail_;
  int frames_ = 0;
  bool closed_ = false;
};

/// Random bytes, the same ones for the same seed.
inline std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

}  // namespace fault
