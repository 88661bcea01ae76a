// The colour recording's exact structure. How the logo moves in it is the generator's to check:
// tools/gen_dvd.py --check.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frames/frames.hpp"
#include "tests/support/played.hpp"
#include "tests/support/text.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int width = 100;
constexpr int height = 28;
// A frame is not a whole number of pictures: 150 rows of 28-row pictures hold five pictures and
// ten rows, so cuts fall inside pictures and only the joined recording can be decoded.
constexpr std::size_t pictureCount = 182;
constexpr std::size_t frameCount = 34;
constexpr std::size_t rowsPerFrame = 150;
constexpr std::string_view fullBlock = "\xe2\x96\x88";
constexpr std::string_view cursorUp = "\x1b[A";
constexpr std::string_view reset = "\x1b[0m";

using Colour = std::array<int, 3>;
using Picture = std::vector<std::vector<Colour>>;

// Consumes the prefix only when it matches; on false the text is unchanged, so a caller can still
// print what stood there.
bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A decimal 0 to 255 without leading zeros, ended by `end`.
std::optional<int> takeComponent(std::string_view& text, char end) {
  // Counting stops at four digits: enough to tell a number that is too long from one of three.
  std::size_t digits = 0;
  while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3 || (digits > 1 && text[0] == '0')) return std::nullopt;
  if (digits == text.size() || text[digits] != end) return std::nullopt;
  // At most three digits reach stoi, so it can neither throw nor overflow; 256 to 999 are left for
  // the next check.
  const int value = std::stoi(std::string(text.substr(0, digits)));
  if (value > 255) return std::nullopt;
  // The terminator goes too: "255;10" leaves "10".
  text.remove_prefix(digits + 1);
  return value;
}

// One cell: its own 24-bit foreground escape, then a full block.
std::optional<Colour> takeCell(std::string_view& text) {
  // Parsing works on a copy that is stored back only once the block is read, so a failed cell
  // leaves the text at its start for the failure message.
  std::string_view rest = text;
  if (!take(rest, "\x1b[38;2;")) return std::nullopt;
  Colour colour{};
  for (std::size_t i = 0; i < colour.size(); ++i) {
    // The first two components must end in ';' and the third in 'm', which rejects colours of two
    // or four components.
    const auto component = takeComponent(rest, i + 1 < colour.size() ? ';' : 'm');
    if (!component) return std::nullopt;
    colour[i] = *component;
  }
  if (!take(rest, fullBlock)) return std::nullopt;
  text = rest;
  return colour;
}

using support::linesOf;

std::vector<std::string_view> dvdFrames() { return support::framesPlayedAs("dvd"); }

// The recording as the stream plays it: every frame followed by an LF.
std::string recording() {
  std::string text;
  for (const std::string_view frame : dvdFrames()) {
    text += frame;
    text += '\n';
  }
  return text;
}

// Reads the whole recording, or fails naming the first place that breaks the format.
std::vector<Picture> decodeRecording() {
  // The view below points into this string, so it must live until decoding ends; the pictures hold
  // only numbers and may outlive it.
  std::string whole = recording();
  std::string_view text = whole;
  std::vector<Picture> pictures;
  for (std::size_t index = 0; index < pictureCount; ++index) {
    if (index > 0) {
      // The LF of each row leaves the cursor one row below the picture, so 28 steps up return it
      // to the top row. The first picture has nothing to overdraw.
      for (int up = 0; up < height; ++up) {
        if (!take(text, cursorUp)) {
          // ASSERT macros need a void function, so a failure is recorded here and the empty result
          // fails the caller's count as well.
          ADD_FAILURE() << "picture " << index << " lacks cursor-up " << up;
          return {};
        }
      }
    }
    Picture picture(height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto cell = takeCell(text);
        if (!cell) {
          ADD_FAILURE() << "picture " << index << " row " << y << " cell " << x
                        << " is not a colour cell: " << testing::PrintToString(text.substr(0, 24));
          return {};
        }
        picture[y].push_back(*cell);
      }
      if (!take(text, "\n")) {
        ADD_FAILURE() << "picture " << index << " row " << y << " does not end after " << width
                      << " cells";
        return {};
      }
    }
    pictures.push_back(std::move(picture));
  }
  // The last frame ends in the reset without an LF; this one comes from recording(). Comparing all
  // that is left also rules out a further picture.
  if (text != std::string(reset) + "\n") {
    ADD_FAILURE() << "after the last picture: " << testing::PrintToString(text.substr(0, 24));
    return {};
  }
  return pictures;
}

