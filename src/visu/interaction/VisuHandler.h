// Holders that release what they hold on every exit path: `VisuHandler` owns one toolkit object
// (released by its Delete) or one object of this library (deleted); `AutoRef` optionally makes
// and owns its object. Shared holders go through std::shared_ptr.
#pragma once

#include <type_traits>
#include <utility>

#include "common/AutoRef.h"

namespace VisuHandlerDetail {
template <typename T, typename = void>
struct HasDelete : std::false_type {};
template <typename T>
struct HasDelete<T, std::void_t<decltype(std::declval<T*>()->Delete())>> : std::true_type {};

template <typename T>
void Release(T* object) {
  if (object == nullptr) return;
  if constexpr (HasDelete<T>::value)
    object->Delete();
  else
    delete object;
}
}  // namespace VisuHandlerDetail

template <typename T>
class VisuHandler {
 public:
  explicit VisuHandler(T* object = nullptr) : m_object(object) {}
  virtual ~VisuHandler() { VisuHandlerDetail::Release(m_object); }
  VisuHandler(const VisuHandler&) = delete;
  VisuHandler& operator=(const VisuHandler&) = delete;

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  // Takes `object` only when nothing is held; false otherwise (the object stays the caller's).
  bool Set(T* object) {
    if (m_object != nullptr) return false;
    m_object = object;
    return true;
  }

 private:
  T* m_object;
};

// A holder that is a member of a long-lived object.
template <typename T>
class StaticVisuHandler : public VisuHandler<T> {
 public:
  using VisuHandler<T>::VisuHandler;
};

template <typename T>
class VisuAutoRef : public AutoRef<T> {
 public:
  VisuAutoRef() : AutoRef<T>(true) {}
};
