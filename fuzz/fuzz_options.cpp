// The command-line parser with the logging options. The input is the argument list, each
// argument ended by a NUL byte.
#include <string>
#include <vector>

#include "fuzz/property.hpp"
#include "platform/base/log_options.hpp"
#include "platform/base/options.hpp"

using platform::Options;

namespace {

// The openings a rejection may have. Changing the wording in the parser without changing it here
// makes the fuzzer abort.
constexpr std::string_view failures[] = {
    "bad flag syntax: ",      "flag provided but not defined: -",
    "invalid boolean value ", "flag needs an argument: -",
    "invalid value ",
};

bool isKnownFailure(std::string_view message) {
  for (const auto prefix : failures) {
    // The message must go on after the prefix, so a bare "invalid value " does not count.
    if (message.starts_with(prefix) && message.size() > prefix.size()) {
      // A refused value is followed by the reason the option gave.
      return prefix != "invalid value " || !message.ends_with(": ");
    }
  }
  return false;
}

// Whether `text` is well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Zero marks a byte that cannot lead: 0x80 to 0xbf continue a sequence, 0xc0 and 0xc1 could
    // only start overlong forms, and from 0xf5 up the code would pass U+10FFFF.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xc2 ? 0
                               : lead < 0xe0 ? 2
                               : lead < 0xf0 ? 3
                               : lead < 0xf5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four.
    unsigned code = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = code << 6 | (next & 0x3f);
    }
    // The smallest code for each length, indexed by length. The bytes e0 80 80 decode to 0, below
    // 0x800, and are refused as overlong.
    const unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) {
      return false;
    }
    i += length;
  }
  return true;
}

void checkQuoted(std::string_view value) {
  const std::string text = platform::quoted(value);
  require(text.size() >= 2 && text.front() == '"' && text.back() == '"', "quoted in quotes");
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    require(byte >= 0x20 && byte != 0x7f, "a quoted value holds no control byte");
  }
  require(isUtf8(text), "a quoted value is well-formed UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::vector<std::string_view> arguments;
  std::string_view rest = bytesOf(data, size);
  while (!rest.empty() && arguments.size() < 64) {
    // The last argument may lack its NUL and then runs to the end. Two NULs in a row give an empty
    // argument.
    const auto end = std::min(rest.find('\0'), rest.size());
    arguments.push_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }

  Options options;
  platform::log::defineLogOptions(options);
  const Options::Result result = options.parse(arguments);
  if (result.outcome == Options::Outcome::failed) {
    require(isKnownFailure(result.message), "every rejection says what was wrong");
  } else {
    require(result.message.empty(), "only a rejection has a message");
  }
  // Parses again with the same `options`, so values set by the first run must not change the
  // outcome.
  require(options.parse(arguments).outcome == result.outcome, "parsing is repeatable");
  // Arguments may hold arbitrary bytes other than NUL, so quoting must also cope with malformed
  // UTF-8.
  for (const auto argument : arguments) checkQuoted(argument);
  return 0;
}
