#include "bench/loadgen/gzip_body.hpp"

#include <array>

#include <zlib.h>

namespace loadgen {

namespace {
constexpr int gzipWindowBits = 16 + MAX_WBITS;  // 16 asks zlib for the gzip wrapper
}  // namespace

struct GzipBody::Inflater {
  z_stream stream{};
  bool ok = inflateInit2(&stream, gzipWindowBits) == Z_OK;
  ~Inflater() { inflateEnd(&stream); }
};

bool GzipBody::available() { return true; }

GzipBody::GzipBody() : inflater_(std::make_unique<Inflater>()) {}

GzipBody::~GzipBody() = default;

bool GzipBody::inflate(std::string_view compressed, FrameCheck& check) {
  thread_local std::array<unsigned char, 64 * 1024> plain;
  z_stream& stream = inflater_->stream;
  // zlib takes its input through a non-const pointer but does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  while (inflater_->ok) {
    stream.next_out = plain.data();
    stream.avail_out = plain.size();
    const int status = ::inflate(&stream, Z_NO_FLUSH);
    check.feed({reinterpret_cast<const char*>(plain.data()), plain.size() - stream.avail_out});
    // Z_BUF_ERROR only says there was nothing to do.
    inflater_->ok = status == Z_OK || status == Z_BUF_ERROR || status == Z_STREAM_END;
    const bool drained = stream.avail_in == 0 && stream.avail_out > 0;
    if (drained || status == Z_STREAM_END) break;
  }
  return inflater_->ok;
}

}  // namespace loadgen
