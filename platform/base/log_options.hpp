#pragma once

#include "platform/base/options.hpp"

namespace platform::log {

/// Defines the logging options on `options`, each checking its value. The log writes to
/// standard error whatever they say; only -log_backtrace_at changes what it writes, by arming a
/// stack trace.
void defineLogOptions(Options& options);

}  // namespace platform::log
