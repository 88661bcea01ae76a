// A stream's body frame by frame in every form: chunked or not, plain or gzip, a frame with its
// deflated bytes or with none.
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
using platform::FrameBytes;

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

std::string bytesOf(const platform::WireBytes& bytes) {
  std::string text;
  for (const std::string_view view : bytes.views()) text += view;
  EXPECT_EQ(text.size(), bytes.size());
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
     {.chunked = true},
     {stored, computed, stored},
     {"b\r\n" + parrot + "\r\n", "1c\r\n" + clock + "\r\n", "b\r\n" + parrot + "\r\n",
      "0\r\n\r\n"}},
    {"ClosedByTheConnectionPlain", {}, {stored, computed, stored}, {parrot, clock, parrot, ""}},
    {"ChunkedGzip",
     {.chunked = true, .gzip = true},
     {stored, computed, stored},
     {"1b\r\n" + gzipHeader + parrotDeflated + "\r\n", "21\r\n" + clockBlock + "\r\n",
      "11\r\n" + parrotDeflated + "\r\n", "0\r\n\r\n"}},
    {"ClosedByTheConnectionGzip",
     {.gzip = true},
     {stored, computed, stored},
     {gzipHeader + parrotDeflated, clockBlock, parrotDeflated, ""}},
    {"ChunkedGzipFirstFrameStored",
     {.chunked = true, .gzip = true},
     {computed, stored},
     {"2b\r\n" + gzipHeader + clockBlock + "\r\n", "11\r\n" + parrotDeflated + "\r\n",
      "0\r\n\r\n"}},
    {"ClosedByTheConnectionGzipFirstFrameStored",
     {.gzip = true},
     {computed, stored},
     {gzipHeader + clockBlock, parrotDeflated, ""}},
};

class Encoding : public testing::TestWithParam<EncoderCase> {};

TEST_P(Encoding, FramesEachFrameAndEndsTheBody) {
  const EncoderCase& test = GetParam();
  BodyEncoder encoder(test.form);
  ASSERT_EQ(test.wire.size(), test.frames.size() + 1);
  for (std::size_t i = 0; i < test.frames.size(); ++i) {
    EXPECT_EQ(support::quoted(bytesOf(encoder.frame(test.frames[i]))),
              support::quoted(test.wire[i]))
        << "frame " << i;
  }
  EXPECT_EQ(bytesOf(encoder.end()), test.wire.back());
}

// A client decodes each frame as it arrives: what the body holds up to a frame's end yields
// every frame so far, whole.
TEST_P(Encoding, EachFrameDecodesToItsPlainBytesAsItArrives) {
  const EncoderCase& test = GetParam();
  BodyEncoder encoder(test.form);
  support::Gunzip decoder;
  for (std::size_t i = 0; i < test.frames.size(); ++i) {
    const std::string wire = bytesOf(encoder.frame(test.frames[i]));
    const auto data = test.form.chunked ? chunkData(wire) : wire;
    ASSERT_TRUE(data) << "frame " << i << " is not one chunk";
    const auto decoded = test.form.gzip ? decoder.feed(*data) : data;
    ASSERT_TRUE(decoded) << "frame " << i << " is not gzip";
    EXPECT_EQ(*decoded, test.frames[i].plain) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(BodyEncoder, Encoding, testing::ValuesIn(encoderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BodyEncoder, AFrameOfNoBytesSendsNothingNotEvenTheGzipHeader) {
  for (const BodyForm form :
       {BodyForm{}, BodyForm{true, false}, BodyForm{false, true}, BodyForm{true, true}}) {
    BodyEncoder encoder(form);
    EXPECT_TRUE(encoder.frame({}).empty());
    const std::string next = bytesOf(encoder.frame(stored));
    EXPECT_EQ(next.find(gzipHeader) != std::string::npos, form.gzip);
  }
}

TEST(BodyEncoder, AStoredBlockHoldsAtMostItsLargestSize) {
  const std::string largest(BodyEncoder::largestStoredBlock, 'x');
  BodyEncoder encoder({.gzip = true});
  EXPECT_EQ(bytesOf(encoder.frame({largest, {}})), gzipHeader + "\x00\xff\xff\x00\x00"s + largest);
  EXPECT_THROW(encoder.frame({largest + "x", {}}), std::length_error);
  // Deflated, or not gzip, a frame may be of any length.
  EXPECT_EQ(encoder.frame({largest + "x", parrotDeflated}).size(), parrotDeflated.size());
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(bytesOf(BodyEncoder({.chunked = true}).frame({huge, {}})),
            "100000\r\n" + huge + "\r\n");
}

}  // namespace
