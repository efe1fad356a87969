// The modal dialog that hosts the slicing tool: the tool's panel, and Reset, Cancel and OK
// (which prints the sliced series with the print template; enabled once some view shows sliced
// images).
#pragma once

#include "appcore/tools/slicing/ISlicingHost.h"
#include "widgets/advanced/ModalDialog.h"

class wxCommandEvent;
namespace VoruzoCore {
namespace SlicingTool {
class SlicingPanel;
}
}  // namespace VoruzoCore

namespace Voruzo {

class SlicingDialog : public ZediduGUIFramework::Advanced::ModalDialog,
                      public VoruzoCore::SlicingTool::ISlicingHost {
 public:
  SlicingDialog(wxWindow* parent, const wxString& title, const wxString& name);
  ~SlicingDialog() override;

  void EnableOK(bool enable);
  void OnSlicingChanged(bool& sliced) override { EnableOK(sliced); }

  VoruzoCore::SlicingTool::SlicingPanel* GetSlicingPanel() const { return m_panel; }
  wxWindow* GetOKButton() const { return m_ok; }
  wxWindow* GetResetButton() const { return m_reset; }
  wxWindow* GetCancelButton() const { return m_cancel; }

 protected:
  virtual void OnOK(wxCommandEvent& event);
  virtual void OnCancel(wxCommandEvent& event);
  virtual void OnReset(wxCommandEvent& event);

 private:
  wxWindow* m_cancel = nullptr;
  wxWindow* m_ok = nullptr;
  wxWindow* m_reset = nullptr;
  VoruzoCore::SlicingTool::SlicingPanel* m_panel = nullptr;
};

}  // namespace Voruzo
