#pragma once
// What the service plays, as the tests expect it: a row for each stored set (its names, its art
// file and what its frames hold, which the table test checks), and the clock. The rows are in
// catalogue.cpp.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace support {

struct Range {
  std::size_t min, max;
};

/// Which characters a set may show, besides LF, TABs at line starts or among trailing blanks.
enum class Characters { printableAscii, asciiAndTwoShades, blocks, colourCells };

/// A stored set: the names it goes by in the catalogue, the first its own, and its art file,
/// frames/art/ART.txt. Lines count a frame's LF-separated lines; columns the widest line's
/// characters, leaving out TABs, trailing blanks and escape sequences.
struct StoredSet {
  std::vector<std::string> names;
  std::string art;
  std::size_t frameCount;
  Range lines;
  Range columns;
  Characters characters;
  std::chrono::milliseconds pause;
};

/// Every stored set, a row each.
extern const std::vector<StoredSet> storedSets;

/// Every name the service plays, sorted: the stored sets' and "clock".
extern const std::vector<std::string> catalogue;

}  // namespace support
