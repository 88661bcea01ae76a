#pragma once

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/stream/body_encoder.hpp"
#include "platform/stream/stream_registry.hpp"
#include "platform/stream/timing_wheel.hpp"
#include "platform/stream/watcher.hpp"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace platform {

class Poller;
class Ticker;

/// A stream's connection from the moment its handler begins the stream until the socket is
/// closed: what the handler's sends, sleeps and return, and the socket's readiness, do to it.
/// Its phases (see `Phase`) change in one place, `on`; the body's bytes come from the encoder,
/// the system calls from `stream_socket`. It lives in the handler's coroutine frame and resumes
/// the handler when a send it waited for is done.
class StreamConnection : private Watcher, private StreamRegistry::Entry {
 public:
  enum class Phase {
    closed,          ///< no socket: not yet begun, or closed; nothing is sent
    playing,         ///< frames go out as the handler sends them; nothing waits
    waitingForRoom,  ///< a frame is partly sent; the handler waits for the socket to take it
    failed,          ///< a write failed: frames are dropped while the handler plays on
    ending,          ///< the handler has returned; its task is kept until the body's end is sent
  };

  enum class Event {
    begun,          ///< the handler began its stream on a socket
    sent,           ///< all that was pending went out
    blocked,        ///< the socket took part of it, or none
    writeFailed,    ///< a write failed, or the socket could not be watched for room
    gone,           ///< the client's input ended or failed: the client has gone
    closedForRoom,  ///< the service closed the connection to make room for others
    handlerDone,    ///< the handler returned
  };

  /// The phase that `event` leads to from `phase`: every change of phase a stream makes.
  static Phase next(Phase phase, Event event);

  StreamConnection() : Watcher{&StreamConnection::ready}, Entry{&StreamConnection::closeForRoom} {}
  StreamConnection(const StreamConnection&) = delete;
  StreamConnection& operator=(const StreamConnection&) = delete;
  /// Closes the socket, if the task ends before its stream does (with its loop, say).
  ~StreamConnection();

  /// Takes over socket `fd` (-1: none, as if the client had gone), served by `loop`, for the
  /// handler `task`: `head` leaves with the first frame, and the body takes the form `form`.
  void begin(std::coroutine_handle<> task, boost::asio::io_context& loop, int fd, std::string head,
             BodyForm form);

  /// Whether the client's connection has gone: its input ended or failed.
  bool clientGone() const { return gone_; }

  /// Files the task to be resumed once `pause` has passed. A stream sends a frame a pause, so
  /// the pause also sizes the send buffer (see `send`).
  void sleep(std::chrono::nanoseconds pause);
  /// Sends a frame, at once as far as the socket has room; false when the task must wait for
  /// the rest, and is resumed once it is sent or dropped. Dropped unless playing.
  bool send(FrameBytes frame);
  /// The handler has returned: sends the body's end. Whether the task must be kept, because
  /// the end waits for room; once it is sent, or the client has gone, the connection destroys
  /// the task.
  bool end() noexcept;

 private:
  /// What is left to do once the phase has changed, last: it may end this connection.
  enum class Then { nothing, resumeTask, destroyTask };

  static void ready(Watcher& watcher, std::uint32_t events);
  static void closeForRoom(StreamRegistry::Entry& entry);
  Then on(Event event);
  void follow(Then then);
  Event sendPending();
  bool watch(std::uint32_t events);
  void release();

  Phase phase_ = Phase::closed;
  bool gone_ = false;
  int fd_ = -1;
  std::uint32_t watched_ = 0;  ///< the events the poller watches the socket for
  std::coroutine_handle<> task_;
  Ticker* ticker_ = nullptr;
  Poller* poller_ = nullptr;
  StreamRegistry* registry_ = nullptr;
  TimingWheel::Sleeper sleeper_;
  std::chrono::nanoseconds pause_{0};
  std::string head_;  ///< the status line and headers, until they are sent
  BodyEncoder encoder_{{}};
  std::size_t sent_ = 0;  ///< of the head and what the encoder yielded last, the bytes sent
  std::size_t largestFrame_ = 0;
  bool reset_ = false;  ///< the socket closes with a reset, freeing what it holds unsent
};

}  // namespace platform
