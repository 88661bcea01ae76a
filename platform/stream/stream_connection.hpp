#pragma once

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/stream/beat.hpp"
#include "platform/stream/stream_machine.hpp"
#include "platform/stream/stream_registry.hpp"
#include "platform/stream/timing_wheel.hpp"
#include "platform/stream/watcher.hpp"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace platform {

class Poller;
class Ticker;

/// A stream's connection, from the moment its handler begins the stream until the socket is
/// closed: it feeds the stream's machine (`StreamMachine`) with what the handler and the socket
/// do, and does what the machine answers, over the loop's poller, ticker and registry and the
/// socket's system calls (`stream_socket`).
///
/// It lives in the handler's coroutine frame (`StreamTask`), which outlives the request the
/// stream came from, and it is what frees that frame. The frame goes:
/// - by the coroutine's own end, when the handler returns and the body's end leaves at once
///   (`end` says the task need not be kept);
/// - by this connection, when the body's end leaves later, or when the connection is closed
///   while it waits (the machine's `releaseTask`);
/// - by the loop's ticker, if the loop ends while the handler sleeps.
class StreamConnection : private Watcher, private StreamRegistry::Entry {
 public:
  StreamConnection() : Watcher{&StreamConnection::ready}, Entry{&StreamConnection::closeForRoom} {}
  StreamConnection(const StreamConnection&) = delete;
  StreamConnection& operator=(const StreamConnection&) = delete;
  /// Closes the socket, if the task ends before its stream does (with its loop, say).
  ~StreamConnection();

  /// Takes over socket `fd` (-1: none, as if the client had gone), served by `loop`, for the
  /// handler `task`: `head` leaves with the first frame, and the body takes the form `form`.
  void begin(std::coroutine_handle<> task, boost::asio::io_context& loop, int fd, std::string head,
             BodyForm form);

  /// Whether the handler should stop: its client has gone, or the connection is closed.
  bool clientGone() const { return machine_.clientGone(); }

  /// Files the task to be resumed when its next frame is due, `pause` after the last was (see
  /// `Beat`). A stream sends a frame a pause, so the pause also sizes the send buffer.
  void sleep(std::chrono::nanoseconds pause);
  /// Sends a frame, at once as far as the socket has room; false when the task must wait for
  /// the rest, and is resumed once it is sent or dropped.
  bool send(FrameBytes frame);
  /// The handler has returned: sends the body's end. Whether the task must be kept because the
  /// end waits for room; this connection lets it go once the end is sent or cannot be.
  bool end() noexcept;

 private:
  using Actions = StreamMachine::Actions;
  using Event = StreamMachine::Event;

  static void ready(Watcher& watcher, std::uint32_t events);
  static void closeForRoom(StreamRegistry::Entry& entry);
  Actions perform(Actions actions);
  void follow(Actions actions);
  Event sendPending();
  std::optional<Event> watch(StreamMachine::Watch watch);
  void sizeSendBuffer();
  void close(bool reset);

  StreamMachine machine_;
  int fd_ = -1;
  std::uint32_t watched_ = 0;  ///< the events the poller watches the socket for
  std::coroutine_handle<> task_;
  Ticker* ticker_ = nullptr;
  Poller* poller_ = nullptr;
  StreamRegistry* registry_ = nullptr;
  TimingWheel::Sleeper sleeper_;
  Beat beat_;
  std::chrono::nanoseconds pause_{0};
  std::size_t largestFrame_ = 0;
};

}  // namespace platform
