#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/request.hpp"

namespace platform {

class Response;

/// Routes by path template ("/list", "/{name}") and method, after cleaning the path.
class Router {
 public:
  /// Answers one routed request, whose variables are those its route bound. A stream handler
  /// (a coroutine returning `StreamTask`) is one too: it runs until it has begun its stream,
  /// which then goes on by itself.
  using RouteHandler = std::function<void(Response&, const Request&)>;
  using Vars = std::vector<Request::Var>;

  /// What the router does with one request. Its views are valid while the router and the
  /// request are.
  struct Decision {
    enum class Kind { route, redirect, methodNotAllowed, notFound } kind;
    std::string_view route;                 ///< for `route`: the template of the route that matched
    Vars vars;                              ///< for `route`: what its variables bound
    std::string location;                   ///< for `redirect`
    const RouteHandler* handler = nullptr;  ///< for `route`
  };

  /// Adds a route; routes are tried in the order they were added.
  void handle(std::string_view pathTemplate, std::vector<std::string> methods,
              RouteHandler handler);
  /// Answers requests that match no route.
  void setFallback(RouteHandler handler) { fallback_ = std::move(handler); }

  Decision decide(const Request& request) const;
  void operator()(Response& response, const Request& request) const;

 private:
  struct Route {
    std::string pathTemplate;
    std::vector<std::string> segments;  ///< literal text, or "{name}" for a variable
    std::vector<std::string> methods;
    RouteHandler handler;
  };
  static bool matches(const Route& route, std::string_view path, Vars& vars);

  std::vector<Route> routes_;
  RouteHandler fallback_;
};

}  // namespace platform
