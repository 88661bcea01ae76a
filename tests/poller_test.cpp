// A loop's poller on the two ends of a socket pair: it reports room, input, the other end's going
// and a failure to the socket's watcher, as the loop runs, and nothing for a socket it forgot.
#include "platform/stream/poller.hpp"

#include <cstdint>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace {

using platform::Poller;
using namespace std::chrono_literals;

// A watcher that keeps what it heard, and may act on it.
struct Heard : platform::Watcher {
  Heard() : Watcher{&Heard::record} {}
  static void record(Watcher& watcher, std::uint32_t events) {
    auto& self = static_cast<Heard&>(watcher);
    self.events.push_back(events);
    if (self.then) self.then();
  }
  std::vector<std::uint32_t> events;
  std::function<void()> then;
};

class Pair : public testing::Test {
 protected:
  Pair() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    ours_ = ends[0];
    theirs_ = ends[1];
  }
  ~Pair() override {
    if (ours_ >= 0) close(ours_);
    if (theirs_ >= 0) close(theirs_);
  }

  // Runs the loop for a moment, as it would between two ticks.
  void runAWhile() {
    loop_.restart();
    loop_.run_for(30ms);
  }

  boost::asio::io_context loop_;
  Poller& poller_ = Poller::of(loop_);
  int ours_ = -1;
  int theirs_ = -1;
};

TEST_F(Pair, ReportsRoomAndThenInputOnceItArrives) {
  Heard heard;
  ASSERT_TRUE(poller_.watch(ours_, heard, EPOLLOUT));
  runAWhile();
  ASSERT_FALSE(heard.events.empty());
  EXPECT_EQ(heard.events.back(), EPOLLOUT);

  ASSERT_TRUE(poller_.change(ours_, heard, EPOLLIN));
  heard.events.clear();
  runAWhile();
  EXPECT_TRUE(heard.events.empty()) << "input reported before any came";
  ASSERT_EQ(write(theirs_, "x", 1), 1);
  runAWhile();
  ASSERT_FALSE(heard.events.empty());
  EXPECT_EQ(heard.events.back(), EPOLLIN);
  poller_.forget(ours_, heard);
}

TEST_F(Pair, ReportsTheOtherEndGoingAndItsSocketClosing) {
  Heard heard;
  ASSERT_TRUE(poller_.watch(ours_, heard, EPOLLRDHUP));
  runAWhile();
  EXPECT_TRUE(heard.events.empty()) << "the other end is still there";
  shutdown(theirs_, SHUT_WR);
  runAWhile();
  ASSERT_FALSE(heard.events.empty());
  EXPECT_TRUE(heard.events.back() & EPOLLRDHUP);
  EXPECT_FALSE(heard.events.back() & EPOLLHUP) << "only its output has ended";

  // A watcher that asked for nothing but the end still hears of the whole connection's end.
  ASSERT_TRUE(poller_.change(ours_, heard, 0));
  heard.events.clear();
  close(std::exchange(theirs_, -1));
  runAWhile();
  ASSERT_FALSE(heard.events.empty());
  EXPECT_TRUE(heard.events.back() & EPOLLHUP);
  poller_.forget(ours_, heard);
}

TEST_F(Pair, ASocketForgottenIsNeverReportedAgainNotEvenFromTheBatchAtHand) {
  int others[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, others), 0);
  Heard first, second;
  // Both are ready at once; whichever hears first forgets both, as a stream that ends may
  // forget a socket whose readiness the same batch holds.
  const auto forgetBoth = [&] {
    poller_.forget(ours_, first);
    poller_.forget(others[0], second);
  };
  first.then = forgetBoth;
  second.then = forgetBoth;
  ASSERT_TRUE(poller_.watch(ours_, first, EPOLLOUT));
  ASSERT_TRUE(poller_.watch(others[0], second, EPOLLOUT));
  loop_.run_one_for(1s);
  EXPECT_EQ(first.events.size() + second.events.size(), 1u);
  runAWhile();
  EXPECT_EQ(first.events.size() + second.events.size(), 1u) << "heard after it was forgotten";
  close(others[0]);
  close(others[1]);
}

TEST_F(Pair, SaysWhenTheKernelRefuses) {
  Heard heard;
  EXPECT_FALSE(poller_.watch(-1, heard, EPOLLIN));
  EXPECT_FALSE(poller_.change(ours_, heard, EPOLLIN)) << "changed a socket it did not watch";
  ASSERT_TRUE(poller_.watch(ours_, heard, EPOLLIN));
  EXPECT_FALSE(poller_.watch(ours_, heard, EPOLLIN)) << "watched one socket twice";
  poller_.forget(ours_, heard);
}

}  // namespace
