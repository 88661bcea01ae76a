// The colour recording's exact structure, and the logo bouncing in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frames/frames.hpp"
#include "tests/support/lines.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int width = 100;
constexpr int height = 28;
constexpr std::size_t pictureCount = 182;
constexpr std::size_t frameCount = 34;
constexpr std::size_t rowsPerFrame = 150;
constexpr std::string_view fullBlock = "\xe2\x96\x88";
constexpr std::string_view cursorUp = "\x1b[A";
constexpr std::string_view reset = "\x1b[0m";

using Colour = std::array<int, 3>;
using Picture = std::vector<std::vector<Colour>>;

bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A decimal 0 to 255 without leading zeros, ended by `end`.
std::optional<int> takeComponent(std::string_view& text, char end) {
  std::size_t digits = 0;
  while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3 || (digits > 1 && text[0] == '0')) return std::nullopt;
  if (digits == text.size() || text[digits] != end) return std::nullopt;
  const int value = std::stoi(std::string(text.substr(0, digits)));
  if (value > 255) return std::nullopt;
  text.remove_prefix(digits + 1);
  return value;
}

// One cell: its own 24-bit foreground escape, then a full block.
std::optional<Colour> takeCell(std::string_view& text) {
  std::string_view rest = text;
  if (!take(rest, "\x1b[38;2;")) return std::nullopt;
  Colour colour{};
  for (std::size_t i = 0; i < colour.size(); ++i) {
    const auto component = takeComponent(rest, i + 1 < colour.size() ? ';' : 'm');
    if (!component) return std::nullopt;
    colour[i] = *component;
  }
  if (!take(rest, fullBlock)) return std::nullopt;
  text = rest;
  return colour;
}

using support::linesOf;

// The recording as the stream plays it: every frame followed by an LF.
std::string recording() {
  std::string text;
  for (std::string_view frame : frames::dvdFrames()) {
    text += frame;
    text += '\n';
  }
  return text;
}

