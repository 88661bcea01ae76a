#pragma once

#include <optional>
#include <string>

namespace platform {

/// Why a step failed, in words for a person, or nothing when it did not fail. The platform's
/// layers report failures this way; a value that may be absent or malformed is a
/// `std::optional` of it instead, and Asio's operations keep their own error codes.
using Failure = std::optional<std::string>;

}  // namespace platform
