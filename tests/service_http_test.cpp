// The service's replies that are not streams, over raw sockets: statuses, heads, bodies,
// redirects, and connections kept or closed.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/catalogue.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service_test.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// Pairs raw request text with the status, headers and body that must come back. Tests of a single
// exchange go through ask(), whose result may be empty, so it is asserted before a field is read.
// Tests of the connection itself hold a Client and a Wire over it: the client sends, and the wire
// gives up replies in order, so each body must be taken off whole before the next head can be
// read. What then stays in the buffer, and whether the other end closes, are part of the result.
class HttpInterface : public ServiceTest {};

TEST_F(HttpInterface, ListNamesTheWholeCatalogueOnceWhateverTheQuery) {
  for (const char* target : {"/list", "/list?x=1"}) {
    SCOPED_TRACE(target);
    const auto reply = ask(request("GET", target));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->header("Content-Type"), "application/json");
    EXPECT_EQ(namesOfList(reply->body), catalogue) << reply->body;
  }
}

TEST_F(HttpInterface, AnswersEveryRequestThatIsNotAStream) {
  // How a row's body is judged: notFound against a pattern, notCurled against one fixed text,
  // while empty also requires that no Content-Type is sent.
  enum class Body { empty, notFound, notCurled };
  struct Case {
    std::string request;
    int status;
    Body body;
    std::string location = "";
  };
  // Rows where two rules could apply fix which one wins: POST //list is redirected, not refused
  // for its method, and POST /a/b gets 404, not 405. Case matters, so /Clock, get and CURL/8.0 all
  // miss. An encoded slash counts when the path is cleaned, so /%2Fparrot redirects as //parrot
  // does. A redirect does not promise a hit: /parrot/./ leads to /parrot/, itself a 404 row.
  const Case cases[] = {
      {request("GET", "/nonesuch"), 404, Body::notFound},
      {request("GET", "/nonesuch", browserAgent), 404, Body::notFound},
      {request("GET", "/nonesuch", ""), 404, Body::notFound},
      {request("GET", "/Clock"), 404, Body::notFound},
      {request("GET", "/"), 404, Body::notFound},
      {request("GET", "/parrot/"), 404, Body::notFound},
      {request("GET", "/list/"), 404, Body::notFound},
      {request("POST", "/a/b"), 404, Body::notFound},
      {request("GET", "/a%2Fb"), 404, Body::notFound},
      {request("GET", "/parrot", browserAgent), 417, Body::notCurled},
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
    // Several rows share a request line, so the trace adds whatever follows the last ": " in the
    // request.
    SCOPED_TRACE(each.request.substr(0, each.request.find('\r')) + " | " +
                 each.request.substr(each.request.rfind(": ") + 2));
    const auto reply = ask(each.request);
    ASSERT_TRUE(reply) << "no reply";
    EXPECT_EQ(reply->status, each.status);
    EXPECT_EQ(reply->count("Content-Length"), 1u);
    // The length is held against the bytes read, so a reply with an empty body, the refused HEAD
    // included, must say 0 rather than leave the header out.
    EXPECT_EQ(reply->header("Content-Length"), std::to_string(reply->body.size()));
    EXPECT_TRUE(std::regex_match(reply->header("Date").value_or(""), httpDate));
    EXPECT_EQ(reply->count("Allow"), 0u);
    EXPECT_EQ(reply->count("Transfer-Encoding"), 0u);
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

TEST_F(HttpInterface, RedirectsATargetOfAnyLengthTheHeadAllows) {
  // Longer than any one header line a request may bring: the Location is the service's own.
  const std::string letters(70000, 'a');
  // Bytes a path may hold raw come back encoded, three times as long.
  const std::string raw(1'000'000, '\xff');
  // The expected Location is built by hand: a million bytes at three characters each, and the
  // slash, make 3,000,001.
  std::string encoded;
  for (std::size_t i = 0; i < raw.size(); ++i) encoded += "%FF";
  struct Case {
    const char* name;
    std::string target;
    std::string location;
  };
  // Each target starts with something to clean, /./ or //, as a path already clean would bring no
  // redirect.
  const Case cases[] = {
      {"a long path", "/./" + letters, "/" + letters},
      {"a long query", "//list?" + letters, "/list?" + letters},
      {"a path near the head limit, encoded again", "/./" + raw, "/" + encoded},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const auto reply = ask(request("GET", each.target));
    ASSERT_TRUE(reply) << "no reply";
    EXPECT_EQ(reply->status, 301);
    // Sizes are compared first so that a failure prints two numbers; the text itself goes through
    // EXPECT_TRUE, which does not print megabytes of it.
    EXPECT_EQ(reply->header("Location").value_or("").size(), each.location.size());
    EXPECT_TRUE(reply->header("Location") == each.location);
    EXPECT_EQ(reply->body, "");
  }
}

// The two lists run in parallel: statuses[i] answers requests[i], so they must be equally long. A
// stream can only stand last, since its body has no end and no reply could be read after it.
struct Pipelined {
  const char* name;
  std::vector<std::string> requests;
  std::vector<int> statuses;
};

// All of a case's requests go out before any reply is read; the replies come in order, each
// with its length but a stream, and the connection stays open for the next.
TEST_F(HttpInterface, AnswersPipelinedRequestsInOrderOnAConnectionKeptOpen) {
  const std::string list = request("GET", "/list");
  const Pipelined cases[] = {
      {"two lists", {list, list}, {200, 200}},
      {"a list, a wrong method, a redirect, a browser",
       {list, request("POST", "/list"), request("GET", "//parrot"),
        request("GET", "/parrot", browserAgent)},
       {200, 405, 301, 417}},
      {"a list, a missing name, a redirect",
       {list, request("GET", "/nope"), request("GET", "//list")},
       {200, 404, 301}},
      {"a list, then a stream", {list, request("GET", "/parrot")}, {200, 200}},
  };
  for (const Pipelined& pipelined : cases) {
    SCOPED_TRACE(pipelined.name);
    Client client;
    Wire wire(client);
    std::string packet;
    for (const std::string& one : pipelined.requests) packet += one;
    ASSERT_TRUE(client.send(packet));
    // The target alone does not tell a stream: the case with a browser also ends in GET /parrot,
    // but is refused with 417. Only with a 200 is it one.
    const bool streams = pipelined.requests.back().find("/parrot HTTP") != std::string::npos &&
                         pipelined.statuses.back() == 200;
    for (std::size_t i = 0; i < pipelined.requests.size(); ++i) {
      SCOPED_TRACE(i);
      const auto head = wire.head(2s);
      ASSERT_TRUE(head) << "no answer: " << wire.buffered().substr(0, 200);
      EXPECT_EQ(head->status, pipelined.statuses[i]);
      // An HTTP/1.1 connection persists by default, so a reply that keeps it open needs no
      // Connection header.
      EXPECT_EQ(head->count("Connection"), 0u);
      const auto length = head->header("Content-Length");
      // Only a stream, which goes on for ever, comes without a length.
      EXPECT_EQ(!length, streams && i + 1 == pipelined.requests.size());
      if (!length) {
        const auto frame = wire.chunk(2s);
        EXPECT_TRUE(frame && frame->starts_with(clearAndHome));
        break;
      }
      // Takes exactly the announced bytes; one more or fewer and the next head would be read from
      // the wrong place.
      const auto body = wire.exactly(std::stoul(*length), 2s);
      ASSERT_TRUE(body);
      if (pipelined.statuses[i] == 200) {
        EXPECT_TRUE(body->starts_with(R"({"frames":[)"));
      }
    }
    // A connection playing a stream has no end of reply after which another could follow, so the
    // check that it is still open is for the other cases.
    if (streams) continue;
    EXPECT_EQ(wire.buffered(), "") << "an answer too many";
    ASSERT_TRUE(client.send(request("GET", "/nonesuch")));
    const auto last = wire.reply();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 404);
  }
}

TEST_F(HttpInterface, ClosesAnHttp10ConnectionAfterTheReplyUnlessAskedToKeepIt) {
  {
    Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(request("GET", "/list", curlAgent, "HTTP/1.0")));
    const auto reply = wire.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(namesOfList(reply->body));
    EXPECT_TRUE(wire.closes());
    EXPECT_EQ(wire.buffered(), "");
  }
  Client client;
  Wire wire(client);
  const std::string keepAlive =
      request("GET", "/list", curlAgent, "HTTP/1.0", "Connection: keep-alive\r\n");
  ASSERT_TRUE(client.send(keepAlive));
  const auto first = wire.reply();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  // In HTTP/1.0 closing is the default, so the service has to say that it keeps the connection.
  // The value is compared in lower case because connection options ignore case.
  EXPECT_EQ(lowerCase(first->header("Connection").value_or("")), "keep-alive");
  ASSERT_TRUE(client.send(keepAlive));
  const auto second = wire.reply();
  ASSERT_TRUE(second) << "the connection did not carry a second request";
  EXPECT_EQ(second->body, first->body);
}

}  // namespace
