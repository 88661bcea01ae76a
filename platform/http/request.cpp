#include "platform/http/request.hpp"

#include <boost/range/iterator_range.hpp>

namespace platform {

Request::Request(Head head, bool keepAlive)
    : head_(std::move(head)), target_(head_.target()), keepAlive_(keepAlive) {}

std::optional<Request> Request::from(Head head, bool keepAlive) {
  Request request(std::move(head), keepAlive);
  auto path = url::percentDecode(request.targetParts().path);
  if (!path) return std::nullopt;
  request.path_ = std::move(*path);
  return request;
}

std::string_view Request::header(std::string_view name) const {
  const auto found = head_.find(name);
  return found == head_.end() ? std::string_view() : std::string_view(found->value());
}

std::string Request::headerList(std::string_view name) const {
  std::string list;
  for (const auto& field : boost::make_iterator_range(head_.equal_range(name))) {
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
