#include "platform/http/request_checks.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include <boost/beast/http/error.hpp>
#include <boost/range/iterator_range.hpp>

#include "platform/http/addressing.hpp"
#include "platform/http/header_list.hpp"
#include "platform/http/token.hpp"

namespace platform::request_checks {

namespace http = boost::beast::http;

namespace {

// The transfer codings of a request, from all its Transfer-Encoding fields in order.
std::vector<std::string_view> transferCodings(const Request::Head& head) {
  std::vector<std::string_view> codings;
  for (const auto& field :
       boost::make_iterator_range(head.equal_range(http::field::transfer_encoding))) {
    forEachElement({field.value().data(), field.value().size()},
                   [&](std::string_view coding) { codings.push_back(coding); });
  }
  return codings;
}

// Whether a request's body is framed beyond doubt: without transfer codings by its length,
// else by chunked, which must come last and once.
bool framedSoundly(const Request::Head& head) {
  const std::vector<std::string_view> codings = transferCodings(head);
  for (std::size_t i = 0; i < codings.size(); ++i) {
    const std::string_view coding = codings[i];
    if (coding.empty() || !std::all_of(coding.begin(), coding.end(), isTokenChar)) return false;
    if (equalsIgnoringCase(coding, "chunked") != (i + 1 == codings.size())) return false;
  }
  return true;
}

}  // namespace

std::optional<http::status> answerToUnreadable(const boost::system::error_code& error) {
  if (error.category() != http::make_error_code(http::error::end_of_stream).category()) {
    return std::nullopt;  // the connection failed: nobody to answer
  }
  if (error == http::error::end_of_stream || error == http::error::partial_message) {
    return std::nullopt;
  }
  if (error == http::error::header_limit) return http::status::request_header_fields_too_large;
  return http::status::bad_request;
}

std::optional<http::status> answerToUnservable(const Request::Head& head) {
  if (const auto refusal = addressing::answerToMisaddressed(head)) return refusal;
  if (!framedSoundly(head)) return http::status::bad_request;
  return std::nullopt;
}

bool keepsAlive(const RequestReader::Parser& parser) {
  const auto& head = parser.get().base();
  return parser.keep_alive() &&
         (head.version() >= 11 || head.find(http::field::transfer_encoding) == head.end());
}

}  // namespace platform::request_checks
