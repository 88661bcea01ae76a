#include "platform/http/router.hpp"

#include <algorithm>

#include "platform/http/url.hpp"

namespace platform {

namespace {

std::vector<std::string> segmentsOf(std::string_view path) {
  std::vector<std::string> segments;
  if (path.starts_with('/')) path.remove_prefix(1);
  for (;;) {
    const auto slash = path.find('/');
    segments.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    path.remove_prefix(slash + 1);
  }
}

bool isVariable(std::string_view segment) {
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// The request target with its path replaced by the clean one: origin and query as sent.
std::string redirectLocation(const Request& request, std::string_view cleanPath) {
  const url::Target target = request.targetParts();
  std::string location(target.origin);
  location += url::percentEncodePath(cleanPath);
  if (target.query) {
    location += '?';
    location += *target.query;
  }
  return location;
}

}  // namespace

void Router::handle(std::string_view pathTemplate, std::vector<std::string> methods,
                    RouteHandler handler) {
  routes_.push_back({segmentsOf(pathTemplate), std::move(methods), std::move(handler)});
}

bool Router::matches(const Route& route, std::string_view path, Vars& vars) {
  if (!path.starts_with('/')) return false;
  const std::vector<std::string> segments = segmentsOf(path);
  if (segments.size() != route.segments.size()) return false;
  Vars bound;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string& expected = route.segments[i];
    if (isVariable(expected)) {
      if (segments[i].empty()) return false;
      bound.emplace_back(expected.substr(1, expected.size() - 2), segments[i]);
    } else if (segments[i] != expected) {
      return false;
    }
  }
  vars = std::move(bound);
  return true;
}

Router::Decision Router::decide(const Request& request) const {
  const std::string& path = request.path();
  const std::string_view method = request.method();
  if (std::string clean = url::cleanPath(path); clean != path) {
    return {Decision::Kind::redirect, 0, {}, redirectLocation(request, clean)};
  }
  bool pathMatched = false;
  for (std::size_t index = 0; index < routes_.size(); ++index) {
    Vars vars;
    if (!matches(routes_[index], path, vars)) continue;
    const auto& methods = routes_[index].methods;
    if (std::find(methods.begin(), methods.end(), method) != methods.end()) {
      return {Decision::Kind::route, index, std::move(vars), {}};
    }
    pathMatched = true;
  }
  return {pathMatched ? Decision::Kind::methodNotAllowed : Decision::Kind::notFound, 0, {}, {}};
}

void Router::operator()(Response& response, Request& request) const {
  Decision decision = decide(request);
  switch (decision.kind) {
    case Decision::Kind::route:
      request.setVars(std::move(decision.vars));
      routes_[decision.route].handler(response, request);
      break;
    case Decision::Kind::redirect:
      response.setHeader("Location", decision.location);
      response.status(301);
      break;
    case Decision::Kind::methodNotAllowed:
      response.status(405);
      break;
    case Decision::Kind::notFound:
      if (fallback_)
        fallback_(response, request);
      else
        response.status(404);
      break;
  }
}

}  // namespace platform
