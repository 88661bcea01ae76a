#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support {

/// Every name the service plays, sorted.
inline const std::vector<std::string> catalogue = {
    "batman",      "batman-running", "bnr",        "can-you-hear-me",
    "clock",       "coin",           "donut",      "dvd",
    "forrest",     "knot",           "nyan",       "parrot",
    "playstation", "quaz",           "spidyswing", "torus-knot",
    "zorvo"};

/// Every name that plays a stored set, with the art file of the set.
inline const std::vector<std::pair<std::string, std::string>> storedSets = {
    {"batman", "batman"},   {"batman-running", "bnr"},
    {"bnr", "bnr"},         {"can-you-hear-me", "zorvo"},
    {"coin", "coin"},       {"donut", "donut"},
    {"dvd", "dvd"},         {"forrest", "forrest"},
    {"knot", "knot"},       {"nyan", "nyan"},
    {"parrot", "parrot"},   {"playstation", "playstation"},
    {"quaz", "quaz"},       {"spidyswing", "spidyswing"},
    {"torus-knot", "knot"}, {"zorvo", "zorvo"}};

}  // namespace support
