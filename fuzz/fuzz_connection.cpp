// A whole connection through the service's own routes and handlers, fed with the input as one
// client's bytes over loopback TCP: no crash, no hang, at most one answer per request, and a
// connection that the server refused is closed.
#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/parser.hpp>

#include "fuzz/property.hpp"
#include "platform/http/connection_loop.hpp"
#include "platform/http/limits.hpp"
#include "platform/http/router.hpp"
#include "service.hpp"
#include "tests/support/wire.hpp"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using platform::Request;
using platform::Response;
using namespace std::chrono_literals;

namespace {

const platform::RequestHandler& handler() {
  static const platform::Router router = service::routes();
  static const platform::RequestHandler handle = [](Response& response, const Request& request) {
    router(response, request);
  };
  return handle;
}

platform::HeadBudget& headBudget() {
  static platform::HeadBudget budget(platform::limits::headBudgetBytes);
  return budget;
}

asio::io_context& loop() {
  static asio::io_context context(1);
  return context;
}

tcp::acceptor& listener() {
  static tcp::acceptor acceptor(loop(), {asio::ip::address_v4::loopback(), 0});
  return acceptor;
}

// A body that is only counted: a declared length, however large, reserves nothing.
struct CountedBody {
  using value_type = std::uint64_t;

  struct reader {
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& size) : size_(size) {}
    void init(const boost::optional<std::uint64_t>&, boost::system::error_code& error) {
      error = {};
    }
    template <class Buffers>
    std::size_t put(const Buffers& buffers, boost::system::error_code& error) {
      error = {};
      const std::size_t size = asio::buffer_size(buffers);
      size_ += size;
      return size;
    }
    void finish(boost::system::error_code& error) { error = {}; }

    value_type& size_;
  };
};

// The methods of the requests whose heads the input completes, in order: the most requests a
// server can have seen in it. One empty line before a request line is passed over.
std::vector<std::string> requestsIn(std::string_view input) {
  std::vector<std::string> methods;
  while (!input.empty()) {
    if (input.starts_with("\r\n")) input.remove_prefix(2);
    http::request_parser<CountedBody> parser;
    parser.header_limit(platform::limits::maxHeadBytes);
    parser.body_limit(boost::none);
    parser.eager(true);
    boost::system::error_code error;
    std::size_t used = 0;
    try {
      while (!error && !parser.is_done() && used < input.size()) {
        const std::size_t step = parser.put(asio::buffer(input.substr(used)), error);
        if (step == 0 && !error) break;
        used += step;
      }
    } catch (const std::length_error&) {
      break;  // a header line longer than Beast's fields hold: a head the server must refuse
    }
    if (parser.is_header_done()) methods.emplace_back(parser.get().method_string());
    if (error || !parser.is_done()) break;
    input.remove_prefix(used);
  }
  return methods;
}

struct Answer {
  int status = 0;
  bool closes = false;
};

bool isRefusal(int status) { return status == 400 || status == 431 || status == 505; }

// Splits what the client received into answers, each a well-formed response whose head holds
// only proper header lines, read with the tests' wire reader. The answer to a HEAD request
// carries no body.
std::vector<Answer> answersIn(std::string received, const std::vector<std::string>& methods) {
  support::Wire wire(std::move(received));
  std::vector<Answer> answers;
  while (!wire.buffered().empty()) {
    require(wire.buffered().find("\r\n\r\n") != std::string::npos, "an answer has a whole head");
    const auto head = wire.head();
    require(head.has_value(), "an answer is a status line and header lines of a name and value");
    require(head->statusLine.starts_with("HTTP/1.1 "), "an answer begins with a status line");
    Answer answer{head->status, head->header("Connection") == "close"};
    const bool chunked = head->header("Transfer-Encoding") == "chunked";
    const bool statesLength = head->header("Content-Length").has_value();
    const std::size_t index = answers.size();
    const bool toHead =
        index < methods.size() && methods[index] == "HEAD" && !isRefusal(answer.status);
    if (toHead || answer.status == 204 || answer.status == 304 || answer.status < 200) {
      // no body
    } else if (chunked) {
      for (;;) {
        const auto data = wire.chunk();
        require(data.has_value(), "a chunked body is well formed");
        if (data->empty()) break;
      }
    } else if (statesLength) {
      const auto length = head->contentLength();
      require(length.has_value(), "a length is a number");
      require(wire.exactly(*length).has_value(), "a body is as long as its head says");
    } else {
      require(answer.closes, "a body without a length ends the connection");
      wire.rest();
    }
    answers.push_back(answer);
  }
  return answers;
}

