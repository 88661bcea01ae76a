/*
 * Looks a name up in the frames catalogue and returns its texts as views, which stay usable only
 * while those texts live.
 */
#include "tests/support/played.hpp"

#include <cstdint>

#include "frames/frames.hpp"

namespace support {

std::vector<std::string_view> framesPlayedAs(const std::string& name) {
  const frames::FrameType& source = frames::FrameMap().at(name);
  std::vector<std::string_view> texts;
  for (std::int64_t i = 0; i < source.GetLength(); ++i) texts.push_back(source.GetFrame(i).text());
  return texts;
}

}  // namespace support
