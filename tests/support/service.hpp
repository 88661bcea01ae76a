#pragma once
// The real binary, run for a test; its standard error is collected as it arrives.

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

namespace support {

class Service : public Process {
 public:
  explicit Service(Launch launch = {});

  std::string errors() const { return output(); }
  bool waitForError(std::string_view text, milliseconds limit = 5s) const {
    return waitForOutput(text, limit);
  }

  /// Waits until the service accepts connections; says why when it does not.
  testing::AssertionResult waitUntilServing(milliseconds limit = 10s);

  /// How many entries of the log hold exactly `message`.
  std::size_t timesLogged(std::string_view message) const;

  /// How many streams the service has logged as ended.
  std::size_t streamsEnded() const;

  /// Fails with the report when a sanitizer in the service wrote one: it writes to standard
  /// error, which only the test reads.
  testing::AssertionResult reportedNoSanitizerError() const;
};

}  // namespace support
