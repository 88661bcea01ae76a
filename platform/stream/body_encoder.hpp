#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

/// One frame's bytes in the forms a stream may send them, prepared ahead where they can be.
struct FrameBytes {
  /// The bytes as the client's terminal gets them.
  std::string_view plain;
  /// The same bytes as one piece of a gzip body: raw deflate from an empty window, ended by a
  /// sync flush, so that it decodes after any piece before it. Empty when none was prepared.
  std::string_view deflated;
};

/// How a stream's body goes on the wire.
struct BodyForm {
  /// HTTP/1.1: one chunk a frame, and a last chunk at the end. Otherwise (HTTP/1.0) the bytes
  /// go as they are and the body ends with the connection.
  bool chunked = false;
  /// One gzip member, a deflated piece a frame.
  bool gzip = false;
};

/// What goes on the wire for one frame, or for the body's end: a few views, in order.
class WireBytes {
 public:
  /// A chunk's size line, the gzip header, a stored block's header, the frame, the chunk's end.
  static constexpr std::size_t capacity = 5;

  std::span<const std::string_view> views() const { return {views_.data(), count_}; }
  /// How many bytes the views hold together.
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  friend class BodyEncoder;
  void add(std::string_view bytes);
  void clear() {
    size_ = 0;
    count_ = 0;
  }

  std::array<std::string_view, capacity> views_{};
  std::size_t size_ = 0;
  std::uint8_t count_ = 0;
};

/// A stream's body as bytes, frame by frame, in the body's form: no socket, no waiting, nothing
/// copied. It frames each frame as the form wants (a chunk's size line and CRLF, a gzip member's
/// header before the first frame) and sends a frame with nothing deflated in a stored block.
/// What it yields refers to the frame and to the encoder: valid until the next call.
class BodyEncoder {
 public:
  /// The most a stored block holds, and so a gzip body's frame that has nothing deflated.
  static constexpr std::size_t largestStoredBlock = 65535;

  explicit BodyEncoder(BodyForm form) : form_(form) {}

  /// The bytes of the next frame; none for a frame of no bytes. Throws std::length_error for a
  /// gzip body's frame that has nothing deflated and is longer than a stored block.
  const WireBytes& frame(FrameBytes frame);
  /// The bytes that end the body: a chunked body's last chunk; none for a body that the
  /// connection's end ends.
  const WireBytes& end();
  /// What the last call yielded.
  const WireBytes& last() const { return bytes_; }

 private:
  std::string_view chunkLine(std::size_t size);

  BodyForm form_;
  WireBytes bytes_;
  bool gzipHeaderSent_ = false;
  std::array<char, 18> chunkLine_{};  ///< up to 16 hexadecimal digits and CRLF
  std::array<char, 5> storedBlock_{};
};

}  // namespace platform
