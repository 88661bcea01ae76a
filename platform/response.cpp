/*
 * Collects a reply as a list of body pieces and sends it with its head in one gathered write.
 * append() queues pieces; the first flush() or, without one, finish() calls beginBody(), which
 * fixes the status, the framing and the head text, and send() then writes and empties the queue.
 * Headers and status set after that point no longer reach the client. The handler's coroutine
 * waits for each write, so the buffers stay untouched while the socket uses them.
 */
#include "platform/response.hpp"

#include <fmt/format.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/status.hpp>
#include <ctime>
#include <limits>

namespace platform {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view lastChunk = "0\r\n\r\n";

std::string httpDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 40> text{};
  const std::size_t size =
      std::strftime(text.data(), text.size(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return {text.data(), size};
}

// Offers everything left to each write system call, where Asio would cut at 64 KiB: a frame
// leaves in one write whenever the socket has room for it.
std::size_t everythingLeft(const boost::system::error_code& error, std::size_t) {
  // Returning 0 tells Asio that the operation is over, so an error stops the write.
  return error ? 0 : std::numeric_limits<std::size_t>::max();
}

bool statusAllowsBody(int code) { return code >= 200 && code != 204 && code != 304; }

}  // namespace

// The request is held by reference and read again when the head is built, so it must outlive the
// response.
Response::Response(std::shared_ptr<Connection> connection, const Request& request)
    : connection_(std::move(connection)), request_(request) {}

void Response::setHeader(std::string_view name, std::string_view value) {
  headers_.set(name, value);
}

void Response::status(int code) {
  if (status_ == 0 && !headSent_) status_ = code;
}

void Response::write(std::string_view bytes) { append(bytes, true); }

void Response::writeBorrowed(std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) append(piece, false);
}

void Response::append(std::string_view bytes, bool copy) {
  if (bytes.empty()) return;
  pendingBytes_ += bytes.size();
  Piece* last = pieceCount_ > 0 ? &pieces_[pieceCount_ - 1] : nullptr;
  // Growing the last piece is possible only if it ends where owned_ ends. After write("ab"), a
  // borrowed piece and write("cd"), the last piece is borrowed, so "cd" starts a new one at offset
  // 2.
  if (copy && last && last->owned && last->ownedOffset + last->size == owned_.size()) {
    owned_.append(bytes);
    last->size += bytes.size();
    return;
  }
  if (pieceCount_ == maxPieces) {
    gatherIntoOwned();
    owned_.append(bytes);
    pieces_[0].size += bytes.size();
    return;
  }
  if (copy) {
    // An owned piece stores an offset, not a pointer, because a later append may reallocate
    // owned_. The offset is taken before the bytes go in.
    pieces_[pieceCount_++] = {nullptr, bytes.size(), owned_.size(), true};
    owned_.append(bytes);
  } else {
    pieces_[pieceCount_++] = {bytes.data(), bytes.size(), 0, false};
  }
}

// Copies every pending piece into one owned piece, to make room for more.
void Response::gatherIntoOwned() {
  // The pieces are joined in a fresh string because some of them still lie in owned_.
  // pendingBytes_ already counts the bytes append() is about to add, so the reservation covers
  // them too.
  std::string all;
  all.reserve(pendingBytes_);
  for (std::size_t i = 0; i < pieceCount_; ++i) {
    const Piece& piece = pieces_[i];
    all.append(piece.owned ? owned_.data() + piece.ownedOffset : piece.data, piece.size);
  }
  owned_ = std::move(all);
  pieces_[0] = {nullptr, owned_.size(), 0, true};
  pieceCount_ = 1;
}

bool Response::clientGone() {
  if (!connection_->watching) watchForClientGone(connection_);
  return connection_->clientGone;
}

