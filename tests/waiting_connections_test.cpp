// Which connections waiting for a request close to make room: the longest waiting, never one
// whose request is arriving (bytes unread, or it began to wait a moment ago).
#include "platform/http/waiting_connections.hpp"

#include <memory>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using platform::Connection;
using platform::WaitingConnections;
using namespace std::chrono_literals;

// A connection waiting `waited`, its client's end kept open; `sent` has arrived unread.
struct Waiter {
  std::string_view sent;
  std::chrono::milliseconds waited;
};

class WaitingConnectionsTest : public ::testing::Test {
 protected:
  ~WaitingConnectionsTest() override {
    for (auto& connection : connections_) WaitingConnections::of(loop_).remove(*connection);
  }

  void add(const Waiter& waiter) {
    tcp::socket client(loop_);
    client.connect(listener_.local_endpoint());
    platform::Socket accepted(loop_);
    listener_.accept(accepted);
    auto connection = std::make_unique<Connection>(std::move(accepted));
    if (!waiter.sent.empty()) asio::write(client, asio::buffer(waiter.sent));
    WaitingConnections::of(loop_).add(*connection);
    connection->waitingSince = WaitingConnections::Clock::now() - waiter.waited;
    clients_.push_back(std::move(client));
    connections_.push_back(std::move(connection));
  }

  // Which connections were chosen, in the order added.
  std::vector<bool> chosen() const {
    std::vector<bool> closed;
    for (const auto& connection : connections_) closed.push_back(connection->closedForRoom);
    return closed;
  }

  asio::io_context loop_;
  tcp::acceptor listener_{loop_, {asio::ip::address_v4::loopback(), 0}};
  std::vector<tcp::socket> clients_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

TEST_F(WaitingConnectionsTest, ClosesTheLongestWaitingButNoneWhoseRequestIsArriving) {
  add({"", 5s});
  add({"GET / HTTP/1.1\r\n", 4s});  // bytes unread: the loop is about to read them
  add({"", 3s});
  add({"", 10ms});  // its request may be on the way
  EXPECT_EQ(WaitingConnections::of(loop_).closeLongestWaiting(4), 2u);
  EXPECT_EQ(chosen(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(WaitingConnectionsTest, ClosesNoMoreThanAsked) {
  for (int i = 0; i < 3; ++i) add({"", 1s});
  EXPECT_EQ(WaitingConnections::of(loop_).closeLongestWaiting(2), 2u);
  EXPECT_EQ(chosen(), (std::vector<bool>{true, true, false}));
}

}  // namespace
