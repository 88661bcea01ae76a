#include "platform/http/connection_loop.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/status.hpp>
#include <fmt/format.h>

#include "platform/base/discard.hpp"
#include "platform/base/standard_error.hpp"
#include "platform/http/limits.hpp"
#include "platform/http/request.hpp"
#include "platform/http/request_checks.hpp"
#include "platform/http/request_reader.hpp"
#include "platform/http/response.hpp"
#include "platform/http/waiting_connections.hpp"

namespace platform {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

asio::awaitable<void> send(Connection& connection, http::status status) {
  co_await asio::async_write(connection.socket, asio::buffer(refusal(status)));
}

bool isOptionsAsterisk(const Request& request) {
  return request.method() == "OPTIONS" && request.target() == "*";
}

// What a request comes to once its handler has run.
struct Answer {
  static Answer refused(http::status status) { return {status, false, {}, false}; }

  std::optional<http::status> refusal;
  bool streaming;     ///< a stream has the connection now
  std::string reply;  ///< else the reply, whole
  bool keepsConnection;
};

// Answers the head just read. Nothing here waits, and the request is gone, its fields with it,
// when this returns: a client that reads its reply slowly holds only the reply.
Answer answer(Connection& connection, RequestReader& reader, const RequestHandler& handler) {
  auto& head = reader.parser().get().base();
  if (const auto refusal = request_checks::answerToUnservable(head))
    return Answer::refused(*refusal);
  const bool keepAlive = request_checks::keepsAlive(reader.parser());
  const std::optional<Request::Parsed> parsed = Request::Parsed::from(std::move(head), keepAlive);
  if (!parsed) return Answer::refused(http::status::bad_request);
  const Request request(*parsed);
  Response response(connection, request);
  if (isOptionsAsterisk(request)) {
    response.status(200);
  } else {
    handler(response, request);
  }
  if (response.streaming()) return {std::nullopt, true, {}, false};
  std::string reply = response.finish();
  return {std::nullopt, false, std::move(reply), response.keepsConnection()};
}

// Sends a reply, held on the connection's account while it is written; one the budget has no
// room for is refused like a head too large. Whether the connection is still usable.
asio::awaitable<bool> send(Connection& connection, HeadAccount& account, std::string reply) {
  if (!account.hold(reply.size())) {
    co_await send(connection, http::status::request_header_fields_too_large);
    co_return false;
  }
  auto [error, size] = co_await asio::async_write(connection.socket, asio::buffer(reply));
  account.release(reply.size());
  co_return !error;
}

// Half-closes, then reads what the client still sends for a moment before closing, so that
// unread input does not turn the close into a reset that destroys the reply in flight.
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
  const std::span<char> sink = discardBuffer();
  for (std::size_t drained = 0; drained < (1u << 20);) {
    auto [error, size] =
        co_await connection->socket.async_read_some(asio::buffer(sink.data(), sink.size()));
    if (error) break;
    drained += size;
  }
  deadline.cancel();
  connection->socket.close(ignored);
}

// One connection from accept to close: read a request, answer it, and again while the
// connection stays usable.
asio::awaitable<void> serveRequests(std::shared_ptr<Connection> connection,
                                    const RequestHandler& handler, HeadBudget& headBudget) {
  RequestReader reader(connection->socket, limits::maxHeadBytes, headBudget);
  WaitingConnections& waiting = WaitingConnections::of(connection->socket.get_executor().context());
  for (bool first = true;; first = false) {
    boost::system::error_code error;
    bool inStep = true;
    {
      // From the end of one reply to the next whole head, the client owes the next move.
      const Waiting waits(waiting, *connection);
      inStep = first || co_await reader.discardBody(limits::maxDiscardedBody);
      if (inStep) error = co_await reader.readHead();
    }
    if (connection->closedForRoom && (!inStep || error)) {
      // Closed to make room while nothing of a request had come: its descriptor goes at once.
      connection->socket.close(error);
      co_return;
    }
    if (!inStep) break;
    if (error) {
      if (const auto refusal = request_checks::answerToUnreadable(error))
        co_await send(*connection, *refusal);
      break;
    }
    Answer answered = answer(*connection, reader, handler);
    if (answered.streaming) co_return;
    if (answered.refusal) {
      co_await send(*connection, *answered.refusal);
      break;
    }
    if (!co_await send(*connection, reader.account(), std::move(answered.reply))) break;
    if (!answered.keepsConnection || connection->closedForRoom) break;
  }
  co_await closeGracefully(connection);
}

}  // namespace

asio::awaitable<void> serveConnection(Socket socket, const RequestHandler& handler,
                                      HeadBudget& headBudget) {
  co_await serveRequests(std::make_shared<Connection>(std::move(socket)), handler, headBudget);
}

void spawnConnection(Socket socket, asio::io_context& loop, const RequestHandler& handler,
                     HeadBudget& headBudget) {
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  asio::co_spawn(loop, serveConnection(std::move(socket), handler, headBudget),
                 [](std::exception_ptr problem) {
                   if (!problem) return;
                   try {
                     std::rethrow_exception(problem);
                   } catch (const std::exception& exception) {
                     standard_error::diagnostic(
                         "http", fmt::format("connection failed: {}", exception.what()));
                   }
                 });
}

}  // namespace platform
