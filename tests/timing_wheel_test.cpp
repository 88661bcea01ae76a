// When the timing wheel hands back its sleepers, driven by looks at times the test chooses: by
// the first look after the start of the slot nearest each one's due time, so never more than
// half a slot early, in due order, and the same for pauses longer than a turn of the wheel.
#include "platform/stream/timing_wheel.hpp"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::TimingWheel;
using Clock = TimingWheel::Clock;
using namespace std::chrono_literals;

const Clock::time_point epoch = Clock::time_point(1000h);
constexpr auto slot = 2ms;
// Looks fall between slot starts, as a timer's wake-ups do.
constexpr auto lookDelay = 400us;

struct Nap {
  TimingWheel::Sleeper sleeper;
  std::size_t filedAs = 0;  ///< the order it was filed in
  Clock::time_point filed;  ///< when
  Clock::time_point due;    ///< when its pause ends
  int wakes = 0;            ///< how many more times it sleeps once woken
};

// The start of the slot nearest `time`: a sleeper due then falls in it.
Clock::time_point nearestSlotStart(Clock::time_point time) {
  return epoch + (time - epoch + slot / 2) / slot * slot;
}

// The first slot start after `time`: a sleeper due sooner falls in the next slot looked at.
Clock::time_point slotStartAfter(Clock::time_point time) {
  return epoch + ((time - epoch) / slot + 1) * slot;
}

// Sleepers of pauses from none to three turns of the wheel, some of them sleeping again when
// woken, as a stream does.
class Sleepers {
 public:
  explicit Sleepers(std::size_t count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<long> micros(0, 3'000'000);
    for (std::size_t i = 0; i < count; ++i) {
      naps_.push_back(std::make_unique<Nap>());
      naps_.back()->wakes = static_cast<int>(i % 3);
      pauses_.push_back(
          std::chrono::microseconds(i % 5 == 0 ? micros(random) / 40 : micros(random)));
    }
  }

  void fileAll(TimingWheel& wheel, Clock::time_point now) {
    for (std::size_t i = 0; i < naps_.size(); ++i) file(wheel, *naps_[i], now, pauses_[i]);
  }

  // Takes what is due at `now`, a look made between two slot starts, and files again those
  // that sleep once more, from `now`, as a ticker's tasks do. Each must be taken in the first
  // look after its slot has begun: never before its pause ends, at most a slot after.
  void look(TimingWheel& wheel, Clock::time_point now) {
    while (TimingWheel::Sleeper* sleeper = wheel.takeDue(now)) {
      Nap& nap = *reinterpret_cast<Nap*>(sleeper);
      EXPECT_GE(now, nearestSlotStart(nap.due)) << "taken early: sleeper " << nap.filedAs;
      EXPECT_GE(now, nap.due - slot / 2) << "taken early: sleeper " << nap.filedAs;
      EXPECT_LT(now, std::max(nearestSlotStart(nap.due), slotStartAfter(nap.filed)) + slot)
          << "taken late: sleeper " << nap.filedAs;
      EXPECT_GE(nap.sleeper.slot, lastSlot_) << "taken out of order: sleeper " << nap.filedAs;
      lastSlot_ = nap.sleeper.slot;
      ++taken_;
      if (nap.wakes-- > 0) file(wheel, nap, now, pauses_[nap.filedAs % pauses_.size()] / 3);
    }
  }

  std::size_t taken() const { return taken_; }
  std::size_t filed() const { return filed_; }

 private:
  void file(TimingWheel& wheel, Nap& nap, Clock::time_point now, std::chrono::nanoseconds pause) {
    nap.filedAs = filed_++;
    nap.filed = now;
    nap.due = now + pause;
    wheel.file(nap.sleeper, nap.due, now);
  }

  std::vector<std::unique_ptr<Nap>> naps_;
  std::vector<std::chrono::nanoseconds> pauses_;
  std::int64_t lastSlot_ = 0;
  std::size_t taken_ = 0;
  std::size_t filed_ = 0;
};

