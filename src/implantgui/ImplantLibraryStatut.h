// The implant library dialog's page while the implant manager is busy: its status line and
// progress, told by the manager from its worker threads and shown on the GUI thread; the
// manager's "finished" sends the dialog back to the implant list.
#pragma once

#include <wx/panel.h>

#include "implants/manager/ImplantObservable.h"

class wxBoxSizer;
class wxGauge;
class wxStaticText;
namespace ZediduGUIFramework {
namespace Basics {
class StaticText;
}
}  // namespace ZediduGUIFramework

class wxImplantLibraryStatut : public wxPanel, public ZenaraDental::ImplantObserver {
 public:
  explicit wxImplantLibraryStatut(wxWindow* parent, const wxSize& size = wxDefaultSize);
  ~wxImplantLibraryStatut() override;

  // Any thread: posts a copy to this panel.
  void OnImplantEvent(wxCommandEvent& event) override;

  void SetStatusText(const wxString& text);
  void SetProgress(double percent);

 private:
  friend struct ImplantGuiTestAccess;
  void OnProgress(wxCommandEvent& event);
  void OnFinished(wxCommandEvent& event);
  void OnIgnored(wxCommandEvent&) {}

  wxGauge* m_gauge = nullptr;
  wxBoxSizer* m_inner = nullptr;
  wxBoxSizer* m_main = nullptr;
  wxStaticText* m_status = nullptr;
  ZediduGUIFramework::Basics::StaticText* m_title = nullptr;
  double m_lastProgress = 0.0;
};
