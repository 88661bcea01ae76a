/*
 * Runs the service binary on top of the general process runner and judges it by what it wrote to
 * standard error. Readiness is found by connecting to its port, while the counts and the sanitizer
 * check search the log collected so far, so they can miss what has not arrived yet.
 */
#include "tests/support/service.hpp"

#include <utility>

#include "tests/support/client.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/text.hpp"

namespace support {

Service::Service(Launch launch)
    : Process(FLIPBOOK_BINARY, std::move(launch), Collect::standardError) {}

testing::AssertionResult Service::waitUntilServing(milliseconds limit) {
  bool ended = false;
  // An exit also ends the wait, which saves sitting out the limit; `ended` then tells the two
  // outcomes apart.
  const bool serving = eventually(
      [&] { return (ended = waitFor(0ms).has_value()) || Client().connected(); }, limit, 10ms);
  if (serving && !ended) return testing::AssertionSuccess();
  return testing::AssertionFailure() << (ended ? "the service ended before it served on port "
                                               : "nothing accepts connections on port ")
                                     << port << "; its standard error:\n"
                                     << errors();
}

std::size_t Service::timesLogged(std::string_view message) const {
  // The bracket before and the LF after pin both ends: "Serving" does not match an entry
  // "Serving...".
  return occurrences(errors(), "] " + std::string(message) + "\n");
}

std::size_t Service::streamsEnded() const { return timesLogged(stoppedListening); }

testing::AssertionResult Service::reportedNoSanitizerError() const {
  const std::string output = errors();
  for (const std::string_view report : {"Sanitizer", "runtime error:"}) {
    const auto at = output.find(report);
    if (at != std::string::npos) return testing::AssertionFailure() << output.substr(at, 3000);
  }
  return testing::AssertionSuccess();
}

}  // namespace support
