/*
 * Counts 16-bit keys and finds the n-th smallest by adding up counts in ascending key order. Add
 * records each distinct key once, so Nth and Clear can skip the untouched counters.
 */
#include "image/MedianSort.h"

#include <algorithm>

namespace MedianSort {

namespace {
// Past this many distinct keys one walk over the whole table is cheaper than sorting them.
constexpr size_t kSortLimit = 4096;
}  // namespace

Histogram::Histogram() : counts_(65536, 0) {}

void Histogram::Add(uint16_t key) {
  if (counts_[key]++ == 0) {
    if (!touched_.empty() && key < touched_.back()) sorted_ = false;
    touched_.push_back(key);
  }
  ++count_;
}

uint16_t Histogram::Nth(int64_t n) {
  if (touched_.size() > kSortLimit) {
    int64_t seen = 0;
    for (size_t key = 0; key < counts_.size(); ++key) {
      seen += counts_[key];
      if (seen >= n) return static_cast<uint16_t>(key);
    }
    return 65535;
  }
  if (!sorted_) {
    std::sort(touched_.begin(), touched_.end());
    sorted_ = true;
  }
  // For keys 5, 5 and 9, Nth(2) stops at 5 with seen = 2, and Nth(3) at 9.
  int64_t seen = 0;
  for (uint16_t key : touched_) {
    seen += counts_[key];
    if (seen >= n) return key;
  }
  return touched_.empty() ? 0 : touched_.back();
}

void Histogram::Clear() {
  // Must run before touched_ is emptied, as that list alone tells which counters to reset.
  for (uint16_t key : touched_) counts_[key] = 0;
  touched_.clear();
  sorted_ = true;
  count_ = 0;
}

}  // namespace MedianSort
