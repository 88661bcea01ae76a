#include "platform/stream/body_encoder.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace platform {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view lastChunk = "0\r\n\r\n";
// A gzip member's header: deflate, no name or time, from a Unix host.
constexpr std::string_view gzipHeader{"\x1f\x8b\x08\0\0\0\0\0\0\x03", 10};

}  // namespace

void WireBytes::add(std::string_view bytes) {
  if (bytes.empty()) return;
  views_[count_++] = bytes;
  size_ += bytes.size();
}

WireBytes BodyEncoder::frame(FrameBytes frame) {
  if (frame.plain.empty()) return {};
  WireBytes data;  // what a body that is not chunked sends as it is
  if (!form_.gzip) {
    data.add(frame.plain);
  } else {
    if (frame.deflated.empty() && frame.plain.size() > largestStoredBlock) {
      throw std::length_error("a frame with nothing deflated is too long for a stored block");
    }
    if (!gzipHeaderSent_) data.add(gzipHeader);
    gzipHeaderSent_ = true;
    if (!frame.deflated.empty()) {
      data.add(frame.deflated);
    } else {
      // Not final, not compressed; its length twice, the second time inverted.
      const std::size_t size = frame.plain.size();
      storedBlock_ = {0, static_cast<char>(size & 0xff), static_cast<char>(size >> 8),
                      static_cast<char>(~size & 0xff), static_cast<char>((~size >> 8) & 0xff)};
      data.add({storedBlock_.data(), storedBlock_.size()});
      data.add(frame.plain);
    }
  }
  if (!form_.chunked) return data;
  WireBytes chunk;
  char* const digitsEnd =
      std::to_chars(chunkLine_.data(), chunkLine_.data() + chunkLine_.size() - 2, data.size(), 16)
          .ptr;
  const auto lineEnd = std::copy(crlf.begin(), crlf.end(), digitsEnd);
  chunk.add({chunkLine_.data(), static_cast<std::size_t>(lineEnd - chunkLine_.data())});
  for (const std::string_view view : data.views()) chunk.add(view);
  chunk.add(crlf);
  return chunk;
}

WireBytes BodyEncoder::end() const {
  WireBytes bytes;
  if (form_.chunked) bytes.add(lastChunk);
  return bytes;
}

}  // namespace platform
