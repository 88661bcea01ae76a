#include "platform/stream.hpp"

#include <fmt/format.h>
#include <sys/socket.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

#include "platform/connection.hpp"
#include "platform/standard_error.hpp"

namespace platform {

namespace asio = boost::asio;
using boost::system::error_code;
using Task = StreamTask::promise_type;

namespace {

constexpr std::string_view crlf = "\r\n";

}  // namespace

void Task::begin(Socket socket, std::string head, bool chunked) {
  socket_.emplace(std::move(socket));
  ticker_ = &Ticker::of(socket_->get_executor().context());
  head_ = std::move(head);
  chunked_ = chunked;
  // The client has gone when its input ends or fails; what it sends meanwhile is dropped.
  waitFor(Socket::wait_read, &Task::onReadable);
}

void Task::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& exception) {
    standard_error::diagnostic(fmt::format("stream failed: {}", exception.what()));
  } catch (...) {
    standard_error::diagnostic("stream failed");
  }
}

// The frame outlives the task's body while waits on its socket are still to complete.
bool Task::keepAfterEnd() noexcept {
  finished_ = true;
  return waits_ > 0;
}

void Task::write(std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (pieceCount_ == maxPieces) throw std::length_error("too many pieces for one flush");
    pieces_[pieceCount_++] = piece;
  }
}

// Sends the head if still unsent and the pending chunk, from where the last attempt stopped;
// true once nothing is left to send (or a failed write dropped it), false when the socket has
// no room.
bool Task::sendPending() {
  if (broken_) {
    forgetPending();
    return true;
  }
  std::size_t body = 0;
  for (std::size_t i = 0; i < pieceCount_; ++i) body += pieces_[i].size();
  const bool framed = chunked_ && (body > 0 || lastChunk_);
  if (sent_ == 0) {
    chunkLineSize_ =
        framed ? static_cast<std::uint8_t>(fmt::format_to(chunkLine_.data(), "{:x}\r\n", body) -
                                           chunkLine_.data())
               : 0;
  }
  std::array<iovec, maxPieces + 3> vectors{};
  std::size_t count = 0;
  std::size_t skip = sent_;
  const auto add = [&](std::string_view bytes) {
    if (skip >= bytes.size()) {
      skip -= bytes.size();
      return;
    }
    bytes.remove_prefix(skip);
    skip = 0;
    vectors[count++] = {const_cast<char*>(bytes.data()), bytes.size()};
  };
  add(head_);
  add({chunkLine_.data(), chunkLineSize_});
  for (std::size_t i = 0; i < pieceCount_; ++i) add(pieces_[i]);
  if (framed) add(crlf);
  if (count == 0) {
    forgetPending();
    return true;
  }
  std::size_t left = 0;
  for (std::size_t i = 0; i < count; ++i) left += vectors[i].iov_len;

  msghdr message{};
  message.msg_iov = vectors.data();
  message.msg_iovlen = count;
  for (;;) {
    const ssize_t written =
        ::sendmsg(socket_->native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written >= 0 && static_cast<std::size_t>(written) == left) break;
    if (written >= 0) {
      sent_ += static_cast<std::size_t>(written);
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) broken_ = true;
    if (!broken_) return false;
    break;
  }
  forgetPending();
  return true;
}

void Task::forgetPending() {
  if (!head_.empty()) std::string().swap(head_);  // a stream keeps nothing it has sent
  pieceCount_ = 0;
  chunkLineSize_ = 0;
  sent_ = 0;
  lastChunk_ = false;
}

// The body ends: a chunked one with its last chunk, then the connection closes. A client that
// does not read holds the end back until it reads or goes, as it would any write.
void Task::end() {
  ended_ = true;
  forgetPending();
  if (broken_) {
    close();
    return;
  }
  lastChunk_ = chunked_;  // a client that only ended its output still reads
  if (sendPending()) {
    close();
  } else {
    waitFor(Socket::wait_write, &Task::onWritable);
  }
}

void Task::close() {
  error_code ignored;
  socket_->close(ignored);  // waits still pending complete as aborted
}

void Task::waitFor(asio::socket_base::wait_type type, Step step) {
  ++waits_;
  socket_->async_wait(type, [this, step](const error_code& error) {
    --waits_;
    // A step that resumed the task may have ended it, and its frame with it.
    const bool resumed = error != asio::error::operation_aborted && (this->*step)(error);
    if (!resumed && finished_ && waits_ == 0) task().destroy();
  });
}

bool Task::onWritable(const error_code& error) {
  if (ended_) {
    if (error || sendPending()) {
      close();
    } else {
      waitFor(Socket::wait_write, &Task::onWritable);
    }
    return false;
  }
  if (!blocked_) return false;  // a write given up when the client went
  if (error) broken_ = true;
  if (!sendPending()) {
    waitFor(Socket::wait_write, &Task::onWritable);
    return false;
  }
  blocked_ = false;
  task().resume();
  return true;
}

bool Task::onReadable(const error_code& error) {
  if (!error && drainInput()) {
    waitFor(Socket::wait_read, &Task::onReadable);
    return false;
  }
  gone_ = true;
  if (ended_) {
    close();  // nobody is left to read the body's end
    return false;
  }
  if (!blocked_) return false;
  // A write blocked on a client that has gone would otherwise wait for ever.
  blocked_ = false;
  broken_ = true;
  task().resume();
  return true;
}

// Reads and drops what has arrived; false once the input has ended or failed.
bool Task::drainInput() {
  const asio::mutable_buffer sink = discardBuffer();
  for (;;) {
    const ssize_t size = ::recv(socket_->native_handle(), sink.data(), sink.size(), MSG_DONTWAIT);
    if (size > 0) continue;
    if (size < 0 && errno == EINTR) continue;
    return size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

}  // namespace platform
