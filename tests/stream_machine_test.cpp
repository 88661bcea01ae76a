// The stream's machine alone, with no socket: its whole table, cell by cell against the grid
// below, and what it hands the driver to send as events come.
#include "platform/stream/stream_machine.hpp"

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using platform::BodyForm;
using platform::Coding;
using platform::Framing;
using Machine = platform::StreamMachine;
using Phase = Machine::Phase;
using Event = Machine::Event;

// Checks the stream's machine as events in, actions out. Two tests walk the static tables,
// transition() and watchIn(), by casting plain indexes to the enums, so these names, the grid's
// rows and columns and the list of watches must all keep the enums' order. The others play the
// driver's part on a Machine: begin it, hand it a frame, look at pending(), tell took() how many
// bytes the socket accepted, and pass the event it names to on(), which answers with what to do
// next.
constexpr std::array<const char*, Machine::phases> phaseNames = {
    "idle", "playing", "waitingForRoom", "failed", "leaving", "ending", "closed"};

// What a cell says, as the grid writes it: the next phase and its actions, a letter each
// (s send, c close, r reset, h resume the handler, t let the task go), or "-" for a pair that
// cannot happen.
std::string written(const std::optional<Machine::Transition>& cell) {
  if (!cell) return "-";
  std::string text = phaseNames[static_cast<std::size_t>(cell->next)];
  // The order here is the order of letters in the text, so a grid cell must follow it: closing and
  // resuming is "ch", and "hc" would never match.
  const std::pair<Machine::Action, char> letters[] = {
      {Machine::send, 's'},          {Machine::closeSocket, 'c'}, {Machine::resetSocket, 'r'},
      {Machine::resumeHandler, 'h'}, {Machine::releaseTask, 't'},
  };
  std::string actions;
  for (const auto& [action, letter] : letters) {
    // Actions are bits in one value, so a cell can ask for several at once.
    if (cell->actions & action) actions += letter;
  }
  return actions.empty() ? text : text + " " + actions;
}

using Row = std::array<std::string_view, Machine::events>;

// clang-format off
//   begun      frame              sent               blocked             room                 writeFailed        gone               handlerDone     closedForRoom
const std::array<Row, Machine::phases> grid = {{
  /* idle */
  {"playing",   "-",               "-",               "-",                "-",                 "-",               "closed",          "closed",       "-"},
  /* playing */
  {"-",         "playing s",       "playing",         "waitingForRoom",   "-",                 "failed",          "leaving",         "ending s",     "closed r"},
  /* waitingForRoom */
  {"-",         "-",               "playing h",       "waitingForRoom",   "waitingForRoom s",  "failed h",        "closed ch",       "-",            "closed rh"},
  /* failed */
  {"-",         "failed",          "-",               "-",                "-",                 "-",               "closed c",        "closed c",     "closed r"},
  /* leaving */
  {"-",         "leaving",         "-",               "-",                "-",                 "-",               "-",               "ending s",     "closed r"},
  /* ending */
  {"-",         "-",               "closed ct",       "ending",           "ending s",          "closed ct",       "closed ct",       "-",            "closed rt"},
  /* closed */
  {"-",         "closed",          "-",               "-",                "-",                 "-",               "-",               "closed",       "-"},
}};
// clang-format on

TEST(StreamMachine, EveryPairOfPhaseAndEventIsWrittenAsTheGridSays) {
  for (std::size_t phase = 0; phase < Machine::phases; ++phase) {
    for (std::size_t event = 0; event < Machine::events; ++event) {
      EXPECT_EQ(written(Machine::transition(static_cast<Phase>(phase), static_cast<Event>(event))),
                grid[phase][event])
          << "in " << phaseNames[phase] << ", event " << event;
    }
  }
}

TEST(StreamMachine, WatchesInputUntilTheClientGoesAndRoomWhileSomethingWaits) {
  // One entry for each phase, in order. A failed stream still watches input, as that is how it
  // learns that the client has gone; a leaving one already knows, and waits only for its handler.
  const std::array<Machine::Watch, Machine::phases> watches = {
      Machine::Watch::nothing, Machine::Watch::input,   Machine::Watch::inputAndRoom,
      Machine::Watch::input,   Machine::Watch::nothing, Machine::Watch::inputAndRoom,
      Machine::Watch::nothing};
  for (std::size_t phase = 0; phase < Machine::phases; ++phase) {
    EXPECT_EQ(Machine::watchIn(static_cast<Phase>(phase)), watches[phase]) << phaseNames[phase];
  }
}

