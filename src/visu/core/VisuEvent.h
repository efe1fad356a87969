// An event with an ordered list of slots, each an object and a function called with it. A slot
// may end the raise: the slots after it are not called.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace VisuUtils {

template <typename Value>
class Event {
 public:
  using Function = void (*)(void* object, Event& event, Value value);

  // Appended at the end; the same pair twice is called twice.
  void Connect(void* object, Function function) { m_slots.emplace_back(object, function); }
  // Every slot of the object goes.
  void Disconnect(void* object) {
    std::vector<Slot> kept;
    for (const Slot& slot : m_slots)
      if (slot.first != object) kept.push_back(slot);
    m_slots.swap(kept);
  }
  size_t GetSlotCount() const { return m_slots.size(); }

  // Called by a slot during a raise: the raise ends after that slot.
  void Stop() { m_stop = 1; }
  bool IsStopped() const { return m_stop != 0; }

  // The slots as they are when the raise begins, in order: a slot connected or disconnected by
  // another slot changes the next raise, never this one.
  void Raise(Value value) {
    const std::vector<Slot> slots = m_slots;
    m_stop = 0;
    for (const Slot& slot : slots) {
      if (slot.first == nullptr || slot.second == nullptr) continue;
      slot.second(slot.first, *this, value);
      if (m_stop) break;
    }
  }

 private:
  using Slot = std::pair<void*, Function>;
  int m_stop = 0;
  std::vector<Slot> m_slots;
};

// What the manager's end-of-interaction event tells: a drag of a cut line or of the crop box ended.
enum EventMonitorTypes { kEventMonitorNone = 0, kEventMonitorInteractionEnded = 1 };

using EventMonitor = Event<EventMonitorTypes>;

}  // namespace VisuUtils
