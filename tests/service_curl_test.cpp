// The service as people use it: through the real curl.
#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/art.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/process.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service_test.hpp"
#include "tests/support/utc.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// Starts curl as a child process with common options in front of the test's own, and keeps its
// exit status and standard output. For replies that end, the output is split at the first blank
// line into a parsed head and a body; for streams, curl is left to run into its time limit and the
// frames received by then are examined. The tests therefore expect status 0 for the former and 28,
// curl's code for a timeout, for the latter.
struct CurlRun {
  // Stays at -1 when curl gave no exit status within the wait.
  int status = -1;
  std::string output;
};

// Runs curl with `arguments`, bounded in time by curl itself and by a kill.
CurlRun curl(std::vector<std::string> arguments) {
  // Put in front so that a test's own options come later: curl obeys the last --max-time, so a
  // test that passes 1.2 overrides the 5 here. The --noproxy option keeps proxy settings in the
  // environment from diverting the requests.
  arguments.insert(arguments.begin(), {"-sS", "--noproxy", "*", "--max-time", "5"});
  Process curl("curl", {.arguments = std::move(arguments)}, Process::Collect::standardOutput);
  // Longer than curl's own limit of 5 seconds, so this wait runs out only if curl hangs.
  const auto status = curl.waitFor(10s);
  return {status.value_or(-1), curl.output()};
}

// A whole reply as curl shows it with -i.
std::optional<Reply> curlReply(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "-i");
  const CurlRun run = curl(std::move(arguments));
  EXPECT_EQ(run.status, 0) << "curl's exit status (127: curl is missing)";
  const auto headEnd = run.output.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  // The four bytes added keep the blank line that ends the head within what is parsed; the body
  // starts right after them.
  auto reply = parseHead(std::string_view(run.output).substr(0, headEnd + 4));
  if (reply) reply->body = run.output.substr(headEnd + 4);
  return reply;
}

class WithCurl : public ServiceTest {};

TEST_F(WithCurl, PlaysTheClockInUtc) {
  const CurlRun run = curl({"-i", "--max-time", "1.2", std::string(url) + "/clock"});
  EXPECT_EQ(run.status, 28) << "curl should end at its time limit (127: curl is missing)";
  const auto headEnd = run.output.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos) << run.output;
  const auto head = parseHead(std::string_view(run.output).substr(0, headEnd + 4));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(head->count("Content-Type"), 0u);
  // A view into run.output, which must stay unchanged while frames are peeled off. curl has
  // already removed the chunk framing, so only frames remain.
  std::string_view body = std::string_view(run.output).substr(headEnd + 4);
  std::vector<std::string> times;
  while (body.starts_with(clearAndHome)) {
    body.remove_prefix(clearAndHome.size());
    const auto lineEnd = body.find('\n');
    ASSERT_NE(lineEnd, std::string_view::npos) << "a frame without its line feed";
    times.emplace_back(body.substr(0, lineEnd));
    body.remove_prefix(lineEnd + 1);
  }
  // The loop stops at the first bytes that do not begin a frame, so anything left over is foreign
  // or a broken start.
  EXPECT_EQ(body, "") << "bytes that are not clock frames";
  EXPECT_GE(times.size(), 5u);
  // Times written this way sort as text in the order of time, and equal neighbours are allowed, as
  // several frames fall within one second.
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  for (const auto& time : times) EXPECT_LE(secondsFromNow(time), 5) << time;
}

TEST_F(WithCurl, GetsTheListAndTheRefusals) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // An unknown name is a 404 even for a browser, so the name is checked before the client is. An
  // empty -A makes curl send no User-Agent at all, which is refused like a browser's.
  const Case cases[] = {
      {{std::string(url) + "/list"}, 200},
      {{std::string(url) + "/nonesuch"}, 404},
      {{"-A", std::string(browserAgent), std::string(url) + "/nonesuch"}, 404},
      {{"-A", std::string(browserAgent), std::string(url) + "/parrot"}, 417},
      {{"-A", "", std::string(url) + "/parrot"}, 417},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(fmt::format("curl {}", fmt::join(each.arguments, " ")));
    const auto reply = curlReply(each.arguments);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, each.status);
    EXPECT_EQ(reply->header("Content-Type"), "application/json");
    if (each.status == 200) {
      EXPECT_EQ(namesOfList(reply->body), catalogue) << reply->body;
    } else if (each.status == 404) {
      EXPECT_TRUE(std::regex_match(reply->body, notFoundBody)) << reply->body;
    } else {
      EXPECT_EQ(reply->body, notCurledBody);
    }
  }
}

TEST_F(WithCurl, PlaysTheSameFramesCompressedAsPlain) {
  const auto frames = framesOfArt("parrot");
  std::string played;
  // Forty frames at 63 ms or more apart last over 2.5 seconds, more than curl's one second can
  // receive, so the expected text does not run out.
  for (std::size_t i = 0; i < 40; ++i) {
    played += onScreen(frames[i % frames.size()]);
  }
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "--compressed" : "plain");
    std::vector<std::string> arguments = {"--max-time", "1", std::string(url) + "/parrot"};
    if (compressed) arguments.insert(arguments.begin(), "--compressed");
    const CurlRun run = curl(arguments);
    EXPECT_EQ(run.status, 28) << "curl should end at its time limit (127: curl is missing)";
    // A quarter of the forty frames' bytes, which makes ten frames of average size.
    EXPECT_GE(run.output.size(), 10 * played.size() / 40) << "fewer than ten frames";
    // Asks whether the output is a beginning of the expected text, not the reverse, so a last
    // frame cut off by the time limit still passes.
    EXPECT_TRUE(played.starts_with(run.output)) << "not the frames in order";
  }
}

}  // namespace
