#pragma once

#include <string_view>
#include <vector>

namespace support {

/// The LF-separated pieces of a text, as frames count their lines: "a\nb" and "a\nb\n" give
/// {"a", "b"} and {"a", "b", ""}.
inline std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n')) {
    lines.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  lines.push_back(text);
  return lines;
}

/// How often `word` appears in `text`, overlaps counted.
inline std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace support
