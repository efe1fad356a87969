// A holder of one object that may or may not own it: the object is deleted with the holder only
// when the holder owns it. A transfer moves the pointer and the flag.
#pragma once

template <class T>
class AutoRef {
 public:
  // Holds nothing and owns (what it is later given by a transfer).
  AutoRef() = default;
  // Makes a new object it owns when `create`, else holds nothing and owns nothing.
  explicit AutoRef(bool create) : held_(create ? new T() : nullptr), owns_(create) {}
  AutoRef(T* held, bool owns) : held_(held), owns_(owns) {}
  AutoRef(AutoRef&& other) noexcept : held_(other.held_), owns_(other.owns_) {
    other.held_ = nullptr;
    other.owns_ = false;
  }
  AutoRef& operator=(AutoRef&& other) noexcept {
    if (this != &other) {
      if (owns_ && held_ != other.held_) delete held_;
      held_ = other.held_;
      owns_ = other.owns_;
      other.held_ = nullptr;
      other.owns_ = false;
    }
    return *this;
  }
  AutoRef(const AutoRef&) = delete;
  AutoRef& operator=(const AutoRef&) = delete;
  virtual ~AutoRef() {
    if (owns_) delete held_;
  }

  T* get() const { return held_; }
  T* operator->() const { return held_; }
  T& operator*() const { return *held_; }
  bool owns() const { return owns_; }
  // Points at an object owned elsewhere; one owned here is deleted first.
  void reset(T* borrowed) {
    if (owns_ && held_ != borrowed) delete held_;
    held_ = borrowed;
    owns_ = false;
  }

 private:
  T* held_ = nullptr;
  bool owns_ = true;
};
