// A stream's connection on one end of a socket pair, driven by handlers written for each case:
// what reaches the other end, a send that waits for room, a client that goes while one waits,
// a write that fails, and the body's end however the handler returns, at once or once there is
// room.
#include "platform/stream/stream_connection.hpp"

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "platform/stream/stream.hpp"
#include "tests/support/socket_pair.hpp"
#include "tests/support/wire.hpp"

namespace {

using platform::BodyForm;
using platform::Framing;
using platform::Stream;
using platform::StreamTask;
using namespace std::chrono_literals;

constexpr std::string_view head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

struct Frame {
  std::string bytes;
  std::string_view sent() const { return bytes; }
  std::string_view deflated() const { return {}; }
};

// A frame larger than any send buffer a socket may have: twice what the kernel lets one be set
// to, which it doubles.
std::string largerThanAnySendBuffer() {
  std::size_t most = 4 << 20;
  std::ifstream("/proc/sys/net/core/wmem_max") >> most;
  return std::string(4 * most + 1, 'x');
}

// Says when the handler's coroutine frame is destroyed.
struct Flag {
  bool& raised;
  ~Flag() { raised = true; }
};

struct Seen {
  bool ended = false;          ///< the task is gone
  bool goneAfterWait = false;  ///< what clientGone() said once the wait was over
  int framesSent = 0;
};

StreamTask play(boost::asio::io_context& loop, int fd, std::vector<Frame> frames, Seen& seen) {
  const Flag ended{seen.ended};
  Stream stream = co_await platform::beginStream(loop, fd, std::string(head), {Framing::chunked});
  for (const Frame& frame : frames) {
    co_await stream.send(frame);
    ++seen.framesSent;
    seen.goneAfterWait = stream.clientGone();
  }
}

class Connection : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pair_.made()); }

  // Reads what has come so far, running the loop meanwhile, until the other end sees the
  // connection close or `limit` passes.
  std::string readUntilClosed(std::chrono::milliseconds limit = 2s) {
    std::string received;
    const auto end = support::Clock::now() + limit;
    char buffer[65536];
    while (support::Clock::now() < end) {
      loop_.restart();
      loop_.run_for(2ms);
      ssize_t size;
      while ((size = read(theirs_, buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(size));
      }
      if (size == 0) return received;
    }
    ADD_FAILURE() << "the connection did not close";
    return received;
  }

  // The frames of a chunked body, read whole, after the head.
  static std::vector<std::string> chunksOf(std::string received) {
    support::Wire wire(std::move(received));
    const auto reply = wire.head();
    EXPECT_TRUE(reply) << "no head first";
    std::vector<std::string> chunks;
    while (const auto chunk = wire.chunk()) {
      if (chunk->empty()) {
        EXPECT_EQ(wire.buffered(), "") << "bytes after the last chunk";
        return chunks;
      }
      chunks.push_back(*chunk);
    }
    ADD_FAILURE() << "no last chunk; " << wire.malformed();
    return chunks;
  }

  boost::asio::io_context loop_;
  support::SocketPair pair_;
  const int ours_ = pair_.release(0);  ///< the stream's, which it closes
  const int theirs_ = pair_.end(1);
};

TEST_F(Connection, SendsTheHeadWithTheFirstFrameEachFrameAChunkAndEndsTheBody) {
  Seen seen;
  play(loop_, ours_, {{"one"}, {"two"}}, seen);
  EXPECT_EQ(seen.framesSent, 2) << "small frames go at once";
  EXPECT_TRUE(seen.ended) << "nothing waits, so nothing is kept";
  const std::string received = readUntilClosed();
  EXPECT_TRUE(received.starts_with(std::string(head) + "3\r\none\r\n"));
  EXPECT_EQ(chunksOf(received), (std::vector<std::string>{"one", "two"}));
}

TEST_F(Connection, AStreamWithNoFrameStillSendsItsHeadAndAnEmptyBody) {
  Seen seen;
  play(loop_, ours_, {}, seen);
  EXPECT_EQ(readUntilClosed(), std::string(head) + "0\r\n\r\n");
}

