#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/request.hpp"
#include "platform/response.hpp"

namespace platform {

using Handler = std::function<boost::asio::awaitable<void>(Response&, const Request&)>;
using PlainHandler = void (*)(Response&, const Request&);

/// Routes by path template ("/list", "/{name}") and method, after cleaning the path.
class Router {
 public:
  using Vars = std::vector<std::pair<std::string, std::string>>;

  /// What the router does with one request.
  struct Decision {
    enum class Kind { route, redirect, methodNotAllowed, notFound } kind;
    std::size_t route = 0;  ///< for `route`: its index in registration order
    Vars vars;              ///< for `route`: the variables it bound
    std::string location;   ///< for `redirect`
  };

  /// Adds a route; routes are tried in the order they were added.
  void handle(std::string_view pathTemplate, std::vector<std::string> methods, Handler handler);
  void handle(std::string_view pathTemplate, std::vector<std::string> methods,
              PlainHandler handler);
  /// Answers requests that match no route.
  void setFallback(PlainHandler handler) { fallback_ = handler; }

  Decision decide(const Request& request) const;
  boost::asio::awaitable<void> operator()(Response& response, Request& request) const;

 private:
  struct Route {
    std::vector<std::string> segments;  ///< literal text, or "{name}" for a variable
    std::vector<std::string> methods;
    Handler handler;
  };
  static bool matches(const Route& route, std::string_view path, Vars& vars);

  std::vector<Route> routes_;
  PlainHandler fallback_ = nullptr;
};

}  // namespace platform
