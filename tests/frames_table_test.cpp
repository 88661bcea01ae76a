// Every stored set against its row of the tests' catalogue: frame count, lines per frame, widest
// line, characters, pause, and its art file.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frames/frames.hpp"
#include "tests/support/art.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/played.hpp"
#include "tests/support/text.hpp"

namespace support {

// Names the set in failure messages instead of dumping its bytes.
void PrintTo(const StoredSet& set, std::ostream* out) { *out << set.names.front(); }

}  // namespace support

namespace {

using support::Characters;
using support::StoredSet;

using support::framesPlayedAs;

using support::linesOf;

// Drops escape sequences (ESC '[' parameters final-byte), the only ones the sets use.
std::string withoutEscapes(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // An ESC that is not followed by '[' stays in the text, where firstForbidden then reports it.
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      // The '[' is 0x5b, itself inside the final-byte range, so it is stepped over before the
      // search; otherwise every sequence would seem to end there.
      i += 2;
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7e)) ++i;
      // Here i rests on the final byte and the loop's ++i passes it: "\x1b[31mX" gives "X". A
      // sequence with no final byte drops the rest of the line.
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
    // The last continuation byte sits at i + extra, so that index must exist. "\xe2\x96" alone has
    // extra 2 and size 2: it yields U+FFFD for 0xe2, then another for 0x96, which cannot lead.
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      out.push_back(0xfffd);  // not UTF-8: never allowed, so the check reports it
      ++i;
      continue;
    }
    // A lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes, each of which
    // adds 6. For e2 96 88, 0xe2 & 0x0f is 2, then point becomes 0x96, then 0x2588.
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

// Counts each code point as one column, leaves out trailing blanks and gives tabs no width: a tab
// followed by "xy z " counts 4, the inner space included.
std::size_t columnsOf(std::string_view line) {
  const std::u32string text = trimmedTrailingBlanks(decodeUtf8(withoutEscapes(line)));
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char32_t c) { return c != '\t'; }));
}

// No case admits a tab, since firstForbidden settles tabs by their position before it asks here. A
// space is admitted by every case but colourCells.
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
    // Tabs may indent a line or trail it, but not stand between its characters. On a blank line
    // firstNonBlank is text.size() and contentEnd is 0, so a tab passes anywhere.
    const bool tabAllowed = i < static_cast<std::size_t>(firstNonBlank) || i >= contentEnd;
    if (text[i] == '\t' ? !tabAllowed : !isAllowed(text[i], characters)) return text[i];
  }
  return 0;
}

class StoredSetTest : public testing::TestWithParam<StoredSet> {};

// Reads the set through its first name only; EveryNamePlaysTheSetWithItsPause ties the other names
// to the same bytes.
TEST_P(StoredSetTest, FramesMatchTheirRowAndTheirArt) {
  const StoredSet& set = GetParam();
  const std::vector<std::string_view> frameList = framesPlayedAs(set.names.front());
  const std::vector<std::string> art = support::framesOfArt(set.art);
  // Both counts are asserted, not expected, because the loop below uses one index for both lists.
  ASSERT_EQ(frameList.size(), set.frameCount);
  ASSERT_EQ(art.size(), set.frameCount) << "frames/art/" << set.art << ".txt";
  for (std::size_t index = 0; index < frameList.size(); ++index) {
    SCOPED_TRACE(set.names.front() + " frame " + std::to_string(index));
    // Compared inside EXPECT_TRUE so that a failure does not print two whole frames.
    EXPECT_TRUE(frameList[index] == art[index]) << "differs from frames/art/" << set.art << ".txt";
    const auto lines = linesOf(frameList[index]);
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
  const std::vector<std::string_view> frameList = framesPlayedAs(set.names.front());
  for (const std::string& name : set.names) {
    SCOPED_TRACE(name);
    const auto found = frames::FrameMap().find(name);
    ASSERT_NE(found, frames::FrameMap().end());
    const frames::FrameType& source = found->second;
    EXPECT_EQ(source.GetLength(), static_cast<std::int64_t>(frameList.size()));
    EXPECT_EQ(source.GetSleep(), set.pause);
    for (std::size_t index = 0; index < frameList.size(); ++index) {
      // Compares addresses, not characters: an alias that served equal text from other storage
      // would fail.
      EXPECT_EQ(source.GetFrame(static_cast<std::int64_t>(index)).text().data(),
                frameList[index].data())
          << "not the same frame, or a copy of it";
    }
  }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so the
// first name of each row must be too.
std::string nameOf(const testing::TestParamInfo<StoredSet>& info) {
  return info.param.names.front();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StoredSetTest, testing::ValuesIn(support::storedSets), nameOf);

// The names of `names` that `others` lacks.
std::vector<std::string> missingFrom(const std::vector<std::string>& others,
                                     const std::vector<std::string>& names) {
  // set_difference needs both ranges sorted in the same order. With names {a, b, c} and others {b}
  // it gives {a, c}.
  std::vector<std::string> missing;
  std::set_difference(names.begin(), names.end(), others.begin(), others.end(),
                      std::back_inserter(missing));
  return missing;
}

TEST(Catalogue, HoldsEveryStoredNameAndTheClock) {
  std::vector<std::string> present;
  for (const auto& [name, source] : frames::FrameMap()) present.push_back(name);
  // Sorted for missingFrom. support::catalogue is passed as it stands, so it must already be in
  // ascending order and hold "clock" besides the stored names.
  std::sort(present.begin(), present.end());
  for (const std::string& name : missingFrom(support::catalogue, present)) {
    ADD_FAILURE() << "the catalogue plays \"" << name
                  << "\", which has no row in tests/support/catalogue.cpp: add the set's row "
                     "there (frames/README.md, \"Adding a set\")";
  }
  // The same comparison with the arguments swapped. Failures are added, not asserted, so one run
  // lists every mismatch in both directions.
  for (const std::string& name : missingFrom(present, support::catalogue)) {
    ADD_FAILURE() << "tests/support/catalogue.cpp has a row naming \"" << name
                  << "\", which the catalogue does not play: is its frames/NAME.cpp missing, "
                     "or does its FLIPBOOK_STORED_SET name it otherwise?";
  }
}

}  // namespace
