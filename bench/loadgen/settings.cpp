/*
 * Ties each command-line option to a field of the settings and builds the request text from the
 * parsed result. An option that is not given leaves its field alone, so the defaults are the
 * initial values in Settings, and the defaults named in the descriptions must be kept in step with
 * them. The settings are held by reference and must outlive the parsing.
 */
#include "bench/loadgen/settings.hpp"

#include <fmt/format.h>

#include "bench/numeric_options.hpp"

namespace loadgen {

namespace {

void defineText(platform::Options& options, std::string name, std::string description,
                std::string& into) {
  // The setter keeps a reference to `into` and runs after this function has returned, so `into`
  // must not be a local of the caller that is gone by then. It accepts whatever text it gets; main
  // checks the path later.
  options.defineValue(std::move(name), "string", std::move(description),
                      [&into](std::string_view text) -> platform::Failure {
                        into = text;
                        return std::nullopt;
                      });
}

}  // namespace

void defineSettings(platform::Options& options, Settings& s) {
  using bench::defineCount;
  using bench::defineSeconds;
  defineCount(options, "streams", "streams to hold (default 1000)", 1, s.streams);
  defineText(options, "path", "the path each stream asks for (default /parrot)", s.path);
  defineText(options, "host", "the server's IPv4 address (default 127.0.0.1)", s.host);
  // Only the lower bound is checked here; main refuses a port above 65535 after parsing.
  defineCount(options, "port", "the server's port (default 8080)", 1, s.port);
  // Zero is allowed as a request for the default: main replaces it by the CPU count before
  // dividing the streams by it.
  defineCount(options, "threads", "loops, one a thread (0: one per usable CPU)", 0, s.threads);
  defineCount(options, "connect-rate", "connections opened a second (default 2000)", 1,
              s.connectsPerSecond);
  defineCount(options, "sources",
              "loopback source addresses from 127.0.0.1 to spread the streams over "
              "(0: let the kernel pick; default 64)",
              0, s.sourceAddresses);
  defineSeconds(options, "warmup",
                "seconds between the last first frame and the window (default 5)", s.warmupSeconds);
  defineSeconds(options, "window", "seconds of measuring (default 15)", s.windowSeconds);
  // defineSeconds refuses 0, so a 0 in this field means that the option was not given.
  defineSeconds(options, "ramp-timeout",
                "seconds to wait for every stream's first frame (default: the ramp and 30)",
                s.rampTimeoutSeconds);
  defineCount(options, "server-pid", "the server's process, for its CPU time and memory", 0,
              s.serverPid);
  defineCount(options, "poll-us",
              "microseconds between looks at idle sockets, the precision of frame times "
              "(0: sleep until data arrives; default 500)",
              0, s.pollMicroseconds);
  options.defineSwitch("gzip", "send Accept-Encoding: gzip", [&s](bool on) { s.gzip = on; });
  options.defineSwitch("inflate", "inflate compressed bodies to check their frames (few streams)",
                       [&s](bool on) { s.inflate = on; });
  defineText(options, "label", "names the server in the table row (default server)", s.label);
  options.defineSwitch("table-header", "print the table's header and stop",
                       [&s](bool on) { s.tableHeader = on; });
}

std::string request(const Settings& settings) {
  // The optional gzip line brings its own CRLF, so the CRLF at the end of the format makes the
  // blank line that ends the head in both cases.
  return fmt::format(
      "GET {} HTTP/1.1\r\nHost: localhost\r\nUser-Agent: curl/8.0\r\nAccept: */*\r\n{}\r\n",
      settings.path, settings.gzip ? "Accept-Encoding: gzip\r\n" : "");
}

}  // namespace loadgen
