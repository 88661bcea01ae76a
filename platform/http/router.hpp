#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/request.hpp"
#include "platform/http/response.hpp"

namespace platform {

/// Routes by path template ("/list", "/{name}") and method, after cleaning the path.
class Router {
 public:
  /// Answers one routed request. A stream handler (a coroutine returning `StreamTask`) is one
  /// too: it runs until it has begun its stream, which then goes on by itself.
  using RouteHandler = std::function<void(Response&, const Request&)>;
  using Vars = std::vector<std::pair<std::string, std::string>>;

  /// What the router does with one request.
  struct Decision {
    enum class Kind { route, redirect, methodNotAllowed, notFound } kind;
    std::size_t route = 0;  ///< for `route`: its index in registration order
    Vars vars;              ///< for `route`: the variables it bound
    std::string location;   ///< for `redirect`
  };

  /// Adds a route; routes are tried in the order they were added.
  void handle(std::string_view pathTemplate, std::vector<std::string> methods,
              RouteHandler handler);
  /// Answers requests that match no route.
  void setFallback(RouteHandler handler) { fallback_ = std::move(handler); }

  Decision decide(const Request& request) const;
  void operator()(Response& response, Request& request) const;

 private:
  struct Route {
    std::vector<std::string> segments;  ///< literal text, or "{name}" for a variable
    std::vector<std::string> methods;
    RouteHandler handler;
  };
  static bool matches(const Route& route, std::string_view path, Vars& vars);

  std::vector<Route> routes_;
  RouteHandler fallback_;
};

}  // namespace platform
