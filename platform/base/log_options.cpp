/*
 * Registers the logging options, each with a callback that parse runs as it meets the option and
 * that returns either nothing or the words of a refusal. Values are checked and then dropped,
 * except the place for a stack trace, which is handed on to the log. That hand-over takes no lock,
 * so options have to be parsed before other threads log.
 */
#include "platform/base/log_options.hpp"

#include <array>
#include <cctype>
#include <vector>

#include "platform/base/log.hpp"

namespace platform::log {

namespace {

constexpr std::string_view notAnInteger = "not an integer";

// Returns one part more than there are separators, empty ones included: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. The parts are views into `text` and last no longer
// than its characters.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);
  return parts;
}

std::optional<long long> severityNamed(std::string_view name) {
  static constexpr std::array<std::string_view, 4> names = {"INFO", "WARNING", "ERROR", "FATAL"};
  std::string upper(name);
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t level = 0; level < names.size(); ++level) {
    if (upper == names[level]) return static_cast<long long>(level);
  }
  return std::nullopt;
}

Failure checkVmodule(std::string_view value) {
  for (const std::string_view element : split(value, ',')) {
    // Skipping empty elements lets an empty list and a trailing comma pass, as in "net=2,".
    if (element.empty()) continue;
    const auto parts = split(element, '=');
    // parts[1] is read only once the count is known to be two; "net" has one part and "a=b=1"
    // three, and both are refused below.
    const auto level = parts.size() == 2 ? parseInteger(parts[1]) : std::nullopt;
    if (parts.size() != 2 || parts[0].empty() || !level) {
      return "syntax error: expect comma-separated list of filename=N";
    }
    if (*level < 0) return "negative value for vmodule level";
  }
  return std::nullopt;
}

// Accepts one colon, a dot in the file part and a positive line: "main.cpp:42" passes, "main:42"
// does not. `file` and `line` are set only on success, and `file` is a view into `value`.
Failure checkBacktraceAt(std::string_view value, std::string_view& file, long long& line) {
  const auto parts = split(value, ':');
  const auto number = parts.size() == 2 ? parseInteger(parts[1]) : std::nullopt;
  if (parts.size() != 2 || parts[0].find('.') == std::string_view::npos || !number) {
    return "syntax error: expect file.cpp:234";
  }
  if (*number <= 0) return "negative or zero value for level";
  file = parts[0];
  line = *number;
  return std::nullopt;
}

Failure accepted(std::string_view) { return std::nullopt; }

}  // namespace

void defineLogOptions(Options& options) {
  options.defineValue("log_dir", "string", "If non-empty, write log files in this directory",
                      accepted);
  options.defineSwitch("logtostderr", "log to standard error instead of files", [](bool) {});
  options.defineSwitch("alsologtostderr", "log to standard error as well as files", [](bool) {});
  options.defineValue("v", "value", "log level for V logs", [](std::string_view value) {
    // An empty Failure means the value is accepted.
    return parseInteger(value) ? Failure() : Failure(notAnInteger);
  });
  options.defineValue("stderrthreshold", "value", "logs at or above this threshold go to stderr",
                      [](std::string_view value) {
                        // Either form will do: "warning" in any case, or any integer, with no
                        // check of its range.
                        const bool known = severityNamed(value) || parseInteger(value);
                        return known ? Failure() : Failure(notAnInteger);
                      });
  options.defineValue("vmodule", "value",
                      "comma-separated list of pattern=N settings for file-filtered logging",
                      checkVmodule);
  options.defineValue("log_backtrace_at", "value",
                      "when logging hits line file:N, emit a stack trace",
                      [](std::string_view value) {
                        std::string_view file;
                        long long line = 0;
                        Failure failure = checkBacktraceAt(value, file, line);
                        // Reached only with a checked place. setBacktraceAt copies the name into a
                        // string of its own, so the view need not outlive this call; if the option
                        // is repeated, the last place wins.
                        if (!failure) setBacktraceAt(file, line);
                        return failure;
                      });
}

}  // namespace platform::log
