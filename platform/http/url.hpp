#pragma once

#include <optional>
#include <string>
#include <string_view>

// The parts of a request target and the path forms the router compares.
namespace platform::url {

struct Target {
  std::string_view origin;  ///< "scheme://authority" of an absolute-form target, else empty
  std::string_view path;    ///< as sent, still percent-encoded
  std::optional<std::string_view> query;  ///< after the first "?", present even when empty
};

Target split(std::string_view target);

/// Decodes %XX escapes; nothing when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

/// Encodes a path for a header: bytes other than letters, digits, "-._~" and "$&+,/:;=@" as %XX.
std::string percentEncodePath(std::string_view path);

/// The clean form: one leading slash, no empty, "." or ".." elements (never above the root),
/// a trailing slash kept unless the result is the root.
std::string cleanPath(std::string_view path);

}  // namespace platform::url
