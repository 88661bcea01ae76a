// The whole service from outside: the real binary on port 8080, raw sockets and the real curl.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "tests/support/service.hpp"
#include "tests/support/usage.hpp"

namespace {

using namespace std::chrono_literals;
using service::Clock;
using std::chrono::milliseconds;

// Seven bytes, four to clear the screen and three to send the cursor home; the stream puts them
// before each frame.
constexpr std::string_view clearAndHome = "\x1b[2J\x1b[H";
// Holds no "curl", so a known frame name asked for with it is refused with 417.
constexpr std::string_view browser =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";
const std::string notCurledBody =
    R"({"error":"You almost ruined a good surprise. Come on, curl it in terminal."})";
// The repository address is a build setting; the rest of the text is fixed.
const std::regex notFoundBody(
    R"(\{"error":"Frames not found\. Navigate to /list for list of frames\. Navigate to )"
    R"([^" ]+ to submit new frames\."\})");
// Checks the form only: a weekday that doesn't fit its date would still match.
const std::regex httpDate(
    R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
    R"(\d{4} \d\d:\d\d:\d\d GMT)");

// A file that can't be opened yields an empty string, not an error, so callers have to notice the
// missing text themselves.
std::string readSource(std::string_view relative) {
  std::ifstream file(std::string(FLIPBOOK_SOURCE_DIR) + "/" + std::string(relative),
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The line of a source file that holds `statement`, or 0.
int lineIn(std::string_view file, std::string_view statement) {
  // Tests look line numbers up here instead of fixing them, so service sources may shift freely.
  // The statement is searched line by line, so it must stand on a single source line, spelled
  // exactly as the test has it.
  std::istringstream source(readSource(file));
  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    if (line.find(statement) != std::string::npos) return number;
  }
  return 0;
}

// An art file cut into frames: each frame ends in a line break, a form-feed line between two.
std::vector<std::string> framesOfArt(std::string_view name) {
  std::string art = readSource("frames/art/" + std::string(name) + ".txt");
  // Only one line break goes. The other frames lose theirs with the separator, so this makes the
  // last frame end the same way.
  if (art.ends_with('\n')) art.pop_back();
  std::vector<std::string> frames;
  // The three bytes skipped are line feed, form feed, line feed. For "a\n\f\nb" the separator is
  // at 1, so "a" is stored, four bytes are erased and "b" is left for the push after the loop.
  for (std::size_t at; (at = art.find("\n\f\n")) != std::string::npos;) {
    frames.push_back(art.substr(0, at));
    art.erase(0, at + 3);
  }
  frames.push_back(art);
  return frames;
}

// An empty `userAgent` leaves the header out altogether, which is how tests send a request without
// one. Each line in `extraHeaders` must bring its own "\r\n", since only the empty line that ends
// the head is added after it.
std::string request(std::string_view method, std::string_view target,
                    std::string_view userAgent = "curl/8.0", std::string_view version = "HTTP/1.1",
                    std::string_view extraHeaders = "") {
  std::string text = fmt::format("{} {} {}\r\nHost: localhost\r\n", method, target, version);
  if (!userAgent.empty()) text += fmt::format("User-Agent: {}\r\n", userAgent);
  return text + std::string(extraHeaders) + "\r\n";
}

std::string lower(std::string_view text) {
  std::string result(text);
  // The cast to unsigned char matters: `tolower` is undefined for negative values, which plain
  // char can hold for bytes above 127.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Headers stay a list in arrival order, not a map, so that a header sent twice can be noticed with
// `count`. The names are stored in lower case by `parseHead`, and both lookups lower the name they
// are given.
struct Reply {
  std::string statusLine;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::size_t count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(),
                      [&](const auto& field) { return field.first == lower(name); }));
  }
  // Gives the first value when a name occurs more than once; nothing means absent, which differs
  // from a header with an empty value.
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key == lower(name)) return value;
    }
    return std::nullopt;
  }
};

// A head up to and including its empty line; header names in lower case.
std::optional<Reply> parseHead(std::string_view head) {
  // Gives nothing for a malformed status line, a field without a colon or a head that lacks its
  // empty line, so a caller's check for a reply covers bad syntax too.
  Reply reply;
  auto end = head.find("\r\n");
  reply.statusLine = std::string(head.substr(0, end));
  static const std::regex statusLine(R"(HTTP/1\.[01] (\d{3}) [^\r\n]*)");
  std::smatch match;
  if (!std::regex_match(reply.statusLine, match, statusLine)) return std::nullopt;
  reply.status = std::stoi(match[1]);
  // At the empty line the search returns 0 and the loop ends. For "A: b\r\n\r\n" it finds 4, drops
  // six bytes, then finds 0. A missing line end gives `npos`, which is greater than 0, so the body
  // runs and refuses the head.
  for (head.remove_prefix(end + 2); (end = head.find("\r\n")) > 0; head.remove_prefix(end + 2)) {
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = head.substr(0, end);
    const auto colon = field.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Only leading spaces are stripped; trailing ones remain and would make a comparison fail.
    std::string_view value = field.substr(colon + 1);
    while (value.starts_with(' ')) value.remove_prefix(1);
    reply.headers.emplace_back(lower(field.substr(0, colon)), std::string(value));
  }
  return reply;
}

// The bytes arriving on a client connection, read as HTTP: heads, bodies, chunks.
class Wire {
 public:
  // Keeps a reference, so the client must outlive it. Use one Wire for the whole life of a
  // connection: bytes received beyond the current item wait in its buffer, and a second Wire would
  // miss them.
  explicit Wire(service::Client& client) : client_(client) {}

