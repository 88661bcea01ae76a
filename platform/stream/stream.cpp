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

// A playing stream reads nothing: what a client sends after its request waits in the socket,
// and once that is full the client's own TCP stops it, at no cost to the loop. Its input
// ending (or failing, which is always reported) is how the client is seen to go.
constexpr std::uint32_t input = EPOLLRDHUP;
// What is read of unread input before the socket closes, so that the close is not a reset that
// destroys the body's end in flight; the socket's receive buffer holds no more.
constexpr std::size_t drainedAtClose = 256 * 1024;
constexpr std::uint32_t room = EPOLLOUT;

}  // namespace

Task::~promise_type() { close(); }

void Task::begin(boost::asio::io_context& loop, int fd, std::string head, BodyForm form) {
  ticker_ = &Ticker::of(loop);
  poller_ = &Poller::of(loop);
  head_ = std::move(head);
  encoder_ = BodyEncoder(form);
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

void Task::send(FrameBytes frame) {
  if (!pending_.empty()) throw std::logic_error("one frame at a time");
  pending_ = encoder_.frame(frame);
}

// Sends the unsent head and the pending chunk from where the last attempt stopped, in one
// system call; true once nothing is left (or a failed write dropped it), false when the socket
// has no room.
bool Task::sendPending() {
  if (broken_) {
    forgetPending();
    return true;
  }
  if (sent_ == 0 && pending_.size() > largestChunk_) fitSendBuffer(pending_.size());

  std::array<iovec, WireBytes::capacity + 1> vectors{};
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
  for (const std::string_view view : pending_.views()) add(view);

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
  pending_ = {};
  sent_ = 0;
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
    pending_ = encoder_.end();  // a client that only ended its output still reads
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
