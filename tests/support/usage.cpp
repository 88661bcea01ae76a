/*
 * Puts the program path into the first line of an otherwise fixed text, so "/bin/x" gives "Usage
 * of /bin/x:" and then the flags.
 */
#include "tests/support/usage.hpp"

namespace support {

std::string expectedUsage(std::string_view program) {
  // Each flag's help line begins with four blanks and a tab; an editor that changes the tab to
  // blanks would break the byte-for-byte match.
  return "Usage of " + std::string(program) +
         ":\n"
         "  -alsologtostderr\n"
         "    \tlog to standard error as well as files\n"
         "  -log_backtrace_at value\n"
         "    \twhen logging hits line file:N, emit a stack trace\n"
         "  -log_dir string\n"
         "    \tIf non-empty, write log files in this directory\n"
         "  -logtostderr\n"
         "    \tlog to standard error instead of files\n"
         "  -stderrthreshold value\n"
         "    \tlogs at or above this threshold go to stderr\n"
         "  -v value\n"
         "    \tlog level for V logs\n"
         "  -vmodule value\n"
         "    \tcomma-separated list of pattern=N settings for file-filtered logging\n";
}

}  // namespace support
