#pragma once

#include <chrono>
#include <functional>

#include "platform/http/socket.hpp"

namespace platform {

class Request;
class Response;

/// Answers one request; it runs on the connection's loop and must not block it.
using RequestHandler = std::function<void(Response&, const Request&)>;

/// One client's connection while its requests are read and answered on its loop.
struct Connection {
  explicit Connection(Socket socket) : socket(std::move(socket)) {}

  Socket socket;
  // Its place among the connections of its loop that wait for a request.
  Connection* older = nullptr;
  Connection* newer = nullptr;
  std::chrono::steady_clock::time_point waitingSince{};
  bool waiting = false;
  /// Chosen to make room: it closes once a request already read, if any, is answered.
  bool closedForRoom = false;
};

}  // namespace platform
