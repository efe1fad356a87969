#include "appcore/messages/VoruzoMessageDispatcher.h"

#include "appcore/messages/VoruzoMessage.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/thread.h>

#include <atomic>
#include <utility>
#include <vector>

namespace ZenaraDental {

namespace {

std::mutex g_instanceMutex;
std::atomic<VoruzoMessageDispatcher*> g_instance{nullptr};

// The order in which the kind bits of a registration are entered.
constexpr int kKindOrder[] = {2, 8, 1, 4, 16};

}  // namespace

VoruzoMessageDispatcher* VoruzoMessageDispatcher::GetInstance() {
  if (VoruzoMessageDispatcher* instance = g_instance.load()) return instance;
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance.load()) g_instance = new VoruzoMessageDispatcher();
  return g_instance.load();
}

void VoruzoMessageDispatcher::DeleteInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  delete g_instance.exchange(nullptr);
}

VoruzoMessageDispatcher::~VoruzoMessageDispatcher() = default;

bool VoruzoMessageDispatcher::Register(VoruzoMessageHandler* handler, int kinds) {
  if (!handler) return false;
  for (int kind : kKindOrder)
    if (kinds & kind) m_registry.emplace(handler, kind);
  return true;
}

bool VoruzoMessageDispatcher::Unregister(VoruzoMessageHandler* handler) {
  if (handler) m_registry.erase(handler);
  return true;
}

wxString VoruzoMessageDispatcher::MakeTimeStamp() {
  return wxDateTime::UNow().Format(wxS("%c.%l"));
}

void VoruzoMessageDispatcher::Dispatch(VoruzoMessage& message) {
  if (message.GetKind() == kMessageNone) return;
  message.SetTimeStamp(MakeTimeStamp());
  if (wxThread::IsMain()) {
    Deliver(message);
    return;
  }
  // Windows are only touched on the GUI thread: queue a copy and let the GUI thread deliver it.
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(message);
  }
  if (wxAppConsole* app = wxAppConsole::GetInstance()) {
    app->CallAfter([] {
      // Runs on the GUI thread, where the instance is also deleted at exit: it is either
      // there or gone, never going meanwhile.
      if (VoruzoMessageDispatcher* dispatcher = g_instance.load()) dispatcher->DeliverQueued();
    });
  }
}

void VoruzoMessageDispatcher::DeliverQueued() {
  for (;;) {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_queue.empty()) return;
    VoruzoMessage message = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    Deliver(message);
  }
}

void VoruzoMessageDispatcher::Deliver(VoruzoMessage& message) {
  // A copy of the matching handlers, re-checked before each call, so that a handler that
  // unregisters another during the delivery does not make us call a departed one.
  std::vector<VoruzoMessageHandler*> handlers;
  for (const auto& entry : m_registry)
    if (entry.second == message.GetKind()) handlers.push_back(entry.first);
  for (VoruzoMessageHandler* handler : handlers) {
    bool registered = false;
    auto range = m_registry.equal_range(handler);
    for (auto it = range.first; it != range.second && !registered; ++it)
      registered = it->second == message.GetKind();
    if (registered) handler->OnMessage(&message);
  }
}

}  // namespace ZenaraDental