  // Returns the text up to and including the delimiter and leaves what follows for the next call.
  // The limit covers the whole wait, not each receive; on failure nothing is taken from the
  // buffer.
  std::optional<std::string> until(std::string_view delimiter, milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    std::size_t at;
    // The whole buffer is searched again after each receive, so a delimiter split between two
    // receives is still found.
    while ((at = buffer_.find(delimiter)) == std::string::npos) {
      if (!more(end)) return std::nullopt;
    }
    return take(at + delimiter.size());
  }

  // A size of 0 succeeds at once with an empty string, even on a closed connection; `reply` relies
  // on that for replies without a body.
  std::optional<std::string> exactly(std::size_t size, milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    while (buffer_.size() < size) {
      if (!more(end)) return std::nullopt;
    }
    return take(size);
  }

  std::optional<Reply> head(milliseconds limit = 5s) {
    const auto text = until("\r\n\r\n", limit);
    return text ? parseHead(*text) : std::nullopt;
  }

  // A whole reply whose body has a stated length (none: empty).
  std::optional<Reply> reply(milliseconds limit = 5s) {
    auto reply = head(limit);
    if (!reply) return std::nullopt;
    // Without a stated length the body counts as empty, so a stream can't be read this way: use
    // `head`, then `chunk` or `exactly`. The limit applies to head and body separately, so a call
    // may take up to twice as long.
    std::size_t length = 0;
    if (const auto stated = reply->header("Content-Length")) length = std::stoul(*stated);
    const auto body = exactly(length, limit);
    if (!body) return std::nullopt;
    reply->body = *body;
    return reply;
  }

  // The data of the next chunk; empty for the last chunk.
  std::optional<std::string> chunk(milliseconds limit = 5s) {
    const auto sizeLine = until("\r\n", limit);
    if (!sizeLine) return std::nullopt;
    std::size_t size = 0;
    // The 2 taken off is the line's "\r\n". The number is hexadecimal, so "1a\r\n" means 26 bytes.
    // Parsing must stop exactly at the line end, so an empty line or anything after the digits is
    // reported as a failure.
    const auto [end, error] =
        std::from_chars(sizeLine->data(), sizeLine->data() + sizeLine->size() - 2, size, 16);
    if (error != std::errc() || end != sizeLine->data() + sizeLine->size() - 2) {
      ADD_FAILURE() << "not a chunk size line: " << *sizeLine;
      return std::nullopt;
    }
    // The data is followed by its own "\r\n", read along with it and then cut off. For the last
    // chunk, "0\r\n\r\n", this reads just the final "\r\n" and returns an empty string, so nothing
    // of a finished stream remains in the buffer.
    auto data = exactly(size + 2, limit);
    if (!data || !data->ends_with("\r\n")) return std::nullopt;
    data->resize(size);
    return data;
  }

  // Whether the service closes the connection within `limit`; bytes before that stay buffered.
  bool closes(milliseconds limit = 2s) {
    // `more` fails both at the deadline and on a close, so the answer comes from `closed_` and not
    // from the loop ending.
    const auto end = Clock::now() + limit;
    while (more(end)) {
    }
    return closed_;
  }

  const std::string& buffered() const { return buffer_; }

 private:
  // The one place that reads the socket. It waits until `end` at the latest, appends whatever has
  // arrived and returns whether there was anything; callers loop until they have enough.
  bool more(Clock::time_point end) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    pollfd ready{client_.fd(), POLLIN, 0};
    // The remaining time is tested before `poll` is called because a negative timeout would make
    // it wait without limit.
    if (left <= 0ms || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char data[65536];
    const ssize_t size = recv(client_.fd(), data, sizeof data, 0);
    // Zero is an orderly end and a negative result an error such as a reset; both count as closed,
    // and later calls return at once.
    if (size <= 0) {
      closed_ = true;
      return false;
    }
    buffer_.append(data, static_cast<std::size_t>(size));
    return true;
  }

  // Callers make sure that `size` bytes are there; with fewer it would silently return a shorter
  // string.
  std::string take(std::size_t size) {
    std::string taken = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return taken;
  }

  service::Client& client_;
  std::string buffer_;
  bool closed_ = false;
};

// Sends one request on a new connection and reads the reply.
std::optional<Reply> ask(const std::string& text) {
  // Gives nothing when the connection, the sending or the reading fails. The connection serves
  // this one request only, so tests of reuse keep their own client.
  service::Client client;
  if (!client.connected() || !client.send(text)) return std::nullopt;
  return Wire(client).reply();
}

// One log entry: the header fields and the message.
struct Entry {
  char severity;
  int month, day, hour, minute, second;
  std::string pid;  // as written, seven columns
  std::string file;
  int line;
  std::string message;
};

