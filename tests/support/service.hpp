#pragma once
// The real binary, run for a test; its standard error is collected as it arrives.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/client.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/process.hpp"
#include "tests/support/text.hpp"
#include "tests/support/wait.hpp"

namespace support {

class Service : public Process {
 public:
  explicit Service(Launch launch = {})
      : Process(FLIPBOOK_BINARY, std::move(launch), Collect::standardError) {}

  std::string errors() const { return output(); }
  bool waitForError(std::string_view text, milliseconds limit = 5s) const {
    return waitForOutput(text, limit);
  }

  /// Waits until the service accepts connections; says why when it does not.
  testing::AssertionResult waitUntilServing(milliseconds limit = 10s) {
    bool ended = false;
    const bool serving = eventually(
        [&] { return (ended = waitFor(0ms).has_value()) || Client().connected(); }, limit, 10ms);
    if (serving && !ended) return testing::AssertionSuccess();
    return testing::AssertionFailure() << (ended ? "the service ended before it served on port "
                                                 : "nothing accepts connections on port ")
                                       << port << "; its standard error:\n"
                                       << errors();
  }

  /// How many entries of the log hold exactly `message`.
  std::size_t timesLogged(std::string_view message) const {
    return occurrences(errors(), "] " + std::string(message) + "\n");
  }

  /// How many streams the service has logged as ended.
  std::size_t streamsEnded() const { return timesLogged(stoppedListening); }
};

}  // namespace support
