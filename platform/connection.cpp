#include "platform/connection.hpp"

#include <array>
#include <chrono>

namespace platform {

namespace asio = boost::asio;
using namespace std::chrono_literals;

asio::mutable_buffer discardBuffer() {
  thread_local std::array<char, 16384> discarded;
  return asio::buffer(discarded);
}

asio::awaitable<void> closeGracefully(std::shared_ptr<Connection> connection) {
  boost::system::error_code ignored;
  connection->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  Timer deadline(connection->socket.get_executor(), 1s);
  // The drain may end, and close the socket, after the deadline has already fired: cancelling
  // a closed socket then fails, which must not throw out of the loop.
  deadline.async_wait([connection](boost::system::error_code error) {
    boost::system::error_code ignored;
    if (!error) connection->socket.cancel(ignored);
  });
  for (std::size_t drained = 0; drained < (1u << 20);) {
    auto [error, size] = co_await connection->socket.async_read_some(discardBuffer());
    if (error) break;
    drained += size;
  }
  deadline.cancel();
  connection->socket.close(ignored);
}

}  // namespace platform
