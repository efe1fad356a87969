// The program's only top-level window: a tools column on the left, on the right a notebook with
// one 3D view per analysis page, and a status bar. Pages are rebuilt before a new volume loads.
#pragma once

#include <wx/filename.h>
#include <wx/frame.h>

#include <map>
#include <memory>
#include <vector>

class VoruzoView3D;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxSlider;
class wxSplitterWindow;
class wxStaticText;

namespace ZenaraDental {
class VoruzoGraphicalObject;
}

namespace Voruzo {

class MainFrame : public wxFrame {
 public:
  MainFrame(const wxString& title, const wxPoint& position, const wxSize& size);
  ~MainFrame() override;

  bool Show(bool show = true) override;
  void CreatePages();
  void ResetViewer();
  void OnMedicalObject();
  // The analysis file read by every page's context (the current page's own parts too).
  void LoadContext(const wxFileName& contextFile);
  void ActivateCurrentView();
  void UpdatePatientInformation();
  // Sets the patient lines into their label, broken to the tools column's width.
  void WrapPatientInformation();
  wxStaticText* GetPatientInformationLabel() const { return m_information; }
  // Loading progress in the status bar: a fraction in [0, 1) shows the gauge, anything else
  // hides it.
  void ShowProgress(const wxString& text, double value);

  wxAuiNotebook* GetNotebook() const { return m_notebook; }
  VoruzoView3D* GetPageView(int index) const;
  VoruzoView3D* GetCurrentView() const;
  // The graphical object (view context) of every page, in page order.
  std::vector<ZenaraDental::VoruzoGraphicalObject*> GetPageGraphicalObjects() const;
  ZenaraDental::VoruzoGraphicalObject* GetPageGraphicalObject(int index) const;
  // Asks the first page's context to write itself into its analysis file (before the pages go).
  void RequestFirstPageContext();

 private:
  void CreateToolColumn();
  bool AddViewPage(std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> graphicalObject,
                   int layoutKind, const wxString& caption);
  void DeletePages();
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnBrightnessContrast(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  // The context of each notebook page, by page index; the page's view holds a plain pointer,
  // so a page's view always goes before its context.
  std::map<int, std::unique_ptr<ZenaraDental::VoruzoGraphicalObject>> m_pages;
  wxSplitterWindow* m_splitter = nullptr;
  wxWindow* m_toolsPanel = nullptr;
  wxWindow* m_viewsPanel = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  wxStaticText* m_information = nullptr;
  // The patient lines as made, before they are wrapped to the tools column's width.
  wxString m_informationText;
  int m_informationWidth = -1;
  wxSlider* m_brightness = nullptr;
  wxSlider* m_contrast = nullptr;
  bool m_rebuilding = false;
};

}  // namespace Voruzo
