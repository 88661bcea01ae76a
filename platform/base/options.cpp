/*
 * Turns command-line arguments into calls on setters that the program registers by name.
 * Definitions come first, since parsing looks names up in the shared table and reports an unknown
 * one as a failure. Parsing hands each value to its setter as soon as it is read, and its outcome
 * travels back as a result that only the exiting wrapper turns into output and a process status.
 * The text helpers at the end serve the error messages and setters that need a strict integer.
 */
#include "platform/base/options.hpp"

#include <charconv>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "platform/base/standard_error.hpp"
#include "platform/base/utf8.hpp"

namespace platform {

namespace {

std::optional<bool> parseBool(std::string_view text) {
  static constexpr std::string_view truths[] = {"1", "t", "T", "true", "TRUE", "True"};
  static constexpr std::string_view falsehoods[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const auto word : truths) {
    if (text == word) return true;
  }
  for (const auto word : falsehoods) {
    if (text == word) return false;
  }
  return std::nullopt;
}

Options::Result failure(std::string message) {
  return {Options::Outcome::failed, std::move(message)};
}

// Length of the UTF-8 sequence at `at` if it is well formed and printable, else 0.
std::size_t printableSequenceLength(std::string_view text, std::size_t at) {
  const std::size_t length = utf8::sequenceLength(text, at);
  return utf8::isC1Control(text, at) ? 0 : length;
}

}  // namespace

// Parsing reduces each accepted spelling to "true" or "false" before calling the stored setter, so
// comparing with "true" is enough here: -x=T arrives as "true". A switch's setter cannot refuse a
// value.
void Options::defineSwitch(std::string name, std::string description,
                           std::function<void(bool)> set) {
  options_[std::move(name)] = {"", std::move(description), true,
                               [set = std::move(set)](std::string_view value) -> Failure {
                                 set(value == "true");
                                 return std::nullopt;
                               }};
}

void Options::defineValue(std::string name, std::string typeName, std::string description,
                          std::function<Failure(std::string_view)> set) {
  options_[std::move(name)] = {std::move(typeName), std::move(description), false, std::move(set)};
}

// Setters run as arguments are read, so those before a bad argument have already taken effect when
// a failure is returned. Reading stops at the first argument that is not a flag, a lone "-"
// included, or just at "--"; what follows is ignored and the outcome is still parsed.
Options::Result Options::parse(std::span<const std::string_view> arguments) const {
  while (!arguments.empty()) {
    const std::string_view argument = arguments.front();
    if (argument.size() < 2 || argument[0] != '-') break;
    const std::size_t dashes = argument[1] == '-' ? 2 : 1;
    if (dashes == 2 && argument.size() == 2) break;
    std::string_view name = argument.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failure(fmt::format("bad flag syntax: {}", argument));
    }
    arguments = arguments.subspan(1);
    std::optional<std::string_view> value;
    // Only the first equals sign splits: -a=b=c gives name a and value b=c. With -a= the value is
    // present but empty, so the next argument is not consumed.
    if (const auto equals = name.find('=', 1); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const auto found = options_.find(name);
    if (found == options_.end()) {
      // Checked only after the lookup fails, so a program may define its own h or help.
      if (name == "h" || name == "help") return {Outcome::help, ""};
      return failure(fmt::format("flag provided but not defined: -{}", name));
    }
    const Option& option = found->second;
    // A switch never takes the following argument: in "-x false" the switch turns on, and "false"
    // then ends parsing.
    if (option.isSwitch) {
      const auto on = value ? parseBool(*value) : std::optional<bool>(true);
      if (!on) {
        return failure(
            fmt::format("invalid boolean value {} for -{}: parse error", quoted(*value), name));
      }
      option.set(*on ? "true" : "false");
      continue;
    }
    // The next argument is taken whatever it looks like, so "-n -5" passes "-5" to the setter.
    if (!value && !arguments.empty()) {
      value = arguments.front();
      arguments = arguments.subspan(1);
    }
    if (!value) return failure(fmt::format("flag needs an argument: -{}", name));
    // A Failure that holds text means refusal; an empty one lets parsing go on.
    if (const Failure refused = option.set(*value)) {
      return failure(
          fmt::format("invalid value {} for flag -{}: {}", quoted(*value), name, *refused));
    }
  }
  return {Outcome::parsed, ""};
}

std::string Options::usage(std::string_view program) const {
  std::string text = fmt::format("Usage of {}:\n", program);
  for (const auto& [name, option] : options_) {
    text += "  -" + name;
    if (!option.typeName.empty()) text += " " + option.typeName;
    text += "\n    \t" + option.description + "\n";
  }
  return text;
}

void Options::parseOrExit(int argc, char** argv) const {
  // Skips the program name, and yields an empty list when argc is 0.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Result result = parse(arguments);
  if (result.outcome == Outcome::parsed) return;
  std::string text = result.outcome == Outcome::failed ? result.message + "\n" : "";
  text += usage(argc > 0 ? argv[0] : "flipbook");
  // The last words before the exit: written whole before the process ends.
  standard_error::writeLast(text);
  // Asking for help is a success; a bad command line exits with 2.
  std::exit(result.outcome == Outcome::help ? 0 : 2);
}

std::string quoted(std::string_view value) {
  std::string text = "\"";
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x80) {
      if (const std::size_t length = printableSequenceLength(value, i)) {
        text.append(value.substr(i, length));
        // The loop's own increment covers the last byte: a two-byte character advances i by one
        // here and by one there.
        i += length - 1;
      } else {
        text += fmt::format("\\x{:02x}", c);
      }
      continue;
    }
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\a':
        text += "\\a";
        break;
      case '\b':
        text += "\\b";
        break;
      case '\f':
        text += "\\f";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\v':
        text += "\\v";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          text += fmt::format("\\x{:02x}", c);
        } else {
          text += static_cast<char>(c);
        }
    }
  }
  return text + "\"";
}

// The whole text must be a decimal number that fits: "12x", " 12", an empty text and an
// overflowing value all give nothing.
std::optional<long long> parseInteger(std::string_view text) {
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  // from_chars takes a minus but no plus, so the plus is removed by hand; without this check "+-5"
  // would then read as -5.
  if (text.empty() || (plus && text[0] == '-')) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace platform
