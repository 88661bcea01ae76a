// The order in which a loop closes its streams when it must, and the bound on what its stalled
// streams hold: stand-in streams that record when they are closed.
#include "platform/stream/stream_registry.hpp"

#include <memory>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace {

using platform::StreamRegistry;

struct FakeStream : StreamRegistry::Entry {
  FakeStream(StreamRegistry& registry, int name)
      : Entry{&FakeStream::closeIt}, registry(registry), name(name) {
    registry.add(*this);
  }
  // Reached through the pointer given to Entry. The stream takes itself off the registry, which
  // the later counts of streams and bytes depend on.
  static void closeIt(Entry& entry) {
    auto& stream = static_cast<FakeStream&>(entry);
    stream.registry.remove(stream);
    stream.closed = true;
  }

  StreamRegistry& registry;
  int name;
  bool closed = false;
};

class Registry : public testing::Test {
 protected:
  FakeStream& add() {
    // The registry is given a reference to the stream, so each is allocated apart and stays put
    // when the vector grows.
    streams_.push_back(std::make_unique<FakeStream>(registry_, static_cast<int>(streams_.size())));
    return *streams_.back();
  }
  std::vector<int> closed() const {
    std::vector<int> names;
    for (const auto& stream : streams_) {
      if (stream->closed) names.push_back(stream->name);
    }
    return names;
  }

  boost::asio::io_context loop_;
  // Must follow loop_, from which it is initialised.
  StreamRegistry& registry_ = StreamRegistry::of(loop_);
  std::vector<std::unique_ptr<FakeStream>> streams_;
};

TEST_F(Registry, ClosesTheLongestStalledFirstAndAStreamThatMovedStartsItsStallAgain) {
  FakeStream& first = add();
  FakeStream& second = add();
  FakeStream& third = add();
  FakeStream& flowing = add();
  registry_.stalled(first, false, 100);
  registry_.stalled(second, false, 100);
  registry_.stalled(third, false, 100);
  registry_.stalled(flowing, false, 100);
  registry_.stalled(first, true, 50);    // its client took bytes: stalled anew, last
  registry_.stalled(second, false, 80);  // nothing taken: keeps its place
  registry_.flowing(flowing);
  EXPECT_EQ(registry_.stalledBytes(), 50u + 80 + 100);
  EXPECT_EQ(registry_.load().stalled, 3u);
  // The stall order is now second, third, first, so two closings take names 1 and 2. The flowing
  // stream is not a candidate, even when five are asked for below.
  EXPECT_EQ(registry_.closeStalled(2), 2u);
  EXPECT_EQ(closed(), (std::vector<int>{1, 2}));
  EXPECT_EQ(registry_.closeStalled(5), 1u);
  EXPECT_EQ(closed(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(registry_.stalledBytes(), 0u);
  EXPECT_EQ(registry_.load().streams, 1u);
}

TEST_F(Registry, StalledStreamsPastTheBudgetCloseLongestFirstOnceTheLoopTurns) {
  registry_.setStalledBudget(250);
  for (int i = 0; i < 5; ++i) add();
  // Four stalls hold 400 bytes against 250: closing one leaves 300, still over, and closing two
  // leaves 200.
  for (int i = 0; i < 4; ++i) registry_.stalled(*streams_[i], false, 100);
  EXPECT_EQ(closed(), std::vector<int>{}) << "never from inside a stream's send";
  loop_.run();
  EXPECT_EQ(closed(), (std::vector<int>{0, 1}));
  EXPECT_EQ(registry_.stalledBytes(), 200u);
  EXPECT_EQ(registry_.load().streams, 3u);
}

TEST_F(Registry, ClosesAnyStreamAtRandomUntilNoneIsLeft) {
  for (int i = 0; i < 50; ++i) add();
  EXPECT_EQ(registry_.closeAny(10), 10u);
  const std::vector<int> chosen = closed();
  EXPECT_EQ(chosen.size(), 10u);
  // A fair choice of 10 from 50 gives exactly the first ten about once in ten billion runs.
  EXPECT_NE(chosen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "not at random";
  EXPECT_EQ(registry_.closeAny(100), 40u);
  EXPECT_EQ(registry_.load().streams, 0u);
}

}  // namespace
