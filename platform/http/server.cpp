#include "platform/http/server.hpp"

#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/base/process.hpp"
#include "platform/http/listener.hpp"
#include "platform/http/waiting_connections.hpp"
#include "platform/stream/engine.hpp"
#include "platform/stream/stream_registry.hpp"

namespace platform {

namespace asio = boost::asio;

std::string HttpServer::listenAndServe(unsigned short port) {
  process::raiseOpenFileLimit();
  process::mapLargeBlocks();
  const unsigned threads = process::usableCores();
  Loops loops;
  for (unsigned i = 0; i < threads; ++i) loops.push_back(std::make_unique<asio::io_context>(1));

  // Each loop opens its descriptors now: later they could fail for want of descriptors.
  // The loops get connections in turn, so each may let its stalled streams hold its share.
  const std::size_t stalledShare = StreamRegistry::processStalledBudget() / loops.size();
  for (auto& loop : loops) {
    WaitingConnections::of(*loop);
    stream_engine::prepareLoop(*loop, stalledShare);
  }
  Acceptor acceptor(*loops[0]);
  if (Failure failure = openListener(acceptor, port)) return *failure;

  Failure failure;
  asio::co_spawn(*loops[0], acceptConnections(acceptor, loops, handler_, headBudget_),
                 [&](std::exception_ptr, Failure stopped) {
                   failure = std::move(stopped);
                   for (auto& loop : loops) loop->stop();
                 });
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  std::vector<std::jthread> workers;
  for (unsigned i = 1; i < threads; ++i) {
    keepRunning.push_back(asio::make_work_guard(*loops[i]));
    workers.emplace_back([&loop = *loops[i]] { loop.run(); });
  }
  loops[0]->run();
  for (auto& loop : loops) loop->stop();
  return failure.value_or("server stopped");
}

}  // namespace platform