std::optional<Entry> parseEntry(std::string_view text) {
  // Reads a number from fixed columns. Anything but digits is refused, so a sign, a space or a
  // range past the end of the text gives nothing instead of a wrong number.
  const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // Columns are fixed up to the file name, as in "I0315 14:07:09.000123   12345 main.cpp:42]
  // Serving...": severity at 0, month and day from 1, time from 6, microseconds from 15, process
  // id from 22, file from 30. The length is tested first because the other tests index up to
  // column 29.
  if (text.size() < 31 || std::string_view("IWEF").find(text[0]) == std::string_view::npos ||
      text[5] != ' ' || text[8] != ':' || text[11] != ':' || text[14] != '.' || text[21] != ' ' ||
      text[29] != ' ' || !digits(15, 6)) {
    return std::nullopt;
  }
  const auto month = digits(1, 2), day = digits(3, 2), hour = digits(6, 2), minute = digits(9, 2),
             second = digits(12, 2);
  if (!month || !day || !hour || !minute || !second) return std::nullopt;
  const std::string pid(text.substr(22, 7));
  // The process id is padded with spaces on the left only, and at least one digit is needed.
  if (!std::regex_match(pid, std::regex(R"( *\d+)"))) return std::nullopt;
  const auto location = text.substr(30);
  const auto colon = location.find(':');
  const auto close = location.find("] ");
  // For "main.cpp:42] Serving..." the colon is at 8 and "] " at 11, so the line number has 11 - 8
  // - 1 = 2 digits. Requiring `close` to be at least `colon + 2` guarantees one digit. A slash or
  // space before the colon is refused: an entry names the bare file, not a path.
  if (colon == std::string_view::npos || close == std::string_view::npos || close < colon + 2 ||
      location.substr(0, colon).find_first_of("/ ") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto line = digits(30 + colon + 1, close - colon - 1);
  if (!line) return std::nullopt;
  Entry entry{text[0], *month, *day, *hour, *minute, *second, pid, {}, *line, {}};
  entry.file = location.substr(0, colon);
  entry.message = location.substr(close + 2);
  return entry;
}

// A final line break adds no empty line, but empty lines in between are kept and text after the
// last break counts as a line. Tests that compare line counts depend on this.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

// Lines that aren't entries, such as those of a stack trace, are skipped silently; a test that
// must exclude them has to look at `linesOf` as well.
std::vector<Entry> entriesOf(std::string_view errors) {
  std::vector<Entry> entries;
  for (const auto& line : linesOf(errors)) {
    if (auto entry = parseEntry(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// Returns what follows the prefix: "Frame source parrot" gives "parrot". A message equal to the
// prefix gives an empty string that still counts, so the size of the result serves as a count of
// fixed messages.
std::vector<std::string> messagesStarting(std::string_view errors, std::string_view prefix) {
  std::vector<std::string> found;
  for (const auto& entry : entriesOf(errors)) {
    if (entry.message.starts_with(prefix)) found.push_back(entry.message.substr(prefix.size()));
  }
  return found;
}

bool waitUntil(const std::function<bool()>& condition, milliseconds limit) {
  const auto end = Clock::now() + limit;
  // The condition is tried before the deadline is looked at, so one that already holds succeeds
  // whatever the limit.
  while (!condition()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Tests compare log times and clock frames with UTC, so the machine's own zone must not show
// through.
void inUtc() { setenv("TZ", "UTC", 1); }

// A service started for each test, its clock in UTC.
class Spine : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against a service that isn't up.
  void SetUp() override { ASSERT_TRUE(flipbook.waitUntilServing()); }

  std::size_t stoppedListening() const {
    return messagesStarting(flipbook.errors(), "Client stopped listening").size();
  }

  service::Process flipbook{{}, inUtc};
};

struct CurlRun {
  // Stays -1 when the pipe can't be made, and is set to -1 when curl is ended by a signal;
  // otherwise it is curl's exit status.
  int status = -1;
  std::string output;
};

// Runs curl with `arguments`, bounded in time by curl itself and by a kill.
CurlRun curl(std::vector<std::string> arguments) {
  // These go in front of the caller's arguments, so that a later `--max-time` replaces the 5
  // seconds. `--noproxy *` keeps proxy settings in the environment from diverting requests meant
  // for this machine.
  arguments.insert(arguments.begin(), {"curl", "-sS", "--noproxy", "*", "--max-time", "5"});
  int pipeEnds[2];
  // With `O_CLOEXEC` both original ends vanish when curl starts. The duplicate made on standard
  // output doesn't inherit the flag, so it is the only end curl holds.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers refer to the strings in `arguments`, which therefore must not change until
    // `execvp`; that call also needs the null at the end.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("curl", argv.data());
    // Reached only when curl couldn't be started. `_exit` leaves without running the test
    // program's exit handlers or flushing its copied buffers a second time.
    _exit(127);
  }
  // The parent must give up its write end, or `read` would never report the end of the output.
  close(pipeEnds[1]);
  CurlRun run;
  const auto end = Clock::now() + 10s;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (left <= 0ms || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      // The last resort, at twice curl's default time limit. What was read so far is kept, and the
      // wait below then sees a signal and makes the status -1.
      kill(pid, SIGKILL);
      break;
    }
    char data[65536];
    const ssize_t size = read(pipeEnds[0], data, sizeof data);
    if (size <= 0) break;
    run.output.append(data, static_cast<std::size_t>(size));
  }
  close(pipeEnds[0]);
  int status = 0;
  // Needed on both ways out of the loop, since a child that isn't waited for remains as a zombie.
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A whole reply as curl shows it with -i.
std::optional<Reply> curlReply(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "-i");
  const CurlRun run = curl(std::move(arguments));
  EXPECT_EQ(run.status, 0) << "curl's exit status (127: curl is missing)";
  const auto headEnd = run.output.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  // The 4 keeps the empty line with the head, as `parseHead` requires. The rest is the body, from
  // which curl has already removed any chunk framing.
  auto reply = parseHead(std::string_view(run.output).substr(0, headEnd + 4));
  if (reply) reply->body = run.output.substr(headEnd + 4);
  return reply;
}

constexpr const char* url = "http://localhost:8080";

// Kept in sorted order because `namesOfList` sorts what it finds before the two are compared; a
// new name must go in its sorted place.
const std::vector<std::string> catalogue = {
    "batman",      "batman-running", "bnr",        "can-you-hear-me",
    "clock",       "coin",           "donut",      "dvd",
    "forrest",     "knot",           "nyan",       "parrot",
    "playstation", "quaz",           "spidyswing", "torus-knot",
    "zorvo"};

// The names of a list body, sorted, or nothing when it is not {"frames":[...]}.
std::optional<std::vector<std::string>> namesOfList(const std::string& body) {
  // The whole body must match, without spaces and with at least one name, so an empty list is
  // refused too.
  static const std::regex list(R"(\{"frames":\[("[a-z-]+"(,"[a-z-]+")*)\]\})");
  if (!std::regex_match(body, list)) return std::nullopt;
  std::vector<std::string> names;
  static const std::regex name(R"re("([a-z-]+)")re");
  // The search starts 10 characters in, past `{"frames":`, or the key itself would be taken for a
  // name.
  for (auto it = std::sregex_iterator(body.begin() + 10, body.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  // Repeated names are kept, so a name listed twice makes the comparison with `catalogue` fail.
  std::sort(names.begin(), names.end());
  return names;
}

// Seconds between an RFC 3339 UTC text and now; a large number when it is not one.
long secondsFromNow(const std::string& text) {
  static const std::regex utc(R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z)");
  std::smatch match;
  // Far above the 5 and 10 seconds that callers allow, so malformed text fails their check without
  // a separate test.
  if (!std::regex_match(text, match, utc)) return 1'000'000;
  std::tm time{};
  // `tm` counts years from 1900 and months from 0. `timegm` then reads the fields as UTC, whatever
  // zone the test runs in.
  time.tm_year = std::stoi(match[1]) - 1900;
  time.tm_mon = std::stoi(match[2]) - 1;
  time.tm_mday = std::stoi(match[3]);
  time.tm_hour = std::stoi(match[4]);
  time.tm_min = std::stoi(match[5]);
  time.tm_sec = std::stoi(match[6]);
  return std::labs(static_cast<long>(timegm(&time) - std::time(nullptr)));
}

// ---------------------------------------------------------------------------------------------
// HTTP interface

TEST_F(Spine, ListNamesTheWholeCatalogueOnceWhateverTheQuery) {
  for (const char* target : {"/list", "/list?x=1"}) {
    SCOPED_TRACE(target);
    const auto reply = ask(request("GET", target));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->header("Content-Type"), "application/json");
    EXPECT_EQ(namesOfList(reply->body), catalogue) << reply->body;
  }
}

TEST_F(Spine, AnswersEveryRequestThatIsNotAStream) {
  enum class Body { empty, notFound, notCurled };
  struct Case {
    std::string request;
    int status;
    Body body;
    std::string location = "";
  };
  // The rows also fix which check wins. An unknown name gives 404 before the user agent matters,
  // and a path that needs tidying gives 301 even for a POST, while POST to the tidy "/list" gives
  // 405. Methods and the word "curl" are matched by case. Paths are judged after decoding, so
  // "/%2Fparrot" is "//parrot" and is redirected, yet the redirect to "/a%20b" keeps its escape.
  // The query and its bare "?" survive as well.
  const Case cases[] = {
      {request("GET", "/nonesuch"), 404, Body::notFound},
      {request("GET", "/nonesuch", browser), 404, Body::notFound},
      {request("GET", "/nonesuch", ""), 404, Body::notFound},
      {request("GET", "/Clock"), 404, Body::notFound},
      {request("GET", "/"), 404, Body::notFound},
      {request("GET", "/parrot/"), 404, Body::notFound},
      {request("GET", "/list/"), 404, Body::notFound},
      {request("POST", "/a/b"), 404, Body::notFound},
      {request("GET", "/a%2Fb"), 404, Body::notFound},
      {request("GET", "/parrot", browser), 417, Body::notCurled},
      {request("GET", "/parrot", ""), 417, Body::notCurled},
      {request("GET", "/parrot", "CURL/8.0"), 417, Body::notCurled},
      {request("GET", "/clock", "Wget/1.21"), 417, Body::notCurled},
      {request("POST", "/list"), 405, Body::empty},
      {request("HEAD", "/list"), 405, Body::empty},
      {request("DELETE", "/parrot"), 405, Body::empty},
      {request("get", "/parrot"), 405, Body::empty},
      {request("GET", "//parrot"), 301, Body::empty, "/parrot"},
      {request("GET", "/x/../parrot?y=1"), 301, Body::empty, "/parrot?y=1"},
      {request("POST", "//list"), 301, Body::empty, "/list"},
      {request("GET", "/../parrot"), 301, Body::empty, "/parrot"},
      {request("GET", "//parrot?"), 301, Body::empty, "/parrot?"},
      {request("GET", "/%2Fparrot"), 301, Body::empty, "/parrot"},
      {request("GET", "//a%20b"), 301, Body::empty, "/a%20b"},
      {request("GET", "/parrot/./"), 301, Body::empty, "/parrot/"},
      {request("GET", "http://localhost:8080//parrot?y=1"), 301, Body::empty,
       "http://localhost:8080/parrot?y=1"},
      {request("OPTIONS", "*"), 200, Body::empty},
  };
  for (const auto& each : cases) {
    // Labels the case with its request line and the value of its last header, the user agent if
    // one is sent and the host otherwise.
    SCOPED_TRACE(each.request.substr(0, each.request.find('\r')) + " | " +
                 each.request.substr(each.request.rfind(": ") + 2));
    const auto reply = ask(each.request);
    ASSERT_TRUE(reply) << "no reply";
    EXPECT_EQ(reply->status, each.status);
    EXPECT_EQ(reply->count("Content-Length"), 1u);
    // Because an absent header compares unequal to "0", this also requires empty replies to state
    // their length.
    EXPECT_EQ(reply->header("Content-Length"), std::to_string(reply->body.size()));
    EXPECT_TRUE(std::regex_match(reply->header("Date").value_or(""), httpDate));
    EXPECT_EQ(reply->count("Allow"), 0u);
    EXPECT_EQ(reply->count("Transfer-Encoding"), 0u);
    // An absent Location reads as "", the default in the table, so replies that aren't redirects
    // must not carry one.
    EXPECT_EQ(reply->header("Location").value_or(""), each.location);
    switch (each.body) {
      case Body::empty:
        EXPECT_EQ(reply->body, "");
        EXPECT_EQ(reply->count("Content-Type"), 0u);
        break;
      case Body::notFound:
        EXPECT_TRUE(std::regex_match(reply->body, notFoundBody)) << reply->body;
        EXPECT_EQ(reply->header("Content-Type"), "application/json");
        break;
      case Body::notCurled:
        EXPECT_EQ(reply->body, notCurledBody);
        EXPECT_EQ(reply->header("Content-Type"), "application/json");
        break;
    }
  }
}

TEST_F(Spine, KeepsAnHttp11ConnectionOpenAcrossReplies) {
  service::Client client;
  Wire wire(client);
  // Pipelined: all four go out before any reply is read.
  ASSERT_TRUE(client.send(request("GET", "/list") + request("POST", "/list") +
                          request("GET", "//parrot") + request("GET", "/parrot", browser)));
  // Replies must come back in the order of the requests. Several may arrive in one receive, which
  // is why all are read through the same `wire`.
  for (const int status : {200, 405, 301, 417}) {
    const auto reply = wire.reply();
    ASSERT_TRUE(reply) << "no reply with status " << status;
    EXPECT_EQ(reply->status, status);
    // HTTP/1.1 connections stay open by default, so nothing needs to be announced.
    EXPECT_EQ(reply->count("Connection"), 0u);
  }
  ASSERT_TRUE(client.send(request("GET", "/nonesuch")));
  const auto last = wire.reply();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 404);
}

TEST_F(Spine, ClosesAnHttp10ConnectionAfterTheReplyUnlessAskedToKeepIt) {
  {
    service::Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(request("GET", "/list", "curl/8.0", "HTTP/1.0")));
    const auto reply = wire.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(namesOfList(reply->body));
    EXPECT_TRUE(wire.closes());
    // Whatever arrived after the reply and before the close would still be in the buffer, so this
    // shows that nothing did.
    EXPECT_EQ(wire.buffered(), "");
  }
  service::Client client;
  Wire wire(client);
  // HTTP/1.0 closes by default; the client has to ask for a lasting connection, and the reply has
  // to confirm it.
  const std::string keepAlive =
      request("GET", "/list", "curl/8.0", "HTTP/1.0", "Connection: keep-alive\r\n");
  ASSERT_TRUE(client.send(keepAlive));
  const auto first = wire.reply();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(lower(first->header("Connection").value_or("")), "keep-alive");
  ASSERT_TRUE(client.send(keepAlive));
  const auto second = wire.reply();
  ASSERT_TRUE(second) << "the connection did not carry a second request";
  EXPECT_EQ(second->body, first->body);
}

// ---------------------------------------------------------------------------------------------
// Animation stream

TEST_F(Spine, StreamsStoredFramesInOrderOneChunkEachAndEndsCleanly) {
  // Route and art file can differ in name: "batman-running" plays the frames of bnr.txt.
  const std::pair<const char*, const char*> sets[] = {{"parrot", "parrot"},
                                                      {"batman-running", "bnr"}};
  for (const auto& [name, art] : sets) {
    SCOPED_TRACE(name);
    const auto frames = framesOfArt(art);
    ASSERT_FALSE(frames.empty());
    service::Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(request("GET", std::string("/") + name, "curl/7.88.1")));
    const auto head = wire.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head->count("Transfer-Encoding"), 1u);
    EXPECT_EQ(head->header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(head->count("Content-Type"), 0u);
    EXPECT_EQ(head->count("Content-Length"), 0u);
    // Every frame once, then the first again.
    for (std::size_t i = 0; i <= frames.size(); ++i) {
      const auto chunk = wire.chunk();
      ASSERT_TRUE(chunk) << "no chunk " << i;
      // The art is stored without the control bytes and the final line feed, so both are added
      // here. The modulo makes the last round, where `i` equals the number of frames, expect frame
      // 0 again.
      const std::string expected = std::string(clearAndHome) + frames[i % frames.size()] + "\n";
      EXPECT_TRUE(*chunk == expected)
          << "chunk " << i << " of " << chunk->size() << " bytes is not frame " << i % frames.size()
          << " of " << expected.size() << " bytes";
    }
    // A client that stops sending has gone: whole frames, then the last chunk and the close.
    client.shutdownWrite();
    std::optional<std::string> chunk;
    // Frames already under way may still arrive before the end. The loop accepts up to 20 of them,
    // each whole, and stops at the empty last chunk or when nothing comes within 2 seconds.
    for (int more = 0; more < 20 && (chunk = wire.chunk(2s)) && !chunk->empty(); ++more) {
      EXPECT_TRUE(chunk->starts_with(clearAndHome) && chunk->ends_with("\n"));
    }
    // Tells a proper end, an empty string, from a timeout or a broken connection, which give
    // nothing, and from a stream that simply went on.
    EXPECT_EQ(chunk, "") << "no last chunk";
    EXPECT_TRUE(wire.closes());
    EXPECT_EQ(wire.buffered(), "");
  }
}

// HTTP/1.0 knows no chunks, so neither a length nor an encoding is announced, and the close alone
// marks the end of the body.
TEST_F(Spine, StreamsToHttp10WithoutChunksAndClosesWhenTheClientGoes) {
  service::Client client;
  Wire wire(client);
  ASSERT_TRUE(client.send(request("GET", "/clock", "curl/8.0", "HTTP/1.0")));
  const auto head = wire.head();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->count("Transfer-Encoding"), 0u);
  EXPECT_EQ(head->count("Content-Length"), 0u);
  EXPECT_EQ(head->count("Content-Type"), 0u);
  static const std::regex frames(
      "(\x1b\\[2J\x1b\\[H\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n){3}");
  // A frame is 7 control bytes, 20 characters of time and a line feed, 28 in all, so three frames
  // make 84 bytes.
  const auto body = wire.exactly(3 * (clearAndHome.size() + 21));
  ASSERT_TRUE(body);
  EXPECT_TRUE(std::regex_match(*body, frames)) << *body;
  client.shutdownWrite();
  EXPECT_TRUE(wire.closes());
  EXPECT_TRUE(waitUntil([&] { return stoppedListening() == 1; }, 1s));
}

TEST_F(Spine, PausesBeforeEveryFrameAsTheSourceSays) {
  const std::pair<const char*, milliseconds> sources[] = {
      {"parrot", 70ms}, {"clock", 70ms}, {"dvd", 100ms}};
  for (const auto& [name, pause] : sources) {
    SCOPED_TRACE(name);
    service::Client client;
    Wire wire(client);
    const auto asked = Clock::now();
    ASSERT_TRUE(client.send(request("GET", std::string("/") + name)));
    // The head leaves with the first frame, one pause after the request.
    ASSERT_TRUE(wire.head(2s));
    const auto headArrived = Clock::now();
    ASSERT_TRUE(wire.chunk(2s));
    const auto firstFrame = Clock::now();
    // A tenth is allowed for timing error: with a pause of 70 ms the head may not arrive before 63
    // ms.
    EXPECT_GE(headArrived - asked, pause * 9 / 10);
    EXPECT_LT(firstFrame - asked, 1s);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(wire.chunk(2s)) << "frame " << i + 1;
    const auto tenMore = Clock::now() - firstFrame;
    // Nine pauses, not ten, because the first frame may itself have been noticed late. At 70 ms
    // the ten frames must take from 630 to 1900 ms; the wide upper bound leaves room for a busy
    // machine.
    EXPECT_GE(tenMore, pause * 9);
    EXPECT_LE(tenMore, pause * 20 + 500ms);
  }
}

TEST_F(Spine, NoticesEveryWayAClientLeaves) {
  enum class Leave { closeBeforeFirstFrame, close, reset, halfClose, extraBytes, nextRequest };
  const std::pair<Leave, const char*> ways[] = {
      {Leave::closeBeforeFirstFrame, "closes before the first frame"},
      {Leave::close, "closes"},
      {Leave::reset, "resets"},
      {Leave::halfClose, "ends its output"},
      {Leave::extraBytes, "sent further bytes, then closes"},
      {Leave::nextRequest, "sent a second request, then closes"}};
  for (const auto& [way, description] : ways) {
    SCOPED_TRACE(description);
    // One service handles all the ways in turn and its log keeps growing, so each round counts
    // from where the last one ended.
    const std::size_t before = stoppedListening();
    {
      service::Client client;
      Wire wire(client);
      std::string text = request("GET", "/parrot");
      // Sent together with the request, so these bytes are already waiting when the stream begins
      // and must not be mistaken for the client leaving.
      if (way == Leave::extraBytes) text += "some bytes of no meaning\r\n";
      if (way == Leave::nextRequest) text += request("GET", "/list");
      ASSERT_TRUE(client.send(text));
      if (way != Leave::closeBeforeFirstFrame) {
        ASSERT_TRUE(wire.head());
        // The stream goes on whatever else the client sent.
        ASSERT_TRUE(wire.chunk());
        ASSERT_TRUE(wire.chunk());
      }
      // The stream must still count as running here, whatever else was sent.
      EXPECT_EQ(stoppedListening(), before);
      if (way == Leave::reset) client.reset();
      // Checked while the client still holds its socket, so the end of its output alone must be
      // enough. The ways not handled by a call here take effect when the client goes out of scope.
      if (way == Leave::halfClose) {
        client.shutdownWrite();
        EXPECT_TRUE(waitUntil([&] { return stoppedListening() == before + 1; }, 1s));
      }
    }
    EXPECT_TRUE(waitUntil([&] { return stoppedListening() == before + 1; }, 1s))
        << "no \"Client stopped listening\" within 1 s";
  }
  // Leaves time for a late duplicate to show up; the total must be exactly one entry for each way.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(stoppedListening(), std::size(ways));
}

// ---------------------------------------------------------------------------------------------
// Log

TEST_F(Spine, LogsTheFrameSourceOnceForEveryRequestRoutedToTheStream) {
  // Of these nine requests only the first two reach the stream's route: a refused user agent and
  // an unknown name are still logged. The list, the redirects, the other methods and paths that
  // aren't a single name must leave no such entry.
  for (const auto& text :
       {request("GET", "/parrot", browser), request("GET", "/nonesuch"), request("GET", "/list"),
        request("GET", "/"), request("POST", "/parrot"), request("GET", "//parrot"),
        request("GET", "/parrot/"), request("OPTIONS", "*"), request("HEAD", "/clock")}) {
    ASSERT_TRUE(ask(text)) << text;
  }
  {
    service::Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(request("GET", "/clock")));
    ASSERT_TRUE(wire.head() && wire.chunk() && wire.chunk());
  }
  // The stream's end is logged after its start, so once this entry is there the log is complete
  // for the comparison.
  ASSERT_TRUE(waitUntil([&] { return stoppedListening() == 1; }, 1s));
  EXPECT_EQ(messagesStarting(flipbook.errors(), "Frame source "),
            (std::vector<std::string>{"parrot", "nonesuch", "clock"}));
}

