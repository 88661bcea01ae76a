#include "platform/stream/stream_machine.hpp"

#include <array>
#include <cassert>

namespace platform {

namespace {

using Phase = StreamMachine::Phase;
using Event = StreamMachine::Event;
using Transition = StreamMachine::Transition;
using enum StreamMachine::Action;

constexpr std::optional<Transition> never = std::nullopt;

constexpr std::optional<Transition> to(Phase next, StreamMachine::Actions actions = none) {
  return Transition{next, actions};
}

using Row = std::array<std::optional<Transition>, StreamMachine::events>;

// One row a phase, one column an event, in the order of their enumerations:
//   begun, frame, sent, blocked, room, writeFailed, gone, handlerDone, closedForRoom
constexpr std::array<Row, StreamMachine::phases> table = {{
    // idle: a handler that never began a stream ends without one; a stream begun without a
    // socket is one whose client has gone.
    {to(Phase::playing), never, never, never, never, never, to(Phase::closed), to(Phase::closed),
     never},
    // playing
    {never, to(Phase::playing, send), to(Phase::playing), to(Phase::waitingForRoom), never,
     to(Phase::failed), to(Phase::leaving), to(Phase::ending, send),
     to(Phase::closed, resetSocket)},
    // waitingForRoom: the handler is suspended in its send, so it neither sends nor returns. A
    // write to a client that has gone would wait for ever; with its frame cut short, nothing
    // more can follow it, so the socket closes.
    {never, never, to(Phase::playing, resumeHandler), to(Phase::waitingForRoom),
     to(Phase::waitingForRoom, send), to(Phase::failed, resumeHandler),
     to(Phase::closed, closeSocket | resumeHandler), never,
     to(Phase::closed, resetSocket | resumeHandler)},
    // failed: nothing is sent, so no send reports back.
    {never, to(Phase::failed), never, never, never, never, to(Phase::closed, closeSocket),
     to(Phase::closed, closeSocket), to(Phase::closed, resetSocket)},
    // leaving: nothing is watched or sent until the handler returns; a client that only ended
    // its output still reads the body's end.
    {never, to(Phase::leaving), never, never, never, never, never, to(Phase::ending, send),
     to(Phase::closed, resetSocket)},
    // ending: the handler has returned; nobody is left to read the end once the client has gone.
    {never, never, to(Phase::closed, closeSocket | releaseTask), to(Phase::ending),
     to(Phase::ending, send), to(Phase::closed, closeSocket | releaseTask),
     to(Phase::closed, closeSocket | releaseTask), never,
     to(Phase::closed, resetSocket | releaseTask)},
    // closed: the handler, if it still runs, sends in vain and returns.
    {never, to(Phase::closed), never, never, never, never, never, to(Phase::closed), never},
}};

constexpr std::array<StreamMachine::Watch, StreamMachine::phases> watching = {
    StreamMachine::Watch::nothing,       // idle
    StreamMachine::Watch::input,         // playing
    StreamMachine::Watch::inputAndRoom,  // waitingForRoom
    StreamMachine::Watch::input,         // failed
    StreamMachine::Watch::nothing,       // leaving
    StreamMachine::Watch::inputAndRoom,  // ending
    StreamMachine::Watch::nothing,       // closed
};

bool dropsWhatIsPending(Phase phase) {
  return phase == Phase::failed || phase == Phase::leaving || phase == Phase::closed;
}

}  // namespace

std::optional<Transition> StreamMachine::transition(Phase phase, Event event) {
  return table[static_cast<std::size_t>(phase)][static_cast<std::size_t>(event)];
}

StreamMachine::Watch StreamMachine::watchIn(Phase phase) {
  return watching[static_cast<std::size_t>(phase)];
}

// The cell of a pair, which must be one that can happen.
std::optional<Transition> StreamMachine::step(Event event) {
  const std::optional<Transition> cell = transition(phase_, event);
  assert(cell && "an event that cannot happen in this phase");
  if (cell) phase_ = cell->next;
  return cell;
}

StreamMachine::Actions StreamMachine::begin(BodyForm form, std::string head) {
  encoder_.emplace(form, std::move(head));
  const auto cell = step(Event::begun);
  return cell ? cell->actions : Actions{none};
}

StreamMachine::Actions StreamMachine::on(Event event) {
  const Phase before = phase_;
  const auto cell = step(event);
  if (!cell) return none;
  if (encoder_) {
    if (event == Event::handlerDone && phase_ == Phase::ending) encoder_->end();
    if (dropsWhatIsPending(phase_) && !dropsWhatIsPending(before)) encoder_->drop();
  }
  return cell->actions;
}

StreamMachine::Actions StreamMachine::sendFrame(FrameBytes frame) {
  const auto cell = step(Event::frame);
  if (!cell) return none;
  if (cell->actions & send) encoder_->frame(frame);
  return cell->actions;
}

StreamMachine::Event StreamMachine::took(std::ptrdiff_t taken) {
  if (taken < 0) return Event::writeFailed;
  encoder_->consume(static_cast<std::size_t>(taken));
  return encoder_->done() ? Event::sent : Event::blocked;
}

}  // namespace platform
