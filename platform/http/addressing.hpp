#pragma once

#include <optional>
#include <string_view>

#include <boost/beast/http/status.hpp>

#include "platform/http/request.hpp"

// Where a request is addressed: its Host field and the form of its target. A head that HTTP/1.1
// says a server must refuse is refused before any handler sees it, and never redirected.
namespace platform::addressing {

/// The four forms a request target may take, and whatever is none of them.
enum class TargetForm { origin, absolute, authority, asterisk, other };

/// "/..." is origin-form, "*" asterisk-form, "scheme://authority..." absolute-form and
/// "host:port" authority-form.
TargetForm formOf(std::string_view target);

/// Whether `value` is `uri-host [":" port]`: a registered name (empty included), an IPv4
/// address or a bracketed IP literal, then perhaps a colon and digits.
bool isHostValue(std::string_view value);

/// The answer to a head that may not be served as addressed, if it is one: 400 for a Host
/// field missing from an HTTP/1.1 request, given twice or not a host; for an asterisk-form
/// target but with OPTIONS; for an authority-form target but with CONNECT, and for a CONNECT
/// whose target is neither that nor a path; and for an absolute-form target whose authority is
/// not a host. A CONNECT to an authority gets 405: the service is no tunnel.
std::optional<boost::beast::http::status> answerToMisaddressed(const Request::Head& head);

}  // namespace platform::addressing
