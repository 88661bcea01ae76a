#pragma once

#include <string>

namespace support {

/// Seconds between an RFC 3339 UTC time and now; a large number when the text is not one.
long secondsFromNow(const std::string& text);

}  // namespace support
