// Frame sources: the default source over a list, the clock, and the catalogue's names.
#include "frames/frames.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "frames/art_file.hpp"
#include "tests/support/zone_file.hpp"

namespace {

using namespace std::chrono_literals;

// Ten frames of one digit each as a stream sends them, with nothing deflated.
const std::vector<std::string> tenSent = [] {
  std::vector<std::string> sent;
  for (char digit = '0'; digit <= '9'; ++digit)
    sent.push_back("\x1b[2J\x1b[H" + std::string(1, digit) + "\n");
  return sent;
}();
const std::vector<frames::StoredFrame> tenFrames = [] {
  std::vector<frames::StoredFrame> frames;
  // Each StoredFrame refers to the bytes in tenSent rather than owning them, so tenSent is defined
  // first and the loop takes each string by reference.
  for (const std::string& sent : tenSent) frames.push_back({sent, {}});
  return frames;
}();

TEST(DefaultFrameType, PlaysItsListAndStartsAgainPastTheEnd) {
  const frames::FrameType source = frames::DefaultFrameType(tenFrames);
  EXPECT_EQ(source.GetLength(), 10);
  EXPECT_EQ(source.GetSleep(), 70ms);
  // Indexes past the end wrap by the length of 10: 10 shows frame 0 and 23 shows frame 3. text()
  // is the digit alone, without the screen-clearing prefix and the line feed that sent() has.
  for (const auto& [index, frame] : {std::pair{0, "0"}, {9, "9"}, {10, "0"}, {23, "3"}}) {
    EXPECT_EQ(source.GetFrame(index).text(), frame) << index;
  }
  EXPECT_EQ(source.GetFrame(3).sent().data(), tenSent[3].data()) << "served without a copy";
  const frames::FrameType copy = source;
  EXPECT_EQ(copy.GetFrame(13).sent().data(), tenSent[3].data());
}

TEST(SplitFrames, ReadsFramesSeparatedByFormFeedLines) {
  // The line feeds on both sides of the form feed belong to the separator, and one line feed at
  // the end of the text is dropped. That is why the last case below gives two empty frames.
  EXPECT_EQ(frames::splitFrames("a\nb\n\f\nc\n"), (std::vector<std::string_view>{"a\nb", "c"}));
  EXPECT_EQ(frames::splitFrames("only"), (std::vector<std::string_view>{"only"}));
  EXPECT_EQ(frames::splitFrames("\n\f\n\n"), (std::vector<std::string_view>{"", ""}));
}

TEST(FrameText, KeepsShortComputedTextInlineAsItIsSent) {
  const std::string text = "2024-03-15T14:07:09Z";
  const frames::FrameText frame = frames::FrameText::computed(text);
  const frames::FrameText copy = frame;
  EXPECT_EQ(copy.text(), text);
  EXPECT_EQ(copy.sent(), "\x1b[2J\x1b[H" + text + "\n");
  // A computed frame holds its own characters, so a copy must point into itself and not into the
  // frame it came from.
  EXPECT_NE(copy.text().data(), frame.text().data());
  EXPECT_TRUE(copy.deflated().empty());
  // Text past computedCapacity is cut, here "yz", while the closing line feed is still sent.
  const std::string longest(frames::FrameText::computedCapacity, 'x');
  EXPECT_EQ(frames::FrameText::computed(longest + "yz").sent(), "\x1b[2J\x1b[H" + longest + "\n");
}

class ClockInZone : public testing::Test {
 protected:
  static void inZone(const char* zone) {
    if (zone) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    // setenv alone need not reach the C library's time conversions; tzset makes it read TZ again.
    tzset();
  }
  // A thread works a second's text out once and keeps it for that second, and a process never
  // changes its zone: each zone is read on a thread of its own.
  static std::string clockTextIn(const char* zone) {
    inZone(zone);
    std::string text;
    std::thread([&] { text = frames::getClockFrame(0).text(); }).join();
    return text;
  }
  ~ClockInZone() override {
    const char* saved = saved_.empty() ? nullptr : saved_.c_str();
    inZone(saved);
  }

 private:
  // Copied while the fixture is built, before a test calls inZone, because setenv may invalidate
  // the pointer getenv returned.
  std::string saved_ = std::getenv("TZ") ? std::getenv("TZ") : "";
};

TEST_F(ClockInZone, ShowsTheLocalTimeInRfc3339) {
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  // An empty zone and one that cannot be found both show as UTC, ending in Z.
  for (const char* zone : {"UTC", "", "Nowhere/Nothing"}) {
    EXPECT_TRUE(std::regex_match(clockTextIn(zone), utc)) << zone;
  }
  // POSIX zone strings count hours west of Greenwich as positive, so "EAST-2" gives +02:00 and
  // "WEST+3:30" gives -03:30.
  EXPECT_TRUE(std::regex_match(clockTextIn("EAST-2"),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+02:00)")));
  EXPECT_TRUE(std::regex_match(clockTextIn("WEST+3:30"),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d-03:30)")));
}

TEST_F(ClockInZone, ConvertsToLocalTimeOnceASecondWhateverTheRule) {
  const support::ZoneFile zone;
  ASSERT_FALSE(zone.path().empty());
  inZone(zone.path().c_str());
  // Under this zone's rule each conversion to local time takes tens of microseconds.
  constexpr int frames = 10'000;
  std::string last;
  std::chrono::nanoseconds took{};
  std::thread([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) last = frames::getClockFrame(i).text();
    took = std::chrono::steady_clock::now() - start;
  }).join();
  EXPECT_TRUE(std::regex_match(last, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << last;
  std::cout << "[ figure   ] ns per clock frame under a long zone rule: " << took.count() / frames
            << std::endl;
  // 100 ms over 10,000 frames leaves 10 microseconds each, less than one conversion takes under
  // this rule, so converting for every frame would fail.
  EXPECT_LT(took, 100ms) << frames << " clock frames";
}

TEST_F(ClockInZone, IgnoresTheIndexAndHasNoLength) {
  inZone("UTC");
  const frames::FrameType clock = frames::Clock();
  EXPECT_EQ(clock.GetLength(), 0);
  EXPECT_EQ(clock.GetSleep(), 70ms);
  // Within one second every index shows the same text; retry across a second boundary.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Copied into a string because the frame is a temporary and a computed text lives inside it.
    const auto first = std::string(clock.GetFrame(0).text());
    if (first == clock.GetFrame(12345).text() && first == clock.GetFrame(-1).text()) return;
  }
  ADD_FAILURE() << "the clock's text depends on the index";
}

TEST(Catalogue, ComparesNamesExactly) {
  const auto& catalogue = frames::FrameMap();
  EXPECT_TRUE(catalogue.contains("clock"));
  // Differences in case, surrounding blanks or a trailing line feed must not match.
  for (const char* name : {"Clock", "clock ", " clock", "CLOCK", "clock\n", ""}) {
    EXPECT_FALSE(catalogue.contains(name)) << name;
  }
}

}  // namespace
