/*
 * Reads HTTP replies strictly enough to test how they are written. Wire gathers bytes in a buffer
 * through more() until the piece asked for is complete, then take() cuts it off the front; head,
 * reply and chunk are built on until and exactly. A piece that does not arrive in time stays in
 * the buffer, so rest() can still show it.
 */
#include "tests/support/wire.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <regex>

namespace support {

std::string lowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::size_t Reply::count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(headers.begin(), headers.end(),
                    [&](const auto& field) { return field.first == lowerCase(name); }));
}

// The first field of that name wins; count() tells whether there are more.
std::optional<std::string> Reply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == lowerCase(name)) return value;
  }
  return std::nullopt;
}

std::optional<std::size_t> Reply::contentLength() const {
  const auto stated = header("Content-Length");
  if (!stated) return 0;
  std::size_t length = 0;
  const char* const end = stated->data() + stated->size();
  const auto [last, error] = std::from_chars(stated->data(), end, length);
  // The number must fill the whole value: "12a", "+12", "-1" and one too large for size_t all give
  // nothing.
  if (stated->empty() || error != std::errc() || last != end) return std::nullopt;
  return length;
}

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::optional<Reply> parseHead(std::string_view head) {
  Reply reply;
  auto end = head.find("\r\n");
  reply.statusLine = std::string(head.substr(0, end));
  static const std::regex statusLine(R"(HTTP/1\.[01] (\d{3}) [^\r\n]*)");
  std::smatch match;
  if (!std::regex_match(reply.statusLine, match, statusLine)) return std::nullopt;
  reply.status = std::stoi(match[1]);
  // The loop ends at the empty line, where the CRLF is found at 0. A missing CRLF gives npos,
  // which is above 0 and so reaches the check inside.
  for (head.remove_prefix(end + 2); (end = head.find("\r\n")) > 0; head.remove_prefix(end + 2)) {
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = head.substr(0, end);
    // The blank is required, so "Name:value" is refused; a later ": " belongs to the value.
    const auto colon = field.find(": ");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = field.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return std::nullopt;
    // The field ends at the first CRLF, so what this finds is a CR or LF standing alone.
    if (field.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    reply.headers.emplace_back(lowerCase(name), std::string(field.substr(colon + 2)));
  }
  return reply;
}

std::optional<std::string> Wire::until(std::string_view delimiter, milliseconds limit) {
  const auto end = Clock::now() + limit;
  std::size_t at;
  // Searches the whole buffer again after each read, so a delimiter split between two reads is
  // found.
  while ((at = buffer_.find(delimiter)) == std::string::npos) {
    if (!more(end)) return std::nullopt;
  }
  return take(at + delimiter.size());
}

std::optional<std::string> Wire::exactly(std::size_t size, milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (buffer_.size() < size) {
    if (!more(end)) return std::nullopt;
  }
  return take(size);
}

std::optional<Reply> Wire::head(milliseconds limit) {
  const auto text = until("\r\n\r\n", limit);
  return text ? parseHead(*text) : std::nullopt;
}

std::optional<Reply> Wire::reply(milliseconds limit) {
  auto reply = head(limit);
  if (!reply) return std::nullopt;
  const auto length = reply->contentLength();
  if (!length) return std::nullopt;
  // The body gets the full limit anew, so a reply may take up to twice the limit.
  const auto body = exactly(*length, limit);
  if (!body) return std::nullopt;
  reply->body = *body;
  return reply;
}

std::optional<std::string> Wire::chunk(milliseconds limit) {
  const auto sizeLine = until("\r\n", limit);
  if (!sizeLine) return std::nullopt;
  std::size_t size = 0;
  // Leaves out the CRLF that until() includes. "1a\r\n" gives size 26, and 28 bytes are then read
  // for the data and its CRLF. Anything after the digits, such as an extension, makes the line
  // malformed.
  const char* const sizeEnd = sizeLine->data() + sizeLine->size() - 2;
  const auto [end, error] = std::from_chars(sizeLine->data(), sizeEnd, size, 16);
  if (error != std::errc() || end != sizeEnd) {
    malformed_ = "not a chunk size line: " + *sizeLine;
    return std::nullopt;
  }
  auto data = exactly(size + 2, limit);
  if (!data || !data->ends_with("\r\n")) {
    // Set only when the bytes came but were wrong; a chunk cut short leaves malformed_ as it was.
    if (data) malformed_ = "a chunk of " + std::to_string(size) + " bytes not ended by CRLF";
    return std::nullopt;
  }
  data->resize(size);
  return data;
}

// Keeps reading because the close is seen only by reads. A Wire made from a string has no client
// and counts as closed at once.
bool Wire::closes(milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (more(end)) {
  }
  return !client_ || client_->closedByPeer();
}

// Whether more bytes arrived before `end`.
bool Wire::more(Clock::time_point end) {
  // A receive may bring nothing, so the loop goes on until bytes come, the peer closes or the time
  // is up. Without a client it returns false at once, so no read of given bytes ever waits.
  while (client_ && !client_->closedByPeer() && Clock::now() < end) {
    const std::string bytes = client_->receive(left(end));
    if (!bytes.empty()) {
      buffer_ += bytes;
      return true;
    }
  }
  return false;
}

std::string Wire::take(std::size_t size) {
  std::string taken = buffer_.substr(0, size);
  buffer_.erase(0, size);
  return taken;
}

std::optional<Reply> ask(std::string_view request) {
  Client client;
  if (!client.connected() || !client.send(request)) return std::nullopt;
  return Wire(client).reply();
}

}  // namespace support
