// Two-way maps: one key to many values, one to one, and many to many. Each keeps a map in each
// direction so that look-ups both ways are logarithmic. The data model's row relations and the
// visualisation's item, prop and view registries share these one definitions.
#pragma once

#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace ZenaraDental {

// Releases one toolkit reference of every value (the keys of the reverse map) and empties both
// maps.
template <class Forward, class Reverse>
void ReleaseValuesAndClear(Forward& forward, Reverse& reverse) {
  for (auto& entry : reverse)
    if (entry.first) entry.first->Delete();
  forward.clear();
  reverse.clear();
}

// Every value belongs to exactly one key; a key may have many values.
template <class K, class V>
class onetonmap {
 public:
  virtual ~onetonmap() = default;
  // Refused, changing nothing, when the value already belongs to a key.
  bool Insert(const K& k, const V& v) {
    if (!reverse.emplace(v, k).second) return false;
    forward.emplace(k, v);
    return true;
  }
  bool Find(const K& k, std::set<V>& out) const {
    out.clear();
    auto range = forward.equal_range(k);
    for (auto it = range.first; it != range.second; ++it) out.insert(it->second);
    return !out.empty();
  }
  // The key's values in the order they were inserted.
  std::vector<V> Values(const K& k) const {
    std::vector<V> values;
    auto range = forward.equal_range(k);
    for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
    return values;
  }
  bool FindKey(const V& v, K& out) const {
    auto it = reverse.find(v);
    if (it == reverse.end()) return false;
    out = it->second;
    return true;
  }
  // True when the key had values and each was found in the reverse map.
  bool EraseKey(const K& k) {
    auto range = forward.equal_range(k);
    if (range.first == range.second) return false;
    bool all = true;
    for (auto it = range.first; it != range.second; ++it) all = reverse.erase(it->second) == 1 && all;
    forward.erase(range.first, range.second);
    return all;
  }
  bool EraseValue(const V& v) {
    auto r = reverse.find(v);
    if (r == reverse.end()) return false;
    const K k = r->second;
    reverse.erase(r);
    auto range = forward.equal_range(k);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == v) {
        forward.erase(it);
        break;
      }
    return true;
  }
  void Clear() {
    forward.clear();
    reverse.clear();
  }
  // Releases one toolkit reference of every value.
  void ReleaseAndClear() { ReleaseValuesAndClear(forward, reverse); }
  std::multimap<K, V> forward;
  std::map<V, K> reverse;
};

// One to one.
template <class K, class V>
class bimap {
 public:
  virtual ~bimap() = default;
  // Refused, changing nothing, when the key or the value is already held.
  bool Insert(const K& k, const V& v) {
    if (forward.count(k) != 0 || reverse.count(v) != 0) return false;
    forward.emplace(k, v);
    reverse.emplace(v, k);
    return true;
  }
  bool Find(const K& k, std::set<V>& out) const {
    out.clear();
    auto it = forward.find(k);
    if (it != forward.end()) out.insert(it->second);
    return !out.empty();
  }
  std::vector<V> Values(const K& k) const {
    auto it = forward.find(k);
    if (it == forward.end()) return {};
    return {it->second};
  }
  bool FindKey(const V& v, K& out) const {
    auto it = reverse.find(v);
    if (it == reverse.end()) return false;
    out = it->second;
    return true;
  }
  void GetAllValues(std::set<V>& out) const {
    out.clear();
    for (auto& entry : forward) out.insert(entry.second);
  }
  bool EraseKey(const K& k) {
    auto it = forward.find(k);
    if (it == forward.end()) return false;
    const size_t removed = reverse.erase(it->second);
    forward.erase(it);
    return removed == 1;
  }
  bool EraseValue(const V& v) {
    auto it = reverse.find(v);
    if (it == reverse.end()) return false;
    const size_t removed = forward.erase(it->second);
    reverse.erase(it);
    return removed == 1;
  }
  void Clear() {
    forward.clear();
    reverse.clear();
  }
  void ReleaseAndClear() { ReleaseValuesAndClear(forward, reverse); }
  std::map<K, V> forward;
  std::map<V, K> reverse;
};

// Many to many; a pair is held at most once.
template <class K, class V>
class ntonmap {
 public:
  virtual ~ntonmap() = default;
  bool Insert(const K& k, const V& v) {
    auto range = forward.equal_range(k);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == v) return false;
    forward.emplace(k, v);
    reverse.emplace(v, k);
    return true;
  }
  bool Find(const K& k, std::set<V>& out) const {
    out.clear();
    auto range = forward.equal_range(k);
    for (auto it = range.first; it != range.second; ++it) out.insert(it->second);
    return !out.empty();
  }
  bool EraseKey(const K& k) {
    auto range = forward.equal_range(k);
    const bool had = range.first != range.second;
    forward.erase(range.first, range.second);
    for (auto it = reverse.begin(); it != reverse.end();)
      it = it->second == k ? reverse.erase(it) : std::next(it);
    return had;
  }
  std::multimap<K, V> forward;
  std::multimap<V, K> reverse;
};

}  // namespace ZenaraDental
