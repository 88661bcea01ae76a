#pragma once

#include <string>

#include "platform/base/options.hpp"

namespace loadgen {

// The command line of the load generator.
struct Settings {
  long long streams = 1000;
  std::string path = "/parrot";
  std::string host = "127.0.0.1";
  long long port = 8080;
  long long threads = 0;  // 0: one per usable CPU
  long long connectsPerSecond = 2000;
  long long sourceAddresses = 64;
  double warmupSeconds = 5;
  double windowSeconds = 15;
  double rampTimeoutSeconds = 0;     // 0: the ramp's own length and half a minute
  long long serverPid = 0;           // 0: no server figures
  long long pollMicroseconds = 500;  // 0: each loop sleeps until data arrives
  bool gzip = false;
  bool inflate = false;
  std::string label = "server";
  bool tableHeader = false;
};

void defineSettings(platform::Options& options, Settings& settings);

/// The GET a stream sends, as curl sends it.
std::string request(const Settings& settings);

}  // namespace loadgen