TEST_F(Connection, AFrameTheSocketHasNoRoomForWaitsAndTheNextFollowsWhole) {
  Seen seen;
  const Frame large{largerThanAnySendBuffer()};
  play(loop_, ours_, {large, {"after"}}, seen);
  EXPECT_EQ(seen.framesSent, 0) << "the handler waits for room";
  EXPECT_FALSE(seen.ended);
  const std::string received = readUntilClosed(5s);
  EXPECT_EQ(seen.framesSent, 2);
  EXPECT_FALSE(seen.goneAfterWait);
  EXPECT_TRUE(seen.ended);
  const auto chunks = chunksOf(received);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_TRUE(chunks[0] == large.bytes) << "the large frame arrived cut or changed";
  EXPECT_EQ(chunks[1], "after");
}

TEST_F(Connection, AClientThatGoesWhileTheHandlerWaitsForRoomEndsTheWaitAndTheStream) {
  Seen seen;
  play(loop_, ours_, {{largerThanAnySendBuffer()}, {"dropped"}}, seen);
  ASSERT_EQ(seen.framesSent, 0);
  // Its input ends, and it reads nothing: no write fails, nor does room come.
  shutdown(theirs_, SHUT_WR);
  for (int i = 0; i < 100 && !seen.ended; ++i) loop_.run_one_for(20ms);
  EXPECT_EQ(seen.framesSent, 2) << "the wait ends, and later frames are dropped at once";
  EXPECT_TRUE(seen.goneAfterWait);
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(fcntl(ours_, F_GETFD), -1) << "the stream's socket is still open";
}

// Fills the socket's send buffer from outside, as frames the client has not read would.
std::size_t fillSendBuffer(int fd) {
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t sent; (sent = ::send(fd, filler.data(), filler.size(), MSG_DONTWAIT)) > 0;) {
    filled += static_cast<std::size_t>(sent);
  }
  return filled;
}

StreamTask endWhenFull(boost::asio::io_context& loop, int fd, std::size_t& filled, Seen& seen) {
  const Flag ended{seen.ended};
  Stream stream = co_await platform::beginStream(loop, fd, std::string(head), {Framing::chunked});
  const Frame one{"one"};
  co_await stream.send(one);
  ++seen.framesSent;
  filled = fillSendBuffer(fd);
  co_await stream.sleep(1ms);
}

TEST_F(Connection, ABodysEndWithNoRoomWaitsForItWithItsTaskKept) {
  Seen seen;
  std::size_t filled = 0;
  endWhenFull(loop_, ours_, filled, seen);
  for (int i = 0; i < 100 && !seen.ended; ++i) loop_.run_one_for(20ms);
  ASSERT_TRUE(seen.ended);
  ASSERT_GT(filled, 0u);
  EXPECT_NE(fcntl(ours_, F_GETFD), -1) << "the socket closed before the body's end was sent";
  const std::string received = readUntilClosed();
  EXPECT_EQ(received, std::string(head) + "3\r\none\r\n" + std::string(filled, 'f') + "0\r\n\r\n");
  EXPECT_EQ(fcntl(ours_, F_GETFD), -1) << "the socket is still open";
}

StreamTask playOnAfterAFailedWrite(boost::asio::io_context& loop, int fd, int peer, Seen& seen) {
  const Flag ended{seen.ended};
  Stream stream = co_await platform::beginStream(loop, fd, std::string(head), {Framing::chunked});
  const Frame one{"one"};
  const Frame fails{"fails"};
  const Frame dropped{"dropped"};
  co_await stream.send(one);
  ::close(peer);
  co_await stream.send(fails);
  seen.goneAfterWait = stream.clientGone();
  while (!stream.clientGone()) {
    co_await stream.send(dropped);
    ++seen.framesSent;
    co_await stream.sleep(1ms);
  }
}

TEST_F(Connection, AFailedWriteDropsFramesUntilTheClientIsSeenToGo) {
  Seen seen;
  playOnAfterAFailedWrite(loop_, ours_, pair_.release(1), seen);
  EXPECT_FALSE(seen.goneAfterWait) << "a failed write alone says nothing of the client";
  for (int i = 0; i < 100 && !seen.ended; ++i) loop_.run_one_for(20ms);
  EXPECT_TRUE(seen.ended);
  EXPECT_GE(seen.framesSent, 1);
  EXPECT_EQ(fcntl(ours_, F_GETFD), -1) << "the socket is still open";
}

}  // namespace
