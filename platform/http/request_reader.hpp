#pragma once

#include <optional>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>

#include "platform/http/head_budget.hpp"
#include "platform/http/request.hpp"
#include "platform/http/socket.hpp"

namespace platform {

/// Reads the requests of one connection with Beast's parser: each head within a limit, each
/// body read only to be dropped. What the connection holds of its requests (the read buffer, the
/// parsed fields, a reply being written) is on its account: `smallHeadBytes` of it always, past
/// that drawn from the shared budget, and a head that finds the budget spent is refused like one
/// over the limit.
class RequestReader {
 public:
  using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body,
                                                    Request::Fields::allocator_type>;

  /// Room every connection may take whatever the budget: more than any real request needs.
  static constexpr std::size_t smallHeadBytes = 16 * 1024;

  RequestReader(Socket& socket, std::size_t maxHeadBytes, HeadBudget& budget)
      : socket_(socket), maxHeadBytes_(maxHeadBytes), account_(budget, smallHeadBytes) {}
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  /// Reads the next request head. A head over the limit, a line too long to keep, or one that
  /// the budget has no room for fails with header_limit; the end of input before any byte with
  /// end_of_stream.
  boost::asio::awaitable<boost::system::error_code> readHead();
  /// The parser of the request last read.
  Parser& parser() { return *parser_; }
  /// Reads and drops the rest of the body; false when it is longer than `limit` or malformed.
  boost::asio::awaitable<bool> discardBody(std::size_t limit);
  /// What the connection holds of its requests, for a reply to be held on too.
  HeadAccount& account() { return account_; }

 private:
  boost::asio::awaitable<boost::system::error_code> parseMore();
  std::optional<boost::asio::mutable_buffer> room();
  bool holdBuffer(std::size_t capacity);
  bool passEmptyLine();

  Socket& socket_;
  std::size_t maxHeadBytes_;
  HeadAccount account_;
  FieldArena fields_{account_};
  std::size_t bufferHeld_ = 0;  ///< of the buffer's capacity, what is on the account
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;  ///< after the arena, which holds its fields
  std::size_t parsedBytes_ = 0;
  bool lineChecked_ = false;  ///< whether an empty line before the request line was looked for
};

}  // namespace platform
