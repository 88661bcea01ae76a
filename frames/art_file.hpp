#pragma once
// The layout of a set's art file, and of the file of prepared frames the build makes from it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frames {

/// Splits art into frames: each frame is followed by an LF, and frames are separated by a line
/// that holds only a form feed.
inline std::vector<std::string_view> splitFrames(std::string_view art) {
  constexpr std::string_view separator = "\n\f\n";
  if (art.ends_with('\n')) art.remove_suffix(1);
  std::vector<std::string_view> frames;
  for (auto at = art.find(separator); at != std::string_view::npos; at = art.find(separator)) {
    frames.push_back(art.substr(0, at));
    art.remove_prefix(at + separator.size());
  }
  frames.push_back(art);
  return frames;
}

/// Splits a file of records: each is a four-byte little-endian length, then its bytes.
inline std::vector<std::string_view> splitRecords(std::string_view file) {
  std::vector<std::string_view> records;
  while (file.size() >= 4) {
    std::size_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<std::uint8_t>(file[i]);
    file.remove_prefix(4);
    records.push_back(file.substr(0, size));
    file.remove_prefix(std::min(size, file.size()));
  }
  return records;
}

}  // namespace frames
