#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream/body_form.hpp"

namespace platform {

/// One frame's bytes in the forms a stream may send them, prepared ahead where they can be.
struct FrameBytes {
  /// The bytes as the client's terminal gets them.
  std::string_view plain;
  /// The same bytes as one piece of a gzip body (see `Coding::gzip`); empty when none was
  /// prepared.
  std::string_view deflated;
};

/// A stream's reply as bytes: its head, then its body frame by frame in the body's form, with
/// no socket, no waiting and nothing copied. It owns its progress: `frame` or `end` yields the
/// next bytes, `pending` is what of them the socket has not yet taken, `consume` counts what it
/// took. What it yields refers to the frame and to the encoder, so a frame's bytes must stay
/// valid until they are consumed.
class BodyEncoder {
 public:
  /// `head` (the status line and headers) goes before the first frame.
  BodyEncoder(BodyForm form, std::string head);
  BodyEncoder(const BodyEncoder&) = delete;
  BodyEncoder& operator=(const BodyEncoder&) = delete;

  /// Yields the next frame's bytes; none for a frame of no bytes. Only once what was yielded
  /// before is consumed. Throws std::length_error for a gzip body's frame that has nothing
  /// deflated and is longer than a stored block.
  void frame(FrameBytes frame);
  /// Yields the bytes that end the body: a chunked body's last chunk; none for a body that the
  /// connection's end ends. The head goes first if no frame took it.
  void end();

  /// What is yielded and not yet consumed, in order.
  std::span<const std::string_view> pending() const {
    return {pieces_.data() + next_, static_cast<std::size_t>(count_ - next_)};
  }
  std::size_t pendingBytes() const { return pendingBytes_; }
  /// The bytes of the frame or end last yielded, its framing included and the head not.
  std::size_t frameBytes() const { return frameBytes_; }
  bool done() const { return pendingBytes_ == 0; }
  /// The socket took the first `bytes` of what is pending.
  void consume(std::size_t bytes);
  /// Nothing more is sent: drops what is pending.
  void drop();

 private:
  /// What may go on the wire for one frame or for the end, in order: the head (before the
  /// first), a chunk's size line, the gzip header (before the first), a stored block's header,
  /// the frame, the chunk's end.
  static constexpr std::size_t mostPieces = 6;

  void begin();
  void add(std::string_view bytes);
  std::string_view chunkLine(std::size_t size);

  BodyForm form_;
  std::string head_;
  bool gzipHeaderSent_ = false;
  std::array<std::string_view, mostPieces> pieces_{};
  std::uint8_t count_ = 0;
  std::uint8_t next_ = 0;  ///< the first piece not wholly consumed
  std::size_t pendingBytes_ = 0;
  std::size_t frameBytes_ = 0;
  std::array<char, 18> chunkLine_{};  ///< up to 16 hexadecimal digits and CRLF
  std::array<char, 5> storedBlock_{};
};

}  // namespace platform
