/*
 * Builds the parsed form of a request, refusing it when its path cannot be decoded, and answers
 * lookups of headers and route variables from it.
 */
#include "platform/http/request.hpp"

#include <boost/range/iterator_range.hpp>

namespace platform {

// The target is read from the member, which is declared first and so already filled; the parameter
// has been moved from by then.
Request::Parsed::Parsed(Head head, bool keepAlive)
    : head_(std::move(head)), target_(head_.target()), keepAlive_(keepAlive) {}

std::optional<Request::Parsed> Request::Parsed::from(Head head, bool keepAlive) {
  Parsed parsed(std::move(head), keepAlive);
  auto path = url::percentDecode(url::split(parsed.target_).path);
  if (!path) return std::nullopt;
  parsed.path_ = std::move(*path);
  return parsed;
}

std::string_view Request::header(std::string_view name) const {
  // Beast compares field names in any letter case.
  const auto found = parsed_->head_.find(name);
  return found == parsed_->head_.end() ? std::string_view() : std::string_view(found->value());
}

std::string Request::headerList(std::string_view name) const {
  std::string list;
  for (const auto& field : boost::make_iterator_range(parsed_->head_.equal_range(name))) {
    // Two fields "gzip" and "br" give "gzip, br".
    if (!list.empty()) list += ", ";
    list += std::string_view(field.value());
  }
  return list;
}

std::string_view Request::var(std::string_view name) const {
  for (const auto& [key, value] : vars_) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace platform
