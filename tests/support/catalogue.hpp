#pragma once

#include <string>
#include <vector>

namespace support {

/// Every name the service plays, sorted.
inline const std::vector<std::string> catalogue = {
    "batman",      "batman-running", "bnr",        "can-you-hear-me",
    "clock",       "coin",           "donut",      "dvd",
    "forrest",     "knot",           "nyan",       "parrot",
    "playstation", "quaz",           "spidyswing", "torus-knot",
    "zorvo"};

}  // namespace support
