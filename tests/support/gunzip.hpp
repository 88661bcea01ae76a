#pragma once
// A gzip decoder fed one piece at a time, as a client decodes a stream while it arrives.

#include <optional>
#include <string>
#include <string_view>

#include <zlib.h>

namespace support {

class Gunzip {
 public:
  Gunzip();
  Gunzip(const Gunzip&) = delete;
  Gunzip& operator=(const Gunzip&) = delete;
  ~Gunzip();

  /// Everything `piece` lets the decoder yield at once; nothing once the input is not gzip.
  std::optional<std::string> feed(std::string_view piece);

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace support
