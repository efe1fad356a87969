// The program's only top-level window: a tools column on the left, on the right a notebook with
// one 3D view per analysis page, and a status bar. Pages are rebuilt before a new volume loads.
#pragma once

#include <wx/frame.h>

#include <vector>

class VoruzoView3D;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxSlider;
class wxSplitterWindow;
class wxStaticText;

namespace Voruzo {

class MainFrame : public wxFrame {
 public:
  MainFrame(const wxString& title, const wxPoint& position, const wxSize& size);
  ~MainFrame() override;

  bool Show(bool show = true) override;
  void CreatePages();
  void ResetViewer();
  void OnMedicalObject();
  void ActivateCurrentView();
  void UpdatePatientInformation();
  // Loading progress in the status bar: a fraction in [0, 1) shows the gauge, anything else
  // hides it.
  void ShowProgress(const wxString& text, double value);

  wxAuiNotebook* GetNotebook() const { return m_notebook; }
  VoruzoView3D* GetPageView(int index) const;
  VoruzoView3D* GetCurrentView() const;

 private:
  void CreateToolColumn();
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnBrightnessContrast(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  wxSplitterWindow* m_splitter = nullptr;
  wxWindow* m_toolsPanel = nullptr;
  wxWindow* m_viewsPanel = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  wxStaticText* m_information = nullptr;
  wxSlider* m_brightness = nullptr;
  wxSlider* m_contrast = nullptr;
  bool m_rebuilding = false;
};

}  // namespace Voruzo
