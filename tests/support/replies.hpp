#pragma once
// The bodies and header values the service answers with.

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace support {

extern const std::string notCurledBody;
// The repository address is a build setting; the rest of the text is fixed.
extern const std::regex notFoundBody;
extern const std::regex httpDate;

/// The names of a list body, sorted, or nothing when it is not {"frames":[...]}.
std::optional<std::vector<std::string>> namesOfList(const std::string& body);

}  // namespace support