// Joins the pieces, so the tests depend on the bytes to be sent and not on how they are split.
std::string pendingOf(const Machine& machine) {
  std::string text;
  for (const std::string_view piece : machine.pending()) text += piece;
  return text;
}

constexpr std::string_view head = "HTTP/1.1 200 OK\r\n\r\n";
const platform::FrameBytes frame{"hello", {}};

TEST(StreamMachine, AFrameGoesAfterTheHeadAndWhatTheSocketLeavesWaitsForRoom) {
  Machine machine;
  // Beginning asks for no send: the head is held back until the first frame, and the two go
  // together.
  EXPECT_EQ(machine.begin({Framing::chunked, Coding::identity}, std::string(head)), Machine::none);
  EXPECT_EQ(machine.sendFrame(frame), Machine::send);
  EXPECT_EQ(pendingOf(machine), std::string(head) + "5\r\nhello\r\n");
  // The socket takes 22 of 29 bytes: the head's 19 and "5\r\n". What is left, "hello\r\n", is the
  // 7 bytes that the second took() reports.
  EXPECT_EQ(machine.took(static_cast<std::ptrdiff_t>(head.size()) + 3), Event::blocked);
  EXPECT_EQ(machine.on(Event::blocked), Machine::none);
  EXPECT_EQ(machine.phase(), Phase::waitingForRoom);
  EXPECT_EQ(pendingOf(machine), "hello\r\n");
  EXPECT_EQ(machine.on(Event::room), Machine::send);
  EXPECT_EQ(machine.took(7), Event::sent);
  // The handler is resumed only because it had to wait; the same event while playing asks for
  // nothing.
  EXPECT_EQ(machine.on(Event::sent), Machine::resumeHandler);
  EXPECT_FALSE(machine.clientGone());
  EXPECT_EQ(machine.on(Event::handlerDone), Machine::send);
  EXPECT_EQ(pendingOf(machine), "0\r\n\r\n");
}

TEST(StreamMachine, NothingFollowsAFrameCutShortNorAFailedWrite) {
  for (const Event cut : {Event::gone, Event::writeFailed}) {
    Machine machine;
    machine.begin({Framing::chunked, Coding::identity}, "");
    machine.sendFrame(frame);
    // Two of the chunk's ten bytes go out, which leaves the machine waiting for room with a frame
    // cut in its size line. Anything sent after that would be read as part of the broken chunk.
    machine.on(machine.took(2));
    machine.on(cut);
    EXPECT_TRUE(machine.pending().empty()) << "what was left of the frame is dropped";
    EXPECT_EQ(machine.sendFrame(frame), Machine::none);
    // Each cut is followed by the event its phase still allows: gone has already closed the
    // stream, so the handler finishes; after a failed write the stream is in failed, and the
    // client's going closes it.
    machine.on(Event::gone == cut ? Event::handlerDone : Event::gone);
    EXPECT_EQ(machine.phase(), Phase::closed);
    EXPECT_TRUE(machine.clientGone());
  }
}

TEST(StreamMachine, AClientThatLeftBetweenFramesStillGetsTheBodysEnd) {
  Machine machine;
  machine.begin({Framing::chunked, Coding::identity}, "");
  // No frame is under way here, so the machine goes to leaving rather than closed: the chunks sent
  // so far are whole, and the body can still be ended properly.
  machine.on(Event::gone);
  EXPECT_TRUE(machine.clientGone());
  EXPECT_EQ(machine.sendFrame(frame), Machine::none) << "frames are dropped once it has gone";
  EXPECT_EQ(machine.on(Event::handlerDone), Machine::send);
  EXPECT_EQ(pendingOf(machine), "0\r\n\r\n");
}

TEST(StreamMachine, AHandlerThatNeverBeganEndsWithNothingToSend) {
  Machine machine;
  // No head was ever handed over, so there is no body to end and the machine goes straight from
  // idle to closed.
  EXPECT_EQ(machine.on(Event::handlerDone), Machine::none);
  EXPECT_EQ(machine.phase(), Phase::closed);
}

}  // namespace
