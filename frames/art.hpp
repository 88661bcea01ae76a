#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "frames/art_file.hpp"
#include "frames/frames.hpp"

namespace frames {

/// Pairs a set's frames with their deflated forms, which the build makes in the same order.
inline std::vector<StoredFrame> storedFrames(std::string_view art, std::string_view deflated) {
  const std::vector<std::string_view> texts = splitFrames(art);
  const std::vector<std::string_view> forms = splitDeflated(deflated);
  std::vector<StoredFrame> frames;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    frames.push_back({texts[i], i < forms.size() ? forms[i] : std::string_view()});
  }
  return frames;
}

}  // namespace frames

// Declares the art that the build embeds from frames/art/NAME.txt, with its deflated frames,
// and defines NAMEStoredFrames(), the frames split once on first use. The bytes stay in the
// binary's read-only data.
#define FLIPBOOK_EMBEDDED_ART(name)                                                          \
  extern "C" const char flipbook_art_##name##_begin[];                                       \
  extern "C" const char flipbook_art_##name##_end[];                                         \
  extern "C" const char flipbook_deflated_##name##_begin[];                                  \
  extern "C" const char flipbook_deflated_##name##_end[];                                    \
  static FrameList name##StoredFrames() {                                                    \
    static const std::vector<StoredFrame> frames = storedFrames(                             \
        {flipbook_art_##name##_begin,                                                        \
         static_cast<std::size_t>(flipbook_art_##name##_end - flipbook_art_##name##_begin)}, \
        {flipbook_deflated_##name##_begin,                                                   \
         static_cast<std::size_t>(flipbook_deflated_##name##_end -                           \
                                  flipbook_deflated_##name##_begin)});                       \
    return frames;                                                                           \
  }
