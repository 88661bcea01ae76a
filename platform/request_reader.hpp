#pragma once

#include <array>
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <optional>

#include "platform/socket.hpp"

namespace platform {

/// Reads the requests of one connection with Beast's parser: each head within a limit, each
/// body read only to be dropped.
class RequestReader {
 public:
  using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

  RequestReader(Socket& socket, std::size_t maxHeadBytes)
      : socket_(socket), maxHeadBytes_(maxHeadBytes) {}

  /// Reads the next request head. A head over the limit, or a line too long to keep, fails
  /// with header_limit; the end of input before any byte with end_of_stream.
  boost::asio::awaitable<boost::system::error_code> readHead();
  /// The parser of the request last read.
  Parser& parser() { return *parser_; }
  /// Reads and drops the rest of the body; false when it is longer than `limit` or malformed.
  boost::asio::awaitable<bool> discardBody(std::size_t limit);

 private:
  boost::asio::awaitable<boost::system::error_code> parseMore();

  Socket& socket_;
  std::size_t maxHeadBytes_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::size_t parsedBytes_ = 0;
};

}  // namespace platform
