/*
 * Defines options whose text is parsed and checked before it is stored, so a refused value leaves
 * the target unchanged. A setter returns the reason for refusing, or nothing once the value is
 * stored. Targets are captured by reference and must live until parsing is over.
 */
#include "bench/numeric_options.hpp"

#include <charconv>

#include <fmt/format.h>

namespace bench {

void defineCount(platform::Options& options, std::string name, std::string description,
                 long long minimum, long long& into) {
  options.defineValue(std::move(name), "int", std::move(description),
                      [minimum, &into](std::string_view text) -> platform::Failure {
                        const auto value = platform::parseInteger(text);
                        if (!value) return "not a whole number";
                        // The minimum itself passes: with a minimum of 1, 1 is stored and 0 is
                        // refused.
                        if (*value < minimum) return fmt::format("less than {}", minimum);
                        into = *value;
                        return std::nullopt;
                      });
}

void defineSeconds(platform::Options& options, std::string name, std::string description,
                   double& into) {
  options.defineValue(std::move(name), "seconds", std::move(description),
                      [&into](std::string_view text) -> platform::Failure {
                        double value = 0;
                        const auto [end, error] =
                            std::from_chars(text.data(), text.data() + text.size(), value);
                        // from_chars reads 5 from "5s" without an error; comparing `end` is what
                        // refuses the leftover "s".
                        if (error != std::errc() || end != text.data() + text.size()) {
                          return "not a number";
                        }
                        // The negated form also refuses NaN, for which `value <= 0` would be
                        // false.
                        if (!(value > 0)) return "not positive";
                        into = value;
                        return std::nullopt;
                      });
}

}  // namespace bench
