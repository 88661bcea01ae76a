#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "frames/art_file.hpp"
#include "frames/frames.hpp"

namespace frames {

/// A set's frames from the file of prepared frames the build makes of its art: for each frame
/// the bytes as sent, then the same deflated.
inline std::vector<StoredFrame> storedFrames(std::string_view prepared) {
  const std::vector<std::string_view> records = splitRecords(prepared);
  std::vector<StoredFrame> frames;
  for (std::size_t i = 0; i + 1 < records.size(); i += 2) {
    frames.push_back({records[i], records[i + 1]});
  }
  return frames;
}

}  // namespace frames

// Declares a set's frames, which the build prepares from frames/art/NAME.txt and embeds in
// read-only data, and defines NAMEStoredFrames(), the frames found in it once on first use.
#define FLIPBOOK_EMBEDDED_ART(name)                                               \
  extern "C" const char flipbook_frames_##name##_begin[];                         \
  extern "C" const char flipbook_frames_##name##_end[];                           \
  static FrameList name##StoredFrames() {                                         \
    static const std::vector<StoredFrame> frames =                                \
        storedFrames({flipbook_frames_##name##_begin,                             \
                      static_cast<std::size_t>(flipbook_frames_##name##_end -     \
                                               flipbook_frames_##name##_begin)}); \
    return frames;                                                                \
  }

// Enters the set a file holds in the catalogue, under the names given:
// FLIPBOOK_STORED_SET(Parrot, "parrot") enters Parrot() as "parrot". It goes at the end of the
// set's file; the build names the entry after the file and lists every set's.
#define FLIPBOOK_STORED_SET(source, ...) \
  StoredSet FLIPBOOK_SET_ENTRY() { return {source(), {__VA_ARGS__}}; }
