#pragma once
// How header values are read: lists of elements split at commas, names and tokens compared in
// any letter case.

#include <algorithm>
#include <string_view>

namespace platform {

/// Whether `one` and `other` are equal but for the letter case of ASCII letters.
constexpr bool equalsIgnoringCase(std::string_view one, std::string_view other) {
  constexpr auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

/// `text` without the blanks and tabs around it.
constexpr std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

/// Calls `each` with every element of the comma-separated list `list`, trimmed, empty ones
/// included, in order.
template <typename Each>
void forEachElement(std::string_view list, Each each) {
  for (;;) {
    const auto comma = list.find(',');
    each(trimmed(list.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace platform
