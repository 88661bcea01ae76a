#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace loadgen {

using Clock = std::chrono::steady_clock;

// Reads an HTTP/1.1 response with a chunked body from bytes as they arrive, one piece at a
// time: the head, then for each chunk its start and its data. Keeps no body bytes of its own.
class ChunkedReader {
 public:
  /// `none`: nothing to report yet; call again while input is left.
  enum class Kind { none, head, chunkStart, chunkData, end, failed };
  struct Piece {
    Kind kind;
    std::string_view data;      ///< chunk data, or why the response was refused
    Clock::time_point arrival;  ///< for a chunk start: when the chunk's first byte arrived
  };

  /// Takes the next piece from the front of `input`; `now` is when those bytes arrived.
  Piece next(std::string_view& input, Clock::time_point now);

  /// Whether the head announced a gzip body.
  bool compressed() const { return compressed_; }

 private:
  enum class State { head, sizeLine, data, dataEnd, done, failed };

  Piece takeHead(std::string_view& input);
  Piece takeSizeLine(std::string_view& input, Clock::time_point now);
  Piece takeData(std::string_view& input);
  Piece takeDataEnd(std::string_view& input);
  Piece fail(std::string_view reason);

  State state_ = State::head;
  std::string head_;
  bool compressed_ = false;
  // The chunk being read: its size line, then what is left of its data and the CRLF after it.
  Clock::time_point chunkArrival_{};
  bool sizeLineStarted_ = false;
  bool sizeDigitsEnded_ = false;
  int sizeDigits_ = 0;
  std::uint64_t remaining_ = 0;
  int dataEndSeen_ = 0;
  std::string_view failure_;
};

}  // namespace loadgen
