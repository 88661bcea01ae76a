#include "platform/base/log.hpp"

#include <string>
#include <unistd.h>

#include <boost/stacktrace.hpp>

#include "platform/base/standard_error.hpp"

namespace platform::log {

namespace {

// Set while options are parsed, before any other thread starts; only read afterwards.
std::string backtraceFile;
long long backtraceLine = 0;

}  // namespace

void write(Severity severity, std::string_view file, int line, std::string_view message) {
  std::string text = entry(severity, file, line, message);
  if (line == backtraceLine && file == backtraceFile) {
    text += boost::stacktrace::to_string(boost::stacktrace::stacktrace());
  }
  if (severity != Severity::fatal) return standard_error::write(text);
  standard_error::writeLast(text);
  ::_exit(255);
}

void setBacktraceAt(std::string_view file, long long line) {
  backtraceFile = file;
  backtraceLine = line;
}

}  // namespace platform::log
