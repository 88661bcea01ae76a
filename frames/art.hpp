#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "frames/frames.hpp"

// Declares the art that the build embeds from frames/art/NAME.txt and defines NAMEStoredFrames(),
// its frames split once on first use. The bytes stay in the binary's read-only data.
#define FLIPBOOK_EMBEDDED_ART(name)                                                          \
  extern "C" const char flipbook_art_##name##_begin[];                                       \
  extern "C" const char flipbook_art_##name##_end[];                                         \
  static FrameList name##StoredFrames() {                                                    \
    static const std::vector<std::string_view> frames = splitFrames(std::string_view(        \
        flipbook_art_##name##_begin,                                                         \
        static_cast<std::size_t>(flipbook_art_##name##_end - flipbook_art_##name##_begin))); \
    return frames;                                                                           \
  }
