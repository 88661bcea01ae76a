#pragma once

#include <chrono>
#include <string_view>

// Standard error is the one thing every thread shares: log entries and the HTTP layer's own
// diagnostics both go through its one writer, which writes each piece whole and in order on a
// thread of its own, so that no caller ever waits for the reader.
namespace platform::standard_error {

/// Queues `bytes` to be written in one piece; lines of other threads never interleave with
/// them. Dropped and counted when the reader has fallen too far behind.
void write(std::string_view bytes);

/// Queues `bytes` as the last piece and waits until it and all before it are written, or until
/// the reader has had a few seconds to take them.
void writeLast(std::string_view bytes);

/// Waits until everything queued so far is written, at most `limit`; whether it was.
bool flush(std::chrono::milliseconds limit);

/// One line of a layer's own diagnostics: the layer's name ("http", "stream"), ": " and the line.
void diagnostic(std::string_view layer, std::string_view line);

}  // namespace platform::standard_error
