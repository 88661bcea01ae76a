/*
 * Joins the parts of a request head into one string, unchecked, so a test can also send an odd
 * method, target or version.
 */
#include "tests/support/request.hpp"

namespace support {

std::string request(std::string_view method, std::string_view target, std::string_view userAgent,
                    std::string_view version, std::string_view extraHeaders) {
  std::string text = std::string(method) + " " + std::string(target) + " " + std::string(version) +
                     "\r\nHost: localhost\r\n";
  if (!userAgent.empty()) text += "User-Agent: " + std::string(userAgent) + "\r\n";
  // This last CRLF is the empty line that ends the head.
  return text + std::string(extraHeaders) + "\r\n";
}

}  // namespace support
