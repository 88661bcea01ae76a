/*
 * Decides whether an Accept-Encoding value lets a reply be gzipped. The list is walked once, and
 * the first element naming gzip and the first "*" each leave a verdict drawn from their weight. A
 * verdict on gzip settles the matter, so "gzip;q=0, *" is a no; the one on "*" counts only when
 * gzip is not named, and with neither the answer is no.
 */
#include "platform/http/accept_encoding.hpp"

#include <cctype>
#include <optional>

#include "platform/http/header_list.hpp"

namespace platform {

namespace {

// A qvalue: "0" or "1", optionally with up to three decimals; nothing when malformed.
std::optional<bool> weightAboveZero(std::string_view value) {
  if (value.empty() || (value[0] != '0' && value[0] != '1')) return std::nullopt;
  // Five characters are the longest form, as in "0.125"; "0." passes too, with no decimals to look
  // at.
  if (value.size() > 1 && (value[1] != '.' || value.size() > 5)) return std::nullopt;
  bool aboveZero = value[0] == '1';
  for (const char c : value.substr(std::min<std::size_t>(2, value.size()))) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // The highest weight is 1, so "1.000" passes and "1.5" is malformed.
    if (value[0] == '1' && c != '0') return std::nullopt;
    aboveZero = aboveZero || c != '0';
  }
  return aboveZero;
}

// Whether one element of the list accepts its coding: its weight, 1 when it has none. A
// malformed weight accepts nothing.
bool accepts(std::string_view parameters) {
  // Parameters other than q are skipped, and a later q replaces the verdict of an earlier one:
  // "q=0;q=1" ends as accepted.
  bool accepted = true;
  while (!parameters.empty()) {
    const auto semicolon = parameters.find(';');
    const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
    parameters.remove_prefix(semicolon == std::string_view::npos ? parameters.size()
                                                                 : semicolon + 1);
    if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        parameter[1] == '=') {
      accepted = weightAboveZero(trimmed(parameter.substr(2))).value_or(false);
    }
  }
  return accepted;
}

}  // namespace

bool acceptsGzip(std::string_view acceptEncoding) {
  std::optional<bool> gzip;
  std::optional<bool> anyOther;
  forEachElement(acceptEncoding, [&](std::string_view element) {
    const auto semicolon = element.find(';');
    const std::string_view coding = trimmed(element.substr(0, semicolon));
    const std::string_view parameters =
        semicolon == std::string_view::npos ? std::string_view() : element.substr(semicolon + 1);
    const bool isGzip = equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip");
    if (isGzip && !gzip) gzip = accepts(parameters);
    if (coding == "*" && !anyOther) anyOther = accepts(parameters);
  });
  return gzip.value_or(anyOther.value_or(false));
}

}  // namespace platform