void Response::beginBody(bool streamed) {
  headSent_ = true;
  if (status_ == 0) status_ = 200;
  // A HEAD reply drops its body when sent, yet its head still announces the length.
  bodyAllowed_ = statusAllowsBody(status_) && request_.method() != "HEAD";
  streamed_ = streamed || headers_.count(http::field::transfer_encoding) > 0;
  const bool http10 = request_.version() < 11;
  closeAfter_ = !request_.keepAlive();
  if (streamed_) {
    // The handler's own header only selects streaming; head() writes the field itself when the
    // body is chunked, so keeping this one would duplicate it.
    headers_.erase(http::field::transfer_encoding);
    if (http10) {
      closeAfter_ = true;  // the end of the body is the end of the connection
    } else if (headers_.count(http::field::content_length) == 0) {
      // A handler that gave a Content-Length streams unchunked, since the client can already tell
      // where the body ends.
      chunked_ = bodyAllowed_;
    }
  }
  // Comes last because head() reads the flags decided above. The pending size is the full body
  // length only when nothing was flushed, and head() ignores it for a streamed body.
  head_ = head(pendingBytes_);
}

std::string Response::head(std::size_t contentLength) const {
  const auto reason = http::obsolete_reason(static_cast<http::status>(status_));
  std::string text = fmt::format("HTTP/1.1 {} {}\r\n", status_, std::string_view(reason));
  for (const auto& field : headers_) {
    fmt::format_to(std::back_inserter(text), "{}: {}\r\n", std::string_view(field.name_string()),
                   std::string_view(field.value()));
  }
  if (chunked_) {
    text += "Transfer-Encoding: chunked\r\n";
  } else if (!streamed_ && statusAllowsBody(status_) &&
             headers_.count(http::field::content_length) == 0) {
    fmt::format_to(std::back_inserter(text), "Content-Length: {}\r\n", contentLength);
  }
  text += "Date: " + httpDate() + "\r\n";
  if (closeAfter_) {
    text += "Connection: close\r\n";
  } else if (request_.version() < 11) {
    text += "Connection: keep-alive\r\n";
  }
  return text + "\r\n";
}

asio::awaitable<void> Response::flush() {
  if (!headSent_) beginBody(true);
  co_await send();
}

asio::awaitable<void> Response::send() {
  // The three extra slots hold the head, the chunk size line and the line break after the chunk.
  std::array<asio::const_buffer, maxPieces + 3> buffers{};
  std::size_t count = 0;
  if (!head_.empty()) buffers[count++] = asio::buffer(head_);
  // An empty flush must not emit a chunk, because a chunk of size zero would end the body.
  const bool sendsBody = bodyAllowed_ && pendingBytes_ > 0;
  if (sendsBody && chunked_) {
    // The size line is hexadecimal: 26 pending bytes give "1a". It lives in a member so that it
    // stays valid during the write.
    const auto end = fmt::format_to(chunkSize_.data(), "{:x}\r\n", pendingBytes_);
    buffers[count++] =
        asio::buffer(chunkSize_.data(), static_cast<std::size_t>(end - chunkSize_.data()));
  }
  for (std::size_t i = 0; sendsBody && i < pieceCount_; ++i) {
    const Piece& piece = pieces_[i];
    buffers[count++] =
        asio::buffer(piece.owned ? owned_.data() + piece.ownedOffset : piece.data, piece.size);
  }
  if (sendsBody && chunked_) buffers[count++] = asio::buffer(crlf);
  if (count > 0 && !broken_) {
    connection_->writing = true;
    auto [error, size] = co_await asio::async_write(connection_->socket, buffers, everythingLeft,
                                                    asio::as_tuple(asio::use_awaitable));
    connection_->writing = false;
    broken_ = static_cast<bool>(error);
  }
  // Only now may the storage go, since the buffers pointed into it. It is emptied after a failed
  // or skipped write as well, so a broken connection does not pile up output.
  head_.clear();
  owned_.clear();
  pieceCount_ = 0;
  pendingBytes_ = 0;
}

asio::awaitable<void> Response::finish() {
  if (!headSent_) {
    beginBody(false);
    co_await send();
  } else if (chunked_ && !broken_) {
    auto [error, size] = co_await asio::async_write(connection_->socket, asio::buffer(lastChunk),
                                                    asio::as_tuple(asio::use_awaitable));
    broken_ = static_cast<bool>(error);
  }
}

bool Response::keepsConnection() const {
  return !closeAfter_ && !broken_ && !connection_->watching;
}

}  // namespace platform
