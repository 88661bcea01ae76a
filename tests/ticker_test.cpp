// A loop's ticker: it resumes sleeping tasks on the loop when they fall due, give or take half a
// slot, in the order they fall due, and ends those still asleep when the loop goes.
#include "platform/stream/ticker.hpp"

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace {

using platform::Ticker;
using Clock = Ticker::Clock;
using namespace std::chrono_literals;

// A task that starts at once and frees itself when it ends, as a stream handler does.
struct Task {
  // The empty Task keeps no handle, so a suspended frame can be reached only through the handle
  // that Sleep stores in its Sleeper.
  struct promise_type {
    Task get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
};

// Awaiting this files the task with the ticker. It holds references, so the ticker and the sleeper
// must outlive the suspension.
struct Sleep {
  Ticker& ticker;
  Ticker::Sleeper& sleeper;
  std::chrono::nanoseconds pause;
  // Even a pause of zero suspends, so the 0ms task too waits for the loop instead of running on
  // inside the call that started it.
  bool await_ready() noexcept { return false; }
  void await_suspend(std::coroutine_handle<> task) noexcept {
    // The handle goes in before the sleeper is filed, as it is what the ticker has to resume.
    sleeper.task = task;
    ticker.sleepUntil(sleeper, ticker.now() + pause);
  }
  void await_resume() noexcept {}
};

struct Woken {
  int task;
  Clock::duration after;  ///< since the task fell asleep
};

Task sleepOnce(Ticker& ticker, int task, std::chrono::nanoseconds pause,
               std::vector<Woken>& woken) {
  // Being a local of the coroutine, the sleeper lives in its frame: it stays in place while the
  // task is suspended and goes when the frame does.
  Ticker::Sleeper sleeper;
  const auto asleep = Clock::now();
  co_await Sleep{ticker, sleeper, pause};
  woken.push_back({task, Clock::now() - asleep});
}

TEST(Ticker, ResumesEachTaskWhenItFallsDueInTheOrderTheyFallDue) {
  boost::asio::io_context loop;
  Ticker& ticker = Ticker::of(loop);
  std::vector<Woken> woken;
  // Each number is the task's rank by pause, while the array starts them in another order, so
  // woken[i].task == i holds only if they wake by due time.
  const std::pair<int, std::chrono::milliseconds> pauses[] = {
      {3, 30ms}, {1, 10ms}, {0, 0ms}, {2, 20ms}, {4, 1100ms}};
  for (const auto& [task, pause] : pauses) sleepOnce(ticker, task, pause, woken);
  EXPECT_TRUE(woken.empty()) << "resumed before the loop ran";
  loop.run_for(5s);
  ASSERT_EQ(woken.size(), std::size(pauses));
  for (std::size_t i = 0; i < woken.size(); ++i) {
    EXPECT_EQ(woken[i].task, static_cast<int>(i));
    for (const auto& [task, pause] : pauses) {
      if (task == woken[i].task) {
        EXPECT_GE(woken[i].after, pause - Ticker::slotLength / 2) << "task " << task << " early";
      }
    }
  }
}

Task sleepRepeatedly(Ticker& ticker, int times, std::chrono::nanoseconds pause,
                     Clock::duration& took) {
  Ticker::Sleeper sleeper;
  const auto start = Clock::now();
  // One sleeper serves every round; it is filed again only after the previous sleep has resumed
  // the task.
  for (int i = 0; i < times; ++i) co_await Sleep{ticker, sleeper, pause};
  took = Clock::now() - start;
}

TEST(Ticker, ATaskThatSleepsAgainWhenWokenSleepsEachPauseWhole) {
  boost::asio::io_context loop;
  Clock::duration took{};
  sleepRepeatedly(Ticker::of(loop), 10, 8ms, took);
  loop.run_for(5s);
  // Ten pauses of 8ms make 80ms, and the half slot is allowed once for the whole sum, so early
  // wakes must not add up. A task that never finished leaves took at zero.
  EXPECT_GE(took, 80ms - Ticker::slotLength / 2);
}

// Shows that a frame was destroyed: its destructor runs even when the task never gets past its
// co_await.
struct Flag {
  bool& raised;
  ~Flag() { raised = true; }
};

Task sleepLong(Ticker& ticker, bool& ended) {
  const Flag onEnd{ended};
  Ticker::Sleeper sleeper;
  co_await Sleep{ticker, sleeper, 1h};
}

TEST(Ticker, EndsTheTasksStillAsleepWhenTheLoopGoes) {
  // Declared outside the loop's scope because Flag writes to it while the loop is being destroyed.
  bool ended = false;
  {
    boost::asio::io_context loop;
    sleepLong(Ticker::of(loop), ended);
    loop.run_for(20ms);
    EXPECT_FALSE(ended);
  }
  EXPECT_TRUE(ended);
}

}  // namespace
