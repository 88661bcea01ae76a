#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>

#include "platform/http/head_budget.hpp"
#include "platform/http/url.hpp"

namespace platform {

/// One request as handlers see it: method, target and its parts, headers and route variables.
class Request {
 public:
  /// The parsed fields live in the field arena of the connection they came from.
  using Fields = boost::beast::http::basic_fields<HeadAllocator<char>>;
  using Head = boost::beast::http::request_header<Fields>;

  /// Nothing when the target's path holds a malformed percent-escape.
  static std::optional<Request> from(Head head, bool keepAlive);

  std::string_view method() const { return head_.method_string(); }
  std::string_view target() const { return target_; }
  /// HTTP version times ten: 10 or 11.
  unsigned version() const { return head_.version(); }
  /// The path, percent-decoded.
  const std::string& path() const { return path_; }
  url::Target targetParts() const { return url::split(target_); }
  /// The first value of a header, or empty.
  std::string_view header(std::string_view name) const;
  /// Every value of a header, in order, joined by commas into one list.
  std::string headerList(std::string_view name) const;
  /// Whether the client asked to keep the connection open after the reply.
  bool keepAlive() const { return keepAlive_; }

  /// A variable the route bound, or empty.
  std::string_view var(std::string_view name) const;
  void setVars(std::vector<std::pair<std::string, std::string>> vars) { vars_ = std::move(vars); }

 private:
  Request(Head head, bool keepAlive);

  Head head_;
  std::string target_;
  std::string path_;
  bool keepAlive_;
  std::vector<std::pair<std::string, std::string>> vars_;
};

}  // namespace platform
