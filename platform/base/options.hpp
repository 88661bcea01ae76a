#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/failure.hpp"

// Command-line options in the single-dash style: -name, -name=value, -name value, --name.
namespace platform {

class Options {
 public:
  enum class Outcome { parsed, help, failed };
  struct Result {
    Outcome outcome;
    std::string message;  ///< for a failure: what was wrong, without a line break
  };

  /// A switch: -name or -name=BOOL, never the next argument.
  void defineSwitch(std::string name, std::string description, std::function<void(bool)> set);
  /// An option that takes a value; `typeName` is shown in the usage summary, and `set` refuses
  /// a value by saying why.
  void defineValue(std::string name, std::string typeName, std::string description,
                   std::function<Failure(std::string_view)> set);

  /// Parses the arguments after the program name, one at a time, until the options end.
  Result parse(std::span<const std::string_view> arguments) const;
  /// The usage summary, one entry per option, sorted by name.
  std::string usage(std::string_view program) const;

  /// Parses argv; prints the usage summary and exits 0 for -h or -help, 2 after a failure.
  void parseOrExit(int argc, char** argv) const;

 private:
  struct Option {
    std::string typeName;
    std::string description;
    bool isSwitch;
    std::function<Failure(std::string_view)> set;
  };
  std::map<std::string, Option, std::less<>> options_;
};

/// A value in double quotes with escapes for special characters, as messages show it.
std::string quoted(std::string_view value);

/// A whole decimal integer with an optional sign, or nothing.
std::optional<long long> parseInteger(std::string_view text);

}  // namespace platform
