// Path cleaning and routing. The input is a request target, or any path for the cleaner.
#include <optional>
#include <string>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include "fuzz/property.hpp"
#include "platform/http/request.hpp"
#include "platform/http/router.hpp"
#include "platform/http/url.hpp"
#include "service.hpp"

namespace http = boost::beast::http;
using platform::Request;
using platform::Router;
namespace url = platform::url;

namespace {

// The service's own route table; only its decisions are looked at, no handler runs.
const Router& router() {
  // Built on the first call and reused for every later input in the process.
  static const Router routes = service::routes();
  return routes;
}

// The request as the server would parse it with `target` on its request line, if it would.
std::optional<Request::Parsed> requestFor(std::string_view target) {
  // The target goes in as it is, so a blank or a line break inside it can make the parser refuse
  // the head or see another target.
  const std::string head = "GET " + std::string(target) + " HTTP/1.1\r\nHost: h\r\n\r\n";
  http::request_parser<http::empty_body, Request::Fields::allocator_type> parser;
  boost::system::error_code error;
  parser.put(boost::asio::buffer(head), error);
  // The parser can also stop without an error while it waits for more bytes, hence the second
  // test.
  if (error || !parser.is_header_done()) return std::nullopt;
  return Request::Parsed::from(parser.get().base(), parser.keep_alive());
}

std::vector<std::string_view> elementsOf(std::string_view path) {
  std::vector<std::string_view> elements;
  // `<=` lets a trailing slash yield a last empty element: "a/" gives "a" and "", and an empty
  // path gives one empty element.
  for (std::size_t at = 0; at <= path.size();) {
    const auto slash = std::min(path.find('/', at), path.size());
    elements.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return elements;
}

void checkCleaning(std::string_view path) {
  const std::string clean = url::cleanPath(path);
  require(clean.starts_with('/'), "a clean path begins with a slash");
  require(url::cleanPath(clean) == clean, "the clean form of a clean path is itself");
  // Without its leading slash, "/" becomes one empty element, which passes below because it is
  // also the last.
  const auto elements = elementsOf(std::string_view(clean).substr(1));
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const bool last = i + 1 == elements.size();
    require(!elements[i].empty() || last, "a clean path has no empty element");
    require(elements[i] != "." && elements[i] != "..", "a clean path has no dot elements");
  }
  // For the input "a", "/../a" and "/a" must clean to the same path.
  require(url::cleanPath("/../" + std::string(path)) == url::cleanPath("/" + std::string(path)),
          "cleaning never climbs above the root");
  // The root is left out because it ends with a slash even when the path given did not.
  if (clean != "/") {
    require(clean.ends_with('/') == path.ends_with('/'), "a trailing slash is kept, and only it");
  }
}

void checkSplit(std::string_view target) {
  const url::Target parts = url::split(target);
  std::string whole = std::string(parts.origin) + std::string(parts.path);
  // An empty query still puts its "?" back, while an absent one adds nothing, so "/a?" and "/a"
  // stay distinct.
  if (parts.query) whole += "?" + std::string(*parts.query);
  require(whole == target, "the parts of a target make up the target");
}

void checkRouting(std::string_view target) {
  const auto parsed = requestFor(target);
  if (!parsed) return;
  const Request request(*parsed);
  const Router::Decision decision = router().decide(request);
  if (decision.kind != Router::Decision::Kind::redirect) {
    require(url::cleanPath(request.path()) == request.path(), "only clean paths are routed");
    if (decision.kind == Router::Decision::Kind::route && decision.route == "/{frameSource}") {
      const std::string_view name = decision.vars.at(0).value;
      // For the path "/coin" the variable must be "coin": the whole path after the slash, with
      // nothing cut off or decoded further.
      require(!name.empty() && name.find('/') == std::string_view::npos &&
                  "/" + std::string(name) == request.path(),
              "a variable binds one whole segment");
    }
    return;
  }
  for (const char c : decision.location) {
    // As a signed char, a byte from 0x80 up would be negative and fail the comparison with 0x20.
    const auto byte = static_cast<unsigned char>(c);
    require(byte > 0x20 && byte != 0x7f, "a Location holds no blank or control byte");
  }
  require(url::split(decision.location).query == request.targetParts().query,
          "a redirect keeps the query as sent");
  // Feeds the Location back through the same parser and router, as a client following it would,
  // which rules out redirect loops.
  const auto followed = requestFor(decision.location);
  require(followed.has_value(), "a Location is a valid request target");
  require(router().decide(Request(*followed)).kind != Router::Decision::Kind::redirect,
          "a redirect leads to no further redirect");
  require(Request(*followed).path() == url::cleanPath(request.path()),
          "a redirect leads to the clean path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = bytesOf(data, size);
  // The same bytes serve as a path and as a target; only the routing check skips input that does
  // not parse as a request.
  checkCleaning(input);
  checkSplit(input);
  checkRouting(input);
  return 0;
}