// The client's end, completing awaited reads as tuples like the service's sockets.
using ClientSocket = platform::AwaitTuple::as_default_on_t<tcp::socket>;

asio::awaitable<void> readAll(ClientSocket& client, std::string& received, bool& ended) {
  std::array<char, 16384> chunk;
  for (;;) {
    auto [error, size] = co_await client.async_read_some(asio::buffer(chunk));
    received.append(chunk.data(), size);
    if (error) break;
  }
  ended = true;
}

bool hasRefusal(std::string_view received) {
  for (const auto status : {"HTTP/1.1 400 ", "HTTP/1.1 431 ", "HTTP/1.1 505 "}) {
    if (received.find(status) != std::string_view::npos) return true;
  }
  return false;
}

template <typename Done>
void runUntil(asio::io_context& context, Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  context.restart();
  while (!done() && std::chrono::steady_clock::now() < deadline) context.run_one_for(100ms);
}

// Runs the loop until nothing is left to do at once.
void settle(asio::io_context& context) {
  context.restart();
  for (int quiet = 0; quiet < 3;) quiet = context.poll() == 0 ? quiet + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = bytesOf(data, size);
  asio::io_context& context = loop();
  // Asynchronously, because libFuzzer's timer signals would interrupt a blocking connect.
  ClientSocket client(context);
  platform::Socket server(context);
  int opened = 0;
  const auto count = [&opened](boost::system::error_code error) {
    require(!error, "a loopback connection opens");
    ++opened;
  };
  listener().async_accept(server, count);
  client.async_connect(listener().local_endpoint(), count);
  runUntil(
      context, [&] { return opened == 2; }, 5s);
  require(opened == 2, "a loopback connection opens in time");

  bool served = false;
  asio::co_spawn(context, platform::serveConnection(std::move(server), handler(), headBudget()),
                 [&served](std::exception_ptr problem) {
                   require(!problem, "serving a connection throws nothing");
                   served = true;
                 });
  std::string received;
  bool ended = false;
  asio::co_spawn(context, readAll(client, received, ended), asio::detached);
  asio::async_write(client, asio::buffer(input), [](auto, auto) {});
  settle(context);

  // A refusal ends the connection: the service closes it without the client's help. The
  // kernel may still be delivering, so this waits a moment rather than trusting one look.
  if (!ended && hasRefusal(received)) {
    runUntil(
        context, [&] { return ended; }, 2s);
    require(ended, "a refused connection is closed");
  }

  boost::system::error_code ignored;
  client.shutdown(tcp::socket::shutdown_send, ignored);
  runUntil(
      context, [&] { return served && ended; }, 5s);
  require(served && ended, "a connection ends soon after its client has sent all");
  client.close(ignored);
  settle(context);

  const std::vector<std::string> methods = requestsIn(input);
  const std::vector<Answer> answers = answersIn(std::move(received), methods);
  const std::size_t requests = methods.size();
  require(answers.size() <= requests + 1, "at most one answer per request");
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool last = i + 1 == answers.size();
    require(last || !answers[i].closes, "nothing follows an answer that closes");
    require(last || !isRefusal(answers[i].status), "nothing follows a refusal");
    if (i == requests) require(isRefusal(answers[i].status), "an extra answer is a refusal");
  }
  return 0;
}
