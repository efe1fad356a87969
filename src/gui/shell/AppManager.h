// The one place the top-level dialogs open from, and the link between the start dialog and the
// main window: resetting the viewer, announcing a new medical object, activating the view of the
// current page, and passing loading progress to the status bar.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

namespace Voruzo {

class MainFrame;

class AppManager {
 public:
  static AppManager* Get();
  static void DeleteInstance();

  void SetMainFrame(MainFrame* frame) { m_frame = frame; }
  MainFrame* GetMainFrame() const { return m_frame; }

  // Opens the start dialog modally on the main frame; true when a volume was opened.
  bool ShowPatientDialog(const wxFileName& volume, const wxFileName& context);
  void ResetViewer();
  void OnMedicalObject();
  void ActivateCurrentView();
  void OnProgress(const wxString& text, double value);

 private:
  MainFrame* m_frame = nullptr;
};

}  // namespace Voruzo
