// The animation stream on the wire: frames in order, one chunk each, at the source's pace, and
// its end however the client leaves.
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/art.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service_test.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// Asks for streams and reads them back through Wire, by chunk over HTTP/1.1 and by byte count over
// HTTP/1.0, where nothing marks a frame's end. Contents are compared with the committed art or a
// pattern, and pace is measured by a clock read around the reads. A stream does not end by itself,
// so two tests shut down only the client's writing side, which leaves the reading side open to see
// how the service finishes.
class AnimationStream : public ServiceTest {};

TEST_F(AnimationStream, StreamsStoredFramesInOrderOneChunkEachAndEndsCleanly) {
  // The name asked for, then the art file's name, which may differ.
  const std::pair<const char*, const char*> sets[] = {{"parrot", "parrot"},
                                                      {"batman-running", "bnr"}};
  for (const auto& [name, art] : sets) {
    SCOPED_TRACE(name);
    const auto frames = framesOfArt(art);
    ASSERT_FALSE(frames.empty());
    Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(request("GET", std::string("/") + name, "curl/7.88.1")));
    const auto head = wire.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head->count("Transfer-Encoding"), 1u);
    EXPECT_EQ(head->header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(head->count("Content-Type"), 0u);
    EXPECT_EQ(head->count("Content-Length"), 0u);
    // Every frame once, then the first again.
    for (std::size_t i = 0; i <= frames.size(); ++i) {
      const auto chunk = wire.chunk();
      ASSERT_TRUE(chunk) << "no chunk " << i;
      // The index wraps, so with ten frames chunk 10 must be frame 0 again.
      const std::string expected = onScreen(frames[i % frames.size()]);
      EXPECT_TRUE(*chunk == expected)
          << "chunk " << i << " of " << chunk->size() << " bytes is not frame " << i % frames.size()
          << " of " << expected.size() << " bytes";
    }
    // A client that stops sending has gone: whole frames, then the last chunk and the close.
    client.shutdownWrite();
    // Declared outside the loop because its last value is the verdict: "" is the last chunk, while
    // no value (a timeout or a broken chunk) or a frame still coming after 20 more both fail
    // below.
    std::optional<std::string> chunk;
    for (int more = 0; more < 20 && (chunk = wire.chunk(2s)) && !chunk->empty(); ++more) {
      EXPECT_TRUE(chunk->starts_with(clearAndHome) && chunk->ends_with("\n"));
    }
    EXPECT_EQ(chunk, "") << "no last chunk";
    EXPECT_TRUE(wire.closes());
    EXPECT_EQ(wire.buffered(), "");
  }
}

TEST_F(AnimationStream, StreamsToHttp10WithoutChunksAndClosesWhenTheClientGoes) {
  Client client;
  Wire wire(client);
  ASSERT_TRUE(client.send(request("GET", "/clock", curlAgent, "HTTP/1.0")));
  const auto head = wire.head();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->count("Transfer-Encoding"), 0u);
  EXPECT_EQ(head->count("Content-Length"), 0u);
  EXPECT_EQ(head->count("Content-Type"), 0u);
  static const std::regex frames(
      "(\x1b\\[2J\x1b\\[H\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n){3}");
  // After the clear-and-home sequence a frame has 20 characters of date and time and a line feed,
  // hence 21.
  const auto body = wire.exactly(3 * (clearAndHome.size() + 21));
  ASSERT_TRUE(body);
  EXPECT_TRUE(std::regex_match(*body, frames)) << *body;
  client.shutdownWrite();
  EXPECT_TRUE(wire.closes());
  // The close seen on the wire and the service's own count need not come at the same instant, so
  // the count is polled.
  EXPECT_TRUE(eventually([&] { return flipbook.streamsEnded() == 1; }, 1s));
}

TEST_F(AnimationStream, PausesBeforeEveryFrameAsTheSourceSays) {
  const std::pair<const char*, milliseconds> sources[] = {
      {"parrot", 70ms}, {"clock", 70ms}, {"dvd", 100ms}};
  for (const auto& [name, pause] : sources) {
    SCOPED_TRACE(name);
    Client client;
    Wire wire(client);
    // Taken before the send, so that the time to the head cannot come out shorter than the pause
    // it contains.
    const auto asked = Clock::now();
    ASSERT_TRUE(client.send(request("GET", std::string("/") + name)));
    // The head leaves with the first frame, one pause after the request.
    ASSERT_TRUE(wire.head(2s));
    const auto headArrived = Clock::now();
    ASSERT_TRUE(wire.chunk(2s));
    const auto firstFrame = Clock::now();
    EXPECT_GE(headArrived - asked, pause * 9 / 10);
    EXPECT_LT(firstFrame - asked, 1s);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(wire.chunk(2s)) << "frame " << i + 1;
    const auto tenMore = Clock::now() - firstFrame;
    // Ten pauses are due, and the bounds leave slack on both sides: at 70ms, nominally 700ms,
    // anything from 630ms to 1900ms passes.
    EXPECT_GE(tenMore, pause * 9);
    EXPECT_LE(tenMore, pause * 20 + 500ms);
  }
}

}  // namespace