TEST(TimingWheel, LookedAtEverySlotTakesEachSleeperInTheFirstLookAfterItsPause) {
  TimingWheel wheel(epoch, slot);
  Sleepers sleepers(2000);
  const Clock::time_point start = epoch + 12ms + lookDelay;
  sleepers.fileAll(wheel, start);
  for (Clock::time_point now = start + slot; wheel.sleeping() > 0; now += slot) {
    ASSERT_LT(now - start, 10s);
    sleepers.look(wheel, now);
  }
  EXPECT_EQ(sleepers.taken(), sleepers.filed());
}

TEST(TimingWheel, LookedAtOnlyWhenItAsksTakesEachSleeperAsSoonAsItIsDue) {
  TimingWheel wheel(epoch, slot);
  Sleepers sleepers(2000);
  const Clock::time_point start = epoch + 300ms + lookDelay;
  sleepers.fileAll(wheel, start);
  int looks = 0;
  while (const auto slot = wheel.nextLook()) {
    ASSERT_LT(++looks, 20000);
    const Clock::time_point now = std::max(wheel.startOf(*slot), start) + lookDelay;
    sleepers.look(wheel, now);
  }
  EXPECT_EQ(sleepers.taken(), sleepers.filed());
}

TEST(TimingWheel, ASleeperATurnAheadIsNotHeldBackByALaterOneInTheWheel) {
  TimingWheel wheel(epoch, slot);
  TimingWheel::Sleeper far, later;
  wheel.file(far, epoch + 3000ms, epoch);  // beyond this turn: waits outside the wheel
  EXPECT_EQ(wheel.takeDue(epoch + 2000ms + lookDelay), nullptr);
  wheel.file(later, epoch + 4000ms, epoch + 2000ms + lookDelay);  // within a turn: in the wheel
  ASSERT_TRUE(wheel.nextLook());
  EXPECT_LE(wheel.startOf(*wheel.nextLook()), epoch + 3000ms);
}

TEST(TimingWheel, AfterSleepingIdleItLooksNextWhenTheNewSleeperIsDue) {
  TimingWheel wheel(epoch, slot);
  TimingWheel::Sleeper sleeper;
  wheel.file(sleeper, epoch + 6ms, epoch);
  EXPECT_EQ(wheel.takeDue(epoch + 6ms + lookDelay), &sleeper);
  EXPECT_FALSE(wheel.nextLook());
  const Clock::time_point later = epoch + 10min + lookDelay;
  wheel.file(sleeper, later + 6ms, later);
  ASSERT_TRUE(wheel.nextLook());
  EXPECT_EQ(wheel.startOf(*wheel.nextLook()), epoch + 10min + 6ms);
  EXPECT_EQ(wheel.takeDue(epoch + 10min + 4ms + lookDelay), nullptr);
  EXPECT_EQ(wheel.takeDue(epoch + 10min + 6ms), &sleeper);
}

TEST(TimingWheel, GivesUpEverySleeperAtTheEnd) {
  TimingWheel wheel(epoch, slot);
  std::vector<TimingWheel::Sleeper> sleepers(10);
  for (std::size_t i = 0; i < sleepers.size(); ++i) {
    wheel.file(sleepers[i], epoch + std::chrono::milliseconds(i * 700), epoch);
  }
  ASSERT_NE(wheel.takeDue(epoch), nullptr);  // the one without a pause
  std::vector<TimingWheel::Sleeper*> left;
  while (TimingWheel::Sleeper* sleeper = wheel.takeAny()) left.push_back(sleeper);
  EXPECT_EQ(left.size(), sleepers.size() - 1);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(std::adjacent_find(left.begin(), left.end()), left.end()) << "one given up twice";
  EXPECT_EQ(wheel.sleeping(), 0u);
  EXPECT_FALSE(wheel.nextLook());
}

}  // namespace
