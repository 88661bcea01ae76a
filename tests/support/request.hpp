#pragma once

#include <string>
#include <string_view>

namespace support {

constexpr std::string_view curlAgent = "curl/8.0";
constexpr std::string_view browserAgent =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";

/// A request head with a Host and, unless `userAgent` is empty, a User-Agent; `extraHeaders`
/// are whole lines, each ended by CRLF.
std::string request(std::string_view method, std::string_view target,
                    std::string_view userAgent = curlAgent, std::string_view version = "HTTP/1.1",
                    std::string_view extraHeaders = "");

}  // namespace support
