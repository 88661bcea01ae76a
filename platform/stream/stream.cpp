/*
 * Reports an exception that escaped a stream handler; the stream then ends as after a normal
 * return.
 */
#include "platform/stream/stream.hpp"

#include <exception>

#include <fmt/format.h>

#include "platform/base/standard_error.hpp"

namespace platform {

void StreamTask::promise_type::unhandled_exception() noexcept {
  try {
    // Rethrown here only to recover its type.
    throw;
  } catch (const std::exception& exception) {
    standard_error::diagnostic("stream", fmt::format("failed: {}", exception.what()));
  } catch (...) {
    standard_error::diagnostic("stream", "failed");
  }
}

}  // namespace platform
