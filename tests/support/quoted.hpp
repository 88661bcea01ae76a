#pragma once

#include <string>
#include <string_view>

namespace support {

/// A text in double quotes on one line, every byte but printable ASCII as \xNN: test names
/// and messages show exactly which bytes a case holds.
std::string quoted(std::string_view text);

}  // namespace support
