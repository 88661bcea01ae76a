/*
 * States what each stored set should look like as constant data and derives the sorted list of
 * names from those rows. Both are built during static initialisation, the rows first because the
 * list reads them, so neither can be relied on by static initialisers in other source files.
 */
#include "tests/support/catalogue.hpp"

#include <algorithm>

namespace support {

using namespace std::chrono_literals;

const std::vector<StoredSet> storedSets = {
    {{"parrot"}, "parrot", 10, {18, 18}, {39, 48}, Characters::printableAscii, 70ms},
    {{"nyan"}, "nyan", 12, {39, 39}, {55, 76}, Characters::printableAscii, 70ms},
    {{"forrest"}, "forrest", 12, {29, 29}, {32, 40}, Characters::printableAscii, 70ms},
    {{"coin"}, "coin", 7, {32, 32}, {49, 50}, Characters::printableAscii, 70ms},
    {{"donut"}, "donut", 12, {21, 23}, {52, 63}, Characters::asciiAndTwoShades, 70ms},
    {{"knot", "torus-knot"}, "knot", 40, {32, 33}, {35, 61}, Characters::printableAscii, 70ms},
    {{"batman"}, "batman", 34, {38, 38}, {113, 113}, Characters::printableAscii, 70ms},
    {{"bnr", "batman-running"},
     "bnr",
     10,
     {174, 174},
     {400, 400},
     Characters::printableAscii,
     70ms},
    {{"spidyswing"}, "spidyswing", 8, {184, 184}, {500, 500}, Characters::printableAscii, 70ms},
    {{"zorvo", "can-you-hear-me"},
     "zorvo",
     27,
     {36, 36},
     {70, 70},
     Characters::printableAscii,
     70ms},
    {{"playstation"}, "playstation", 2, {51, 51}, {100, 100}, Characters::printableAscii, 70ms},
    {{"quaz"}, "quaz", 14, {32, 33}, {98, 99}, Characters::blocks, 70ms},
    {{"dvd"}, "dvd", 34, {147, 150}, {100, 100}, Characters::colourCells, 100ms},
};

// Starts from "clock", which has no row, then adds each row's aliases as names of their own: the
// knot row gives both "knot" and "torus-knot". Nothing removes duplicates, so a name repeated in
// the rows would appear twice.
const std::vector<std::string> catalogue = [] {
  std::vector<std::string> names = {"clock"};
  for (const StoredSet& set : storedSets)
    names.insert(names.end(), set.names.begin(), set.names.end());
  std::sort(names.begin(), names.end());
  return names;
}();

}  // namespace support
