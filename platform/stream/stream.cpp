#include "platform/stream/stream.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "platform/base/discard.hpp"
#include "platform/base/standard_error.hpp"

namespace platform {

using Task = StreamTask::promise_type;

namespace {

constexpr std::string_view crlf = "\r\n";
// A gzip member's header: deflate, no name or time, from a Unix host.
constexpr std::string_view gzipHeader{"\x1f\x8b\x08\0\0\0\0\0\0\x03", 10};
constexpr std::size_t largestStoredBlock = 65535;
// A playing stream reads nothing: what a client sends after its request waits in the socket,
// and once that is full the client's own TCP stops it, at no cost to the loop. Its input
// ending (or failing, which is always reported) is how the client is seen to go.
constexpr std::uint32_t input = EPOLLRDHUP;
// What is read of unread input before the socket closes, so that the close is not a reset that
// destroys the body's end in flight; the socket's receive buffer holds no more.
constexpr std::size_t drainedAtClose = 256 * 1024;
constexpr std::uint32_t room = EPOLLOUT;

// The data of a prepared chunk, for a body that is not chunked.
std::string_view dataOf(std::string_view chunk) {
  const auto lineEnd = chunk.find("\r\n");
  if (lineEnd == std::string_view::npos || chunk.size() < lineEnd + 4) return {};
  return chunk.substr(lineEnd + 2, chunk.size() - lineEnd - 4);
}

}  // namespace

Task::~promise_type() { close(); }

void Task::begin(boost::asio::io_context& loop, int fd, std::string head, bool chunked, bool gzip) {
  ticker_ = &Ticker::of(loop);
  poller_ = &Poller::of(loop);
  head_ = std::move(head);
  chunked_ = chunked;
  gzip_ = gzip;
  fd_ = fd;
  if (fd_ < 0) {
    gone_ = broken_ = true;
    return;
  }
  if (!watchFor(input)) gone_ = true;  // a client that cannot be watched counts as gone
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

// The frame outlives the task's body while the body's end waits for room to be sent.
bool Task::keepAfterEnd() noexcept {
  finished_ = true;
  return closing_;
}

void Task::write(std::initializer_list<std::string_view> pieces, PreparedChunks prepared) {
  if (pieces.size() > maxWritten) throw std::length_error("too many pieces for one flush");
  if (pieceCount_ > 0) throw std::logic_error("one write for each flush");
  const std::string_view chunk = gzip_ ? prepared.deflated : prepared.plain;
  // A gzip body's first chunk begins with the gzip header, so it cannot be a prepared one.
  if (chunk.empty() || (gzip_ && !gzipHeaderSent_)) {
    writeFramed(pieces, dataOf(prepared.deflated));
  } else if (chunked_) {
    add(chunk);
    wholeChunks_ = true;
  } else {
    add(dataOf(chunk));
  }
}

// Queues what is written for the framing that sending it adds: a chunk's size line and CRLF, and
// for a gzip body its header first and a stored block's header where nothing was deflated.
void Task::writeFramed(std::initializer_list<std::string_view> pieces, std::string_view deflated) {
  if (!gzip_) {
    for (const std::string_view piece : pieces) add(piece);
    return;
  }
  if (!gzipHeaderSent_) add(gzipHeader);
  gzipHeaderSent_ = true;
  if (!deflated.empty()) {
    add(deflated);
    return;
  }
  // A stored block: its header says how long it is, twice, the second time inverted.
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  if (size > largestStoredBlock) throw std::length_error("too long for a stored block");
  storedBlock_ = {0, static_cast<char>(size & 0xff), static_cast<char>(size >> 8),
                  static_cast<char>(~size & 0xff), static_cast<char>((~size >> 8) & 0xff)};
  add({storedBlock_.data(), storedBlock_.size()});
  for (const std::string_view piece : pieces) add(piece);
}

void Task::add(std::string_view piece) {
  if (!piece.empty()) pieces_[pieceCount_++] = piece;
}

// Sends the unsent head and the pending chunk from where the last attempt stopped, in one
// system call; true once nothing is left (or a failed write dropped it), false when the socket
// has no room.
bool Task::sendPending() {
  if (broken_) {
    forgetPending();
    return true;
  }
  std::size_t body = 0;
  for (std::size_t i = 0; i < pieceCount_; ++i) body += pieces_[i].size();
  const bool framed = chunked_ && !wholeChunks_ && (body > 0 || lastChunk_);
  if (sent_ == 0) {
    const char* end = framed ? fmt::format_to(chunkLine_.data(), FMT_COMPILE("{:x}\r\n"), body)
                             : chunkLine_.data();
    chunkLineSize_ = static_cast<std::uint8_t>(end - chunkLine_.data());
    if (body > largestChunk_) fitSendBuffer(body);
  }

  std::array<iovec, maxPieces + 3> vectors{};
  std::size_t count = 0;
  std::size_t skip = sent_;
  std::size_t unsent = 0;
  const auto add = [&](std::string_view bytes) {
    const std::size_t skipped = std::min(skip, bytes.size());
    skip -= skipped;
    bytes.remove_prefix(skipped);
    if (bytes.empty()) return;
    vectors[count++] = {const_cast<char*>(bytes.data()), bytes.size()};
    unsent += bytes.size();
  };
  add(head_);
  add({chunkLine_.data(), chunkLineSize_});
  for (std::size_t i = 0; i < pieceCount_; ++i) add(pieces_[i]);
  if (framed) add(crlf);

  if (unsent > 0) {
    msghdr message{};
    message.msg_iov = vectors.data();
    message.msg_iovlen = count;
    constexpr int flags = MSG_NOSIGNAL | MSG_DONTWAIT;
    ssize_t written;
    do {
      // One piece, as a prepared chunk is, is cheaper to send without a vector.
      written = count == 1 ? ::send(fd_, vectors[0].iov_base, vectors[0].iov_len, flags)
                           : ::sendmsg(fd_, &message, flags);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (written < 0) broken_ = true;
    if (written >= 0 && static_cast<std::size_t>(written) < unsent) {
      sent_ += static_cast<std::size_t>(written);
      return false;
    }
  }
  forgetPending();
  return true;
}

// The kernel would let a stream's send buffer grow to megabytes while its client does not read.
// A stream needs room for two of its largest chunks, and for what it sends while a client 200 ms
// away acknowledges: no more.
void Task::fitSendBuffer(std::size_t chunk) {
  largestChunk_ = chunk;
  constexpr std::chrono::nanoseconds distantRoundTrip = std::chrono::milliseconds(200);
  std::size_t needed = 2 * chunk;
  if (pause_.count() > 0) {
    const auto roundTrip = static_cast<std::size_t>(distantRoundTrip.count());
    needed = std::max(needed, chunk * roundTrip / static_cast<std::size_t>(pause_.count()));
  }
  // The kernel doubles what it is given, to cover its own bookkeeping.
  const int size = static_cast<int>(std::min<std::size_t>(needed / 2 + 4096, 1 << 30));
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

void Task::forgetPending() {
  if (!head_.empty()) std::string().swap(head_);  // a stream keeps nothing it has sent
  pieceCount_ = 0;
  chunkLineSize_ = 0;
  sent_ = 0;
  lastChunk_ = false;
  wholeChunks_ = false;
}

// Suspends the flush until the socket has room; false when it cannot wait, and the write is
// dropped instead.
bool Task::waitForRoom() {
  blocked_ = true;
  if (watchFor((gone_ ? 0 : input) | room)) return true;
  blocked_ = false;
  broken_ = true;
  forgetPending();
  return false;
}

void Task::ready(Watcher& watcher, std::uint32_t events) {
  Task& task = static_cast<Task&>(watcher);
  if (!task.gone_ && (events & (input | EPOLLERR | EPOLLHUP))) {
    task.noticeGone();
  } else if (events & (room | EPOLLERR | EPOLLHUP)) {
    task.writeMore();
  }
}

void Task::noticeGone() {
  gone_ = true;
  if (closing_) {
    close();  // nobody is left to read the body's end
    if (finished_) task().destroy();
    return;
  }
  watchFor(blocked_ ? room : 0);
  if (!blocked_) return;
  // A write blocked on a client that has gone would otherwise wait for ever.
  blocked_ = false;
  broken_ = true;
  task().resume();
}

void Task::writeMore() {
  if (!blocked_ && !closing_) return;
  if (!sendPending()) return;  // still no room
  if (closing_) {
    close();
    if (finished_) task().destroy();
    return;
  }
  blocked_ = false;
  watchFor(gone_ ? 0 : input);
  task().resume();
}

// The body ends: a chunked one with its last chunk, then the connection closes. A client that
// does not read holds the end back until it reads or goes, as it would any write.
void Task::end() {
  ended_ = true;
  forgetPending();
  if (!broken_) {
    lastChunk_ = chunked_;  // a client that only ended its output still reads
    if (!sendPending() && watchFor((gone_ ? 0 : input) | room)) {
      closing_ = true;
      return;
    }
  }
  close();
}

void Task::close() {
  watchFor(0);
  if (fd_ < 0) return;
  const auto sink = discardBuffer();
  for (std::size_t drained = 0; drained < drainedAtClose;) {
    const ssize_t size = ::recv(fd_, sink.data(), sink.size(), MSG_DONTWAIT);
    if (size <= 0 && !(size < 0 && errno == EINTR)) break;
    drained += static_cast<std::size_t>(std::max<ssize_t>(size, 0));
  }
  ::close(fd_);
  fd_ = -1;
}

// Asks the poller for `events` on the socket (none: stop watching); false when it refused.
bool Task::watchFor(std::uint32_t events) {
  if (events == watched_) return true;
  bool done = true;
  if (watched_ == 0) {
    done = poller_->watch(fd_, *this, events);
  } else if (events == 0) {
    poller_->forget(fd_, *this);
  } else {
    done = poller_->change(fd_, *this, events);
  }
  if (done) watched_ = events;
  return done;
}

}  // namespace platform
