#pragma once
// A client playing one stream of the service, counting the frames that reach it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/client.hpp"
#include "tests/support/request.hpp"
#include "tests/support/wait.hpp"

namespace support {

class Stream {
 public:
  explicit Stream(std::string_view name, std::string_view userAgent = curlAgent);

  Client& client() { return client_; }
  /// Whether the reply is a stream: status 200, chunked.
  bool started() const;
  int frames() const { return frames_; }
  /// Whether the service has ended the connection, as far as reads have seen.
  bool closed() const { return client_.closedByPeer(); }

  /// Reads until `more` further frames have begun or `limit` has passed; whether they did.
  bool readFrames(int more, milliseconds limit = 2s);
  /// Reads at most `size` bytes, once something has arrived within `limit`.
  void readSome(std::size_t size, milliseconds limit) { take(client_.receive(limit, size)); }

 private:
  void take(std::string_view piece);

  Client client_;
  std::string head_;
  std::string tail_;
  int frames_ = 0;
};

/// Reads `streams` together for `duration`: the longest each waited between two of its frames.
std::vector<milliseconds> frameGaps(std::vector<std::unique_ptr<Stream>>& streams,
                                    milliseconds duration);

/// The longest any of `streams` waited between two frames while they were read for `duration`.
milliseconds longestFrameGap(std::vector<std::unique_ptr<Stream>>& streams, milliseconds duration);

}  // namespace support
