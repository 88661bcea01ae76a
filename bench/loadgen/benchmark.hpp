#pragma once

#include "bench/loadgen/results.hpp"
#include "bench/loadgen/settings.hpp"

namespace loadgen {

/// Opens the streams at the settings' rate, waits for every first frame, warms up, measures
/// over the window, then closes them all.
Results runBenchmark(const Settings& settings);

}  // namespace loadgen
