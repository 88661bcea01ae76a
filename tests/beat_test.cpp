// When a stream's frames fall due: a pause after the last was due, whenever its send returned,
// and from now again once it has fallen more than a pause behind.
#include "platform/stream/beat.hpp"

#include <gtest/gtest.h>

namespace {

using platform::Beat;
using Clock = Beat::Clock;
using namespace std::chrono_literals;

const Clock::time_point start = Clock::time_point(1000h);

TEST(Beat, EachFrameIsDueAPauseAfterTheLastWasDueHoweverLateItsSendReturned) {
  Beat beat;
  EXPECT_EQ(beat.next(70ms, start), start + 70ms) << "the first is due a pause from now";
  EXPECT_EQ(beat.next(70ms, start + 71ms), start + 140ms);
  EXPECT_EQ(beat.next(70ms, start + 140ms + 69ms), start + 210ms) << "late, but not a pause";
  EXPECT_EQ(beat.next(100ms, start + 211ms), start + 310ms) << "a pause of its own each time";
}

TEST(Beat, AStreamMoreThanAPauseBehindStartsAgainFromNowRatherThanCatchUp) {
  Beat beat;
  beat.next(70ms, start);
  const Clock::time_point resumed = start + 1s;  // its client read nothing for a second
  EXPECT_EQ(beat.next(70ms, resumed), resumed + 70ms);
  EXPECT_EQ(beat.next(70ms, resumed + 71ms), resumed + 140ms) << "and keeps the new beat";
}

}  // namespace
