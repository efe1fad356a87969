#pragma once
// The link containers of the data relations: one parent to many children, and one to one.
// Both keep a map in each direction so that parent and child look-ups are logarithmic.

#include <map>
#include <vector>

namespace ZenaraDental {

// The child-to-parent side, the same in both containers: a child has at most one parent.
template <typename Parent, typename Child>
class ChildToParentMap {
 public:
  bool ParentOf(Child child, Parent& parent) const {
    auto it = childToParent_.find(child);
    if (it == childToParent_.end()) return false;
    parent = it->second;
    return true;
  }

 protected:
  ~ChildToParentMap() = default;

  // Erases the child's entry and hands out the parent it named.
  bool TakeParent(Child child, Parent& parent) {
    auto it = childToParent_.find(child);
    if (it == childToParent_.end()) return false;
    parent = it->second;
    childToParent_.erase(it);
    return true;
  }

  std::map<Child, Parent> childToParent_;
};

// A parent may have any number of children; a child has one parent.
template <typename Parent, typename Child>
class onetonmap : public ChildToParentMap<Parent, Child> {
 public:
  virtual ~onetonmap() = default;

  bool Link(Parent parent, Child child) {
    if (childToParent_.count(child) != 0) return false;
    childToParent_.emplace(child, parent);
    parentToChildren_.emplace(parent, child);
    return true;
  }

  // Erases the child's link under whatever parent holds it.
  bool UnlinkChild(Child child) {
    Parent parent{};
    if (!this->TakeParent(child, parent)) return false;
    auto range = parentToChildren_.equal_range(parent);
    for (auto link = range.first; link != range.second; ++link) {
      if (link->second == child) {
        parentToChildren_.erase(link);
        return true;
      }
    }
    return false;
  }

  // Erases every link of the parent; true when it had children and every one was found.
  bool RemoveParent(Parent parent) {
    auto range = parentToChildren_.equal_range(parent);
    if (range.first == range.second) return false;
    bool allFound = true;
    for (auto link = range.first; link != range.second; ++link) {
      if (childToParent_.erase(link->second) == 0) allFound = false;
    }
    parentToChildren_.erase(range.first, range.second);
    return allFound;
  }

  std::vector<Child> ChildrenOf(Parent parent) const {
    std::vector<Child> children;
    auto range = parentToChildren_.equal_range(parent);
    for (auto link = range.first; link != range.second; ++link) children.push_back(link->second);
    return children;
  }

  void Clear() {
    parentToChildren_.clear();
    childToParent_.clear();
  }

 private:
  using ChildToParentMap<Parent, Child>::childToParent_;
  std::multimap<Parent, Child> parentToChildren_;
};

// A parent has at most one child and a child at most one parent.
template <typename Parent, typename Child>
class bimap : public ChildToParentMap<Parent, Child> {
 public:
  virtual ~bimap() = default;

  bool Link(Parent parent, Child child) {
    if (parentToChild_.count(parent) != 0 || childToParent_.count(child) != 0) return false;
    parentToChild_.emplace(parent, child);
    childToParent_.emplace(child, parent);
    return true;
  }

  bool UnlinkChild(Child child) {
    Parent parent{};
    return this->TakeParent(child, parent) && parentToChild_.erase(parent) != 0;
  }

  bool RemoveParent(Parent parent) {
    auto it = parentToChild_.find(parent);
    if (it == parentToChild_.end()) return false;
    const Child child = it->second;
    parentToChild_.erase(it);
    return childToParent_.erase(child) != 0;
  }

  std::vector<Child> ChildrenOf(Parent parent) const {
    auto it = parentToChild_.find(parent);
    if (it == parentToChild_.end()) return {};
    return {it->second};
  }

  void Clear() {
    parentToChild_.clear();
    childToParent_.clear();
  }

 private:
  using ChildToParentMap<Parent, Child>::childToParent_;
  std::map<Parent, Child> parentToChild_;
};

}  // namespace ZenaraDental
