#pragma once
// How a stream's body goes on the wire, and every byte that its form puts around a frame.

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace platform {

/// How the body is delimited on its connection.
enum class Framing {
  /// HTTP/1.1: each frame is a chunk (its size in hexadecimal and CRLF, the bytes, CRLF), and
  /// the last chunk ends the body.
  chunked,
  /// HTTP/1.0: the bytes go as they are, and the body ends with the connection.
  untilClose,
};

/// How the body's bytes are coded.
enum class Coding {
  /// Each frame's bytes as the client's terminal gets them.
  identity,
  /// One gzip member: its header before the first frame, then each frame as a piece of raw
  /// deflate data that starts from an empty window and ends with a sync flush, so that it
  /// decodes after any piece before it. A frame with no such piece prepared goes in a stored
  /// block. The member never ends: a stream has no last frame.
  gzip,
};

struct BodyForm {
  Framing framing = Framing::chunked;
  Coding coding = Coding::identity;
};

namespace wire {

constexpr std::string_view crlf = "\r\n";
/// What ends a chunked body: a chunk of size zero and the empty trailer.
constexpr std::string_view lastChunk = "0\r\n\r\n";
/// A gzip member's header: deflate, no name or time, from a Unix host.
constexpr std::string_view gzipHeader{"\x1f\x8b\x08\0\0\0\0\0\0\x03", 10};
/// The most a stored block holds.
constexpr std::size_t largestStoredBlock = 65535;

/// A stored block's header for `size` bytes (at most `largestStoredBlock`): not final, not
/// compressed, the length, and the length inverted.
constexpr std::array<char, 5> storedBlockHeader(std::size_t size) {
  return {0, static_cast<char>(size & 0xff), static_cast<char>((size >> 8) & 0xff),
          static_cast<char>(~size & 0xff), static_cast<char>((~size >> 8) & 0xff)};
}

/// The header fields a coding adds to a stream's reply.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> gzipFields = {{
    {"Content-Encoding", "gzip"},
    {"Vary", "Accept-Encoding"},
}};

}  // namespace wire
}  // namespace platform
