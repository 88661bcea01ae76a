// A stream's reply frame by frame in every form: chunked or not, plain or gzip, a frame with its
// deflated bytes or with none; the head before the first; what is pending as the socket takes
// it in pieces.
#include "platform/stream/body_encoder.hpp"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/gunzip.hpp"
#include "tests/support/quoted.hpp"

namespace {

using platform::BodyEncoder;
using platform::BodyForm;
using platform::Coding;
using platform::FrameBytes;
using platform::Framing;

using namespace std::string_literals;

// A stored frame, deflated as the build deflates (level 9, raw, sync flush), and a computed one.
const std::string parrot = "\x1b[2J\x1b[H(o>\n";
const std::string parrotDeflated =
    "\x92\x8e\x36\xf2\x92\x8e\xf6\xd0\xc8\xb7\xe3\x02\x00\x00\x00\xff\xff"s;
const std::string clock = "\x1b[2J\x1b[H2024-03-15T14:07:09Z\n";
const FrameBytes stored{parrot, parrotDeflated};
const FrameBytes computed{clock, {}};

const std::string gzipHeader = "\x1f\x8b\x08\0\0\0\0\0\0\x03"s;
// A stored block of the clock's 28 bytes: not final, its length and the length inverted.
const std::string clockBlock = "\x00\x1c\x00\xe3\xff"s + clock;

const BodyForm chunkedPlain{Framing::chunked, Coding::identity};
const BodyForm chunkedGzip{Framing::chunked, Coding::gzip};
const BodyForm untilClosePlain{Framing::untilClose, Coding::identity};
const BodyForm untilCloseGzip{Framing::untilClose, Coding::gzip};

// What is pending, all of it taken by the socket at once.
std::string taken(BodyEncoder& encoder) {
  std::string text;
  for (const std::string_view piece : encoder.pending()) text += piece;
  EXPECT_EQ(text.size(), encoder.pendingBytes());
  encoder.consume(text.size());
  EXPECT_TRUE(encoder.done());
  return text;
}

// The data of `wire` read as exactly one chunk, or nothing when it is not one.
std::optional<std::string> chunkData(std::string_view wire) {
  const auto lineEnd = wire.find("\r\n");
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(wire.data(), wire.data() + lineEnd, size, 16);
  if (lineEnd == std::string_view::npos || error != std::errc() || end != wire.data() + lineEnd ||
      wire.size() != lineEnd + 2 + size + 2 || !wire.ends_with("\r\n")) {
    return std::nullopt;
  }
  return std::string(wire.substr(lineEnd + 2, size));
}

struct EncoderCase {
  const char* name;
  BodyForm form;
  std::vector<FrameBytes> frames;
  std::vector<std::string> wire;  ///< for each frame, then for the end
};

void PrintTo(const EncoderCase& test, std::ostream* out) { *out << test.name; }

const EncoderCase encoderCases[] = {
    {"ChunkedPlain",
     chunkedPlain,
     {stored, computed, stored},
     {"b\r\n" + parrot + "\r\n", "1c\r\n" + clock + "\r\n", "b\r\n" + parrot + "\r\n",
      "0\r\n\r\n"}},
    {"ClosedByTheConnectionPlain",
     untilClosePlain,
     {stored, computed, stored},
     {parrot, clock, parrot, ""}},
    {"ChunkedGzip",
     chunkedGzip,
     {stored, computed, stored},
     {"1b\r\n" + gzipHeader + parrotDeflated + "\r\n", "21\r\n" + clockBlock + "\r\n",
      "11\r\n" + parrotDeflated + "\r\n", "0\r\n\r\n"}},
    {"ClosedByTheConnectionGzip",
     untilCloseGzip,
     {stored, computed, stored},
     {gzipHeader + parrotDeflated, clockBlock, parrotDeflated, ""}},
    {"ChunkedGzipFirstFrameStored",
     chunkedGzip,
     {computed, stored},
     {"2b\r\n" + gzipHeader + clockBlock + "\r\n", "11\r\n" + parrotDeflated + "\r\n",
      "0\r\n\r\n"}},
    {"ClosedByTheConnectionGzipFirstFrameStored",
     untilCloseGzip,
     {computed, stored},
     {gzipHeader + clockBlock, parrotDeflated, ""}},
};

class Encoding : public testing::TestWithParam<EncoderCase> {};

constexpr std::string_view head = "HTTP/1.1 200 OK\r\n\r\n";

TEST_P(Encoding, FramesEachFrameAfterTheHeadAndEndsTheBody) {
  const EncoderCase& test = GetParam();
  BodyEncoder encoder(test.form, std::string(head));
  ASSERT_EQ(test.wire.size(), test.frames.size() + 1);
  for (std::size_t i = 0; i < test.frames.size(); ++i) {
    encoder.frame(test.frames[i]);
    EXPECT_EQ(encoder.frameBytes(), test.wire[i].size());
    EXPECT_EQ(support::quoted(taken(encoder)),
              support::quoted((i == 0 ? std::string(head) : "") + test.wire[i]))
        << "frame " << i;
  }
  encoder.end();
  EXPECT_EQ(taken(encoder), test.wire.back());
}

// However the socket takes what is pending, a byte or a few at a time, the same bytes go, and
// what is left is always the rest of them.
TEST_P(Encoding, WhatIsPendingIsWhatTheSocketHasNotTaken) {
  const EncoderCase& test = GetParam();
  BodyEncoder encoder(test.form, std::string(head));
  for (std::size_t i = 0; i < test.frames.size(); ++i) {
    encoder.frame(test.frames[i]);
    const std::string expected = (i == 0 ? std::string(head) : "") + test.wire[i];
    std::string sent;
    for (std::size_t step = 1; !encoder.done(); step = step % 7 + 1) {
      std::string rest;
      for (const std::string_view piece : encoder.pending()) rest += piece;
      ASSERT_EQ(sent + rest, expected) << "frame " << i;
      const std::size_t size = std::min(step, rest.size());
      sent += rest.substr(0, size);
      encoder.consume(size);
    }
    EXPECT_EQ(sent, expected) << "frame " << i;
  }
}

// A client decodes each frame as it arrives: what the body holds up to a frame's end yields
// every frame so far, whole.
TEST_P(Encoding, EachFrameDecodesToItsPlainBytesAsItArrives) {
  const EncoderCase& test = GetParam();
  BodyEncoder encoder(test.form, "");
  support::Gunzip decoder;
  for (std::size_t i = 0; i < test.frames.size(); ++i) {
    encoder.frame(test.frames[i]);
    const std::string wire = taken(encoder);
    const auto data = test.form.framing == Framing::chunked ? chunkData(wire) : wire;
    ASSERT_TRUE(data) << "frame " << i << " is not one chunk";
    const auto decoded = test.form.coding == Coding::gzip ? decoder.feed(*data) : data;
    ASSERT_TRUE(decoded) << "frame " << i << " is not gzip";
    EXPECT_EQ(*decoded, test.frames[i].plain) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(BodyEncoder, Encoding, testing::ValuesIn(encoderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BodyEncoder, AFrameOfNoBytesSendsOnlyTheHeadNotEvenTheGzipHeader) {
  for (const BodyForm form : {chunkedPlain, chunkedGzip, untilClosePlain, untilCloseGzip}) {
    BodyEncoder encoder(form, std::string(head));
    encoder.frame({});
    EXPECT_EQ(taken(encoder), head);
    encoder.frame({});
    EXPECT_TRUE(encoder.done());
    encoder.frame(stored);
    EXPECT_EQ(taken(encoder).find(gzipHeader) != std::string::npos, form.coding == Coding::gzip);
  }
}

TEST(BodyEncoder, AStoredBlockHoldsAtMostItsLargestSize) {
  const std::string largest(platform::wire::largestStoredBlock, 'x');
  BodyEncoder encoder(untilCloseGzip, "");
  encoder.frame({largest, {}});
  EXPECT_EQ(taken(encoder), gzipHeader + "\x00\xff\xff\x00\x00"s + largest);
  EXPECT_THROW(encoder.frame({largest + "x", {}}), std::length_error);
  // Deflated, or not gzip, a frame may be of any length.
  encoder.frame({largest + "x", parrotDeflated});
  EXPECT_EQ(taken(encoder), parrotDeflated);
  const std::string huge(1 << 20, 'x');
  BodyEncoder chunked(chunkedPlain, "");
  chunked.frame({huge, {}});
  EXPECT_EQ(taken(chunked), "100000\r\n" + huge + "\r\n");
}

TEST(BodyEncoder, DroppingLeavesNothingPendingAndTheHeadGoesWithIt) {
  BodyEncoder encoder(chunkedPlain, std::string(head));
  encoder.frame(stored);
  encoder.consume(3);
  encoder.drop();
  EXPECT_TRUE(encoder.done());
  EXPECT_TRUE(encoder.pending().empty());
  encoder.end();
  EXPECT_EQ(taken(encoder), "0\r\n\r\n") << "the head, part sent, is not sent again";
}

}  // namespace
