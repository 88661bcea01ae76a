#pragma once

#include <string>

#include "platform/options.hpp"

namespace platform::log {

/// The logging options as given on the command line.
struct LogOptions {
  std::string logDir;
  bool logToStderr = false;
  bool alsoLogToStderr = false;
  long long verbosity = 0;
  long long stderrThreshold = 2;  // ERROR
  std::string vmodule;
  std::string backtraceAt;
};

/// Defines the logging options on `options`, each checking its value and storing it in
/// `into`; -log_backtrace_at also arms the stack trace.
void defineLogOptions(Options& options, LogOptions& into);

}  // namespace platform::log
