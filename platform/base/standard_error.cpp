#include "platform/base/standard_error.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include "platform/base/log_writer.hpp"

namespace platform::standard_error {

namespace {

// Never destroyed: a thread may log while the process exits.
LogWriter& writer() {
  static LogWriter& writer = *new LogWriter(STDERR_FILENO);
  return writer;
}

}  // namespace

void write(std::string_view bytes) { writer().write(bytes); }

void writeLast(std::string_view bytes) { writer().writeLast(bytes); }

bool flush(std::chrono::milliseconds limit) { return writer().flush(limit); }

void diagnostic(std::string_view layer, std::string_view line) {
  write(fmt::format("{}: {}\n", layer, line));
}

}  // namespace platform::standard_error
