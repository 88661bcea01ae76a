#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace support {

/// The LF-separated pieces of a text, as frames count their lines: "a\nb" and "a\nb\n" give
/// {"a", "b"} and {"a", "b", ""}.
std::vector<std::string_view> linesOf(std::string_view text);

/// How often `word` appears in `text`, overlaps counted.
std::size_t occurrences(std::string_view text, std::string_view word);

}  // namespace support
