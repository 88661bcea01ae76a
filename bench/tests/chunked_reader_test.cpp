// The load generator's reading of a chunked response, however the bytes are split, and the
// frame check it makes on what it reads.
#include "bench/loadgen/chunked_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/loadgen/frame_check.hpp"

namespace {

using loadgen::ChunkedReader;
using loadgen::Clock;
using Kind = ChunkedReader::Kind;

// The chunks cover the awkward forms: a plain size, a hexadecimal size with an extension (1A is
// 26, the letters of the alphabet), and three bytes of data that look like line ends. The chunk of
// size 0 ends the body.
constexpr std::string_view response =
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n"
    "5\r\nhello\r\n"
    "1A;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n"
    "3\r\n\r\n\r\r\n"
    "0\r\n\r\n";

// `chunks` and `arrivals` grow together, so the same index in both means the same chunk.
struct Reading {
  bool compressedHead = false;  // a head was read, announcing gzip
  bool ended = false;
  std::string failure;
  std::vector<std::string> chunks;
  std::vector<Clock::time_point> arrivals;
};

// Feeds the bytes in pieces cut at `cuts`; byte i arrives at moment i.
Reading read(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  ChunkedReader reader;
  Reading reading;
  std::size_t start = 0;
  std::vector<std::size_t> ends = cuts;
  // The end of the bytes is the last cut, so no cuts means one piece. A cut at 0 or at the very
  // end makes an empty piece, which the inner loop passes over.
  ends.push_back(bytes.size());
  for (const std::size_t end : ends) {
    std::string_view input = bytes.substr(start, end - start);
    // Time counts bytes here: a piece that starts at byte 40 arrives at tick 40, which lets the
    // tests compare arrivals with offsets.
    const Clock::time_point now{Clock::duration(start)};
    start = end;
    while (!input.empty()) {
      // The loop relies on next() to take what it has read off the front of `input`; otherwise it
      // would not end.
      const ChunkedReader::Piece piece = reader.next(input, now);
      if (piece.kind == Kind::head) reading.compressedHead = reader.compressed();
      if (piece.kind == Kind::chunkStart) {
        reading.chunks.emplace_back();
        reading.arrivals.push_back(piece.arrival);
      }
      // One chunk's data can come in several pieces, so each is added to the chunk opened last.
      // back() needs a chunkStart to have come before.
      if (piece.kind == Kind::chunkData) reading.chunks.back() += piece.data;
      if (piece.kind == Kind::end) reading.ended = true;
      // Drops what was read so far and leaves the remaining bytes unread, so a failed reading
      // holds its reason alone.
      if (piece.kind == Kind::failed) return {false, false, std::string(piece.data), {}, {}};
    }
  }
  return reading;
}

Clock::time_point at(std::string_view prefix) {
  return Clock::time_point{Clock::duration(prefix.size())};
}

TEST(ChunkedReader, ReadsEveryChunkWhereverTheBytesAreCut) {
  const std::vector<std::string> chunks = {"hello", "abcdefghijklmnopqrstuvwxyz", "\r\n\r"};
  const std::size_t firstChunk = response.find("5\r\n");
  // Both ends are included, so the response is also tried whole, next to an empty piece.
  for (std::size_t cut = 0; cut <= response.size(); ++cut) {
    const Reading reading = read(response, {cut});
    EXPECT_TRUE(reading.compressedHead) << "cut at " << cut;
    EXPECT_EQ(reading.chunks, chunks) << "cut at " << cut;
    EXPECT_TRUE(reading.ended) << "cut at " << cut;
    EXPECT_EQ(reading.failure, "") << "cut at " << cut;
    // The first chunk's size line starts at `firstChunk`, and so arrives with the later piece
    // only when the cut is at or before it.
    ASSERT_EQ(reading.arrivals.size(), 3u);
    // All bytes of a piece share one arrival, so the later piece gives the tick of the cut and not
    // the offset of the size line.
    EXPECT_EQ(reading.arrivals[0],
              cut <= firstChunk ? at(response.substr(0, cut)) : Clock::time_point{});
  }
}

TEST(ChunkedReader, StampsAChunkWithTheArrivalOfItsFirstByte) {
  std::vector<std::size_t> everyByte;
  // Starting at 1 makes every piece exactly one byte long, so byte i arrives at tick i.
  for (std::size_t i = 1; i < response.size(); ++i) everyByte.push_back(i);
  const Reading reading = read(response, everyByte);
  ASSERT_EQ(reading.arrivals.size(), 3u);
  // The expected moment is that of the size line's first digit, not of the chunk's data, which
  // comes later.
  EXPECT_EQ(reading.arrivals[0], at(response.substr(0, response.find("5\r\n"))));
  EXPECT_EQ(reading.arrivals[1], at(response.substr(0, response.find("1A;"))));
  EXPECT_EQ(reading.arrivals[2], at(response.substr(0, response.find("3\r\n"))));
}

TEST(ChunkedReader, RefusesWhatIsNotAnEndlessChunkedBody) {
  // This head is properly ended and has a good status, and the head's length is checked before the
  // missing chunked coding is reported.
  const std::string longHead = "HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'x') + "\r\n\r\n";
  // Each case is fed in one piece. In the fourth, a size of 2 leaves the "c" where the CR belongs.
  // The sixteen-digit size is 2 to the power of 60, which would fit in 64 bits, so it is refused
  // for its length.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n", "the status is not 200"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "the body is not chunked"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
       "a chunk size line has no size"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n",
       "a chunk's data does not end in CRLF"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n",
       "a chunk size is too long"},
      {longHead, "the response head is too long"},
  };
  for (const auto& [bytes, failure] : cases) EXPECT_EQ(read(bytes, {}).failure, failure) << bytes;
}

TEST(FrameCheck, CountsFramesThatDoNotClearTheScreenFirst) {
  struct Case {
    std::vector<std::vector<std::string_view>> frames;  // each frame as it is fed
    std::uint32_t bad;
  };
  // The first case splits the prefix between feeds, which must not matter. In the last, two frames
  // have a wrong byte, and the empty third is not counted, since a short frame is found bad only
  // when another begins.
  const Case cases[] = {
      {{{"\x1b[2J\x1b[Hparrot"}, {"\x1b[2J", "\x1b[H", "x"}, {"\x1b", "[2J\x1b[H"}}, 0},
      {{{"parrot"}, {"\x1b[2J\x1b[Hparrot"}}, 1},
      {{{"\x1b[2J"}, {"\x1b[2J\x1b[H"}}, 1},  // short of the prefix when the next begins
      {{{"\x1b[2J\x1b[X"}, {"\x1b[2X"}, {}}, 2},
  };
  for (const Case& c : cases) {
    // The count adds up over frames, so each case needs a check of its own.
    loadgen::FrameCheck check;
    for (const auto& pieces : c.frames) {
      check.startFrame();
      for (const std::string_view piece : pieces) check.feed(piece);
    }
    EXPECT_EQ(check.badFrames(), c.bad);
  }
}

}  // namespace
