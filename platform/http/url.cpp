/*
 * Splits request targets, converts percent escapes and reduces paths to one comparable form.
 * `split` returns views into its argument, which must outlive them; the other public functions
 * build new strings. Cleaning does not interpret escapes, so dots written as "%2E" count as dots
 * only if the path was decoded first.
 */
#include "platform/http/url.hpp"

#include <cctype>
#include <vector>

namespace platform::url {

namespace {

bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The "scheme://authority" that begins an absolute-form target, or nothing.
std::string_view originOf(std::string_view target) {
  const auto colon = target.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(target[0]))) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(target[i])) return {};
  }
  const auto authorityEnd = target.find_first_of("/?", colon + 3);
  return target.substr(0, authorityEnd == std::string_view::npos ? target.size() : authorityEnd);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool keepsInPath(unsigned char c) {
  static constexpr std::string_view kept = "-._~$&+,/:;=@";
  return std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

Target split(std::string_view target) {
  Target parts;
  parts.origin = originOf(target);
  std::string_view rest = target.substr(parts.origin.size());
  // Only the first "?" divides: "/a?b?c" has the path "/a" and the query "b?c".
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    parts.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  parts.path = rest;
  return parts;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while "%41" has
    // size 3 and passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return decoded;
}

std::string percentEncodePath(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    // Unsigned, so that bytes from 0x80 up give a valid index into `hex` below. A space, 0x20,
    // becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (keepsInPath(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0xf];
    }
  }
  return encoded;
}

// Keeps the elements as a stack that ".." pops: "/a//b/../c/" pushes "a" and "b", drops "b",
// pushes "c" and gives "/a/c/".
std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> elements;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view element = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (!elements.empty()) elements.pop_back();
      continue;
    }
    elements.push_back(element);
  }
  std::string clean;
  for (const auto element : elements) {
    clean += '/';
    clean += element;
  }
  // The loop above leaves no trace of a trailing slash, so it is read from the original path. One
  // condition covers both cases, so the root gets a single slash.
  if (clean.empty() || path.ends_with('/')) clean += '/';
  return clean;
}

}  // namespace platform::url
