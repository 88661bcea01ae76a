// The binary's command line and start-up: refused options, the usage, where it logs, and a
// port that is taken.
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/client.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/log_entries.hpp"
#include "tests/support/private_network.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service.hpp"
#include "tests/support/usage.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// The expected text is built from the path of the binary that the tests start.
const std::string usage = expectedUsage(FLIPBOOK_BINARY);

TEST(CommandLine, RefusesABadOptionWithStatus2AndTheUsageAndServesNothing) {
  struct Case {
    std::string argument;
    std::string message;  // the whole first line, or its start when it ends in ": "
  };
  // A message ending in ": " fixes only the part before the parser's own explanation; the others
  // must match in full.
  const Case cases[] = {
      {"-vmodule=abc",
       R"(invalid value "abc" for flag -vmodule: syntax error: expect comma-separated list of )"
       "filename=N"},
      {"-log_backtrace_at=", R"(invalid value "" for flag -log_backtrace_at: )"},
      {"-v=x", R"(invalid value "x" for flag -v: )"},
      {"-nonesuch", "flag provided but not defined: -nonesuch"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.argument);
    Service flipbook({.arguments = {each.argument}});
    EXPECT_EQ(flipbook.waitFor(5s), 2);
    // The process may have ended before its last output has been collected, so the test waits for
    // the end of the usage before it reads the errors.
    ASSERT_TRUE(flipbook.waitForError("file-filtered logging\n"));
    const std::string errors = flipbook.errors();
    // The text waited for ends in a line feed, so one is found here.
    const auto lineEnd = errors.find('\n');
    const std::string message = errors.substr(0, lineEnd);
    // Some explanation must follow the colon: for "-v=x", the bare prefix alone would fail.
    if (each.message.ends_with(": ")) {
      EXPECT_TRUE(message.starts_with(each.message) && message.size() > each.message.size())
          << message;
    } else {
      EXPECT_EQ(message, each.message);
    }
    EXPECT_EQ(errors.substr(lineEnd + 1), usage);
    // The process has ended by now, so a connection could only reach something left behind on the
    // port.
    EXPECT_FALSE(Client().connected()) << "something serves on the port";
  }
}

TEST(CommandLine, PrintsTheUsageAndEndsWithStatus0WhenAskedForHelp) {
  for (const char* argument : {"-help", "-h"}) {
    SCOPED_TRACE(argument);
    Service flipbook({.arguments = {argument}});
    EXPECT_EQ(flipbook.waitFor(5s), 0);
    ASSERT_TRUE(flipbook.waitForError("file-filtered logging\n"));
    // Unlike a refusal, help puts no message line ahead of the usage.
    EXPECT_EQ(flipbook.errors(), usage);
  }
}

TEST(CommandLine, LogsToStandardErrorAndWritesNoFileWhateverTheOptionsSay) {
  std::string made = (std::filesystem::temp_directory_path() / "flipbook-logs-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on the string holds the name of the real
  // directory.
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  {
    // The enclosing block ends the service before the directory is inspected, so files written as
    // late as its shutdown would count too.
    Service flipbook({.arguments = {"-logtostderr=false", "-log_dir=" + made}});
    ASSERT_TRUE(flipbook.waitUntilServing());
    // An unknown name makes the service log an entry while it runs, beyond the one from start-up.
    ASSERT_TRUE(ask(request("GET", "/nonesuch")));
    EXPECT_TRUE(flipbook.waitForError("] Frame source nonesuch\n"));
    EXPECT_EQ(messagesStarting(flipbook.errors(), serving).size(), 1u);
  }
  EXPECT_TRUE(std::filesystem::is_empty(made));
  std::filesystem::remove_all(made);
}

TEST(StartUp, EndsWithAFatalEntryAndStatus255WhenThePortIsTaken) {
  // The port is taken before the service starts, so its own attempt to listen has to fail.
  const int listener = listenOnPort(port);
  ASSERT_GE(listener, 0);
  Service flipbook;
  EXPECT_EQ(flipbook.waitFor(5s), 255);
  // The listener stays open until the service has ended; closed earlier, it could free the port in
  // time for the service to start.
  close(listener);
  ASSERT_TRUE(eventually([&] { return entriesOf(flipbook.errors()).size() >= 2; }, 2s));
  const std::string errors = flipbook.errors();
  const auto entries = entriesOf(errors);
  ASSERT_EQ(entries.size(), 2u) << errors;
  // Parsed entries and raw lines are counted separately, so a stray line that is no entry shows up
  // as a difference.
  EXPECT_EQ(logLines(errors).size(), 2u) << "something besides the two entries:\n" << errors;
  EXPECT_EQ(entries[0].severity, 'I');
  // The serving entry is logged before the port is known to be free, so it appears even in a start
  // that fails.
  EXPECT_EQ(entries[0].message, serving);
  EXPECT_EQ(entries[1].severity, 'F');
  EXPECT_EQ(entries[1].file, "main.cpp");
  EXPECT_GT(entries[1].line, 0);
  EXPECT_NE(entries[1].line, entries[0].line) << "two statements logged as one place";
  EXPECT_FALSE(entries[1].message.empty());
}

}  // namespace
