/*
 * Serialises writes to standard error under one mutex, so that a message needing several system
 * calls still comes out whole.
 */
#include "platform/standard_error.hpp"

#include <cerrno>
#include <mutex>
#include <unistd.h>

#include <fmt/format.h>

namespace platform::standard_error {

namespace {
std::mutex lock;
}  // namespace

void write(std::string_view bytes) {
  std::lock_guard held(lock);
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Any other failure drops the rest of the message, as there is nowhere left to report it.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void diagnostic(std::string_view line) { write(fmt::format("http: {}\n", line)); }

}  // namespace platform::standard_error