TEST(Dvd, CellsAreReadOnlyInTheirExactForm) {
  const std::vector<std::pair<std::string, std::optional<Colour>>> cases = {
      {"\x1b[38;2;0;0;0m\xe2\x96\x88", Colour{0, 0, 0}},
      {"\x1b[38;2;255;10;7m\xe2\x96\x88", Colour{255, 10, 7}},
      {"\x1b[38;2;01;0;0m\xe2\x96\x88", std::nullopt},
      {"\x1b[38;2;256;0;0m\xe2\x96\x88", std::nullopt},
      {"\x1b[38;2;0;;0m\xe2\x96\x88", std::nullopt},
      {"\x1b[38;2;0;0m\xe2\x96\x88", std::nullopt},
      {"\x1b[38;2;0;0;0;0m\xe2\x96\x88", std::nullopt},
      {"\x1b[38;5;0;0;0m\xe2\x96\x88", std::nullopt},
      {"\x1b[38;2;0;0;0m#", std::nullopt},
      {"\xe2\x96\x88", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    // takeCell advances the view it is given, so it gets a copy, and the whole text remains for
    // the message.
    std::string_view view = text;
    EXPECT_EQ(takeCell(view), expected) << testing::PrintToString(text);
  }
}

TEST(Dvd, FramesAreTheRecordingCutEveryHundredAndFiftyRows) {
  const std::vector<std::string_view> frameList = dvdFrames();
  ASSERT_EQ(frameList.size(), frameCount);
  for (std::size_t index = 0; index < frameList.size(); ++index) {
    SCOPED_TRACE("frame " + std::to_string(index));
    const std::string_view frame = frameList[index];
    const auto lines = linesOf(frame);
    if (index + 1 < frameList.size()) {
      EXPECT_EQ(lines.size(), rowsPerFrame);
      EXPECT_FALSE(lines.back().empty()) << "a frame ends without its last row's LF";
    } else {
      // 182 pictures of 28 rows make 5096; 33 full frames take 4950, leaving 146 rows and the
      // reset's line, 147 in all. Cursor-ups add no lines, as they share the line of the row they
      // precede.
      EXPECT_EQ(lines.size(), pictureCount * height - (frameCount - 1) * rowsPerFrame + 1);
      EXPECT_TRUE(lines.back() == reset) << "the last line holds only the reset";
    }
    // A dark background keeps its cells at sixteen bytes; anything brighter overflows this.
    EXPECT_GE(frame.size(), 236'000u);
    // The shortest cell is 7 bytes of escape prefix, 6 of "0;0;0m" and 3 of block; 150 rows of 100
    // such cells with their LFs come to about 240,000 bytes.
    EXPECT_LE(frame.size(), 245'000u);
    EXPECT_EQ(frame.find('\f'), std::string_view::npos);
  }
}

TEST(Dvd, RecordingIsPicturesOfColourCellsThatOverdrawTheLast) {
  EXPECT_EQ(decodeRecording().size(), pictureCount);
}

TEST(Dvd, PlaysAtTenPicturesASecond) {
  const auto found = frames::FrameMap().find("dvd");
  ASSERT_NE(found, frames::FrameMap().end());
  // This pause is for each 150-row frame, not for each 28-row picture.
  EXPECT_EQ(found->second.GetSleep(), 100ms);
}

}  // namespace
