// Every stored set against its row: frame count, lines per frame, widest line, characters, pause.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frames/frames.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/text.hpp"

namespace {

using namespace std::chrono_literals;

struct Range {
  std::size_t min, max;
};

// Which characters a set may show, besides LF, TABs at line starts or among trailing blanks.
enum class Characters { printableAscii, asciiAndTwoShades, blocks, colourCells };

struct StoredSet {
  std::vector<std::string> names;
  frames::FrameList (*frameList)();
  std::size_t frameCount;
  Range lines;
  Range columns;
  Characters characters;
  std::chrono::milliseconds pause;
};

const std::vector<StoredSet> storedSets = {
    {{"parrot"}, frames::parrotFrames, 10, {18, 18}, {39, 48}, Characters::printableAscii, 70ms},
    {{"nyan"}, frames::nyanFrames, 12, {39, 39}, {55, 76}, Characters::printableAscii, 70ms},
    {{"forrest"}, frames::forrestFrames, 12, {29, 29}, {32, 40}, Characters::printableAscii, 70ms},
    {{"coin"}, frames::coinFrames, 7, {32, 32}, {49, 50}, Characters::printableAscii, 70ms},
    {{"donut"}, frames::DonutFrames, 12, {21, 23}, {52, 63}, Characters::asciiAndTwoShades, 70ms},
    {{"knot", "torus-knot"},
     frames::KnotFrames,
     40,
     {32, 33},
     {35, 61},
     Characters::printableAscii,
     70ms},
    {{"batman"}, frames::BatmanFrames, 34, {38, 38}, {113, 113}, Characters::printableAscii, 70ms},
    {{"bnr", "batman-running"},
     frames::BNRframes,
     10,
     {174, 174},
     {400, 400},
     Characters::printableAscii,
     70ms},
    {{"spidyswing"},
     frames::spidyframes,
     8,
     {184, 184},
     {500, 500},
     Characters::printableAscii,
     70ms},
    {{"zorvo", "can-you-hear-me"},
     frames::zorvoFrames,
     27,
     {36, 36},
     {70, 70},
     Characters::printableAscii,
     70ms},
    {{"playstation"},
     frames::playStationFrames,
     2,
     {51, 51},
     {100, 100},
     Characters::printableAscii,
     70ms},
    {{"quaz"}, frames::quazFrame, 14, {32, 33}, {98, 99}, Characters::blocks, 70ms},
    {{"dvd"}, frames::dvdFrames, 34, {147, 150}, {100, 100}, Characters::colourCells, 100ms},
};

// Names the set in failure messages instead of dumping its bytes.
void PrintTo(const StoredSet& set, std::ostream* out) { *out << set.names.front(); }

using support::linesOf;

// Drops escape sequences (ESC '[' parameters final-byte), the only ones the sets use.
std::string withoutEscapes(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7e)) ++i;
      continue;
    }
    text += line[i];
  }
  return text;
}

std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      out.push_back(0xfffd);  // not UTF-8: never allowed, so the check reports it
      ++i;
      continue;
    }
    char32_t point = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) point = (point << 6) | (text[i + k] & 0x3f);
    out.push_back(point);
    i += extra + 1;
  }
  return out;
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t'; }

std::u32string trimmedTrailingBlanks(const std::vector<char32_t>& line) {
  std::u32string text(line.begin(), line.end());
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

std::size_t columnsOf(std::string_view line) {
  const std::u32string text = trimmedTrailingBlanks(decodeUtf8(withoutEscapes(line)));
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char32_t c) { return c != '\t'; }));
}

bool isAllowed(char32_t c, Characters characters) {
  const bool printableAscii = c >= 0x20 && c <= 0x7e;
  switch (characters) {
    case Characters::printableAscii:
      return printableAscii;
    case Characters::asciiAndTwoShades:
      return printableAscii || c == U'\u2593' || c == U'\u259a';
    case Characters::blocks:
      return c == ' ' || c == U'\u2588' || c == U'\u2591' || c == U'\u2592' || c == U'\u2593';
    case Characters::colourCells:
      return c == U'\u2588';
  }
  return false;
}

// Returns the first offending character of a line, or 0 when all are allowed.
char32_t firstForbidden(std::string_view line, Characters characters) {
  const std::vector<char32_t> text = decodeUtf8(withoutEscapes(line));
  const std::size_t contentEnd = trimmedTrailingBlanks(text).size();
  const auto firstNonBlank =
      std::find_if(text.begin(), text.end(), [](char32_t c) { return !isBlank(c); }) - text.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool tabAllowed = i < static_cast<std::size_t>(firstNonBlank) || i >= contentEnd;
    if (text[i] == '\t' ? !tabAllowed : !isAllowed(text[i], characters)) return text[i];
  }
  return 0;
}

class StoredSetTest : public testing::TestWithParam<StoredSet> {};

TEST_P(StoredSetTest, FramesMatchTheirRow) {
  const StoredSet& set = GetParam();
  const frames::FrameList frameList = set.frameList();
  ASSERT_EQ(frameList.size(), set.frameCount);
  for (std::size_t index = 0; index < frameList.size(); ++index) {
    SCOPED_TRACE(set.names.front() + " frame " + std::to_string(index));
    const auto lines = linesOf(frameList[index].text());
    EXPECT_GE(lines.size(), set.lines.min);
    EXPECT_LE(lines.size(), set.lines.max);
    std::size_t widest = 0;
    for (std::size_t number = 0; number < lines.size(); ++number) {
      widest = std::max(widest, columnsOf(lines[number]));
      EXPECT_EQ(firstForbidden(lines[number], set.characters), 0u) << "in line " << number;
    }
    // The row's columns hold for every frame, not only for the widest of the set.
    EXPECT_GE(widest, set.columns.min) << "widest line of the frame";
    EXPECT_LE(widest, set.columns.max) << "widest line of the frame";
  }
}

TEST_P(StoredSetTest, EveryNamePlaysTheSetWithItsPause) {
  const StoredSet& set = GetParam();
  const frames::FrameList frameList = set.frameList();
  for (const std::string& name : set.names) {
    SCOPED_TRACE(name);
    const auto found = frames::FrameMap().find(name);
    ASSERT_NE(found, frames::FrameMap().end());
    const frames::FrameType& source = found->second;
    EXPECT_EQ(source.GetLength(), static_cast<std::int64_t>(frameList.size()));
    EXPECT_EQ(source.GetSleep(), set.pause);
    for (std::size_t index = 0; index < frameList.size(); ++index) {
      EXPECT_EQ(source.GetFrame(static_cast<std::int64_t>(index)).text().data(),
                frameList[index].text().data());
    }
  }
}

std::string nameOf(const testing::TestParamInfo<StoredSet>& info) {
  return info.param.names.front();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StoredSetTest, testing::ValuesIn(storedSets), nameOf);

TEST(Catalogue, HoldsEveryStoredNameAndTheClock) {
  std::set<std::string> expected = {"clock"};
  for (const StoredSet& set : storedSets) expected.insert(set.names.begin(), set.names.end());
  std::set<std::string> present;
  for (const auto& [name, source] : frames::FrameMap()) present.insert(name);
  EXPECT_EQ(present, expected);
  EXPECT_EQ(expected, std::set<std::string>(support::catalogue.begin(), support::catalogue.end()));
}

}  // namespace
