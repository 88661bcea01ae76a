/*
 * Works in two steps: `decide` picks what to do with a request, and the call operator carries it
 * out on the response. Templates are cut into segments when a route is added, so matching walks
 * the request path beside them, one segment at a time. A path that is not clean is redirected
 * before any route is tried; after that the first route fitting both path and method wins.
 */
#include "platform/http/router.hpp"

#include <algorithm>

#include "platform/http/response.hpp"
#include "platform/http/url.hpp"

namespace platform {

namespace {

// The segments of a path after its leading slash: "/a/b" has "a" and "b", "/" one empty one.
std::vector<std::string> segmentsOf(std::string_view path) {
  std::vector<std::string> segments;
  if (path.starts_with('/')) path.remove_prefix(1);
  for (;;) {
    const auto slash = path.find('/');
    // Without a slash `find` gives npos and `substr` takes all that is left. A trailing slash
    // therefore leaves an empty last segment: "/a/" has "a" and "", and so differs from "/a".
    segments.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    path.remove_prefix(slash + 1);
  }
}

bool isVariable(std::string_view segment) {
  // A name needs at least one character, so "{}" is literal text.
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// The request target with its path replaced by the clean one: origin and query as sent.
std::string redirectLocation(const Request& request, std::string_view cleanPath) {
  const url::Target target = request.targetParts();
  std::string location(target.origin);
  location += url::percentEncodePath(cleanPath);
  // A query that is present but empty keeps its "?".
  if (target.query) {
    location += '?';
    location += *target.query;
  }
  return location;
}

}  // namespace

void Router::handle(std::string_view pathTemplate, std::vector<std::string> methods,
                    RouteHandler handler) {
  routes_.push_back({std::string(pathTemplate), segmentsOf(pathTemplate), std::move(methods),
                     std::move(handler)});
}

// Whether the whole path matches the route's template, segment by segment; if so, `vars` holds
// what its variables bound.
bool Router::matches(const Route& route, std::string_view path, Vars& vars) {
  if (!path.starts_with('/')) return false;
  path.remove_prefix(1);
  Vars bound;
  for (std::size_t i = 0; i < route.segments.size(); ++i) {
    const auto slash = path.find('/');
    const bool last = i + 1 == route.segments.size();
    // Path and template must end at the same step. For "/a/{x}", the path "/a" has no slash left
    // at i = 0 though a segment is still to come, and "/a/b/c" still has one at i = 1; both fail.
    if (last != (slash == std::string_view::npos)) return false;
    const std::string_view segment = path.substr(0, slash);
    const std::string_view expected = route.segments[i];
    if (isVariable(expected)) {
      // A variable never binds nothing, so "/{name}" does not match "/".
      if (segment.empty()) return false;
      bound.push_back({expected.substr(1, expected.size() - 2), segment});
    } else if (segment != expected) {
      return false;
    }
    if (!last) path.remove_prefix(slash + 1);
  }
  // Filled only on a full match; a failed one leaves the caller's `vars` as they were.
  vars = std::move(bound);
  return true;
}

Router::Decision Router::decide(const Request& request) const {
  const std::string& path = request.path();
  const std::string_view method = request.method();
  // Cleaning a clean path changes nothing, so a path in the form named by the redirect passes this
  // test.
  if (std::string clean = url::cleanPath(path); clean != path) {
    return {Decision::Kind::redirect, {}, {}, redirectLocation(request, clean)};
  }
  bool pathMatched = false;
  for (const Route& route : routes_) {
    Vars vars;
    if (!matches(route, path, vars)) continue;
    if (std::find(route.methods.begin(), route.methods.end(), method) != route.methods.end()) {
      // The decision refers to the template and handler inside `routes_`. Adding a route may move
      // them, so no decision may be kept across `handle`.
      return {Decision::Kind::route, route.pathTemplate, std::move(vars), {}, &route.handler};
    }
    // The search goes on, since a later route may have the same path with other methods. 405 is
    // left for when none of them takes this one.
    pathMatched = true;
  }
  return {pathMatched ? Decision::Kind::methodNotAllowed : Decision::Kind::notFound, {}, {}, {}};
}

void Router::operator()(Response& response, const Request& request) const {
  const Decision decision = decide(request);
  switch (decision.kind) {
    case Decision::Kind::route:
      (*decision.handler)(response, request.withVars(decision.vars));
      break;
    case Decision::Kind::redirect:
      response.setHeader("Location", decision.location);
      response.status(301);
      break;
    case Decision::Kind::methodNotAllowed:
      response.status(405);
      break;
    case Decision::Kind::notFound:
      // Reached only when no template fits the path: a wrong method gets its 405 without asking
      // the fallback.
      if (fallback_)
        fallback_(response, request);
      else
        response.status(404);
      break;
  }
}

}  // namespace platform
