#pragma once
// A client playing one stream of the service, counting the frames that reach it.

#include <string>
#include <string_view>

#include "tests/support/client.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/request.hpp"
#include "tests/support/text.hpp"
#include "tests/support/wait.hpp"

namespace support {

class Stream {
 public:
  explicit Stream(std::string_view name, std::string_view userAgent = curlAgent) {
    client_.send(request("GET", "/" + std::string(name), userAgent));
  }

  Client& client() { return client_; }
  /// Whether the reply is a stream: status 200, chunked.
  bool started() const {
    return head_.starts_with("HTTP/1.1 200 ") &&
           head_.find("Transfer-Encoding: chunked\r\n") != std::string::npos;
  }
  int frames() const { return frames_; }
  /// Whether the service has ended the connection, as far as reads have seen.
  bool closed() const { return client_.closedByPeer(); }

  /// Reads until `more` further frames have begun or `limit` has passed; whether they did.
  bool readFrames(int more, milliseconds limit = 2s) {
    const int wanted = frames_ + more;
    const auto end = Clock::now() + limit;
    while (frames_ < wanted && !closed() && Clock::now() < end) {
      take(client_.receive(left(end)));
    }
    return frames_ >= wanted;
  }
  /// Reads at most `size` bytes, once something has arrived within `limit`.
  void readSome(std::size_t size, milliseconds limit) { take(client_.receive(limit, size)); }

 private:
  void take(std::string_view piece) {
    if (head_.size() < 512) head_.append(piece.substr(0, 512 - head_.size()));
    const std::string window = tail_ + std::string(piece);
    frames_ += static_cast<int>(occurrences(window, clearAndHome));
    // Kept so that a prefix cut in two by the reads is still found, and never found twice.
    tail_ = window.substr(window.size() - std::min(window.size(), clearAndHome.size() - 1));
  }

  Client client_;
  std::string head_;
  std::string tail_;
  int frames_ = 0;
};

}  // namespace support
