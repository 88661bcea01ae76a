// Frame sources: the default source over a list, the clock, and the catalogue's names.
#include "frames/frames.hpp"

#include <cstdlib>
#include <ctime>
#include <regex>

#include <gtest/gtest.h>

#include "frames/art_file.hpp"

namespace {

using namespace std::chrono_literals;

// Ten frames of a text alone, with nothing prepared for them.
const std::vector<frames::StoredFrame> tenFrames = [] {
  std::vector<frames::StoredFrame> frames;
  for (const std::string_view text : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
    frames.push_back({text, {}, {}});
  }
  return frames;
}();

TEST(DefaultFrameType, PlaysItsListAndStartsAgainPastTheEnd) {
  const frames::FrameType source = frames::DefaultFrameType(tenFrames);
  EXPECT_EQ(source.GetLength(), 10);
  EXPECT_EQ(source.GetSleep(), 70ms);
  for (const auto& [index, frame] : {std::pair{0, "0"}, {9, "9"}, {10, "0"}, {23, "3"}}) {
    EXPECT_EQ(source.GetFrame(index).text(), frame) << index;
  }
  EXPECT_EQ(source.GetFrame(3).text().data(), tenFrames[3].text.data()) << "served without a copy";
  const frames::FrameType copy = source;
  EXPECT_EQ(copy.GetFrame(13).text().data(), tenFrames[3].text.data());
}

TEST(SplitFrames, ReadsFramesSeparatedByFormFeedLines) {
  EXPECT_EQ(frames::splitFrames("a\nb\n\f\nc\n"), (std::vector<std::string_view>{"a\nb", "c"}));
  EXPECT_EQ(frames::splitFrames("only"), (std::vector<std::string_view>{"only"}));
  EXPECT_EQ(frames::splitFrames("\n\f\n\n"), (std::vector<std::string_view>{"", ""}));
}

TEST(FrameText, KeepsShortComputedTextInline) {
  const std::string text = "2024-03-15T14:07:09Z";
  const frames::FrameText frame = frames::FrameText::computed(text);
  const frames::FrameText copy = frame;
  EXPECT_EQ(copy.text(), text);
  EXPECT_NE(copy.text().data(), frame.text().data());
}

class ClockInZone : public testing::Test {
 protected:
  void inZone(const char* zone) {
    if (zone) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ~ClockInZone() override {
    const char* saved = saved_.empty() ? nullptr : saved_.c_str();
    inZone(saved);
  }
  std::string saved_ = std::getenv("TZ") ? std::getenv("TZ") : "";
};

TEST_F(ClockInZone, ShowsTheLocalTimeInRfc3339) {
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  for (const char* zone : {"UTC", "", "Nowhere/Nothing"}) {
    inZone(zone);
    EXPECT_TRUE(std::regex_match(std::string(frames::getClockFrame(0).text()), utc)) << zone;
  }
  inZone("EAST-2");
  EXPECT_TRUE(std::regex_match(std::string(frames::getClockFrame(0).text()),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+02:00)")));
  inZone("WEST+3:30");
  EXPECT_TRUE(std::regex_match(std::string(frames::getClockFrame(0).text()),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d-03:30)")));
}

TEST_F(ClockInZone, IgnoresTheIndexAndHasNoLength) {
  inZone("UTC");
  const frames::FrameType clock = frames::Clock();
  EXPECT_EQ(clock.GetLength(), 0);
  EXPECT_EQ(clock.GetSleep(), 70ms);
  // Within one second every index shows the same text; retry across a second boundary.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto first = std::string(clock.GetFrame(0).text());
    if (first == clock.GetFrame(12345).text() && first == clock.GetFrame(-1).text()) return;
  }
  ADD_FAILURE() << "the clock's text depends on the index";
}

TEST(Catalogue, ComparesNamesExactly) {
  const auto& catalogue = frames::FrameMap();
  EXPECT_TRUE(catalogue.contains("clock"));
  for (const char* name : {"Clock", "clock ", " clock", "CLOCK", "clock\n", ""}) {
    EXPECT_FALSE(catalogue.contains(name)) << name;
  }
}

}  // namespace
