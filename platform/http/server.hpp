#pragma once

#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "platform/http/head_budget.hpp"
#include "platform/http/socket.hpp"

namespace platform {

class Request;
class Response;

/// Serves HTTP/1.0 and HTTP/1.1 on every IPv4 and IPv6 address, one task per connection, with
/// no time limits, on one event loop per core the process may run on.
class HttpServer {
 public:
  /// Answers one request; it runs on the connection's loop and must not block it.
  using RequestHandler = std::function<void(Response&, const Request&)>;

  /// The longest request head (request line and headers) accepted; longer ones get 431.
  static constexpr std::size_t maxHeadBytes = (1u << 20) + 4096;
  /// A request body up to this size is read and dropped, keeping the connection in step;
  /// past it the connection is closed after the reply.
  static constexpr std::size_t maxDiscardedBody = 256 * 1024;
  /// What all requests not yet answered may hold together (heads being read, their parsed
  /// fields, replies being written): room for sixty heads of the longest kind at once, and a
  /// small part of any host's memory.
  static constexpr std::size_t headBudgetBytes = 64u << 20;
  /// Every connection's socket buffers, which the kernel doubles for its own bookkeeping and
  /// would otherwise grow to megabytes for a client that sends or reads nothing: room for many
  /// replies that are not streams and for a head to arrive at speed. A stream sets its own
  /// send buffer.
  static constexpr int socketBufferBytes = 64 * 1024;
  /// Descriptors held back so that clients can be accepted and answered when the process has
  /// run out, while room is made for them.
  static constexpr std::size_t reservedDescriptors = 16;

  explicit HttpServer(RequestHandler handler) : handler_(std::move(handler)) {}

  /// Listens on `port` and serves until serving fails; returns the failure's text.
  std::string listenAndServe(unsigned short port);

 private:
  RequestHandler handler_;
  HeadBudget headBudget_{headBudgetBytes};
};

/// Serves one accepted connection until it closes: the task the server runs per connection.
boost::asio::awaitable<void> serveConnection(Socket socket,
                                             const HttpServer::RequestHandler& handler,
                                             HeadBudget& headBudget);

}  // namespace platform
