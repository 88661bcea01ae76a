#pragma once
// The committed art, read as the service splits it, for comparing with what goes on the wire.

#include <string>
#include <string_view>
#include <vector>

namespace support {

/// The frames of frames/art/NAME.txt: each frame ends in a line break, a form-feed line between
/// two.
std::vector<std::string> framesOfArt(std::string_view name);

}  // namespace support
