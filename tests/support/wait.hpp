#pragma once

#include <chrono>
#include <functional>

namespace support {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

/// Waits until `holds()` is true, asking every `step`, at most `limit`; whether it became true.
bool eventually(const std::function<bool()>& holds, milliseconds limit, milliseconds step = 5ms);

/// What is left of `limit` from now until `end`, never below zero.
milliseconds left(Clock::time_point end);

}  // namespace support
