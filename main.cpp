// flipbook: plays text animations to curl, one frame after another, until the client leaves.
#include "platform/http_server.hpp"
#include "platform/log.hpp"
#include "platform/log_options.hpp"
#include "service.hpp"

int main(int argc, char** argv) {
  platform::Options options;
  platform::log::LogOptions logOptions;
  platform::log::defineLogOptions(options, logOptions);
  options.parseOrExit(argc, argv);
  logOptions.logToStderr = true;  // entries go to standard error only; no log file is made

  const platform::Router router = service::routes();
  platform::HttpServer server(
      [&router](platform::Response& w, platform::Request& r) { return router(w, r); });
  LOG(info, "Serving...");
  LOG(fatal, "{}", server.listenAndServe(8080));
}
