/*
 * Parses a chunked HTTP response as a state machine fed with whatever bytes have arrived. After
 * the head it cycles through size line, data and closing CRLF until a chunk of size zero ends the
 * body. next() hands the input to the method for the current state, which takes what it can from
 * the front and leaves the rest for the following call. Reads may cut the response anywhere, so
 * half-done work is kept in members between calls. The end and a failure are final: later input is
 * thrown away and the same answer given again.
 */
#include "bench/loadgen/chunked_reader.hpp"

#include <algorithm>
#include <cctype>

namespace loadgen {

namespace {

constexpr std::size_t maxHeadBytes = 16 * 1024;
constexpr std::string_view headEnd = "\r\n\r\n";
constexpr int maxSizeDigits = 15;  // keeps the size within 64 bits

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the casts.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool containsIgnoringCase(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (equalsIgnoringCase(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct HeadFacts {
  bool ok = false;
  bool chunked = false;
  bool gzip = false;
};

HeadFacts readHead(std::string_view head) {
  HeadFacts facts;
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view statusLine = head.substr(0, lineEnd);
  facts.ok = statusLine.starts_with("HTTP/1.") && statusLine.substr(8, 5) == " 200 ";
  // The head ends in two CRLFs, so the last line looked at is empty; it has no colon, and the walk
  // stops after it.
  while (lineEnd != std::string_view::npos && lineEnd + 2 < head.size()) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line = head.substr(start, lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    if (equalsIgnoringCase(name, "Transfer-Encoding")) {
      facts.chunked = containsIgnoringCase(value, "chunked");
    }
    if (equalsIgnoringCase(name, "Content-Encoding")) {
      facts.gzip = containsIgnoringCase(value, "gzip");
    }
  }
  return facts;
}

}  // namespace

ChunkedReader::Piece ChunkedReader::next(std::string_view& input, Clock::time_point now) {
  if (input.empty()) return {Kind::none, {}, {}};
  switch (state_) {
    case State::head:
      return takeHead(input);
    case State::sizeLine:
      return takeSizeLine(input, now);
    case State::data:
      return takeData(input);
    case State::dataEnd:
      return takeDataEnd(input);
    case State::done:
      input = {};
      return {Kind::end, {}, {}};
    case State::failed:
      input = {};
      return {Kind::failed, failure_, {}};
  }
  return fail("unreachable");
}

ChunkedReader::Piece ChunkedReader::takeHead(std::string_view& input) {
  const std::size_t before = head_.size();
  head_.append(input.substr(0, maxHeadBytes - before));
  // The blank line may be split between reads, so the search goes back three bytes: with CR LF CR
  // already held, a lone LF completes it.
  const std::size_t found = head_.find(headEnd, before < 3 ? 0 : before - 3);
  if (found == std::string::npos) {
    if (head_.size() == maxHeadBytes) return fail("the response head is too long");
    input = {};
    return {Kind::none, {}, {}};
  }
  const std::size_t headSize = found + headEnd.size();
  // Takes off just this call's part of the head. If 90 bytes were held and the head is 100 long,
  // 10 go and the body's bytes stay in the input.
  input.remove_prefix(headSize - before);
  head_.resize(headSize);
  const HeadFacts facts = readHead(head_);
  // Swapping gives the memory back, where clear() would keep it for as long as the stream lives.
  std::string().swap(head_);
  if (!facts.ok) return fail("the status is not 200");
  if (!facts.chunked) return fail("the body is not chunked");
  compressed_ = facts.gzip;
  state_ = State::sizeLine;
  return {Kind::head, {}, {}};
}

ChunkedReader::Piece ChunkedReader::takeSizeLine(std::string_view& input, Clock::time_point now) {
  // The chunk is dated by the first byte of its size line, even when the line is finished by a
  // later read.
  if (!sizeLineStarted_) {
    sizeLineStarted_ = true;
    chunkArrival_ = now;
  }
  while (!input.empty()) {
    const char c = input.front();
    input.remove_prefix(1);
    if (c == '\n') {
      if (sizeDigits_ == 0) return fail("a chunk size line has no size");
      sizeLineStarted_ = sizeDigitsEnded_ = false;
      sizeDigits_ = 0;
      // A size of zero marks the last chunk. Whatever follows it, trailers included, is discarded
      // by the `done` state.
      if (remaining_ == 0) {
        state_ = State::done;
        return {Kind::end, {}, {}};
      }
      state_ = State::data;
      return {Kind::chunkStart, {}, chunkArrival_};
    }
    if (sizeDigitsEnded_) continue;  // a chunk extension or the CR
    const int digit = hexValue(c);
    if (digit < 0) {
      sizeDigitsEnded_ = true;
    } else if (++sizeDigits_ > maxSizeDigits) {
      return fail("a chunk size is too long");
    } else {
      // Starts from zero, since the chunk before was counted down to it. The digits "230" give 2,
      // then 35, then 560.
      remaining_ = remaining_ * 16 + static_cast<std::uint64_t>(digit);
    }
  }
  return {Kind::none, {}, {}};
}

ChunkedReader::Piece ChunkedReader::takeData(std::string_view& input) {
  const std::size_t taken =
      static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input.size()));
  // A view into the caller's buffer, to be used before that buffer is filled again. A chunk spread
  // over several reads comes out as several pieces.
  const std::string_view data = input.substr(0, taken);
  input.remove_prefix(taken);
  remaining_ -= taken;
  if (remaining_ == 0) {
    state_ = State::dataEnd;
    dataEndSeen_ = 0;
  }
  return {Kind::chunkData, data, {}};
}

ChunkedReader::Piece ChunkedReader::takeDataEnd(std::string_view& input) {
  constexpr std::string_view crlf = "\r\n";
  // CR and LF may come in different reads, so the count of those seen outlasts the call.
  while (!input.empty() && dataEndSeen_ < 2) {
    if (input.front() != crlf[dataEndSeen_]) return fail("a chunk's data does not end in CRLF");
    input.remove_prefix(1);
    ++dataEndSeen_;
  }
  if (dataEndSeen_ == 2) state_ = State::sizeLine;
  return {Kind::none, {}, {}};
}

// The reason is kept as a view and not copied, so it must outlive the reader, as the string
// literals passed here do.
ChunkedReader::Piece ChunkedReader::fail(std::string_view reason) {
  state_ = State::failed;
  failure_ = reason;
  return {Kind::failed, reason, {}};
}

}  // namespace loadgen
