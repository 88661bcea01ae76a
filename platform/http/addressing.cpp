/*
 * Checks a request's Host field and target, and picks the error status when they do not hold up.
 * The Host field is judged first; then the target is sorted into one of the forms, and form and
 * method together decide. Both steps rest on one grammar: the text is split into host and port,
 * and character-level checks judge each half. Nothing is stored, and the pieces are views into the
 * caller's text, which must outlive them.
 */
#include "platform/http/addressing.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <iterator>

#include "platform/http/url.hpp"

namespace platform::addressing {

namespace http = boost::beast::http;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isUnreservedOrSubDelimiter(char c) {
  return isLetter(c) || isDigit(c) ||
         std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// reg-name: unreserved characters, sub-delimiters and percent-escapes; IPv4 addresses are such
// names too.
bool isRegisteredName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%') {
      // Both digits must lie inside the name: in "a%4" the escape starts at 1, 1 + 2 reaches the
      // size of 3, and the name is refused.
      if (i + 2 >= name.size() || !isHexDigit(name[i + 1]) || !isHexDigit(name[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!isUnreservedOrSubDelimiter(name[i])) {
      return false;
    }
  }
  return true;
}

// IPvFuture: "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" ).
bool isFutureAddress(std::string_view address) {
  if (address.size() < 4 || (address[0] != 'v' && address[0] != 'V')) return false;
  const auto dot = address.find('.');
  // A dot at 1 leaves no hex digit after the "v", and a dot at the end leaves no address; "v1.a"
  // is the shortest text that passes.
  if (dot == std::string_view::npos || dot == 1 || dot + 1 == address.size()) return false;
  for (std::size_t i = 1; i < dot; ++i) {
    if (!isHexDigit(address[i])) return false;
  }
  for (std::size_t i = dot + 1; i < address.size(); ++i) {
    if (address[i] != ':' && !isUnreservedOrSubDelimiter(address[i])) return false;
  }
  return true;
}

bool isIpv6Address(std::string_view address) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  // inet_pton reads up to a terminating zero, so the text must leave at least one byte of the
  // zeroed array unused.
  if (address.empty() || address.size() >= text.size()) return false;
  address.copy(text.data(), address.size());
  in6_addr parsed{};
  return inet_pton(AF_INET6, text.data(), &parsed) == 1;
}

// IP-literal: an IPv6 address or an IPvFuture in brackets.
bool isIpLiteral(std::string_view host) {
  if (host.size() < 2 || !host.starts_with('[') || !host.ends_with(']')) return false;
  const std::string_view inside = host.substr(1, host.size() - 2);
  return isIpv6Address(inside) || isFutureAddress(inside);
}

// A port that is absent means there was no colon; an empty one means a colon with nothing after
// it.
struct HostAndPort {
  std::string_view host;
  std::optional<std::string_view> port;
};

// Splits `uri-host [":" port]` at the colon after the host; nothing when no such colon ends it.
std::optional<HostAndPort> split(std::string_view authority) {
  // The colons of an IPv6 address stand inside its brackets, so a bracketed host ends at "]"
  // instead: "[::1]:80" gives the host "[::1]" and the port "80".
  std::size_t hostEnd = authority.find(authority.starts_with('[') ? ']' : ':');
  if (authority.starts_with('[')) {
    if (hostEnd == std::string_view::npos) return std::nullopt;
    ++hostEnd;
  }
  // Without a colon the search gives npos, which this turns into the whole text as host.
  hostEnd = std::min(hostEnd, authority.size());
  HostAndPort parts{authority.substr(0, hostEnd), std::nullopt};
  const std::string_view rest = authority.substr(hostEnd);
  if (rest.empty()) return parts;
  if (!rest.starts_with(':')) return std::nullopt;
  parts.port = rest.substr(1);
  return parts;
}

bool isUriHost(std::string_view host) {
  return host.starts_with('[') ? isIpLiteral(host) : isRegisteredName(host);
}

// An empty port passes, as in "host:", and the number's range is not checked.
bool isPort(std::string_view port) {
  for (const char c : port) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// `uri-host [":" port]` with a host that is not empty; with a port when `needsPort`.
bool isAuthority(std::string_view authority, bool needsPort) {
  const auto parts = split(authority);
  return parts && !parts->host.empty() && isUriHost(parts->host) &&
         (parts->port ? isPort(*parts->port) : !needsPort);
}

// An HTTP/1.1 request names its host once; any request that names it names a host.
bool hostFieldIsSound(const Request::Head& head) {
  // An HTTP/1.0 request may leave Host out, but one that sends it is held to the same rule as
  // HTTP/1.1: exactly one field, with a valid value.
  const auto [first, end] = head.equal_range(http::field::host);
  if (first == end) return head.version() < 11;
  return std::next(first) == end && isHostValue(first->value());
}

// The authority of an absolute-form target: what follows "scheme://" in its origin.
std::string_view authorityOf(std::string_view target) {
  // The target must have an origin, which the absolute form guarantees; with an empty one the
  // offset would wrap round to 2 and substr would throw.
  const std::string_view origin = url::split(target).origin;
  return origin.substr(origin.find("://") + 3);
}

}  // namespace

TargetForm formOf(std::string_view target) {
  if (target.starts_with('/')) return TargetForm::origin;
  if (target == "*") return TargetForm::asterisk;
  if (!url::split(target).origin.empty()) return TargetForm::absolute;
  // The port is required here, so a bare "example.com" comes out as other, not as authority.
  if (isAuthority(target, true)) return TargetForm::authority;
  return TargetForm::other;
}

// Unlike isAuthority, this lets the host be empty, so a Host field with an empty value is valid.
bool isHostValue(std::string_view value) {
  const auto parts = split(value);
  return parts && isUriHost(parts->host) && (!parts->port || isPort(*parts->port));
}

std::optional<http::status> answerToMisaddressed(const Request::Head& head) {
  if (!hostFieldIsSound(head)) return http::status::bad_request;
  const std::string_view target = head.target();
  const bool connect = head.method() == http::verb::connect;
  switch (formOf(target)) {
    // The method is not looked at here, so even a CONNECT to a path passes.
    case TargetForm::origin:
      return std::nullopt;
    case TargetForm::asterisk:
      if (head.method() == http::verb::options) return std::nullopt;
      return http::status::bad_request;
    case TargetForm::authority:
      return connect ? http::status::method_not_allowed : http::status::bad_request;
    case TargetForm::absolute:
      // The port is optional here but the host is not: an authority of ":80" gets 400, and so does
      // "user@host", since "@" is no character of a registered name.
      if (!connect && isAuthority(authorityOf(target), false)) return std::nullopt;
      return http::status::bad_request;
    case TargetForm::other:
      // For methods other than CONNECT, a target of no known form is not refused here.
      if (!connect) return std::nullopt;
      return http::status::bad_request;
  }
  return http::status::bad_request;
}

}  // namespace platform::addressing
