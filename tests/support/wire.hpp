#pragma once
// The bytes arriving on a connection, or already received, read as HTTP: heads, bodies, chunks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/client.hpp"
#include "tests/support/wait.hpp"

namespace support {

std::string lowerCase(std::string_view text);

/// A reply: its status line, its header fields (names in lower case) and its body.
struct Reply {
  std::string statusLine;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::size_t count(std::string_view name) const;
  std::optional<std::string> header(std::string_view name) const;
  /// The body's stated length: 0 when none is stated, nothing when it is not a number.
  std::optional<std::size_t> contentLength() const;
};

bool isTokenChar(char c);

/// A head up to and including its empty line, or nothing when it is not one as the service
/// writes heads: a status line, then field lines of a token, a colon, a blank and the value,
/// each one line.
std::optional<Reply> parseHead(std::string_view head);

/// Reads a client's connection piece by piece; what a read brings beyond the piece asked for
/// stays for the next.
class Wire {
 public:
  explicit Wire(Client& client) : client_(&client) {}
  /// Reads `received` alone, as bytes of a connection that has ended.
  explicit Wire(std::string received) : buffer_(std::move(received)) {}

  /// Everything up to and including `delimiter`, once it arrives within `limit`.
  std::optional<std::string> until(std::string_view delimiter, milliseconds limit = 5s);

  std::optional<std::string> exactly(std::size_t size, milliseconds limit = 5s);

  std::optional<Reply> head(milliseconds limit = 5s);

  /// A whole reply whose body has a stated length (none: empty).
  std::optional<Reply> reply(milliseconds limit = 5s);

  /// The data of the next chunk; empty for the last chunk. Nothing when it is cut short, or is
  /// not a chunk (`malformed` then says what came instead).
  std::optional<std::string> chunk(milliseconds limit = 5s);

  /// Everything that came and has not been read: for a body that the connection's end ends.
  std::string rest() { return take(buffer_.size()); }

  /// Whether the service closes the connection within `limit`; bytes before that stay buffered.
  bool closes(milliseconds limit = 2s);

  const std::string& buffered() const { return buffer_; }
  /// What came where a chunk should have, if one was not.
  const std::string& malformed() const { return malformed_; }

 private:
  bool more(Clock::time_point end);
  std::string take(std::size_t size);

  Client* client_ = nullptr;
  std::string buffer_;
  std::string malformed_;
};

/// Sends one request on a new connection and reads the reply.
std::optional<Reply> ask(std::string_view request);

}  // namespace support