// Reads the whole recording, or fails naming the first place that breaks the format.
std::vector<Picture> decodeRecording() {
  std::string whole = recording();
  std::string_view text = whole;
  std::vector<Picture> pictures;
  for (std::size_t index = 0; index < pictureCount; ++index) {
    if (index > 0) {
      for (int up = 0; up < height; ++up) {
        if (!take(text, cursorUp)) {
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
    std::string_view view = text;
    EXPECT_EQ(takeCell(view), expected) << testing::PrintToString(text);
  }
}

TEST(Dvd, FramesAreTheRecordingCutEveryHundredAndFiftyRows) {
  const frames::FrameList frameList = frames::dvdFrames();
  ASSERT_EQ(frameList.size(), frameCount);
  for (std::size_t index = 0; index < frameList.size(); ++index) {
    SCOPED_TRACE("frame " + std::to_string(index));
    const std::string_view frame = frameList[index];
    const auto lines = linesOf(frame);
    if (index + 1 < frameList.size()) {
      EXPECT_EQ(lines.size(), rowsPerFrame);
      EXPECT_FALSE(lines.back().empty()) << "a frame ends without its last row's LF";
    } else {
      EXPECT_EQ(lines.size(), pictureCount * height - (frameCount - 1) * rowsPerFrame + 1);
      EXPECT_TRUE(lines.back() == reset) << "the last line holds only the reset";
    }
    // A dark background keeps its cells at sixteen bytes; anything brighter overflows this.
    EXPECT_GE(frame.size(), 236'000u);
    EXPECT_LE(frame.size(), 245'000u);
    EXPECT_EQ(frame.find('\f'), std::string_view::npos);
  }
}

TEST(Dvd, RecordingIsPicturesOfColourCellsThatOverdrawTheLast) {
  EXPECT_EQ(decodeRecording().size(), pictureCount);
}

struct Logo {
  int left, top;  // of its bounding box
  Colour colour;
};

struct Track {
  Colour background{};
  int width = 0, height = 0;
  std::vector<Logo> logos;
};

// The logo is every cell that differs from the background, the colour most cells have.
Track findLogo(const std::vector<Picture>& pictures) {
  Track track;
  std::map<Colour, int> counts;
  for (const auto& row : pictures.at(0))
    for (const Colour& cell : row) ++counts[cell];
  track.background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                       return a.second < b.second;
                     })->first;
  std::set<std::pair<int, int>> firstShape;
  for (std::size_t index = 0; index < pictures.size(); ++index) {
    SCOPED_TRACE("picture " + std::to_string(index));
    int left = width, top = height, right = -1, bottom = -1;
    std::set<Colour> colours;
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (pictures[index][y][x] == track.background) continue;
        colours.insert(pictures[index][y][x]);
        cells.emplace_back(x, y);
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(colours.size(), 1u) << "the logo is drawn in one colour";
    if (colours.empty()) return track;
    std::set<std::pair<int, int>> shape;
    for (auto [x, y] : cells) shape.emplace(x - left, y - top);
    if (index == 0) {
      firstShape = shape;
      track.width = right - left + 1;
      track.height = bottom - top + 1;
    } else {
      EXPECT_EQ(shape, firstShape) << "the logo keeps its shape";
    }
    track.logos.push_back({left, top, *colours.begin()});
  }
  return track;
}

// One axis over the whole loop, the seam from the last picture back to the first included.
// Returns how often the logo turned back.
int checkAxis(const std::vector<int>& at, int farEdge) {
  const std::size_t count = at.size();
  const auto step = [&](std::size_t i) { return at[(i + 1) % count] - at[i]; };
  int travelled = 0;
  for (std::size_t i = 0; i < count; ++i) travelled += std::abs(step(i));
  EXPECT_GT(travelled, 0);
  // At a constant speed every stretch of the same length covers the same distance, give or
  // take the rounding of its two ends to whole cells.
  const double speed = static_cast<double>(travelled) / static_cast<double>(count);
  for (std::size_t length = 1; length < count; ++length) {
    for (std::size_t start = 0; start < count; ++start) {
      int distance = 0;
      for (std::size_t i = start; i < start + length; ++i) distance += std::abs(step(i % count));
      const double off = std::abs(distance - speed * static_cast<double>(length));
      if (off > 1.01) {
        ADD_FAILURE() << "pictures " << start << " to " << (start + length) % count << " cover "
                      << distance << " cells, not about " << speed * length;
        return 0;
      }
    }
  }
  EXPECT_TRUE(std::find(at.begin(), at.end(), 0) != at.end()) << "never meets the near edge";
  EXPECT_TRUE(std::find(at.begin(), at.end(), farEdge) != at.end()) << "never meets the far edge";

  int reversals = 0;
  int heading = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (step(i) != 0) heading = step(i) > 0 ? 1 : -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (step(i) == 0) continue;
    const int now = step(i) > 0 ? 1 : -1;
    if (now != heading) {
      ++reversals;
      EXPECT_TRUE(at[i] == 0 || at[i] == farEdge) << "turns back at " << at[i] << ", picture " << i;
    }
    heading = now;
  }
  return reversals;
}

TEST(Dvd, LogoIsBrightOnADarkBackground) {
  const Track track = findLogo(decodeRecording());
  for (int component : track.background) EXPECT_LE(component, 9);
  EXPECT_GE(track.width, 16) << "too small to read";
  EXPECT_GE(track.height, 5) << "too small to read";
  for (const Logo& logo : track.logos)
    EXPECT_GE(*std::max_element(logo.colour.begin(), logo.colour.end()), 160);
}

TEST(Dvd, LogoMovesSteadilyBouncesOffEveryEdgeAndTurnsColourAtEachBounce) {
  const Track track = findLogo(decodeRecording());
  ASSERT_EQ(track.logos.size(), pictureCount);
  std::vector<int> lefts, tops;
  for (const Logo& logo : track.logos) {
    lefts.push_back(logo.left);
    tops.push_back(logo.top);
  }
  const int rightmost = width - track.width, lowest = height - track.height;
  int bounces = 0;
  {
    SCOPED_TRACE("across");
    bounces += checkAxis(lefts, rightmost);
  }
  {
    SCOPED_TRACE("up and down");
    bounces += checkAxis(tops, lowest);
  }

  const auto edgesTouched = [&](const Logo& logo) {
    return std::array<bool, 4>{logo.left == 0, logo.left == rightmost, logo.top == 0,
                               logo.top == lowest};
  };
  int colourChanges = 0;
  for (std::size_t index = 0; index < pictureCount; ++index) {
    const Logo& before = track.logos[index];
    const Logo& after = track.logos[(index + 1) % pictureCount];
    const auto was = edgesTouched(before), now = edgesTouched(after);
    bool arrives = false;
    for (std::size_t edge = 0; edge < now.size(); ++edge) arrives |= now[edge] && !was[edge];
    const bool changes = after.colour != before.colour;
    colourChanges += changes;
    EXPECT_EQ(changes, arrives) << "the colour turns as the logo reaches an edge, picture "
                                << (index + 1) % pictureCount;
  }
  EXPECT_EQ(colourChanges, bounces);
}

TEST(Dvd, PlaysAtTenPicturesASecond) {
  const auto found = frames::FrameMap().find("dvd");
  ASSERT_NE(found, frames::FrameMap().end());
  EXPECT_EQ(found->second.GetSleep(), 100ms);
}

}  // namespace
