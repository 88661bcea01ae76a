#pragma once

#include <array>
#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/fields.hpp>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/connection.hpp"
#include "platform/request.hpp"

namespace platform {

/// The reply a handler writes. Without a flush the whole body goes out at the end with its
/// length; after a flush the body is streamed, chunked for HTTP/1.1.
class Response {
 public:
  Response(std::shared_ptr<Connection> connection, const Request& request);
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;

  /// Sets a header, replacing any earlier value.
  void setHeader(std::string_view name, std::string_view value);
  /// The status line's code; the first call counts, and none after the head has gone.
  void status(int code);
  /// Appends to the body, copying the bytes.
  void write(std::string_view bytes);
  /// Appends to the body without copying: the bytes must stay valid until the next flush.
  void writeBorrowed(std::initializer_list<std::string_view> pieces);
  /// Sends the head if still unsent and everything written since the last flush, in one write.
  /// Write errors are not reported; later writes are dropped.
  boost::asio::awaitable<void> flush();
  /// Whether the client's connection has gone; never blocks. From the first call on, the
  /// connection's input is read and discarded, so it cannot carry a further request.
  bool clientGone();

  /// Sends what the handler left unsent and ends the body.
  boost::asio::awaitable<void> finish();
  /// Whether the connection may carry another request after this reply.
  bool keepsConnection() const;

 private:
  struct Piece {
    const char* data;
    std::size_t size;
    std::size_t ownedOffset;
    bool owned;
  };
  static constexpr std::size_t maxPieces = 8;

  void append(std::string_view bytes, bool copy);
  void gatherIntoOwned();
  void beginBody(bool streamed);
  std::string head(std::size_t contentLength) const;
  boost::asio::awaitable<void> send();

  std::shared_ptr<Connection> connection_;
  const Request& request_;
  boost::beast::http::fields headers_;
  int status_ = 0;
  bool headSent_ = false;
  bool streamed_ = false;
  bool chunked_ = false;
  bool bodyAllowed_ = true;
  bool closeAfter_ = false;
  bool broken_ = false;
  std::string head_;
  std::array<Piece, maxPieces> pieces_{};
  std::size_t pieceCount_ = 0;
  std::size_t pendingBytes_ = 0;
  std::string owned_;
  std::array<char, 20> chunkSize_{};
};

}  // namespace platform
