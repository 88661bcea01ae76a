#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace support {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

/// Waits until `holds()` is true, asking every `step`, at most `limit`; whether it became true.
inline bool eventually(const std::function<bool()>& holds, milliseconds limit,
                       milliseconds step = 5ms) {
  const auto end = Clock::now() + limit;
  while (!holds()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

/// What is left of `limit` from now until `end`, never below zero.
inline milliseconds left(Clock::time_point end) {
  return std::max(0ms, std::chrono::duration_cast<milliseconds>(end - Clock::now()));
}

}  // namespace support
