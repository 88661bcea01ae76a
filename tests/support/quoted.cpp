/*
 * Renders bytes as a double-quoted printable string, escaping quotes, backslashes and bytes
 * outside printable ASCII in hex: LF becomes \x0A.
 */
#include "tests/support/quoted.hpp"

namespace support {

std::string quoted(std::string_view text) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      out += c;
    } else {
      out += {'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
    }
  }
  return out + '"';
}

}  // namespace support
