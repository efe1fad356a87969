// Change-tracked setting values: a setting's fields followed by a changed flag, set when a new
// value differs from the stored one. Fields compare exactly (doubles by ==, so 0.0 equals -0.0
// and a NaN equals nothing, not even a NaN); the flag never takes part in a comparison.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

namespace ZenaraDental {

template <typename... Fields>
struct TrackedValue {
  using Record = std::tuple<Fields...>;
  Record value;
  bool changed = false;

  TrackedValue() = default;
  TrackedValue(const Record& initial, bool initiallyChanged)
      : value(initial), changed(initiallyChanged) {}

  static bool Differs(const Record& a, const Record& b) { return !(a == b); }
  bool DiffersFrom(const Record& other) const { return Differs(value, other); }
  // Stores a differing value and marks it changed; an equal value leaves record and flag.
  bool Set(const Record& next) {
    if (!Differs(value, next)) return false;
    value = next;
    changed = true;
    return true;
  }
  // The apply step: true (and the flag cleared) when there is something to hand on.
  bool Take() {
    const bool was = changed;
    changed = false;
    return was;
  }
  // After a layout rebuild: a value other than the one a new layout starts with is sent again.
  void ReMark(const Record& reference) {
    if (Differs(value, reference)) changed = true;
  }
};

using TrackedFlag = TrackedValue<bool>;
using TrackedFlagPair = TrackedValue<bool, bool>;
using TrackedNumber = TrackedValue<int32_t>;
using TrackedNumberPair = TrackedValue<int32_t, int32_t>;
using TrackedNumberAndFlag = TrackedValue<int32_t, bool>;
using TrackedNumberTriple = TrackedValue<int32_t, int32_t, int32_t>;
using TrackedReal = TrackedValue<double>;
using TrackedRealPair = TrackedValue<double, double>;
using TrackedRealTriple = TrackedValue<double, double, double>;

// Records keyed by their first field, in a fixed order and length: a value whose key has no
// record is dropped; a changed record replaces the old one in place.
template <typename Tracked>
struct TrackedList {
  std::vector<Tracked> records;

  Tracked* FindKey(int32_t key) {
    for (Tracked& r : records)
      if (std::get<0>(r.value) == key) return &r;
    return nullptr;
  }
  const Tracked* FindKey(int32_t key) const {
    for (const Tracked& r : records)
      if (std::get<0>(r.value) == key) return &r;
    return nullptr;
  }
  bool Set(const typename Tracked::Record& next) {
    Tracked* record = FindKey(std::get<0>(next));
    return record != nullptr && record->Set(next);
  }
};

}  // namespace ZenaraDental
