#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The JSON the service replies with: objects whose members are strings or arrays of strings.
namespace platform::json {

using Array = std::vector<std::string>;
using Value = std::variant<std::string, Array>;
using Object = std::map<std::string, Value>;

/// Compact text with members sorted by key; <, > and & are escaped too, so a reply is safe to
/// embed in a page.
std::string encode(const Object& object);

/// One JSON string literal, quotes included.
std::string quote(std::string_view text);

}  // namespace platform::json
