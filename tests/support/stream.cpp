/*
 * Sends the request on construction, then passes whatever each read brings through take(), which
 * keeps the start of the reply for started() and counts the frame prefixes. Nothing is read until
 * a caller asks, so started() is false before the first read.
 */
#include "tests/support/stream.hpp"

#include <algorithm>

#include "tests/support/constants.hpp"
#include "tests/support/text.hpp"

namespace support {

Stream::Stream(std::string_view name, std::string_view userAgent) {
  client_.send(request("GET", "/" + std::string(name), userAgent));
}

bool Stream::started() const {
  return head_.starts_with("HTTP/1.1 200 ") &&
         head_.find("Transfer-Encoding: chunked\r\n") != std::string::npos;
}

bool Stream::readFrames(int more, milliseconds limit) {
  // One read may bring several frames, so the count starts from those already seen, not from those
  // asked for before.
  const int wanted = frames_ + more;
  const auto end = Clock::now() + limit;
  while (frames_ < wanted && !closed() && Clock::now() < end) {
    take(client_.receive(left(end)));
  }
  return frames_ >= wanted;
}

void Stream::take(std::string_view piece) {
  if (head_.size() < 512) head_.append(piece.substr(0, 512 - head_.size()));
  const std::string window = tail_ + std::string(piece);
  frames_ += static_cast<int>(occurrences(window, clearAndHome));
  // Kept so that a prefix cut in two by the reads is still found, and never found twice.
  tail_ = window.substr(window.size() - std::min(window.size(), clearAndHome.size() - 1));
}

}  // namespace support
