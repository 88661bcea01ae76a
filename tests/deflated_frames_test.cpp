// Every stored frame's deflated form: the stream's bytes for that frame, decodable at once
// after any frame before it, so that a gzip stream may play the frames in any order it plays.
#include <gtest/gtest.h>

#include <string>

#include "frames/frames.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/gunzip.hpp"

namespace {

using namespace support;

const std::string gzipHeader("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);

TEST(DeflatedFrames, DecodeToTheStreamsBytesFrameByFrameInThePlayingOrder) {
  for (const std::string& name : catalogue) {
    if (name == "clock") continue;
    SCOPED_TRACE(name);
    const frames::FrameType& source = frames::FrameMap().at(name);
    const std::int64_t length = source.GetLength();
    Gunzip decoder;
    ASSERT_EQ(decoder.feed(gzipHeader), "");
    // Every frame in order, then round again from the first.
    for (std::int64_t i = 0; i <= length; ++i) {
      const frames::FrameText frame = source.GetFrame(i % length);
      ASSERT_FALSE(frame.deflated().empty()) << "frame " << i % length;
      const auto decoded = decoder.feed(frame.deflated());
      ASSERT_TRUE(decoded) << "the decoder fails on frame " << i % length;
      EXPECT_TRUE(*decoded == std::string(clearAndHome) + std::string(frame.text()) + "\n")
          << "frame " << i % length << " decodes to " << decoded->size() << " bytes";
    }
  }
}

TEST(DeflatedFrames, AComputedFrameHasNone) {
  EXPECT_TRUE(frames::Clock().GetFrame(0).deflated().empty());
}

}  // namespace
