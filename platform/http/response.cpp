/*
 * Builds the bytes of a reply from what a handler has set. A plain reply leaves through `finish`,
 * which returns head and body in one string; a stream leaves through `startStream`, which gives up
 * the connection's socket along with the head. Both settle the status and `closeAfter_` before
 * calling `head`, which only reads them.
 */
#include "platform/http/response.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

#include <boost/beast/http/status.hpp>
#include <fmt/format.h>

#include "platform/http/accept_encoding.hpp"

namespace platform {

namespace http = boost::beast::http;

namespace {

// Uses `gmtime_r` with a local `tm`, as the shared one of `gmtime` could be overwritten by another
// thread.
std::string httpDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 40> text{};
  const std::size_t size =
      std::strftime(text.data(), text.size(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return {text.data(), size};
}

bool statusAllowsBody(int code) { return code >= 200 && code != 204 && code != 304; }

// Names of different length are unequal, as both ends are given. The casts matter: `tolower` is
// undefined for a negative `char`.
bool sameName(std::string_view one, std::string_view other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

void Response::setHeader(std::string_view name, std::string_view value) {
  std::erase_if(headers_, [&](const auto& field) { return sameName(field.first, name); });
  headers_.emplace_back(name, value);
}

// Zero means not yet set. After `status(404)`, a later `status(200)` or `stream(200)` still sends
// 404.
void Response::status(int code) {
  if (status_ == 0) status_ = code;
}

// The status line and headers: a stream has no length, any other reply states it unless the
// status rules out a body.
std::string Response::head(bool chunked, std::size_t contentLength) const {
  const auto reason = http::obsolete_reason(static_cast<http::status>(status_));
  std::string text = fmt::format("HTTP/1.1 {} {}\r\n", status_, std::string_view(reason));
  for (const auto& [name, value] : headers_) {
    text.append(name).append(": ").append(value).append("\r\n");
  }
  // A length the handler set itself stands, so that the field is not sent twice.
  const bool statesLength = std::any_of(headers_.begin(), headers_.end(), [](const auto& field) {
    return sameName(field.first, "Content-Length");
  });
  if (chunked) {
    text += "Transfer-Encoding: chunked\r\n";
  } else if (!streaming_ && statusAllowsBody(status_) && !statesLength) {
    fmt::format_to(std::back_inserter(text), "Content-Length: {}\r\n", contentLength);
  }
  text += "Date: " + httpDate() + "\r\n";
  if (closeAfter_) {
    text += "Connection: close\r\n";
  } else if (request_.version() < 11) {
    // HTTP/1.0 closes by default, so staying open must be said; HTTP/1.1 stays open unless told
    // otherwise.
    text += "Connection: keep-alive\r\n";
  }
  return text + "\r\n";
}

Response::StreamStart Response::startStream(int code) {
  status(code);
  streaming_ = true;
  const BodyForm form{.framing = request_.version() >= 11 ? Framing::chunked : Framing::untilClose,
                      .coding = acceptsGzip(request_.headerList("Accept-Encoding"))
                                    ? Coding::gzip
                                    : Coding::identity};
  // Must come before `head` below, which writes out the headers as they are then.
  if (form.coding == Coding::gzip) {
    for (const auto& [name, value] : wire::gzipFields) setHeader(name, value);
  }
  const bool chunked = form.framing == Framing::chunked;
  closeAfter_ = !request_.keepAlive() || !chunked;  // an HTTP/1.0 body ends with the connection
  // The connection crosses from Asio to the stream engine here: its socket goes with it.
  auto& loop = connection_.socket.get_executor().context();
  boost::system::error_code error;
  const int fd = connection_.socket.release(error);
  // A failed release is passed on as descriptor -1.
  return {loop, error ? -1 : fd, head(chunked, 0), form};
}

std::string Response::finish() {
  if (status_ == 0) status_ = 200;
  closeAfter_ = !request_.keepAlive();
  // A HEAD reply with a 12-byte body states `Content-Length: 12` but sends no body; a 204 has
  // neither.
  const bool sendsBody = statusAllowsBody(status_) && request_.method() != "HEAD";
  std::string reply = head(false, body_.size());
  if (sendsBody) reply += body_;
  return reply;
}

}  // namespace platform
