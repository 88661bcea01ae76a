#include "frames/frames.hpp"

#include <algorithm>

namespace frames {

namespace {
constexpr std::chrono::nanoseconds defaultPause = std::chrono::milliseconds(70);
}  // namespace

FrameText FrameText::computed(std::string_view text) {
  FrameText frame;
  frame.inlineSize_ = static_cast<std::uint8_t>(std::min(text.size(), inlineCapacity));
  std::copy_n(text.begin(), frame.inlineSize_, frame.inline_.begin());
  return frame;
}

std::function<FrameText(std::int64_t)> DefaultGetFrame(FrameList frames) {
  return [frames](std::int64_t index) {
    const auto count = static_cast<std::int64_t>(frames.size());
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
  static const std::unordered_map<std::string, FrameType> catalogue = {
      {"clock", Clock()},
      {"parrot", Parrot()},
      {"nyan", Nyan()},
      {"forrest", Forrest()},
      {"coin", Coin()},
      {"donut", Donut()},
      {"knot", TorusKnot()},
      {"torus-knot", TorusKnot()},
      {"batman", Batman()},
      {"bnr", BNR()},
      {"batman-running", BNR()},
      {"spidyswing", Spidy()},
      {"zorvo", Zorvo()},
      {"can-you-hear-me", Zorvo()},
      {"playstation", PlayStation()},
      {"quaz", QUAZ()},
      {"dvd", Dvd()},
  };
  return catalogue;
}

}  // namespace frames
