#include "platform/http/request_reader.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include <boost/beast/http/error.hpp>

#include "platform/base/discard.hpp"
#include "platform/http/chunk_line.hpp"

namespace platform {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

// Reads start small, so an idle or streaming connection keeps little, and double as a head
// grows.
constexpr std::size_t firstRead = 4096;

// Whether a head holds a header line folded onto the next one. The parser would join the two,
// where another reader of the same bytes, a proxy in front say, might not: a request is refused
// for it rather than read one way of two.
bool holdsFoldedLine(std::string_view head) {
  return head.find("\n ") != std::string_view::npos || head.find("\n\t") != std::string_view::npos;
}

// The parser passes over a bare LF, a NUL or any other byte in a quoted chunk extension, where
// a reader that ends chunk lines at a bare LF would see the body end elsewhere: every chunk
// line is held to the grammar instead.
struct ChunkLineCheck {
  void operator()(std::uint64_t, boost::beast::string_view extensions, error_code& error) const {
    if (!isChunkExtensionList(extensions)) error = http::error::bad_chunk_extension;
  }
};
ChunkLineCheck chunkLineCheck;

}  // namespace

// Room for the next read, charged to the budget past the small size; none when the head may
// not grow further.
std::optional<asio::mutable_buffer> RequestReader::room() {
  const std::size_t held = buffer_.size();
  const std::size_t most = maxHeadBytes_ + firstRead;  // enough for the parser to see the limit
  const std::size_t wanted = std::min(std::max(firstRead, held), most - std::min(most, held));
  if (wanted == 0) return std::nullopt;
  const std::size_t capacity =
      held + wanted > buffer_.capacity() ? held + wanted : buffer_.capacity();
  if (!holdBuffer(capacity)) return std::nullopt;
  return buffer_.prepare(wanted);
}

// Puts a buffer of `capacity` on the account in place of what it held before.
bool RequestReader::holdBuffer(std::size_t capacity) {
  if (capacity > bufferHeld_) {
    if (!account_.hold(capacity - bufferHeld_)) return false;
  } else {
    account_.release(bufferHeld_ - capacity);
  }
  bufferHeld_ = capacity;
  return true;
}

// Before a request line, one empty line is passed over, as a client may send one after a body;
// false while the buffer is too short to tell.
bool RequestReader::passEmptyLine() {
  if (lineChecked_) return true;
  const std::string_view start(static_cast<const char*>(buffer_.data().data()),
                               std::min<std::size_t>(buffer_.size(), 2));
  if (start == "\r") return false;
  if (start == "\r\n") {
    buffer_.consume(2);
    parsedBytes_ += 2;
  }
  lineChecked_ = true;
  return true;
}

// Parses what the buffer holds, reading more until the parser makes progress or fails.
// Parsing runs here rather than inside Beast's read operation so that a field too long for
// Beast to keep, or fields the budget has no room for, both reported by throwing, are caught
// in this task.
asio::awaitable<error_code> RequestReader::parseMore() {
  for (;;) {
    if (buffer_.size() > 0 && passEmptyLine()) {
      error_code error;
      try {
        const bool hadHead = parser_->is_header_done();
        const std::size_t used = parser_->put(buffer_.data(), error);
        const std::string_view parsed(static_cast<const char*>(buffer_.data().data()), used);
        // The parser takes a head whole, in the call that completes it, and so the last chunk
        // line and the trailer section after it.
        const bool headEnded = !hadHead && parser_->is_header_done();
        const bool trailerEnded = hadHead && parser_->chunked() && parser_->is_done();
        if ((headEnded || trailerEnded) && holdsFoldedLine(parsed)) {
          co_return http::error::bad_value;
        }
        buffer_.consume(used);
        parsedBytes_ += used;
      } catch (const std::length_error&) {
        co_return http::error::header_limit;
      } catch (const std::bad_alloc&) {
        co_return http::error::header_limit;
      }
      if (error != http::error::need_more) co_return error;
    }
    const auto into = room();
    if (!into) co_return http::error::header_limit;
    auto [error, size] = co_await socket_.async_read_some(*into);
    if (error == asio::error::eof) {
      if (!parser_->got_some()) co_return http::error::end_of_stream;
      error_code ended;
      parser_->put_eof(ended);
      co_return ended ? ended : http::error::partial_message;
    }
    if (error) co_return error;
    buffer_.commit(size);
  }
}

asio::awaitable<error_code> RequestReader::readHead() {
  parser_.reset();  // the last request's fields go before the next are parsed
  parser_.emplace(std::piecewise_construct, std::make_tuple(),
                  std::make_tuple(Request::Fields::allocator_type(fields_)));
  parser_->header_limit(static_cast<std::uint32_t>(maxHeadBytes_));
  parser_->on_chunk_header(chunkLineCheck);
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // bodies are dropped
  parsedBytes_ = 0;
  lineChecked_ = false;
  while (!parser_->is_header_done()) {
    if (const error_code error = co_await parseMore()) co_return error;
  }
  // The parser limits the lines after the request line; the whole head counts here.
  if (parsedBytes_ > maxHeadBytes_) co_return http::error::header_limit;
  buffer_.shrink_to_fit();  // a stream holds its connection for long: keep nothing spare
  holdBuffer(buffer_.capacity());
  co_return error_code();
}

asio::awaitable<bool> RequestReader::discardBody(std::size_t limit) {
  std::size_t dropped = 0;
  while (!parser_->is_done()) {
    const std::span<char> sink = discardBuffer();
    auto& body = parser_->get().body();
    body.data = sink.data();
    body.size = sink.size();
    const error_code error = co_await parseMore();
    dropped += sink.size() - body.size;
    if ((error && error != http::error::need_buffer) || dropped > limit) co_return false;
  }
  co_return true;
}

}  // namespace platform
