#include "platform/stream/stream_connection.hpp"

#include <algorithm>
#include <sys/epoll.h>

#include "platform/stream/poller.hpp"
#include "platform/stream/stream_socket.hpp"
#include "platform/stream/ticker.hpp"

namespace platform {

using Phase = StreamConnection::Phase;
using Event = StreamConnection::Event;

namespace {

// A playing stream reads nothing: what a client sends after its request waits in the socket,
// and once that is full the client's own TCP stops it, at no cost to the loop. Its input
// ending (or failing, which is always reported) is how the client is seen to go.
constexpr std::uint32_t input = EPOLLRDHUP;
constexpr std::uint32_t room = EPOLLOUT;
constexpr std::uint32_t failure = EPOLLERR | EPOLLHUP;

// What is read of unread input before the socket closes, so that the close is not a reset that
// destroys the body's end in flight; the socket's receive buffer holds no more.
constexpr std::size_t drainedAtClose = 256 * 1024;

// What the poller watches the socket for in a phase: the input's end until the client has
// gone, and room while something waits to be sent.
std::uint32_t interestOf(Phase phase, bool gone) {
  const std::uint32_t whileConnected = gone ? 0 : input;
  switch (phase) {
    case Phase::playing:
    case Phase::failed:
      return whileConnected;
    case Phase::waitingForRoom:
    case Phase::ending:
      return whileConnected | room;
    case Phase::closed:
      return 0;
  }
  return 0;
}

// The kernel would let a stream's send buffer grow to megabytes while its client does not read.
// A stream needs room for two of its largest frames, and for what it sends while a client
// 200 ms away acknowledges, at a frame a pause: no more.
std::size_t sendBufferFor(std::size_t largestFrame, std::chrono::nanoseconds pause) {
  constexpr std::chrono::nanoseconds distantRoundTrip = std::chrono::milliseconds(200);
  std::size_t needed = 2 * largestFrame;
  if (pause.count() > 0) {
    const auto roundTrip = static_cast<std::size_t>(distantRoundTrip.count());
    needed = std::max(needed, largestFrame * roundTrip / static_cast<std::size_t>(pause.count()));
  }
  return needed + 8192;
}

}  // namespace

Phase StreamConnection::next(Phase phase, Event event) {
  switch (phase) {
    case Phase::closed:
      return event == Event::begun ? Phase::playing : Phase::closed;
    case Phase::playing:
      switch (event) {
        case Event::blocked:
          return Phase::waitingForRoom;
        case Event::writeFailed:
          return Phase::failed;
        case Event::handlerDone:
          return Phase::ending;
        case Event::closedForRoom:
          return Phase::closed;
        default:
          return Phase::playing;  // a client gone is seen by the handler at its next pass
      }
    case Phase::waitingForRoom:
      switch (event) {
        case Event::sent:
          return Phase::playing;
        case Event::blocked:
          return Phase::waitingForRoom;
        case Event::handlerDone:
        case Event::closedForRoom:
          return Phase::closed;
        default:
          return Phase::failed;  // a write to a client that has gone would wait for ever
      }
    case Phase::failed:
      return event == Event::handlerDone || event == Event::closedForRoom ? Phase::closed
                                                                          : Phase::failed;
    case Phase::ending:
      // Nobody is left to read the end once the client has gone.
      return event == Event::blocked ? Phase::ending : Phase::closed;
  }
  return Phase::closed;
}

StreamConnection::~StreamConnection() { release(); }

void StreamConnection::begin(std::coroutine_handle<> task, boost::asio::io_context& loop, int fd,
                             std::string head, BodyForm form) {
  task_ = task;
  sleeper_.task = task;
  ticker_ = &Ticker::of(loop);
  poller_ = &Poller::of(loop);
  registry_ = &StreamRegistry::of(loop);
  head_ = std::move(head);
  encoder_ = BodyEncoder(form);
  fd_ = fd;
  if (fd_ < 0) {
    gone_ = true;
    return;
  }
  registry_->add(*this);
  on(Event::begun);
}

void StreamConnection::sleep(std::chrono::nanoseconds pause) {
  pause_ = pause;
  ticker_->sleep(sleeper_, pause);
}

bool StreamConnection::send(FrameBytes frame) {
  if (phase_ != Phase::playing) return true;
  const WireBytes& bytes = encoder_.frame(frame);
  if (bytes.size() > largestFrame_) {
    largestFrame_ = bytes.size();
    stream_socket::setSendBuffer(fd_, sendBufferFor(largestFrame_, pause_));
  }
  on(sendPending());
  return phase_ != Phase::waitingForRoom;
}

bool StreamConnection::end() noexcept {
  // A client that only ended its output still reads the chunked body's last chunk.
  if (phase_ == Phase::playing) encoder_.end();
  on(Event::handlerDone);
  if (phase_ == Phase::ending) on(sendPending());
  return phase_ == Phase::ending;
}

// The one place where the phase changes, and what changing it does.
StreamConnection::Then StreamConnection::on(Event event) {
  const Phase before = phase_;
  for (;;) {
    if (event == Event::gone || event == Event::closedForRoom) gone_ = true;
    phase_ = next(phase_, event);
    if (phase_ == Phase::failed || phase_ == Phase::closed) {
      sent_ = 0;
      std::string().swap(head_);  // nothing more is sent
    }
    if (phase_ == Phase::closed) {
      release();
      break;
    }
    const std::uint32_t interest = interestOf(phase_, gone_);
    if (watch(interest)) break;
    // What the poller cannot watch is treated as failed: a write that cannot wait for room, or
    // a client whose end cannot be seen.
    event = interest & room ? Event::writeFailed : Event::gone;
  }
  if (before == Phase::waitingForRoom && phase_ != Phase::waitingForRoom) return Then::resumeTask;
  if (before == Phase::ending && phase_ == Phase::closed) return Then::destroyTask;
  return Then::nothing;
}

// Called last: the task it resumes or destroys may end this connection.
void StreamConnection::follow(Then then) {
  const std::coroutine_handle<> task = task_;
  if (then == Then::resumeTask) task.resume();
  if (then == Then::destroyTask) task.destroy();
}

void StreamConnection::closeForRoom(StreamRegistry::Entry& entry) {
  auto& self = static_cast<StreamConnection&>(entry);
  self.reset_ = true;
  self.follow(self.on(Event::closedForRoom));
}

void StreamConnection::ready(Watcher& watcher, std::uint32_t events) {
  auto& self = static_cast<StreamConnection&>(watcher);
  const bool waiting = self.phase_ == Phase::waitingForRoom || self.phase_ == Phase::ending;
  if (!self.gone_ && (events & (input | failure))) {
    self.follow(self.on(Event::gone));
  } else if (waiting && (events & (room | failure))) {
    self.follow(self.on(self.sendPending()));
  }
}

// Sends the unsent head and what the encoder yielded last, from where the last attempt stopped.
Event StreamConnection::sendPending() {
  const WireBytes& bytes = encoder_.last();
  const std::size_t total = head_.size() + bytes.size();
  if (sent_ < total) {
    const std::ptrdiff_t taken = stream_socket::sendSome(fd_, head_, bytes.views(), sent_);
    if (taken < 0) {
      registry_->flowing(*this);
      return Event::writeFailed;
    }
    sent_ += static_cast<std::size_t>(taken);
    if (sent_ < total) {
      registry_->stalled(*this, taken > 0, stream_socket::unsentBytes(fd_));
      return Event::blocked;
    }
  }
  registry_->flowing(*this);
  sent_ = 0;
  if (!head_.empty()) std::string().swap(head_);  // a stream keeps nothing it has sent
  return Event::sent;
}

// Asks the poller for `events` on the socket (none: stop watching); false when it refused.
bool StreamConnection::watch(std::uint32_t events) {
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

// The socket goes, once: the poller forgets it, its unread input is drained, it closes.
void StreamConnection::release() {
  if (fd_ < 0) return;
  registry_->remove(*this);
  watch(0);
  if (reset_) {
    stream_socket::resetAndClose(fd_);
  } else {
    stream_socket::drainAndClose(fd_, drainedAtClose);
  }
  fd_ = -1;
}

}  // namespace platform