TEST_F(Spine, EscapesControlsInALoggedNameSoEveryEntryStaysOneLine) {
  // Pairs a percent-encoded path with the name as logged. Only control characters are escaped:
  // "%5B" after the escape character appears as a plain "[", and UTF-8 letters pass unchanged.
  const std::pair<const char*, const char*> names[] = {{"a%0Ab", R"(a\nb)"},
                                                       {"%0D%0A", R"(\r\n)"},
                                                       {"a%09b", R"(a\tb)"},
                                                       {"a%1B%5B2Jb", R"(a\x1b[2Jb)"},
                                                       {"a%00b", R"(a\x00b)"},
                                                       {"a%7Fb", R"(a\x7fb)"},
                                                       {"%C3%A9t%C3%A9", "\u00e9t\u00e9"}};
  std::vector<std::string> logged;
  for (const auto& [encoded, escaped] : names) {
    SCOPED_TRACE(encoded);
    const auto reply = ask(request("GET", std::string("/") + encoded));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_TRUE(std::regex_match(reply->body, notFoundBody));
    logged.push_back(escaped);
  }
  // Requests were made one after another, so once the last name is in the log the earlier ones are
  // too.
  ASSERT_TRUE(
      flipbook.waitForError(std::string("Frame source ") + std::rbegin(names)->second + "\n"));
  const std::string errors = flipbook.errors();
  EXPECT_EQ(messagesStarting(errors, "Frame source "), logged);
  // A raw line break in a name would split its entry, and the second part would fail to parse.
  for (const auto& line : linesOf(errors)) EXPECT_TRUE(parseEntry(line)) << line;
}

