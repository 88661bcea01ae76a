// Compressed streams for clients that accept gzip: the same frames once decoded, one chunk and
// one pause each, and the plain stream, byte for byte, for every other client.
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/art.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/gunzip.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service_test.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// What curl --compressed sends.
constexpr std::string_view curlCompressed = "Accept-Encoding: deflate, gzip, br, zstd\r\n";

// The agent is always curl's, so tests differ only in the name, the extra header lines and the
// version. Each extra header must bring its own CRLF.
std::string streamRequest(std::string_view name, std::string_view extraHeaders,
                          std::string_view version = "HTTP/1.1") {
  return request("GET", "/" + std::string(name), curlAgent, version, extraHeaders);
}

class CompressedStream : public ServiceTest {};

// Every name's stream at once, so that the frames of all of them come within a few pauses.
TEST_F(CompressedStream, EveryNameDecodesToThePlainStreamsFrames) {
  // The client is held by pointer, so the vector can grow without moving a connection.
  struct Played {
    std::string name;
    std::vector<std::string> frames;
    std::unique_ptr<Client> client;
  };
  std::vector<Played> played;
  for (const StoredSet& set : storedSets) {
    for (const std::string& name : set.names) {
      played.push_back({name, framesOfArt(set.art), std::make_unique<Client>()});
    }
  }
  // Every request is sent before any reply is read, so the streams' pauses run side by side and
  // not one after another.
  for (Played& stream : played) {
    ASSERT_TRUE(stream.client->send(streamRequest(stream.name, curlCompressed))) << stream.name;
  }
  for (Played& stream : played) {
    SCOPED_TRACE(stream.name);
    Wire wire(*stream.client);
    const auto head = wire.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head->header("Content-Encoding"), "gzip");
    EXPECT_EQ(head->header("Vary"), "Accept-Encoding");
    EXPECT_EQ(head->header("Transfer-Encoding"), "chunked");
    // Both counts must be zero: a compressed stream names no type and no length.
    EXPECT_EQ(head->count("Content-Type") + head->count("Content-Length"), 0u);
    // One decoder for the whole stream, since the chunks are successive pieces of a single gzip
    // body and not bodies of their own.
    Gunzip decoder;
    for (std::size_t i = 0; i < 3; ++i) {
      const auto chunk = wire.chunk();
      ASSERT_TRUE(chunk) << "no chunk " << i;
      const auto decoded = decoder.feed(*chunk);
      ASSERT_TRUE(decoded) << "chunk " << i << " is not gzip";
      // The index wraps for art with fewer than three frames, where the stream has already begun
      // again.
      EXPECT_TRUE(*decoded == onScreen(stream.frames[i % stream.frames.size()])) << "chunk " << i;
    }
  }
}

// The clock's text is computed and has no prepared deflated form, yet each chunk must still decode
// at once to one whole frame.
TEST_F(CompressedStream, TheClockGoesOutInStoredBlocks) {
  Client client;
  Wire wire(client);
  ASSERT_TRUE(client.send(streamRequest("clock", "Accept-Encoding: gzip\r\n")));
  ASSERT_TRUE(wire.head());
  Gunzip decoder;
  // Clear screen, cursor home, then a time such as 2001-02-03T04:05:06Z and a line feed. The match
  // must cover all the decoded text, so half a frame or two frames in one chunk would fail.
  static const std::regex frame("\x1b\\[2J\x1b\\[H\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n");
  for (int i = 0; i < 3; ++i) {
    const auto chunk = wire.chunk();
    ASSERT_TRUE(chunk);
    const auto decoded = decoder.feed(*chunk);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::regex_match(*decoded, frame)) << *decoded;
  }
}

TEST_F(CompressedStream, FramesLeaveOnePauseApartEachWholeInItsChunk) {
  const auto frames = framesOfArt("parrot");
  Client client;
  Wire wire(client);
  // Taken before sending, so the time to the first frame includes the whole pause that comes
  // before it.
  const auto asked = Clock::now();
  ASSERT_TRUE(client.send(streamRequest("parrot", curlCompressed)));
  ASSERT_TRUE(wire.head(2s));
  Gunzip decoder;
  std::optional<Clock::time_point> first;
  for (std::size_t i = 0; i <= 10; ++i) {
    const auto chunk = wire.chunk(2s);
    ASSERT_TRUE(chunk) << "frame " << i;
    // The clock for the later pauses starts when the first chunk has arrived, not at the request.
    if (!first) first = Clock::now();
    EXPECT_EQ(decoder.feed(*chunk), onScreen(frames[i % frames.size()])) << "frame " << i;
  }
  // The first frame also waits one pause. Both checks are lower bounds, so a slow machine does not
  // fail them.
  EXPECT_GE(*first - asked, 63ms);
  // Eleven chunks, numbered 0 to 10, have ten pauses between them: at least 630 ms.
  EXPECT_GE(Clock::now() - *first, 10 * 63ms);
}

TEST_F(CompressedStream, OtherClientsGetThePlainStream) {
  // No header at all, only identity, gzip refused by a weight of zero, and only codings other than
  // gzip.
  const std::string_view plainFields[] = {"", "Accept-Encoding: identity\r\n",
                                          "Accept-Encoding: gzip;q=0\r\n",
                                          "Accept-Encoding: br, zstd\r\n"};
  const auto frames = framesOfArt("parrot");
  for (const std::string_view field : plainFields) {
    SCOPED_TRACE(field);
    Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(streamRequest("parrot", field)));
    const auto head = wire.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->count("Content-Encoding") + head->count("Vary"), 0u);
    // The chunk is compared without decoding, so it must be the raw bytes of the first frame.
    EXPECT_EQ(wire.chunk(), onScreen(frames[0]));
  }
}

TEST_F(CompressedStream, AnHttp10StreamIsGzipWithoutChunksAndEndsWithTheConnection) {
  const auto frames = framesOfArt("parrot");
  Client client;
  Wire wire(client);
  ASSERT_TRUE(client.send(streamRequest("parrot", "Accept-Encoding: gzip\r\n", "HTTP/1.0")));
  const auto head = wire.head();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->header("Content-Encoding"), "gzip");
  EXPECT_EQ(head->count("Transfer-Encoding"), 0u);
  Gunzip decoder;
  std::string decoded;
  // Without chunks nothing marks where a frame ends, so bytes are taken one at a time until three
  // times the first frame's size has been decoded.
  while (decoded.size() < 3 * onScreen(frames[0]).size()) {
    const auto piece = wire.exactly(1, 2s);
    ASSERT_TRUE(piece);
    // A single byte may decode to nothing yet; an empty piece is fine, and only a decoder error
    // stops the test.
    const auto more = decoder.feed(*piece);
    ASSERT_TRUE(more);
    decoded += *more;
  }
  // Compares just the first two frames, because the text after them may stop in the middle of a
  // frame.
  EXPECT_TRUE(decoded.starts_with(onScreen(frames[0]) + onScreen(frames[1])));
  // The stream has no end of its own, so the client ends its side and then expects the service to
  // close the connection.
  client.shutdownWrite();
  EXPECT_TRUE(wire.closes());
}

}  // namespace
