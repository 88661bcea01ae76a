#pragma once
// The bytes arriving on a connection, or already received, read as HTTP: heads, bodies, chunks.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/client.hpp"
#include "tests/support/wait.hpp"

namespace support {

inline std::string lowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

/// A reply: its status line, its header fields (names in lower case) and its body.
struct Reply {
  std::string statusLine;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::size_t count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(),
                      [&](const auto& field) { return field.first == lowerCase(name); }));
  }
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key == lowerCase(name)) return value;
    }
    return std::nullopt;
  }
  /// The body's stated length: 0 when none is stated, nothing when it is not a number.
  std::optional<std::size_t> contentLength() const {
    const auto stated = header("Content-Length");
    if (!stated) return 0;
    std::size_t length = 0;
    const char* const end = stated->data() + stated->size();
    const auto [last, error] = std::from_chars(stated->data(), end, length);
    if (stated->empty() || error != std::errc() || last != end) return std::nullopt;
    return length;
  }
};

inline bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

/// A head up to and including its empty line, or nothing when it is not one as the service
/// writes heads: a status line, then field lines of a token, a colon, a blank and the value,
/// each one line.
inline std::optional<Reply> parseHead(std::string_view head) {
  Reply reply;
  auto end = head.find("\r\n");
  reply.statusLine = std::string(head.substr(0, end));
  static const std::regex statusLine(R"(HTTP/1\.[01] (\d{3}) [^\r\n]*)");
  std::smatch match;
  if (!std::regex_match(reply.statusLine, match, statusLine)) return std::nullopt;
  reply.status = std::stoi(match[1]);
  for (head.remove_prefix(end + 2); (end = head.find("\r\n")) > 0; head.remove_prefix(end + 2)) {
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = head.substr(0, end);
    const auto colon = field.find(": ");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = field.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return std::nullopt;
    if (field.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    reply.headers.emplace_back(lowerCase(name), std::string(field.substr(colon + 2)));
  }
  return reply;
}

/// Reads a client's connection piece by piece; what a read brings beyond the piece asked for
/// stays for the next.
class Wire {
 public:
  explicit Wire(Client& client) : client_(&client) {}
  /// Reads `received` alone, as bytes of a connection that has ended.
  explicit Wire(std::string received) : buffer_(std::move(received)) {}

  /// Everything up to and including `delimiter`, once it arrives within `limit`.
  std::optional<std::string> until(std::string_view delimiter, milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    std::size_t at;
    while ((at = buffer_.find(delimiter)) == std::string::npos) {
      if (!more(end)) return std::nullopt;
    }
    return take(at + delimiter.size());
  }

  std::optional<std::string> exactly(std::size_t size, milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    while (buffer_.size() < size) {
      if (!more(end)) return std::nullopt;
    }
    return take(size);
  }

  std::optional<Reply> head(milliseconds limit = 5s) {
    const auto text = until("\r\n\r\n", limit);
    return text ? parseHead(*text) : std::nullopt;
  }

  /// A whole reply whose body has a stated length (none: empty).
  std::optional<Reply> reply(milliseconds limit = 5s) {
    auto reply = head(limit);
    if (!reply) return std::nullopt;
    const auto length = reply->contentLength();
    if (!length) return std::nullopt;
    const auto body = exactly(*length, limit);
    if (!body) return std::nullopt;
    reply->body = *body;
    return reply;
  }

  /// The data of the next chunk; empty for the last chunk. Nothing when it is cut short, or is
  /// not a chunk (`malformed` then says what came instead).
  std::optional<std::string> chunk(milliseconds limit = 5s) {
    const auto sizeLine = until("\r\n", limit);
    if (!sizeLine) return std::nullopt;
    std::size_t size = 0;
    const char* const sizeEnd = sizeLine->data() + sizeLine->size() - 2;
    const auto [end, error] = std::from_chars(sizeLine->data(), sizeEnd, size, 16);
    if (error != std::errc() || end != sizeEnd) {
      malformed_ = "not a chunk size line: " + *sizeLine;
      return std::nullopt;
    }
    auto data = exactly(size + 2, limit);
    if (!data || !data->ends_with("\r\n")) {
      if (data) malformed_ = "a chunk of " + std::to_string(size) + " bytes not ended by CRLF";
      return std::nullopt;
    }
    data->resize(size);
    return data;
  }

  /// Everything that came and has not been read: for a body that the connection's end ends.
  std::string rest() { return take(buffer_.size()); }

  /// Whether the service closes the connection within `limit`; bytes before that stay buffered.
  bool closes(milliseconds limit = 2s) {
    const auto end = Clock::now() + limit;
    while (more(end)) {
    }
    return !client_ || client_->closedByPeer();
  }

  const std::string& buffered() const { return buffer_; }
  /// What came where a chunk should have, if one was not.
  const std::string& malformed() const { return malformed_; }

 private:
  // Whether more bytes arrived before `end`.
  bool more(Clock::time_point end) {
    while (client_ && !client_->closedByPeer() && Clock::now() < end) {
      const std::string bytes = client_->receive(left(end));
      if (!bytes.empty()) {
        buffer_ += bytes;
        return true;
      }
    }
    return false;
  }

  std::string take(std::size_t size) {
    std::string taken = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return taken;
  }

  Client* client_ = nullptr;
  std::string buffer_;
  std::string malformed_;
};

/// Sends one request on a new connection and reads the reply.
inline std::optional<Reply> ask(std::string_view request) {
  Client client;
  if (!client.connected() || !client.send(request)) return std::nullopt;
  return Wire(client).reply();
}

}  // namespace support
