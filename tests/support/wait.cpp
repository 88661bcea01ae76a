/*
 * Polls and measures time on a steady clock, so changes of the system time do not stretch or cut a
 * wait.
 */
#include "tests/support/wait.hpp"

#include <algorithm>
#include <thread>

namespace support {

bool eventually(const std::function<bool()>& holds, milliseconds limit, milliseconds step) {
  const auto end = Clock::now() + limit;
  // The condition is asked before the time, so it gets one try even with a limit of zero.
  while (!holds()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

milliseconds left(Clock::time_point end) {
  return std::max(0ms, std::chrono::duration_cast<milliseconds>(end - Clock::now()));
}

}  // namespace support
