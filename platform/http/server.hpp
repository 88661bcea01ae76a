#pragma once

#include <string>

#include "platform/http/connection_loop.hpp"
#include "platform/http/head_budget.hpp"
#include "platform/http/limits.hpp"

namespace platform {

/// Serves HTTP/1.0 and HTTP/1.1 on every IPv4 and IPv6 address, one task per connection, with
/// no time limits, on one event loop per core the process may run on.
class HttpServer {
 public:
  explicit HttpServer(RequestHandler handler) : handler_(std::move(handler)) {}

  /// Listens on `port` and serves until serving fails; returns the failure's text.
  std::string listenAndServe(unsigned short port);

 private:
  RequestHandler handler_;
  HeadBudget headBudget_{limits::headBudgetBytes};
};

}  // namespace platform
