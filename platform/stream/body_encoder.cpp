#include "platform/stream/body_encoder.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace platform {

BodyEncoder::BodyEncoder(BodyForm form, std::string head) : form_(form), head_(std::move(head)) {}

// What the last yield left is all consumed: the head leads the next until it is sent.
void BodyEncoder::begin() {
  count_ = next_ = 0;
  pendingBytes_ = frameBytes_ = 0;
  add(head_);
}

void BodyEncoder::add(std::string_view bytes) {
  if (bytes.empty()) return;
  pieces_[count_++] = bytes;
  pendingBytes_ += bytes.size();
}

void BodyEncoder::frame(FrameBytes frame) {
  begin();
  if (frame.plain.empty()) return;
  std::string_view header;  // a gzip member's, before its first frame
  std::string_view block;   // a stored block's, before a frame with nothing deflated
  std::string_view body = frame.plain;
  if (form_.coding == Coding::gzip) {
    if (!gzipHeaderSent_) header = wire::gzipHeader;
    if (!frame.deflated.empty()) {
      body = frame.deflated;
    } else {
      if (body.size() > wire::largestStoredBlock) {
        throw std::length_error("a frame with nothing deflated is too long for a stored block");
      }
      storedBlock_ = wire::storedBlockHeader(body.size());
      block = {storedBlock_.data(), storedBlock_.size()};
    }
    gzipHeaderSent_ = true;
  }
  const bool chunked = form_.framing == Framing::chunked;
  if (chunked) add(chunkLine(header.size() + block.size() + body.size()));
  add(header);
  add(block);
  add(body);
  if (chunked) add(wire::crlf);
  frameBytes_ = pendingBytes_ - head_.size();
}

void BodyEncoder::end() {
  begin();
  if (form_.framing == Framing::chunked) add(wire::lastChunk);
  frameBytes_ = pendingBytes_ - head_.size();
}

void BodyEncoder::consume(std::size_t bytes) {
  bytes = std::min(bytes, pendingBytes_);
  pendingBytes_ -= bytes;
  while (bytes > 0) {
    std::string_view& piece = pieces_[next_];
    const std::size_t taken = std::min(bytes, piece.size());
    piece.remove_prefix(taken);
    bytes -= taken;
    if (piece.empty()) ++next_;
  }
  // A stream keeps nothing it has sent: the head goes once it is.
  if (!head_.empty() && (next_ > 0 || pendingBytes_ == 0)) std::string().swap(head_);
}

void BodyEncoder::drop() {
  next_ = count_;
  pendingBytes_ = 0;
  std::string().swap(head_);
}

// A chunk's size in hexadecimal and CRLF.
std::string_view BodyEncoder::chunkLine(std::size_t size) {
  char* const digitsEnd =
      std::to_chars(chunkLine_.data(), chunkLine_.data() + chunkLine_.size() - wire::crlf.size(),
                    size, 16)
          .ptr;
  const char* const end = std::copy(wire::crlf.begin(), wire::crlf.end(), digitsEnd);
  return {chunkLine_.data(), static_cast<std::size_t>(end - chunkLine_.data())};
}

}  // namespace platform
