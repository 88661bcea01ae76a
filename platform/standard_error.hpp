#pragma once

#include <string_view>

// Standard error is the one thing every thread shares: log entries and the HTTP layer's own
// diagnostics both go through this writer, which writes each piece whole under one lock.
namespace platform::standard_error {

/// Writes `bytes` in one piece; lines of other threads never interleave with them.
void write(std::string_view bytes);

/// One line of the HTTP layer's own diagnostics: "http: " and the line.
void diagnostic(std::string_view line);

}  // namespace platform::standard_error
