#include "platform/http/chunk_line.hpp"

#include "platform/http/token.hpp"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(std::string_view& rest) {
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
}

bool takeToken(std::string_view& rest) {
  std::size_t size = 0;
  while (size < rest.size() && isTokenChar(rest[size])) ++size;
  rest.remove_prefix(size);
  return size > 0;
}

// qdtext: HTAB, SP, the visible characters but DQUOTE and backslash, and obs-text.
bool isQuotedText(unsigned char c) {
  return c == '\t' || c == ' ' || c == 0x21 || (c >= 0x23 && c <= 0x5b) ||
         (c >= 0x5d && c <= 0x7e) || c >= 0x80;
}

// What a backslash may quote: HTAB, SP, a visible character or obs-text.
bool isQuotable(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

bool takeQuotedString(std::string_view& rest) {
  if (!rest.starts_with('"')) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (++i == rest.size() || !isQuotable(static_cast<unsigned char>(rest[i]))) return false;
    } else if (!isQuotedText(c)) {
      return false;
    }
  }
  return false;
}

// One `BWS ";" BWS name [ BWS "=" BWS value ]`.
bool takeExtension(std::string_view& rest) {
  skipBlanks(rest);
  if (!rest.starts_with(';')) return false;
  rest.remove_prefix(1);
  skipBlanks(rest);
  if (!takeToken(rest)) return false;
  const std::string_view afterName = rest;
  skipBlanks(rest);
  if (!rest.starts_with('=')) {
    rest = afterName;  // the blanks belong to the next extension, or are one too many
    return true;
  }
  rest.remove_prefix(1);
  skipBlanks(rest);
  return takeToken(rest) || takeQuotedString(rest);
}

}  // namespace

bool isChunkExtensionList(std::string_view extensions) {
  while (!extensions.empty()) {
    if (!takeExtension(extensions)) return false;
  }
  return true;
}

}  // namespace platform
