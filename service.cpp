#include "service.hpp"

#include <string>
#include <vector>

#include "frames/frames.hpp"
#include "platform/base/json.hpp"
#include "platform/base/log.hpp"
#include "platform/http/response.hpp"
#include "platform/stream/stream.hpp"

namespace service {

using platform::Request;
using platform::Response;
namespace json = platform::json;

namespace {

const json::Object NotFoundMessage = {
    {"error",
     "Frames not found. Navigate to /list for list of frames. Navigate to " FLIPBOOK_REPOSITORY
     " to submit new frames."}};

const json::Object NotCurledMessage = {
    {"error", "You almost ruined a good surprise. Come on, curl it in terminal."}};

const std::vector<std::string> availableFrames = [] {
  std::vector<std::string> names;
  for (const auto& [name, source] : frames::FrameMap()) names.push_back(name);
  return names;
}();

void writeJson(Response& w, const Request&, const json::Object& res, int status) {
  w.setHeader("Content-Type", "application/json");
  const std::string text = json::encode(res);
  w.status(status);
  w.write(text);
}

void listHandler(Response& w, const Request& r) {
  writeJson(w, r, {{"frames", availableFrames}}, 200);
}

void notFoundHandler(Response& w, const Request& r) { writeJson(w, r, NotFoundMessage, 404); }

void notCurledHandler(Response& w, const Request& r) { writeJson(w, r, NotCurledMessage, 417); }

// Plays the named source until its client goes: to curl only, and only a name the catalogue
// holds; anyone else gets a JSON refusal.
platform::StreamTask handler(Response& w, const Request& r) {
  const std::string_view frameSource = r.var("frameSource");
  LOG(info, "Frame source {}", platform::log::quote(frameSource));
  const auto found = frames::FrameMap().find(std::string(frameSource));
  if (found == frames::FrameMap().end()) {
    notFoundHandler(w, r);
    co_return;
  }
  const std::string_view userAgent = r.header("User-Agent");
  if (userAgent.find("curl") == std::string_view::npos) {
    notCurledHandler(w, r);
    co_return;
  }
  const frames::FrameType source = found->second;
  // Chunked for HTTP/1.1; the status line and headers leave with the first frame.
  platform::Stream stream = co_await w.stream(200);
  for (std::int64_t i = 0; !stream.clientGone(); ++i) {
    const std::int64_t length = source.GetLength();
    co_await stream.sleep(source.GetSleep());
    if (i >= length) i = 0;
    const frames::FrameText frame = source.GetFrame(i);
    // The clear-and-home prefix, the frame and an LF, in one piece, sent at once.
    co_await stream.send(frame);
  }
  LOG(info, "Client stopped listening");
}

}  // namespace

platform::Router routes() {
  platform::Router router;
  router.handle("/list", {"GET"}, listHandler);
  router.handle("/{frameSource}", {"GET"}, handler);
  router.setFallback(notFoundHandler);
  return router;
}

}  // namespace service
