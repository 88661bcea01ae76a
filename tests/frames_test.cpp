// Frame sources: the default source over a list, the clock, and the catalogue's names.
#include "frames/frames.hpp"

#include <cstdlib>
#include <ctime>
#include <regex>

#include <gtest/gtest.h>

#include "frames/art_file.hpp"

namespace {

using namespace std::chrono_literals;

// Ten frames of one digit each as a stream sends them, with nothing deflated.
const std::vector<std::string> tenSent = [] {
  // Each entry is clear screen, cursor home, the digit and a line feed, so tests can compare these
  // bytes with what a frame sends.
  std::vector<std::string> sent;
  for (char digit = '0'; digit <= '9'; ++digit)
    sent.push_back("\x1b[2J\x1b[H" + std::string(1, digit) + "\n");
  return sent;
}();
// Built after `tenSent`, as definition order within one file guarantees. The frames refer to its
// bytes rather than owning them, so `tenSent` must stay unchanged while they are in use.
const std::vector<frames::StoredFrame> tenFrames = [] {
  std::vector<frames::StoredFrame> frames;
  for (const std::string& sent : tenSent) frames.push_back({sent, {}});
  return frames;
}();

TEST(DefaultFrameType, PlaysItsListAndStartsAgainPastTheEnd) {
  const frames::FrameType source = frames::DefaultFrameType(tenFrames);
  EXPECT_EQ(source.GetLength(), 10);
  EXPECT_EQ(source.GetSleep(), 70ms);
  // The index wraps at the length: 10 % 10 is frame 0 and 23 % 10 is frame 3.
  for (const auto& [index, frame] : {std::pair{0, "0"}, {9, "9"}, {10, "0"}, {23, "3"}}) {
    EXPECT_EQ(source.GetFrame(index).text(), frame) << index;
  }
  EXPECT_EQ(source.GetFrame(3).sent().data(), tenSent[3].data()) << "served without a copy";
  // A copied source still serves the original bytes: 13 % 10 is 3, hence the same address as
  // `tenSent[3]`.
  const frames::FrameType copy = source;
  EXPECT_EQ(copy.GetFrame(13).sent().data(), tenSent[3].data());
}

TEST(SplitFrames, ReadsFramesSeparatedByFormFeedLines) {
  EXPECT_EQ(frames::splitFrames("a\nb\n\f\nc\n"), (std::vector<std::string_view>{"a\nb", "c"}));
  EXPECT_EQ(frames::splitFrames("only"), (std::vector<std::string_view>{"only"}));
  // One final line break is dropped first, leaving "\n\f\n", which is a bare separator with an
  // empty frame on each side.
  EXPECT_EQ(frames::splitFrames("\n\f\n\n"), (std::vector<std::string_view>{"", ""}));
}

TEST(FrameText, KeepsShortComputedTextInlineAsItIsSent) {
  const std::string text = "2024-03-15T14:07:09Z";
  const frames::FrameText frame = frames::FrameText::computed(text);
  const frames::FrameText copy = frame;
  EXPECT_EQ(copy.text(), text);
  EXPECT_EQ(copy.sent(), "\x1b[2J\x1b[H" + text + "\n");
  // Different addresses show that a copy carries its own bytes and doesn't point into the frame it
  // came from.
  EXPECT_NE(copy.text().data(), frame.text().data());
  EXPECT_TRUE(copy.deflated().empty());
  // Text past the capacity is cut, not refused: the two extra characters "yz" vanish and the
  // closing line feed is still there.
  const std::string longest(frames::FrameText::computedCapacity, 'x');
  EXPECT_EQ(frames::FrameText::computed(longest + "yz").sent(), "\x1b[2J\x1b[H" + longest + "\n");
}

class ClockInZone : public testing::Test {
 protected:
  // A null `zone` removes the variable, while "" sets it to an empty value. `tzset` makes the C
  // library take up the change.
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
  // Read while the fixture is constructed, before a test body can change the process-wide
  // variable.
  std::string saved_ = std::getenv("TZ") ? std::getenv("TZ") : "";
};

TEST_F(ClockInZone, ShowsTheLocalTimeInRfc3339) {
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  // An empty or unknown zone falls back to UTC, shown as Z.
  for (const char* zone : {"UTC", "", "Nowhere/Nothing"}) {
    inZone(zone);
    EXPECT_TRUE(std::regex_match(std::string(frames::getClockFrame(0).text()), utc)) << zone;
  }
  // POSIX zone strings count hours west of UTC, so the sign is reversed: EAST-2 is +02:00.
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
    // Copied within the statement because the text belongs to a temporary frame.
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
