// Which loops close what when the process is out of descriptors: the heaviest first, stalled
// streams before connections waiting for a request, and playing streams only when neither is
// left anywhere.
#include "platform/http/making_room.hpp"

#include <gtest/gtest.h>

namespace {

using platform::assignClosures;
using platform::Closures;
using platform::LoopLoad;
using Clock = LoopLoad::Clock;
using namespace std::chrono_literals;

// Every case hands assignClosures the loads of some loops and a number of closures to find, and
// compares what each loop is told to close with what the case expects. Loads and expected closures
// are matched by position, so the entry at index i speaks of the loop at index i. Times are
// offsets from a fixed moment, which keeps the order of stalls and waits independent of the real
// clock.
const Clock::time_point now = Clock::time_point(1000h);
// The latest time there is, so a wait dated this way ranks behind every real one; the last case
// checks that such a connection is still closed.
const Clock::time_point never = Clock::time_point::max();

struct Case {
  const char* name;
  std::vector<LoopLoad> loops;
  std::size_t count;
  std::vector<Closures> closures;
};

// A loop's streams include its stalled ones: with 2 streams, 1 of them stalled, the last case
// expects one stalled and one playing closure, not three. In the case of the longest stall, loop 1
// gives both of its streams first and loop 0 the remaining 2 of the 4.
TEST(MakingRoom, ClosesTheHeaviestFirstAcrossTheLoops) {
  const Case cases[] = {
      {"nothing to close", {{}, {}}, 3, {{}, {}}},
      {"stalled before waiting, even on another loop",
       {{.streams = 5, .waiting = 4, .longestWaitingSince = now - 9s},
        {.streams = 5, .stalled = 2, .longestStalledSince = now - 1s}},
       2,
       {{}, {.stalled = 2}}},
      {"the longest stall first, then the next loop's",
       {{.streams = 3, .stalled = 3, .longestStalledSince = now - 1s},
        {.streams = 2, .stalled = 2, .longestStalledSince = now - 5s}},
       4,
       {{.stalled = 2}, {.stalled = 2}}},
      {"waiting once no stream is stalled, the longest wait first",
       {{.streams = 1,
         .stalled = 1,
         .longestStalledSince = now,
         .waiting = 3,
         .longestWaitingSince = now - 1s},
        {.waiting = 3, .longestWaitingSince = now - 2s}},
       5,
       {{.stalled = 1, .waiting = 1}, {.waiting = 3}}},
      {"playing streams only when nothing else is left, from the loops that hold most",
       {{.streams = 4, .waiting = 1, .longestWaitingSince = now},
        {.streams = 1},
        {.streams = 3, .stalled = 1, .longestStalledSince = now}},
       5,
       {{.waiting = 1, .streams = 3}, {}, {.stalled = 1}}},
      {"no more than the loops hold",
       {{.streams = 2, .stalled = 1, .longestStalledSince = now},
        {.waiting = 1, .longestWaitingSince = never}},
       9,
       {{.stalled = 1, .streams = 1}, {.waiting = 1}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<Closures> closures = assignClosures(test.loops, test.count);
    // Stops here on a mismatch, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(closures.size(), test.closures.size());
    for (std::size_t i = 0; i < closures.size(); ++i) {
      EXPECT_EQ(closures[i].stalled, test.closures[i].stalled) << "loop " << i;
      EXPECT_EQ(closures[i].waiting, test.closures[i].waiting) << "loop " << i;
      EXPECT_EQ(closures[i].streams, test.closures[i].streams) << "loop " << i;
    }
  }
}

}  // namespace
