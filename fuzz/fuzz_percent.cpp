// Percent-decoding of request paths and the encoding of clean paths for the Location header.
#include <string>

#include "fuzz/property.hpp"
#include "platform/http/url.hpp"

namespace url = platform::url;

namespace {

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// How many escapes `text` holds, or -1 when one is malformed: the model the decoder must follow.
long escapesIn(std::string_view text) {
  long escapes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Also catches an escape cut short by the end of the text, such as "%4".
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return -1;
    ++escapes;
    // Steps over both digits, so "%2541" counts as one escape followed by the plain text "41".
    i += 2;
  }
  return escapes;
}

// '%' and '?' are not in the set, so the encoder must escape them.
bool isKeptInPath(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~$&+,/:;=@").find(c) != std::string_view::npos;
}

void checkEncoding(std::string_view path) {
  const std::string encoded = url::percentEncodePath(path);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      require(isKeptInPath(encoded[i]), "only safe bytes stay unescaped");
      continue;
    }
    // Among hex digits only the lower-case letters compare at or above 'a', so this refuses "%2f"
    // and accepts "%2F".
    require(i + 2 < encoded.size() && isHex(encoded[i + 1]) && isHex(encoded[i + 2]) &&
                !(encoded[i + 1] >= 'a') && !(encoded[i + 2] >= 'a'),
            "an escape is % and two upper-case hex digits");
    i += 2;
  }
  const auto decoded = url::percentDecode(encoded);
  require(decoded && *decoded == path, "decoding undoes encoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = bytesOf(data, size);
  const auto decoded = url::percentDecode(input);
  const long escapes = escapesIn(input);
  require(decoded.has_value() == (escapes >= 0), "decoding fails exactly on a malformed escape");
  if (decoded) {
    // Each escape shrinks three bytes to one: "a%20b" has 5 bytes and one escape, so 3 remain.
    require(decoded->size() == input.size() - 2 * static_cast<std::size_t>(escapes),
            "each escape decodes to one byte");
    if (escapes == 0) require(*decoded == input, "text without escapes decodes to itself");
    checkEncoding(*decoded);
  }
  // The raw input is encoded too, whether or not it decoded, so malformed escapes are also tried
  // as literal path text.
  checkEncoding(input);
  return 0;
}
