// A small lock with explicit Lock and Unlock, for the places that guard one shared counter or
// table; scoped code may use std::lock_guard over it.
#pragma once

#include <mutex>

namespace ZenaraDental {

class Mutex {
 public:
  Mutex() = default;
  virtual ~Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  // Lockable, so that std::lock_guard<Mutex> serves.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::mutex m_mutex;
};

}  // namespace ZenaraDental
