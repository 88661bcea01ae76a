// The request reader on one end of a socket pair: a chunked body is read, and dropped, only when
// every chunk line and the trailer section are as HTTP/1.1 writes them; anything else fails the
// body, and the connection with it, before a byte after it is taken for a request.
#include "platform/http/request_reader.hpp"

#include <string>
#include <sys/socket.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "platform/http/chunk_line.hpp"
#include "platform/http/limits.hpp"
#include "tests/support/socket_pair.hpp"

namespace {

namespace asio = boost::asio;
using namespace std::string_literals;
using platform::isChunkExtensionList;

// A chunked request and a plain one after it are written to a socket pair in one go, and a
// coroutine reads them back through RequestReader. What it reports is whether the body was dropped
// and which target, if any, was read next, so a body that swallows or leaks bytes shows up in the
// second request. A table of bodies goes through that path, and the parser of chunk extensions is
// also tested directly on bare strings. The two heads here frame each body and stay the same
// throughout.
constexpr std::string_view chunkedHead =
    "POST /list HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
// Its target, /next, is what a test expects to see once the body before it has been consumed to
// its exact end.
constexpr std::string_view nextHead = "GET /next HTTP/1.1\r\nHost: h\r\n\r\n";

// The defaults describe a failed read: a coroutine that stops early leaves them as they are.
struct Read {
  bool bodyDropped = false;
  std::string nextTarget;  ///< of the request read after the body, if one was
};

// Reads a chunked request with `body`, then the request after it, as a connection's task does.
Read readChunked(std::string_view body) {
  support::SocketPair pair;
  EXPECT_TRUE(pair.made());
  // Joined by length and not as C strings, so a body with a NUL in it goes out whole.
  const std::string bytes = std::string(chunkedHead) + std::string(body) + std::string(nextHead);
  // Everything is sent before the loop runs, on the same thread, so the bytes must fit the
  // socket's buffer; a short send fails the test.
  EXPECT_EQ(::send(pair.end(1), bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  ::shutdown(pair.end(1), SHUT_WR);
  asio::io_context loop;
  platform::Socket socket(loop);
  // The asio socket closes the descriptor it is assigned, so the pair gives this end up instead of
  // lending it.
  socket.assign(asio::ip::tcp::v4(), pair.release(0));
  platform::HeadBudget budget(platform::limits::headBudgetBytes);
  // Lives outside the coroutine, which fills it by reference; that holds because the loop is run
  // to its end before this function returns.
  Read read;
  asio::co_spawn(
      loop,
      [&]() -> asio::awaitable<void> {
        platform::RequestReader reader(socket, platform::limits::maxHeadBytes, budget);
        // A result that tests true means there is no head to go on with.
        if (co_await reader.readHead()) co_return;
        read.bodyDropped = co_await reader.discardBody(platform::limits::maxDiscardedBody);
        // The order matters: the second head is read only after the body was dropped, so a
        // malformed body leaves nextTarget empty.
        if (!read.bodyDropped || co_await reader.readHead()) co_return;
        read.nextTarget = reader.parser().get().target();
      },
      asio::detached);
  // Returns once the coroutine has finished, as nothing else keeps the loop busy.
  loop.run();
  return read;
}

struct Body {
  const char* name;
  std::string bytes;
  // Decides both expectations: the body is dropped, and the request after it is reached.
  bool wellFormed;
};

TEST(RequestReader, DropsAChunkedBodyOnlyWhenEveryLineIsWellFormed) {
  // The escapes are those of C++ first: the quoted value arrives as "b \" c\\", with an escaped
  // quote and an escaped backslash inside. The body with a NUL needs the s suffix, because a plain
  // literal converted to a string would end at that byte.
  const Body bodies[] = {
      {"chunks and the last chunk", "3\r\nabc\r\n0\r\n\r\n", true},
      {"a size with leading zeros", "003\r\nabc\r\n00\r\n\r\n", true},
      {"a trailer field", "1\r\nx\r\n0\r\nX-Sum: 1\r\n\r\n", true},
      {"an extension", "1;name\r\nx\r\n0;last=yes\r\n\r\n", true},
      {"extensions with blanks", "1 ;\ta = b ; c\r\nx\r\n0\r\n\r\n", true},
      {"a quoted value", "1;a=\"b \\\" c\\\\\"\r\nx\r\n0\r\n\r\n", true},
      {"a LF in a quoted value", "1;a=\"\nGET /x\"\r\nx\r\n0\r\n\r\n", false},
      {"a NUL in a quoted value", "1;a=\"\0\"\r\nx\r\n0\r\n\r\n"s, false},
      {"a DEL in a quoted value", "1;a=\"\x7f\"\r\nx\r\n0\r\n\r\n", false},
      {"a quoted LF", "1;a=\"\\\n\"\r\nx\r\n0\r\n\r\n", false},
      {"a CR in a quoted value", "1;a=\"\r\"\r\nx\r\n0\r\n\r\n", false},
      {"a LF in the last chunk's extension", "0;a=\"\n\"\r\n\r\n", false},
      {"a bare LF after the size", "1\nx\r\n0\r\n\r\n", false},
      {"a bare LF after the last chunk", "0\n\r\n", false},
      {"a bare LF after the data", "1\r\nx\n0\r\n\r\n", false},
      {"a blank after the size", "1 \r\nx\r\n0\r\n\r\n", false},
      {"an extension without a name", "1;\r\nx\r\n0\r\n\r\n", false},
      {"an empty value", "1;a=\r\nx\r\n0\r\n\r\n", false},
      {"an unclosed quote", "1;a=\"b\r\nx\r\n0\r\n\r\n", false},
      {"a name that is not a token", "1;a@b\r\nx\r\n0\r\n\r\n", false},
      {"a folded trailer field", "0\r\nX-Sum: 1\r\n 2\r\n\r\n", false},
      {"a trailer line that begins with a tab", "0\r\nX-Sum: 1\r\n\t2\r\n\r\n", false},
      {"a bare LF in a trailer field", "0\r\nX-Sum: 1\nY: 2\r\n\r\n", false},
      {"a bare CR in a trailer field", "0\r\nX-Sum: 1\rY: 2\r\n\r\n", false},
      {"a control byte in a trailer field", "0\r\nX-Sum: \x01\r\n\r\n", false},
  };
  for (const Body& body : bodies) {
    SCOPED_TRACE(body.name);
    const Read read = readChunked(body.bytes);
    EXPECT_EQ(read.bodyDropped, body.wellFormed);
    // An empty target for a malformed body shows that none of the bytes behind it were taken for a
    // request.
    EXPECT_EQ(read.nextTarget, body.wellFormed ? "/next" : "");
  }
}

TEST(ChunkLine, AcceptsExtensionsExactlyAsTheGrammarWritesThem) {
  // The string is what follows the chunk size, so an empty one means no extensions. Blanks may
  // stand around a semicolon or an equals sign, and a quoted value may hold bytes from 0x80 up.
  for (const std::string_view wellFormed : {"", ";a", ";a=b", ";a=\"\"", " ; a ; b = \"c\\\td\"",
                                            ";a=\"\x80\xff\"", ";!#$%&'*+-.^_`|~=1"}) {
    EXPECT_TRUE(isChunkExtensionList(wellFormed)) << wellFormed;
  }
  // Blanks with nothing after them are refused, as in ";a ". In the value written "\" the
  // backslash escapes the second quote, which leaves the string unclosed.
  for (const std::string_view malformed :
       {" ", ";", "a", ";a ", ";a=", ";a=b c", ";a=\"b", ";a=\"\\\"", ";a=\"\x01\"", ";a=\x7f",
        ";a=\"\\\x7f\"", ";a,b", ";a=b;", ";(a)"}) {
    EXPECT_FALSE(isChunkExtensionList(malformed)) << malformed;
  }
}

}  // namespace
