// flipbook: plays text animations to curl, one frame after another, until the client leaves.
#include "platform/base/log.hpp"
#include "platform/base/log_options.hpp"
#include "platform/base/standard_descriptors.hpp"
#include "platform/http/server.hpp"
#include "service.hpp"

int main(int argc, char** argv) {
  if (const platform::Failure failure = platform::guardStandardDescriptors()) {
    LOG(fatal, "{}", *failure);
  }
  platform::Options options;
  platform::log::defineLogOptions(options);
  options.parseOrExit(argc, argv);
  // Whatever -logtostderr says, the log writes to standard error only and makes no file.

  const platform::Router router = service::routes();
  platform::HttpServer server(
      [&router](platform::Response& w, const platform::Request& r) { return router(w, r); });
  LOG(info, "Serving...");
  LOG(fatal, "{}", server.listenAndServe(8080));
}
