#pragma once
// What the catalogue plays under a name, read from the frames library itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frames/frames.hpp"

namespace support {

/// The texts of the frames the catalogue plays under `name`, in order.
inline std::vector<std::string_view> framesPlayedAs(const std::string& name) {
  const frames::FrameType& source = frames::FrameMap().at(name);
  std::vector<std::string_view> texts;
  for (std::int64_t i = 0; i < source.GetLength(); ++i) texts.push_back(source.GetFrame(i).text());
  return texts;
}

}  // namespace support
