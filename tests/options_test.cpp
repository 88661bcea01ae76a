// The command line: accepted and rejected forms, messages, and the usage summary.
#include "platform/base/options.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "platform/base/log_options.hpp"
#include "tests/support/quoted.hpp"
#include "tests/support/usage.hpp"

namespace {

using Outcome = platform::Options::Outcome;

// The arguments are views, so they must point at text that outlives the case, as the literals
// below do. They leave out the program name. The message is empty unless the outcome is failed.
struct Case {
  std::vector<std::string_view> arguments;
  Outcome outcome;
  std::string message;
};

// The command line as a shell would show it, so every case has a readable name.
void PrintTo(const Case& test, std::ostream* out) {
  *out << "flipbook";
  for (const std::string_view argument : test.arguments) *out << " " << support::quoted(argument);
}

// Builds new Options for each call, so that no case meets an object that has already parsed
// another command line.
platform::Options::Result parse(const std::vector<std::string_view>& arguments) {
  platform::Options options;
  platform::log::defineLogOptions(options);
  return options.parse(arguments);
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesTheOutcomeAndMessage) {
  // Both outcome and message are checked with EXPECT, so a failing case shows the two together.
  const auto result = parse(GetParam().arguments);
  EXPECT_EQ(result.outcome, GetParam().outcome);
  EXPECT_EQ(result.message, GetParam().message);
}

// One dash or two mean the same, and messages name the option with one. A word is split at its
// first equals sign, so "-vmodule==3" has the value "=3". An option that needs a value takes the
// next word if it has none of its own, as "-v", "-2" does, while a boolean takes one only after an
// equals sign. Parsing stops at the first help or failure, so the "-nonsense" after "-help" is not
// reported. Empty items in a -vmodule list are skipped, and -log_backtrace_at wants a name ending
// in .cpp and a line of at least 1.
const Case cases[] = {
    {{}, Outcome::parsed, ""},
    {{"-logtostderr"}, Outcome::parsed, ""},
    {{"--logtostderr=false", "-alsologtostderr=T"}, Outcome::parsed, ""},
    {{"-v=3", "-v", "-2", "-v=+7"}, Outcome::parsed, ""},
    {{"-stderrthreshold=warning", "-stderrthreshold", "Fatal", "-stderrthreshold=-5"},
     Outcome::parsed,
     ""},
    {{"-vmodule=", "-vmodule=a=1,,b*=0", "-vmodule", "main=2"}, Outcome::parsed, ""},
    {{"-log_backtrace_at=main.cpp:12"}, Outcome::parsed, ""},
    {{"-log_dir", "-v"}, Outcome::parsed, ""},  // a value may begin with a dash
    {{"-log_dir="}, Outcome::parsed, ""},
    // Parsing ends at the first non-option, a lone dash, or after "--".
    {{"serve", "-nonsense"}, Outcome::parsed, ""},
    {{"-", "-nonsense"}, Outcome::parsed, ""},
    {{"--", "-nonsense"}, Outcome::parsed, ""},
    {{"-h"}, Outcome::help, ""},
    {{"--help=whatever"}, Outcome::help, ""},
    {{"-v=1", "-help", "-nonsense"}, Outcome::help, ""},
    {{"-nonsense"}, Outcome::failed, "flag provided but not defined: -nonsense"},
    {{"--nonsense=1"}, Outcome::failed, "flag provided but not defined: -nonsense"},
    {{"---v"}, Outcome::failed, "bad flag syntax: ---v"},
    {{"-=v"}, Outcome::failed, "bad flag syntax: -=v"},
    {{"--=x"}, Outcome::failed, "bad flag syntax: --=x"},
    {{"-logtostderr=yes"},
     Outcome::failed,
     "invalid boolean value \"yes\" for -logtostderr: parse error"},
    {{"-logtostderr="},
     Outcome::failed,
     "invalid boolean value \"\" for -logtostderr: parse error"},
    {{"-v"}, Outcome::failed, "flag needs an argument: -v"},
    {{"-v=x"}, Outcome::failed, "invalid value \"x\" for flag -v: not an integer"},
    {{"-v=1.5"}, Outcome::failed, "invalid value \"1.5\" for flag -v: not an integer"},
    {{"-v=+-1"}, Outcome::failed, "invalid value \"+-1\" for flag -v: not an integer"},
    {{"-stderrthreshold=loud"},
     Outcome::failed,
     "invalid value \"loud\" for flag -stderrthreshold: not an integer"},
    {{"-vmodule=abc"},
     Outcome::failed,
     "invalid value \"abc\" for flag -vmodule: syntax error: expect comma-separated list of "
     "filename=N"},
    {{"-vmodule=a=1=2"},
     Outcome::failed,
     "invalid value \"a=1=2\" for flag -vmodule: syntax error: expect comma-separated list of "
     "filename=N"},
    {{"-vmodule==3"},
     Outcome::failed,
     "invalid value \"=3\" for flag -vmodule: syntax error: expect comma-separated list of "
     "filename=N"},
    {{"-vmodule=a=x"},
     Outcome::failed,
     "invalid value \"a=x\" for flag -vmodule: syntax error: expect comma-separated list of "
     "filename=N"},
    {{"-vmodule=a=-1"},
     Outcome::failed,
     "invalid value \"a=-1\" for flag -vmodule: negative value for vmodule level"},
    {{"-log_backtrace_at="},
     Outcome::failed,
     "invalid value \"\" for flag -log_backtrace_at: syntax error: expect file.cpp:234"},
    {{"-log_backtrace_at=main:3"},
     Outcome::failed,
     "invalid value \"main:3\" for flag -log_backtrace_at: syntax error: expect file.cpp:234"},
    {{"-log_backtrace_at=a.cpp:3:4"},
     Outcome::failed,
     "invalid value \"a.cpp:3:4\" for flag -log_backtrace_at: syntax error: expect file.cpp:234"},
    {{"-log_backtrace_at=a.cpp:x"},
     Outcome::failed,
     "invalid value \"a.cpp:x\" for flag -log_backtrace_at: syntax error: expect file.cpp:234"},
    {{"-log_backtrace_at=a.cpp:0"},
     Outcome::failed,
     "invalid value \"a.cpp:0\" for flag -log_backtrace_at: negative or zero value for level"},
    {{"-v=\x1b\"\n"},
     Outcome::failed,
     "invalid value \"\\x1b\\\"\\n\" for flag -v: not an integer"},
    // Quoting keeps well-formed UTF-8 and escapes every other byte.
    {{"-v=caf\xc3\xa9"},
     Outcome::failed,
     "invalid value \"caf\xc3\xa9\" for flag -v: not an integer"},
    {{"-v=\xf5\x80\x80\xed\xa0\x80\xc2\x85"},
     Outcome::failed,
     "invalid value \"\\xf5\\x80\\x80\\xed\\xa0\\x80\\xc2\\x85\" for flag -v: not an integer"},
};

// Test names end in the position of the case, counted from 0, so a case inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Options, CommandLine, testing::ValuesIn(cases));

TEST(Options, TakesEveryLoggingOptionTogether) {
  // The bare -alsologtostderr leaves "-v" to be read as the next option, which then takes "4" as
  // its value.
  const auto result = parse({"-logtostderr=0", "-alsologtostderr", "-v", "4",
                             "-stderrthreshold=info", "-log_dir=/var/log", "-vmodule=x=1"});
  EXPECT_EQ(result.outcome, Outcome::parsed);
  EXPECT_EQ(result.message, "");
}

TEST(Options, UsageListsEveryOptionSortedByName) {
  platform::Options options;
  platform::log::defineLogOptions(options);
  // The program name appears in the heading, so both sides are given the same one.
  EXPECT_EQ(options.usage("./flipbook"), support::expectedUsage("./flipbook"));
}

TEST(Options, ParseOrExitEndsWithTheStatusOfTheOutcome) {
  platform::Options options;
  platform::log::defineLogOptions(options);
  // The words are taken by value because argv needs pointers to characters that may be changed,
  // and they live until the call ends. No word may be added once its pointer is in argv, since a
  // growing vector moves its strings.
  const auto run = [&](std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    // Unlike parse, this takes the program name as the first word, and the usage heading shows it.
    options.parseOrExit(static_cast<int>(argv.size()), argv.data());
    // Reached only when parseOrExit returns, as it does for a command line it accepts. The status
    // 99 differs from the 0 of help and the 2 of a failure, so the three outcomes can be told
    // apart.
    std::exit(99);
  };
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the tests, and matches
  // the pattern against what the child wrote to standard error. Help therefore prints its usage
  // there too, though its status is 0.
  EXPECT_EXIT(run({"flipbook", "-help"}), testing::ExitedWithCode(0), "^Usage of flipbook:\n");
  // The message comes first, on a line of its own, and the usage follows it.
  EXPECT_EXIT(run({"flipbook", "-v=x"}), testing::ExitedWithCode(2),
              "^invalid value \"x\" for flag -v: not an integer\nUsage of flipbook:\n");
  EXPECT_EXIT(run({"flipbook", "-v=1"}), testing::ExitedWithCode(99), "");
}

}  // namespace
