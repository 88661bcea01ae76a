#pragma once

#include <array>
#include <span>

namespace platform {

/// Where this thread's input that nobody reads lands; its bytes are never looked at.
inline std::span<char> discardBuffer() {
  thread_local std::array<char, 16384> discarded;
  return discarded;
}

}  // namespace platform
