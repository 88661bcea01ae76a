#pragma once
// What the catalogue plays under a name, read from the frames library itself.

#include <string>
#include <string_view>
#include <vector>

namespace support {

/// The texts of the frames the catalogue plays under `name`, in order.
std::vector<std::string_view> framesPlayedAs(const std::string& name);

}  // namespace support
