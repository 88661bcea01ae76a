#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream/body_encoder.hpp"

namespace platform {

/// A stream's connection as a state machine, with no I/O: it is fed what happened (the handler
/// began, sent a frame or returned; the socket took what was pending, or not all of it, or
/// failed, or has room again; the client went; the service closes it) and hands back what to
/// do. It owns the reply's bytes and how far they are sent, through its encoder. Every pair of
/// phase and event is written in one table (`transition`); a pair that cannot happen is refused.
///
///   phase           what it means                                        watches
///   idle            the handler has not begun its stream                  nothing
///   playing         frames go out as the handler sends them               input
///   waitingForRoom  a frame is partly sent; the handler waits for room    input, room
///   failed          a write failed: nothing more is sent, and the         input
///                   handler plays on until its client is seen to go
///   leaving         the client has gone between frames: frames are        nothing
///                   dropped, the handler ends at its next pass, and the
///                   body's end still goes (a half-closed client reads it)
///   ending          the handler has returned; the body's end waits        input, room
///                   for room, its task kept meanwhile
///   closed          the socket is closed; nothing more is sent, and the   nothing
///                   handler, if it still runs, ends at its next pass
///
/// Watching input means watching for its end (or a failure), which is how a client is seen to
/// go; a playing stream reads nothing of it.
class StreamMachine {
 public:
  enum class Phase : std::uint8_t {
    idle,
    playing,
    waitingForRoom,
    failed,
    leaving,
    ending,
    closed
  };
  static constexpr std::size_t phases = 7;

  enum class Event : std::uint8_t {
    begun,          ///< the handler began its stream on a socket
    frame,          ///< the handler sends a frame
    sent,           ///< the socket took all that was pending
    blocked,        ///< the socket took part of it, or none
    room,           ///< the socket has room again
    writeFailed,    ///< a write failed, or the socket could not be watched for room
    gone,           ///< the client's input ended or failed, or could not be watched
    handlerDone,    ///< the handler returned
    closedForRoom,  ///< the service closes the connection to make room for others
  };
  static constexpr std::size_t events = 9;

  /// What the driver does, in this order: send, then close, then resume or let go of the task
  /// (either of which may end the driver).
  enum Action : std::uint8_t {
    none = 0,
    send = 1 << 0,           ///< send what is pending, and report how much the socket took
    closeSocket = 1 << 1,    ///< close it in order, reading what the client left unread
    resetSocket = 1 << 2,    ///< close it with a reset, freeing at once what it holds unsent
    resumeHandler = 1 << 3,  ///< the send the handler waits for is done, or dropped
    releaseTask = 1 << 4,    ///< the returned handler's task, kept meanwhile, may go
  };
  using Actions = std::uint8_t;

  /// What the poller watches the socket for.
  enum class Watch : std::uint8_t { nothing, input, inputAndRoom };

  /// One cell of the table.
  struct Transition {
    Phase next;
    Actions actions;
  };

  /// The table: what `event` does in `phase`; nothing for a pair that cannot happen.
  static std::optional<Transition> transition(Phase phase, Event event);
  static Watch watchIn(Phase phase);

  StreamMachine() = default;
  StreamMachine(const StreamMachine&) = delete;
  StreamMachine& operator=(const StreamMachine&) = delete;

  /// The handler begins its stream on a socket: `head` leads the body, in the form `form`.
  Actions begin(BodyForm form, std::string head);
  /// Feeds `event`, which must be none of `begun` and `frame` (see `begin` and `sendFrame`) nor
  /// a pair the table refuses (checked in debug builds); returns what to do.
  Actions on(Event event);
  /// The handler sends `frame`: framed if it is to be sent, dropped otherwise.
  Actions sendFrame(FrameBytes frame);
  /// The socket took `taken` bytes of what is pending, or failed (-1): the event that is.
  Event took(std::ptrdiff_t taken);

  Phase phase() const { return phase_; }
  Watch watch() const { return watchIn(phase_); }
  /// Whether the handler should stop: its client has gone, or the connection was closed.
  bool clientGone() const { return phase_ == Phase::leaving || phase_ == Phase::closed; }
  /// What to send.
  std::span<const std::string_view> pending() const { return encoder_->pending(); }
  /// The bytes on the wire of the frame last sent, its framing included.
  std::size_t frameBytes() const { return encoder_->frameBytes(); }

 private:
  std::optional<Transition> step(Event event);

  Phase phase_ = Phase::idle;
  std::optional<BodyEncoder> encoder_;  ///< once the stream has begun
};

}  // namespace platform