TEST_F(Spine, WritesEntriesInTheLogFormat) {
  {
    service::Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(request("GET", "/parrot")));
    ASSERT_TRUE(wire.head() && wire.chunk() && wire.chunk());
  }
  ASSERT_TRUE(waitUntil([&] { return stoppedListening() == 1; }, 1s));
  const std::string errors = flipbook.errors();
  ASSERT_TRUE(errors.ends_with('\n'));
  const auto lines = linesOf(errors);
  struct Expected {
    std::string message;
    std::string file;
    int line;
  };
  const std::vector<Expected> expected = {
      {"Serving...", "main.cpp", lineIn("main.cpp", R"(LOG(info, "Serving...");)")},
      {"Frame source parrot", "service.cpp",
       lineIn("service.cpp", R"(LOG(info, "Frame source {}")")},
      {"Client stopped listening", "service.cpp",
       lineIn("service.cpp", R"(LOG(info, "Client stopped listening");)")}};
  // Exactly these lines and no others: one at the start, one when the stream begins and one when
  // it ends.
  ASSERT_EQ(lines.size(), expected.size()) << errors;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto entry = parseEntry(lines[i]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->severity, 'I');
    EXPECT_EQ(entry->message, expected[i].message);
    EXPECT_EQ(entry->file, expected[i].file);
    EXPECT_EQ(entry->line, expected[i].line);
    // Right-aligned in seven columns, so a process id of 12345 has two spaces before it.
    EXPECT_EQ(entry->pid, fmt::format("{:>7}", flipbook.pid()));
    // The service runs in UTC, so its local time is the test's UTC time.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Entries carry month and day but no year, so the current one is filled in before the times
    // are compared.
    const int year = utc.tm_year + 1900;
    const std::string stamp =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, entry->month, entry->day,
                    entry->hour, entry->minute, entry->second);
    EXPECT_LE(secondsFromNow(stamp), 10) << stamp;
  }
}

