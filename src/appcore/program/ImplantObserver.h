// What observes the implant catalogue's background work (the status bar, the catalogue's own
// manager), declared below the catalogue's library so that windows that cannot link it still
// observe it; and the hooks through which such a window reaches the catalogue's subject, which
// the program installs.
#pragma once

#include <functional>

class wxCommandEvent;

namespace ZenaraDental {

class ImplantObserver {
 public:
  // Called with the subject's lock held: post the event, never block or call back.
  virtual void OnImplantEvent(wxCommandEvent& event) = 0;
  virtual ~ImplantObserver() = default;
};

// Adds to and removes from the catalogue's observers (null functions: no catalogue).
struct ImplantObserverRegistry {
  std::function<void(ImplantObserver*)> add;
  std::function<void(ImplantObserver*)> remove;
};
void SetImplantObserverRegistry(ImplantObserverRegistry registry);
// False when no catalogue is installed.
bool AddImplantObserver(ImplantObserver* observer);
bool RemoveImplantObserver(ImplantObserver* observer);

}  // namespace ZenaraDental
