// Every stored frame as the build prepares it: the stream's bytes for that frame, and the same
// deflated as one piece of a gzip body, decodable at once after any frame before it, so that a
// gzip stream may play the frames in the order it plays them.
#include <string>

#include <gtest/gtest.h>

#include "frames/frames.hpp"
#include "platform/stream/body_form.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/gunzip.hpp"

namespace {

using namespace support;

TEST(PreparedFrames, HoldTheStreamsBytesForEachFrame) {
  for (const std::string& name : catalogue) {
    if (name == "clock") continue;
    SCOPED_TRACE(name);
    const frames::FrameType& source = frames::FrameMap().at(name);
    for (std::int64_t i = 0; i < source.GetLength(); ++i) {
      const frames::FrameText frame = source.GetFrame(i);
      EXPECT_EQ(frame.sent(), onScreen(frame.text())) << "frame " << i;
    }
  }
}

TEST(PreparedFrames, DeflatedOnesDecodeFrameByFrameInThePlayingOrder) {
  for (const std::string& name : catalogue) {
    if (name == "clock") continue;
    SCOPED_TRACE(name);
    const frames::FrameType& source = frames::FrameMap().at(name);
    const std::int64_t length = source.GetLength();
    Gunzip decoder;
    ASSERT_EQ(decoder.feed(platform::wire::gzipHeader), "");
    // Every frame in order, then round again from the first.
    for (std::int64_t i = 0; i <= length; ++i) {
      const frames::FrameText frame = source.GetFrame(i % length);
      const std::string_view deflated = frame.deflated();
      ASSERT_FALSE(deflated.empty()) << "frame " << i % length;
      const auto decoded = decoder.feed(deflated);
      ASSERT_TRUE(decoded) << "the decoder fails on frame " << i % length;
      EXPECT_TRUE(*decoded == onScreen(frame.text()))
          << "frame " << i % length << " decodes to " << decoded->size() << " bytes";
    }
  }
}

TEST(PreparedFrames, AComputedFrameHasNothingDeflated) {
  const frames::FrameText frame = frames::Clock().GetFrame(0);
  EXPECT_EQ(frame.sent(), onScreen(frame.text()));
  EXPECT_TRUE(frame.deflated().empty());
}

}  // namespace
