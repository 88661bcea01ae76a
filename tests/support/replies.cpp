/*
 * Holds the fixed text and patterns that replies are compared with, and reads a list body by
 * matching its whole shape before picking out the names.
 */
#include "tests/support/replies.hpp"

#include <algorithm>

namespace support {

const std::string notCurledBody =
    R"({"error":"You almost ruined a good surprise. Come on, curl it in terminal."})";
const std::regex notFoundBody(
    R"(\{"error":"Frames not found\. Navigate to /list for list of frames\. Navigate to )"
    R"([^" ]+ to submit new frames\."\})");
const std::regex httpDate(
    R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
    R"(\d{4} \d\d:\d\d:\d\d GMT)");

std::optional<std::vector<std::string>> namesOfList(const std::string& body) {
  static const std::regex list(R"(\{"frames":\[("[a-z-]+"(,"[a-z-]+")*)\]\})");
  // An empty list fails here too, as the pattern asks for at least one name.
  if (!std::regex_match(body, list)) return std::nullopt;
  std::vector<std::string> names;
  static const std::regex name(R"re("([a-z-]+)")re");
  // Skips the 10 characters of {"frames": because the quoted key would itself match as a name.
  for (auto it = std::sregex_iterator(body.begin() + 10, body.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace support
