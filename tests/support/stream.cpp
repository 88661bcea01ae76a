/*
 * Plays streams as a client and measures them by the clear-and-home prefixes in the raw bytes. The
 * constructor sends the request; every later read goes through `take`, which keeps the start of
 * the reply and updates the frame count. The gap functions poll many streams from one thread and
 * treat a rise in that count as a frame's arrival.
 */
#include "tests/support/stream.hpp"

#include <algorithm>
#include <poll.h>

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
  const int wanted = frames_ + more;
  const auto end = Clock::now() + limit;
  // Each read may wait only for the time left, so many small pieces cannot stretch the limit.
  while (frames_ < wanted && !closed() && Clock::now() < end) {
    take(client_.receive(left(end)));
  }
  return frames_ >= wanted;
}

void Stream::take(std::string_view piece) {
  if (head_.size() < 512) head_.append(piece.substr(0, 512 - head_.size()));
  // The prefix has 7 bytes and the tail at most 6: if a read ends after 3 of them, the next window
  // holds all 7 and counts one frame.
  const std::string window = tail_ + std::string(piece);
  frames_ += static_cast<int>(occurrences(window, clearAndHome));
  // Kept so that a prefix cut in two by the reads is still found, and never found twice.
  tail_ = window.substr(window.size() - std::min(window.size(), clearAndHome.size() - 1));
}

std::vector<milliseconds> frameGaps(std::vector<std::unique_ptr<Stream>>& streams,
                                    milliseconds duration) {
  // The first gap runs from this call, as no earlier frame time is known.
  std::vector<Clock::time_point> last(streams.size(), Clock::now());
  std::vector<milliseconds> longest(streams.size(), milliseconds(0));
  std::vector<pollfd> ready;
  for (const auto& stream : streams) ready.push_back({stream->client().fd(), POLLIN, 0});
  for (const auto end = Clock::now() + duration; Clock::now() < end;) {
    // The 10 ms timeout lets the loop check the end time even when all streams are silent.
    if (poll(ready.data(), ready.size(), 10) <= 0) continue;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (ready[i].revents == 0) continue;
      const int before = streams[i]->frames();
      streams[i]->readSome(1 << 16, 0ms);
      // Bytes that begin no new frame leave the clock of the stream running.
      if (streams[i]->frames() == before) continue;
      const auto now = Clock::now();
      longest[i] = std::max(longest[i], std::chrono::duration_cast<milliseconds>(now - last[i]));
      last[i] = now;
    }
  }
  return longest;
}

milliseconds longestFrameGap(std::vector<std::unique_ptr<Stream>>& streams, milliseconds duration) {
  const std::vector<milliseconds> gaps = frameGaps(streams, duration);
  // With no streams there is no largest element to dereference.
  return gaps.empty() ? milliseconds(0) : *std::max_element(gaps.begin(), gaps.end());
}

}  // namespace support
