/*
 * Writes an object of strings and string arrays as JSON text. Keys and values alike go through
 * `quote`, which copies well-formed UTF-8, escapes special characters and replaces malformed
 * bytes, so the output is valid UTF-8 for any input bytes.
 */
#include "platform/json.hpp"

#include <fmt/format.h>

namespace platform::json {

namespace {

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const auto next = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  std::size_t length = 0;
  // Leads 0xc0 and 0xc1 could only start overlong forms of ASCII, and those above 0xf4 lie past
  // Unicode's end; they leave the length at 0, as does a stray continuation byte.
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  if (lead >= 0xe0 && lead <= 0xef) length = 3;
  if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((next(i) & 0xc0) != 0x80) return 0;
  }
  // For these leads the second byte decides: E0 80 would start an overlong form, ED A0 80 would be
  // the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
  const bool overlong3 = lead == 0xe0 && next(1) < 0xa0;
  const bool surrogate = lead == 0xed && next(1) >= 0xa0;
  const bool overlong4 = lead == 0xf0 && next(1) < 0x90;
  const bool beyondUnicode = lead == 0xf4 && next(1) >= 0x90;
  return overlong3 || surrogate || overlong4 || beyondUnicode ? 0 : length;
}

void appendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
  }
  if (c < 0x20 || c == '<' || c == '>' || c == '&') {
    fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
  } else {
    out += static_cast<char>(c);
  }
}

void appendValue(std::string& out, const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    out += quote(*text);
    return;
  }
  out += '[';
  // Anything but a string must be an `Array` here; `std::get` throws for another alternative.
  const auto& array = std::get<Array>(value);
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i > 0) out += ',';
    out += quote(array[i]);
  }
  out += ']';
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      appendEscaped(out, c);
      continue;
    }
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) {
      // Only one byte is consumed, so what follows is examined afresh: E2 82 before a quotation
      // mark gives two replacements, and the mark is still escaped.
      out += "\\ufffd";
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    // Line and paragraph separators end lines in some script parsers.
    if (sequence == "\u2028" || sequence == "\u2029") {
      out += sequence == "\u2028" ? "\\u2028" : "\\u2029";
    } else {
      out += sequence;
    }
    // The loop's own step adds the last one: a three-byte sequence moves on by 2 + 1.
    i += length - 1;
  }
  return out + '"';
}

std::string encode(const Object& object) {
  std::string out = "{";
  for (const auto& [key, value] : object) {
    // Only the opening brace is there before the first member, so size 1 means no comma yet.
    if (out.size() > 1) out += ',';
    out += quote(key);
    out += ':';
    appendValue(out, value);
  }
  return out + '}';
}

}  // namespace platform::json
