// Delivers status messages to the handlers registered for their kind, stamped with the time.
// Handlers run on the GUI thread: a message dispatched from another thread is copied, queued and
// delivered on the GUI thread in the order it was dispatched.
#pragma once

#include <wx/string.h>

#include <deque>
#include <map>
#include <mutex>

namespace ZenaraDental {

class VoruzoMessage;
class VoruzoMessageHandler;

class VoruzoMessageDispatcher {
 public:
  // The instance, created on first use (thread-safe).
  static VoruzoMessageDispatcher* GetInstance();
  // Deletes the instance (at exit); nothing when there is none.
  static void DeleteInstance();

  VoruzoMessageDispatcher(const VoruzoMessageDispatcher&) = delete;
  VoruzoMessageDispatcher& operator=(const VoruzoMessageDispatcher&) = delete;
  virtual ~VoruzoMessageDispatcher();

  // One entry per kind bit set in `kinds` (1, 2, 4, 8, 16; others ignored). False only for a
  // null handler.
  bool Register(VoruzoMessageHandler* handler, int kinds);
  // Removes every entry of the handler. Always true.
  bool Unregister(VoruzoMessageHandler* handler);
  // Stamps the message and hands it to every handler registered for exactly its kind. Kind 0
  // is dropped unstamped. Off the GUI thread the message is queued for the GUI thread.
  void Dispatch(VoruzoMessage& message);
  // Delivers the messages queued by other threads (the GUI thread's event loop calls it).
  void DeliverQueued();

  // Local date and time, ".", milliseconds ("%c.%l").
  static wxString MakeTimeStamp();

 private:
  VoruzoMessageDispatcher() = default;
  void Deliver(VoruzoMessage& message);

  std::multimap<VoruzoMessageHandler*, int> m_registry;
  mutable std::mutex m_queueMutex;
  std::deque<VoruzoMessage> m_queue;
};

}  // namespace ZenaraDental
