/*
 * Keeps one zlib stream across calls, so a piece may end anywhere in the compressed data; once
 * decoding fails, later pieces yield nothing.
 */
#include "tests/support/gunzip.hpp"

namespace support {

// Adding 16 makes zlib expect a gzip wrapper.
Gunzip::Gunzip() { ok_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK; }

Gunzip::~Gunzip() { inflateEnd(&stream_); }

std::optional<std::string> Gunzip::feed(std::string_view piece) {
  std::string out;
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  stream_.avail_in = static_cast<uInt>(piece.size());
  while (ok_) {
    char buffer[65536];
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = sizeof buffer;
    const int status = inflate(&stream_, Z_SYNC_FLUSH);
    out.append(buffer, sizeof buffer - stream_.avail_out);
    ok_ = status == Z_OK || (status == Z_BUF_ERROR && stream_.avail_in == 0);
    // A full buffer may leave output pending inside zlib, so only spare room ends the loop.
    if (stream_.avail_in == 0 && stream_.avail_out > 0) break;
  }
  if (!ok_) return std::nullopt;
  return out;
}

}  // namespace support