TEST(ServiceLog, AppendsAStackTraceOnlyToTheEntryAtTheChosenLine) {
  const int frameSource = lineIn("service.cpp", R"(LOG(info, "Frame source {}")");
  const int serving = lineIn("main.cpp", R"(LOG(info, "Serving...");)");
  // `lineIn` gives 0 when the statement isn't found, which would make the options below name a
  // line that doesn't exist.
  ASSERT_GT(frameSource, 0);
  ASSERT_GT(serving, 0);
  struct Case {
    std::string at;
    std::vector<std::string> traced;  // messages of the entries followed by a trace
  };
  // The file must match the bare name in the entry exactly: a leading "./" or another case selects
  // nothing, and the service still runs as usual.
  const Case cases[] = {
      {fmt::format("service.cpp:{}", frameSource), {"Frame source first"}},
      {fmt::format("main.cpp:{}", serving), {"Serving..."}},
      {fmt::format("./service.cpp:{}", frameSource), {}},
      {fmt::format("Service.cpp:{}", frameSource), {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.at);
    service::Process flipbook({"-log_backtrace_at=" + each.at});
    ASSERT_TRUE(flipbook.waitUntilServing());
    ASSERT_TRUE(ask(request("GET", "/first")));
    ASSERT_TRUE(ask(request("GET", "/second")));
    // The second entry follows the whole first one, trace and all.
    ASSERT_TRUE(flipbook.waitForError("] Frame source second\n"));
    const auto lines = linesOf(flipbook.errors());
    std::vector<std::string> traced;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      const auto entry = parseEntry(lines[i]);
      // The second entry comes from the same line and may have a trace too, but only its first
      // line was waited for, so its trace might be incomplete.
      if (!entry || entry->message == "Frame source second") continue;
      std::size_t frames = 0;
      static const std::regex frame(R"( ?\d+# .*)");
      // Everything up to the next entry counts as trace, and each such line must start with a
      // frame number and "#", as in " 0# ".
      for (std::size_t next = i + 1; next < lines.size() && !parseEntry(lines[next]); ++next) {
        EXPECT_TRUE(std::regex_match(lines[next].substr(0, 8), frame)) << lines[next];
        ++frames;
      }
      if (frames > 0) traced.push_back(entry->message);
    }
    EXPECT_EQ(traced, each.traced);
  }
}

