/*
 * Builds frame sources out of closures over a stored list, and gathers the sources by name in one
 * map that is filled on its first use.
 */
#include "frames/frames.hpp"

#include <algorithm>

namespace frames {

namespace {
constexpr std::chrono::nanoseconds defaultPause = std::chrono::milliseconds(70);
}  // namespace

FrameText FrameText::computed(std::string_view text) {
  FrameText frame;
  text = text.substr(0, computedCapacity);
  char* end = std::copy(clearAndHome.begin(), clearAndHome.end(), frame.inline_.begin());
  end = std::copy(text.begin(), text.end(), end);
  end = std::copy(frameEnd.begin(), frameEnd.end(), end);
  // At most 7 + 40 + 1 = 48 bytes, so the size fits in one byte.
  frame.inlineSize_ = static_cast<std::uint8_t>(end - frame.inline_.data());
  return frame;
}

std::function<FrameText(std::int64_t)> DefaultGetFrame(FrameList frames) {
  return [frames](std::int64_t index) {
    const auto count = static_cast<std::int64_t>(frames.size());
    // Wraps a growing index: with 5 frames, index 7 gives frame 2. An empty list would divide by
    // zero.
    return FrameText::stored(frames[static_cast<std::size_t>(index % count)]);
  };
}

std::function<std::int64_t()> DefaultGetLength(FrameList frames) {
  return [count = static_cast<std::int64_t>(frames.size())] { return count; };
}

std::function<std::chrono::nanoseconds()> DefaultGetSleep() {
  return [] { return defaultPause; };
}

FrameType DefaultFrameType(FrameList frames) {
  return {DefaultGetFrame(frames), DefaultGetLength(frames), DefaultGetSleep()};
}

const std::unordered_map<std::string, FrameType>& FrameMap() {
  static const std::unordered_map<std::string, FrameType> catalogue = [] {
    std::unordered_map<std::string, FrameType> sources = {{"clock", Clock()}};
    for (const StoredSet& set : storedSets()) {
      // `emplace` keeps an entry that is already there, so a repeated name, "clock" included,
      // stays with its first source.
      for (const std::string& name : set.names) sources.emplace(name, set.source);
    }
    return sources;
  }();
  return catalogue;
}

}  // namespace frames
