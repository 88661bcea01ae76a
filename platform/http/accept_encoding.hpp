#pragma once

#include <string_view>

namespace platform {

/// Whether a request's Accept-Encoding (all its values, joined by commas) accepts gzip: codings
/// compare in any letter case, "x-gzip" is gzip, a weight of zero refuses, "*" stands for every
/// coding not named, and no field at all, an empty one or "identity" alone mean none.
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace platform