// ---------------------------------------------------------------------------------------------
// With the real curl

TEST_F(Spine, CurlPlaysTheClockInUtc) {
  // This time limit comes after the default in `curl` and so replaces it; the stream has no end of
  // its own.
  const CurlRun run = curl({"-i", "--max-time", "1.2", std::string(url) + "/clock"});
  // 28 is curl's exit status for a timeout, so any other value means that the stream broke off or
  // never began.
  EXPECT_EQ(run.status, 28) << "curl should end at its time limit (127: curl is missing)";
  const auto headEnd = run.output.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos) << run.output;
  const auto head = parseHead(std::string_view(run.output).substr(0, headEnd + 4));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(head->count("Content-Type"), 0u);
  std::string_view body = std::string_view(run.output).substr(headEnd + 4);
  std::vector<std::string> times;
  // Takes one frame off the front in each round. The loop stops at the first bytes that don't
  // begin a frame, and the check after it then requires that nothing is left.
  while (body.starts_with(clearAndHome)) {
    body.remove_prefix(clearAndHome.size());
    const auto lineEnd = body.find('\n');
    ASSERT_NE(lineEnd, std::string_view::npos) << "a frame without its line feed";
    times.emplace_back(body.substr(0, lineEnd));
    body.remove_prefix(lineEnd + 1);
  }
  EXPECT_EQ(body, "") << "bytes that are not clock frames";
  // At 70 ms a frame about 17 fit into 1.2 seconds; asking for 5 leaves room for a slow start.
  EXPECT_GE(times.size(), 5u);
  // Times of one fixed width in UTC sort as text in the same order as in time. Repeats are
  // expected, since many frames fall within one second.
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  for (const auto& time : times) EXPECT_LE(secondsFromNow(time), 5) << time;
}

