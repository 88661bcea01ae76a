// A loop's poller on the two ends of a socket pair: it reports room, input, the other end's going
// and a failure to the socket's watcher, as the loop runs, and nothing for a socket it forgot.
#include "platform/stream/poller.hpp"

#include <cstdint>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "tests/support/socket_pair.hpp"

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
  void SetUp() override { ASSERT_TRUE(pair_.made()); }

  // Runs the loop for a moment, as it would between two ticks.
  void runAWhile() {
    loop_.restart();
    loop_.run_for(30ms);
  }

  boost::asio::io_context loop_;
  Poller& poller_ = Poller::of(loop_);
  support::SocketPair pair_;
  const int ours_ = pair_.end(0);
  const int theirs_ = pair_.end(1);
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
  pair_.close(1);
  runAWhile();
  ASSERT_FALSE(heard.events.empty());
  EXPECT_TRUE(heard.events.back() & EPOLLHUP);
  poller_.forget(ours_, heard);
}

TEST_F(Pair, ASocketForgottenIsNeverReportedAgainNotEvenFromTheBatchAtHand) {
  support::SocketPair others;
  ASSERT_TRUE(others.made());
  Heard first, second;
  // Both are ready at once; whichever hears first forgets both, as a stream that ends may
  // forget a socket whose readiness the same batch holds.
  const auto forgetBoth = [&] {
    poller_.forget(ours_, first);
    poller_.forget(others.end(0), second);
  };
  first.then = forgetBoth;
  second.then = forgetBoth;
  ASSERT_TRUE(poller_.watch(ours_, first, EPOLLOUT));
  ASSERT_TRUE(poller_.watch(others.end(0), second, EPOLLOUT));
  loop_.run_one_for(1s);
  EXPECT_EQ(first.events.size() + second.events.size(), 1u);
  runAWhile();
  EXPECT_EQ(first.events.size() + second.events.size(), 1u) << "heard after it was forgotten";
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
