#pragma once
// Whether a request may be served at all, decided before any handler sees it.

#include <optional>

#include <boost/beast/http/status.hpp>
#include <boost/system/error_code.hpp>

#include "platform/http/request.hpp"
#include "platform/http/request_reader.hpp"

namespace platform::request_checks {

/// The answer to a head that could not be read, if the client is still there to get one: 431
/// for one past the limits, 400 for a malformed one; nothing when the connection ended or
/// failed.
std::optional<boost::beast::http::status> answerToUnreadable(
    const boost::system::error_code& error);

/// The answer to a head that was read but may not be served: one misaddressed (see
/// `addressing`), or one whose body is framed so that another reader of the same bytes, a proxy
/// in front say, could frame it otherwise and see a second request in it: 400.
std::optional<boost::beast::http::status> answerToUnservable(const Request::Head& head);

/// Whether the connection may carry a request after this one. An HTTP/1.0 request with transfer
/// codings was framed by a sender that may not know them: its connection ends after the reply.
bool keepsAlive(const RequestReader::Parser& parser);

}  // namespace platform::request_checks
