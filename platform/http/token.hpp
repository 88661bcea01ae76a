#pragma once

#include <string_view>

namespace platform {

/// Whether `c` may stand in a token: a letter, a digit or one of "!#$%&'*+-.^_`|~".
constexpr bool isTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace platform
