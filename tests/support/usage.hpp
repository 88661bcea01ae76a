#pragma once

#include <string>
#include <string_view>

namespace support {

/// The usage summary the service prints, byte for byte, for a program path.
std::string expectedUsage(std::string_view program);

}  // namespace support
