/*
 * Splits and searches text without copying it: the lines are views, so the text must outlive them.
 */
#include "tests/support/text.hpp"

namespace support {

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n')) {
    lines.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  // Pushed even when empty, so the result always has at least one line.
  lines.push_back(text);
  return lines;
}

std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  // Moves on by one character, so "aa" is found twice in "aaa".
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace support
