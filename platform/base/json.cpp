/*
 * Turns an object of strings and string arrays into JSON text. Keys and values alike pass through
 * `quote`, which escapes ASCII byte by byte and handles longer UTF-8 sequences whole.
 */
#include "platform/base/json.hpp"

#include <fmt/format.h>

#include "platform/base/utf8.hpp"

namespace platform::json {

namespace {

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
    const std::size_t length = utf8::sequenceLength(text, i);
    if (length == 0) {
      // Replaces this one byte only; reading resumes at the next byte.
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
    // The loop's own increment supplies the last step.
    i += length - 1;
  }
  return out + '"';
}

std::string encode(const Object& object) {
  std::string out = "{";
  for (const auto& [key, value] : object) {
    // A size of 1 means only the brace is there, so the first member gets no comma.
    if (out.size() > 1) out += ',';
    out += quote(key);
    out += ':';
    appendValue(out, value);
  }
  return out + '}';
}

}  // namespace platform::json
