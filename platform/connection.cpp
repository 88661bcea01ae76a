#include "platform/connection.hpp"

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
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
  asio::steady_timer deadline(connection->socket.get_executor(), 1s);
  deadline.async_wait([connection](boost::system::error_code error) {
    if (!error) connection->socket.cancel();
  });
  for (std::size_t drained = 0; drained < (1u << 20);) {
    auto [error, size] = co_await connection->socket.async_read_some(
        discardBuffer(), asio::as_tuple(asio::use_awaitable));
    if (error) break;
    drained += size;
  }
  deadline.cancel();
  connection->socket.close(ignored);
}

}  // namespace platform
