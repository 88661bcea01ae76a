#include "platform/http/making_room.hpp"

#include <algorithm>

namespace platform {

namespace {

using Clock = LoopLoad::Clock;

// Takes up to `count` from the loops in the order of `since` (the longest first), each up to
// what `held` says it holds; how many are still wanted.
template <typename Held, typename Since, typename Into>
std::size_t takeLongestFirst(std::span<const LoopLoad> loops, std::size_t count, Held held,
                             Since since, std::vector<Closures>& assigned, Into into) {
  std::vector<std::size_t> order(loops.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return since(loops[a]) < since(loops[b]); });
  for (const std::size_t loop : order) {
    const std::size_t taken = std::min(count, held(loops[loop]));
    into(assigned[loop]) += taken;
    count -= taken;
  }
  return count;
}

}  // namespace

std::vector<Closures> assignClosures(std::span<const LoopLoad> loops, std::size_t count) {
  std::vector<Closures> assigned(loops.size());
  count = takeLongestFirst(
      loops, count, [](const LoopLoad& load) { return load.stalled; },
      [](const LoopLoad& load) { return load.longestStalledSince; }, assigned,
      [](Closures& closures) -> std::size_t& { return closures.stalled; });
  count = takeLongestFirst(
      loops, count, [](const LoopLoad& load) { return load.waiting; },
      [](const LoopLoad& load) { return load.longestWaitingSince; }, assigned,
      [](Closures& closures) -> std::size_t& { return closures.waiting; });
  // Playing streams one at a time, each from the loop left holding the most.
  for (; count > 0; --count) {
    std::size_t chosen = loops.size();
    std::size_t most = 0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      const std::size_t playing = loops[i].streams - std::min(loops[i].streams, loops[i].stalled);
      const std::size_t left = playing - std::min(playing, assigned[i].streams);
      if (left > most) {
        most = left;
        chosen = i;
      }
    }
    if (chosen == loops.size()) break;
    ++assigned[chosen].streams;
  }
  return assigned;
}

}  // namespace platform