TEST_F(Spine, CurlGetsTheListAndTheRefusals) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // With "-A" and an empty value curl sends no User-Agent at all, so that row covers the missing
  // header.
  const Case cases[] = {
      {{std::string(url) + "/list"}, 200},
      {{std::string(url) + "/nonesuch"}, 404},
      {{"-A", std::string(browser), std::string(url) + "/nonesuch"}, 404},
      {{"-A", std::string(browser), std::string(url) + "/parrot"}, 417},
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

// ---------------------------------------------------------------------------------------------
// Command line and start-up

const std::string usage = support::expectedUsage(FLIPBOOK_BINARY);

TEST(CommandLine, RefusesABadOptionWithStatus2AndTheUsageAndServesNothing) {
  struct Case {
    std::string argument;
    std::string message;  // the whole first line, or its start when it ends in ": "
  };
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
    service::Process flipbook({each.argument});
    EXPECT_EQ(flipbook.waitFor(5s), 2);
    // The exit can be noticed before all the output has been collected, so wait for this text
    // before comparing.
    ASSERT_TRUE(flipbook.waitForError("file-filtered logging\n"));
    const std::string errors = flipbook.errors();
    const auto lineEnd = errors.find('\n');
    const std::string message = errors.substr(0, lineEnd);
    // For these options only the start of the message is fixed, but some reason must follow it.
    if (each.message.ends_with(": ")) {
      EXPECT_TRUE(message.starts_with(each.message) && message.size() > each.message.size())
          << message;
    } else {
      EXPECT_EQ(message, each.message);
    }
    // After the first line the output must be the usage and nothing else, so a log entry here
    // would fail the test.
    EXPECT_EQ(errors.substr(lineEnd + 1), usage);
    EXPECT_FALSE(service::Client().connected()) << "something serves on the port";
  }
}

TEST(CommandLine, PrintsTheUsageAndEndsWithStatus0WhenAskedForHelp) {
  for (const char* argument : {"-help", "-h"}) {
    SCOPED_TRACE(argument);
    service::Process flipbook({argument});
    EXPECT_EQ(flipbook.waitFor(5s), 0);
    ASSERT_TRUE(flipbook.waitForError("file-filtered logging\n"));
    // Unlike a bad option, a request for help prints no message line before the usage.
    EXPECT_EQ(flipbook.errors(), usage);
  }
}

TEST(CommandLine, LogsToStandardErrorAndWritesNoFileWhateverTheOptionsSay) {
  // `mkdtemp` replaces the six X characters in place, so it needs a writable string, which
  // afterwards holds the directory's real name.
  std::string made = (std::filesystem::temp_directory_path() / "flipbook-logs-XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  {
    // Both options ask for log files, yet the entries must still arrive on standard error.
    service::Process flipbook({"-logtostderr=false", "-log_dir=" + made});
    ASSERT_TRUE(flipbook.waitUntilServing());
    ASSERT_TRUE(ask(request("GET", "/nonesuch")));
    EXPECT_TRUE(flipbook.waitForError("] Frame source nonesuch\n"));
    EXPECT_EQ(messagesStarting(flipbook.errors(), "Serving...").size(), 1u);
  }
  // Looked at after the service's scope has ended, so a file written as late as its shutdown would
  // be found too.
  EXPECT_TRUE(std::filesystem::is_empty(made));
  std::filesystem::remove_all(made);
}

TEST(StartUp, EndsWithAFatalEntryAndStatus255WhenThePortIsTaken) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // Without this, connections left over from earlier tests could keep the port from being bound
  // here.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(service::port);
  // Takes the port on all IPv4 addresses, whichever one the service tries to use.
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  service::Process flipbook;
  EXPECT_EQ(flipbook.waitFor(5s), 255);
  close(listener);
  // Waits for both entries, since the exit status may be known before the last output has arrived.
  ASSERT_TRUE(waitUntil([&] { return entriesOf(flipbook.errors()).size() >= 2; }, 2s));
  const std::string errors = flipbook.errors();
  const auto entries = entriesOf(errors);
  ASSERT_EQ(entries.size(), 2u) << errors;
  // `entriesOf` skips lines that aren't entries, so the raw lines are counted as well; a stack
  // trace after the fatal entry would show up here.
  EXPECT_EQ(linesOf(errors).size(), 2u) << "something besides the two entries:\n" << errors;
  EXPECT_EQ(entries[0].severity, 'I');
  // This entry is written before the port is known to be free, so on its own it doesn't prove that
  // the service is listening.
  EXPECT_EQ(entries[0].message, "Serving...");
  EXPECT_EQ(entries[1].severity, 'F');
  EXPECT_EQ(entries[1].line, lineIn("main.cpp", "LOG(fatal,"));
  // The reason's wording is left open; it only has to be there.
  EXPECT_FALSE(entries[1].message.empty());
}

}  // namespace
