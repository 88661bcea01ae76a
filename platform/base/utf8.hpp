#pragma once

#include <cstddef>
#include <string_view>

namespace platform::utf8 {

/// Length of the well-formed UTF-8 sequence of two to four bytes at `at`, or 0 where there is
/// none: a stray or invalid lead, a missing continuation, an overlong form, a surrogate or a
/// code point past U+10FFFF.
inline std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  if (lead >= 0xe0 && lead <= 0xef) length = 3;
  if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
  }
  const bool overlong3 = lead == 0xe0 && byte(1) < 0xa0;
  const bool surrogate = lead == 0xed && byte(1) >= 0xa0;
  const bool overlong4 = lead == 0xf0 && byte(1) < 0x90;
  const bool beyondUnicode = lead == 0xf4 && byte(1) >= 0x90;
  return overlong3 || surrogate || overlong4 || beyondUnicode ? 0 : length;
}

/// Whether the two bytes at `at` encode a C1 control, U+0080 to U+009F (NEL and CSI among
/// them), which a terminal acts on as it does on C0 controls.
inline bool isC1Control(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xc2 &&
         static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[at + 1]) < 0xa0;
}

}  // namespace platform::utf8
