#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>

#include "platform/http/head_budget.hpp"
#include "platform/http/url.hpp"

namespace platform {

/// One request as handlers see it: method, target and its parts, headers, and the variables its
/// route bound. It refers to the request as the HTTP layer parsed it, which lives while the
/// request is answered, so a route hands its handler a copy with the route's variables added.
class Request {
 public:
  /// The parsed fields live in the field arena of the connection they came from.
  using Fields = boost::beast::http::basic_fields<HeadAllocator<char>>;
  using Head = boost::beast::http::request_header<Fields>;

  /// A variable a route's template bound: its name and the path segment it matched.
  struct Var {
    std::string_view name;
    std::string_view value;
    bool operator==(const Var&) const = default;
  };

  /// What the HTTP layer parsed of one request, kept while the request is answered.
  class Parsed {
   public:
    /// Nothing when the target's path holds a malformed percent-escape.
    static std::optional<Parsed> from(Head head, bool keepAlive);

   private:
    friend class Request;
    Parsed(Head head, bool keepAlive);

    Head head_;
    std::string target_;
    std::string path_;
    bool keepAlive_;
  };

  explicit Request(const Parsed& parsed) : parsed_(&parsed) {}

  std::string_view method() const { return parsed_->head_.method_string(); }
  std::string_view target() const { return parsed_->target_; }
  /// HTTP version times ten: 10 or 11.
  unsigned version() const { return parsed_->head_.version(); }
  /// The path, percent-decoded.
  const std::string& path() const { return parsed_->path_; }
  url::Target targetParts() const { return url::split(parsed_->target_); }
  /// The first value of a header, or empty.
  std::string_view header(std::string_view name) const;
  /// Every value of a header, in order, joined by commas into one list.
  std::string headerList(std::string_view name) const;
  /// Whether the client asked to keep the connection open after the reply.
  bool keepAlive() const { return parsed_->keepAlive_; }

  /// A variable the route bound, or empty.
  std::string_view var(std::string_view name) const;
  /// This request with the variables its route bound; they must outlive the copy.
  Request withVars(std::span<const Var> vars) const {
    Request routed = *this;
    routed.vars_ = vars;
    return routed;
  }

 private:
  const Parsed* parsed_;
  std::span<const Var> vars_;
};

}  // namespace platform
