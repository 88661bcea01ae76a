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

const WireBytes& BodyEncoder::frame(FrameBytes frame) {
  bytes_.clear();
  if (frame.plain.empty()) return bytes_;
  std::string_view header;  // a gzip member's, before its first frame
  std::string_view block;   // a stored block's, before a frame with nothing deflated
  std::string_view body = frame.plain;
  if (form_.gzip) {
    if (!gzipHeaderSent_) header = gzipHeader;
    if (!frame.deflated.empty()) {
      body = frame.deflated;
    } else {
      const std::size_t size = frame.plain.size();
      if (size > largestStoredBlock) {
        throw std::length_error("a frame with nothing deflated is too long for a stored block");
      }
      // Not final, not compressed; its length twice, the second time inverted.
      storedBlock_ = {0, static_cast<char>(size & 0xff), static_cast<char>(size >> 8),
                      static_cast<char>(~size & 0xff), static_cast<char>((~size >> 8) & 0xff)};
      block = {storedBlock_.data(), storedBlock_.size()};
    }
    gzipHeaderSent_ = true;
  }
  if (form_.chunked) bytes_.add(chunkLine(header.size() + block.size() + body.size()));
  bytes_.add(header);
  bytes_.add(block);
  bytes_.add(body);
  if (form_.chunked) bytes_.add(crlf);
  return bytes_;
}

// A chunk's size in hexadecimal and CRLF.
std::string_view BodyEncoder::chunkLine(std::size_t size) {
  char* const digitsEnd =
      std::to_chars(chunkLine_.data(), chunkLine_.data() + chunkLine_.size() - crlf.size(), size,
                    16)
          .ptr;
  const char* const end = std::copy(crlf.begin(), crlf.end(), digitsEnd);
  return {chunkLine_.data(), static_cast<std::size_t>(end - chunkLine_.data())};
}

const WireBytes& BodyEncoder::end() {
  bytes_.clear();
  if (form_.chunked) bytes_.add(lastChunk);
  return bytes_;
}

}  // namespace platform
