#include "platform/stream/stream_connection.hpp"

#include <algorithm>
#include <sys/epoll.h>

#include "platform/stream/poller.hpp"
#include "platform/stream/stream_socket.hpp"
#include "platform/stream/ticker.hpp"

namespace platform {

namespace {

using Machine = StreamMachine;

// A playing stream reads nothing: what a client sends after its request waits in the socket,
// and once that is full the client's own TCP stops it, at no cost to the loop. Its input
// ending (or failing, which is always reported) is how the client is seen to go.
constexpr std::uint32_t input = EPOLLRDHUP;
constexpr std::uint32_t room = EPOLLOUT;
constexpr std::uint32_t failure = EPOLLERR | EPOLLHUP;

std::uint32_t eventsOf(Machine::Watch watch) {
  switch (watch) {
    case Machine::Watch::nothing:
      return 0;
    case Machine::Watch::input:
      return input;
    case Machine::Watch::inputAndRoom:
      return input | room;
  }
  return 0;
}

// What is read of unread input before the socket closes, so that the close is not a reset that
// destroys the body's end in flight; the socket's receive buffer holds no more.
constexpr std::size_t drainedAtClose = 256 * 1024;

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

StreamConnection::~StreamConnection() { close(false); }

void StreamConnection::begin(std::coroutine_handle<> task, boost::asio::io_context& loop, int fd,
                             std::string head, BodyForm form) {
  task_ = task;
  sleeper_.task = task;
  ticker_ = &Ticker::of(loop);
  poller_ = &Poller::of(loop);
  registry_ = &StreamRegistry::of(loop);
  if (fd < 0) {
    perform(machine_.on(Event::gone));
    return;
  }
  fd_ = fd;
  registry_->add(*this);
  perform(machine_.begin(form, std::move(head)));
}

void StreamConnection::sleep(std::chrono::nanoseconds pause) {
  pause_ = pause;
  ticker_->sleepUntil(sleeper_, beat_.next(pause, ticker_->now()));
}

bool StreamConnection::send(FrameBytes frame) {
  const Actions actions = machine_.sendFrame(frame);
  if (actions & Machine::send) sizeSendBuffer();
  perform(actions);  // from a phase the handler sends in, nothing resumes or frees it
  return machine_.phase() != Machine::Phase::waitingForRoom;
}

bool StreamConnection::end() noexcept {
  // If the end leaves at once, the coroutine's own end frees the task: `releaseTask` is not
  // followed here.
  perform(machine_.on(Event::handlerDone));
  return machine_.phase() == Machine::Phase::ending;
}

void StreamConnection::closeForRoom(StreamRegistry::Entry& entry) {
  auto& self = static_cast<StreamConnection&>(entry);
  self.follow(self.perform(self.machine_.on(Event::closedForRoom)));
}

void StreamConnection::ready(Watcher& watcher, std::uint32_t events) {
  auto& self = static_cast<StreamConnection&>(watcher);
  // What the poller reports may predate the latest change of what it watches.
  const std::uint32_t watched = eventsOf(self.machine_.watch());
  if ((watched & input) && (events & (input | failure))) {
    self.follow(self.perform(self.machine_.on(Event::gone)));
  } else if ((watched & room) && (events & room)) {
    self.follow(self.perform(self.machine_.on(Event::room)));
  }
}

// Does what the machine asks, feeding it what each step brings, until only what may end this
// connection is left: resuming the handler, or letting its task go. Those are the caller's.
StreamConnection::Actions StreamConnection::perform(Actions actions) {
  for (;;) {
    if (actions & Machine::send) {
      actions &= ~Machine::send;
      actions |= machine_.on(sendPending());
    } else if (actions & (Machine::closeSocket | Machine::resetSocket)) {
      close(actions & Machine::resetSocket);
      actions &= ~(Machine::closeSocket | Machine::resetSocket);
    } else if (const std::optional<Event> refused = watch(machine_.watch())) {
      actions |= machine_.on(*refused);
    } else {
      return actions;
    }
  }
}

// Last: the task it resumes or lets go may end this connection.
void StreamConnection::follow(Actions actions) {
  const std::coroutine_handle<> task = task_;
  if (actions & Machine::resumeHandler) {
    task.resume();
  } else if (actions & Machine::releaseTask) {
    task.destroy();
  }
}

// Sends what is pending in one system call, and tells the registry whether the stream stalls.
StreamConnection::Event StreamConnection::sendPending() {
  const std::ptrdiff_t taken = stream_socket::send(fd_, machine_.pending());
  const Event result = machine_.took(taken);
  if (result == Event::blocked) {
    registry_->stalled(*this, taken > 0, stream_socket::unsentBytes(fd_));
  } else {
    registry_->flowing(*this);
  }
  return result;
}

// Has the poller watch the socket as the machine wants; what it cannot watch is treated as
// failed: a write that cannot wait for room, or a client whose end cannot be seen.
std::optional<StreamConnection::Event> StreamConnection::watch(Machine::Watch watch) {
  const std::uint32_t events = fd_ < 0 ? 0 : eventsOf(watch);
  if (events == watched_) return std::nullopt;
  bool done = true;
  if (watched_ == 0) {
    done = poller_->watch(fd_, *this, events);
  } else if (events == 0) {
    poller_->forget(fd_, *this);
  } else {
    done = poller_->change(fd_, *this, events);
  }
  if (done) {
    watched_ = events;
    return std::nullopt;
  }
  return events & room ? Event::writeFailed : Event::gone;
}

void StreamConnection::sizeSendBuffer() {
  if (machine_.frameBytes() <= largestFrame_) return;
  largestFrame_ = machine_.frameBytes();
  stream_socket::setSendBuffer(fd_, sendBufferFor(largestFrame_, pause_));
}

// The socket goes, once: the registry and the poller forget it, and it closes.
void StreamConnection::close(bool reset) {
  if (fd_ < 0) return;
  registry_->remove(*this);
  if (watched_ != 0) poller_->forget(fd_, *this);
  watched_ = 0;
  if (reset) {
    stream_socket::resetAndClose(fd_);
  } else {
    stream_socket::drainAndClose(fd_, drainedAtClose);
  }
  fd_ = -1;
}

}  // namespace platform
