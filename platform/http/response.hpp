#pragma once

#include <coroutine>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/connection.hpp"
#include "platform/http/request.hpp"
#include "platform/stream/stream.hpp"

namespace platform {

/// The reply a handler writes: headers, a status and a body that goes out whole with its
/// length, or else an endless stream (see `stream`).
class Response {
 public:
  Response(Connection& connection, const Request& request)
      : connection_(connection), request_(request) {}
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;

  /// Sets a header, replacing any earlier value.
  void setHeader(std::string_view name, std::string_view value);
  /// The status line's code; the first call counts.
  void status(int code);
  /// Appends to the body.
  void write(std::string_view bytes) { body_.append(bytes); }

  /// Turns the reply into an endless body sent as it is written, chunked for HTTP/1.1 and
  /// gzip-encoded for a client that accepts it, and hands the connection to the stream; the
  /// status line and headers leave with the first frame. Only a stream handler can await it:
  /// `Stream stream = co_await response.stream(200);`
  auto stream(int code) {
    StreamStart start = startStream(code);
    return beginStream(start.loop, start.fd, std::move(start.head), start.form);
  }

  /// Whether a stream has taken over the connection.
  bool streaming() const { return streaming_; }
  /// The reply that is not a stream, whole, as it goes on the wire: it is sent after the
  /// request and this response are gone, so it must hold everything.
  std::string finish();
  /// Whether the connection may carry another request after this reply.
  bool keepsConnection() const { return !closeAfter_; }

 private:
  struct StreamStart {
    boost::asio::io_context& loop;
    int fd;
    std::string head;
    BodyForm form;
  };
  StreamStart startStream(int code);
  std::string head(bool chunked, std::size_t contentLength) const;

  Connection& connection_;
  const Request& request_;
  // Kept as written, in order: a value may be as long as the head allows (a Location is).
  std::vector<std::pair<std::string, std::string>> headers_;
  int status_ = 0;
  std::string body_;
  bool streaming_ = false;
  bool closeAfter_ = false;
};

}  // namespace platform
