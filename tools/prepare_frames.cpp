// Prepares each frame of a set's art in the forms the stream sends it, so that a frame costs one
// send from read-only data. Run by the build:
//   prepare_frames ART_FILE OUT_FILE
// What a stream sends for a frame is clear-and-home, the frame and the frame's end, and, to a
// client that takes it compressed, the same deflated: raw deflate that starts with an empty
// window and ends with a sync flush and no final block, so that any sequence of them decodes
// frame by frame as each arrives. OUT_FILE holds, frame by frame, the bytes as sent and then
// deflated, each after its four-byte little-endian length.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <zlib.h>

#include "frames/art_file.hpp"
#include "frames/frames.hpp"

namespace {

std::string deflated(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return {};
  }
  std::string out(deflateBound(&stream, bytes.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_SYNC_FLUSH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return status == Z_OK && stream.avail_in == 0 ? out : std::string();
}

void appendRecord(std::string& out, std::string_view record) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((record.size() >> (8 * i)) & 0xff);
  out += record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ART_FILE OUT_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const std::string art{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string out;
  for (const std::string_view frame : frames::splitFrames(art)) {
    const std::string sent =
        std::string(frames::clearAndHome) + std::string(frame) + std::string(frames::frameEnd);
    const std::string piece = deflated(sent);
    if (piece.empty()) {
      std::fprintf(stderr, "%s: deflate failed on %s\n", argv[0], argv[1]);
      return 1;
    }
    appendRecord(out, sent);
    appendRecord(out, piece);
  }
  std::ofstream(argv[2], std::ios::binary) << out;
  return 0;
}
