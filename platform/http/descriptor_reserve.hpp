#pragma once

#include <cstddef>
#include <vector>

namespace platform {

/// Descriptors held back for the moment the process runs out: given up, they let the clients
/// that wait be accepted and answered at once, while room is made for them; taken again once
/// there is room.
class DescriptorReserve {
 public:
  explicit DescriptorReserve(std::size_t size) : size_(size) { refill(); }
  DescriptorReserve(const DescriptorReserve&) = delete;
  DescriptorReserve& operator=(const DescriptorReserve&) = delete;
  ~DescriptorReserve();

  /// Gives up every descriptor held; how many.
  std::size_t release();
  /// Takes back as many as it lacks, as far as the process has them.
  void refill();
  std::size_t held() const { return held_.size(); }
  bool full() const { return held_.size() == size_; }

 private:
  std::size_t size_;
  std::vector<int> held_;
};

}  // namespace platform
