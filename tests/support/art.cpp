/*
 * Reads an art file whole and cuts it at its form-feed lines; a file without one gives a single
 * frame.
 */
#include "tests/support/art.hpp"

#include <fstream>
#include <sstream>

namespace support {

std::vector<std::string> framesOfArt(std::string_view name) {
  std::ifstream file(std::string(FLIPBOOK_SOURCE_DIR) + "/frames/art/" + std::string(name) + ".txt",
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  std::string art = text.str();
  // Removed so that the last frame ends like the others, which lose their line break with the
  // separator.
  if (art.ends_with('\n')) art.pop_back();
  std::vector<std::string> frames;
  for (std::size_t at; (at = art.find("\n\f\n")) != std::string::npos;) {
    frames.push_back(art.substr(0, at));
    art.erase(0, at + 3);
  }
  frames.push_back(art);
  return frames;
}

}  // namespace support
