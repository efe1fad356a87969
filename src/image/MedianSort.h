// Order statistics of small blocks of 16-bit keys, for median down-sampling of volumes.
#pragma once

#include <cstdint>
#include <vector>

namespace MedianSort {

// A histogram over the 65,536 possible keys that is kept for a whole resampling run: clearing
// resets only the keys a block touched, so a block costs work in proportion to its size, not to
// the value range.
class Histogram {
 public:
  Histogram();

  void Add(uint16_t key);
  // The n-th smallest key added since the last Clear, n counted from 1; requires 1 <= n <= Count.
  uint16_t Nth(int64_t n);
  int64_t Count() const { return count_; }
  void Clear();

 private:
  std::vector<uint32_t> counts_;
  std::vector<uint16_t> touched_;  // distinct keys since the last Clear, ascending once sorted_
  bool sorted_ = true;
  int64_t count_ = 0;
};

}  // namespace MedianSort
