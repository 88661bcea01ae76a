#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace loadgen {

/// The nearest-rank percentile (`fraction` of 1), or 0 of nothing; reorders `values`.
template <typename T>
double percentile(std::vector<T>& values, double fraction) {
  if (values.empty()) return 0;
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  const auto at = values.begin() +
                  static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(rank, 1, values.size()) - 1);
  std::nth_element(values.begin(), at, values.end());
  return static_cast<double>(*at);
}

}  // namespace loadgen
