// The implant library dialog: the modal window in which the practitioner picks the implant to
// place, creates or edits personal implants, and watches the library while the implant manager
// works. Its switching panel shows the implant list, the edit form or the status page.
#pragma once

#include <wx/panel.h>

#include <string>

#include "widgets/advanced/ModalDialog.h"

class wxBoxSizer;
class wxImplantEditPanelEx;
class wxImplantListPanelEx;
class wxImplantLibraryStatut;
namespace ZediduGUIFramework {
namespace Basics {
class Button2;
}
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class InterfaceManager;
}

// The user-interface side of the implant library.
class InterfaceIHM {
 public:
  virtual ~InterfaceIHM() = default;
  virtual void SetManager(ZenaraDental::InterfaceManager* manager) = 0;
};

// The implant chosen for its opener: millimetres, and colour components from 0 to 1.
struct SelectedImplant {
  double length = 0.0;
  double apicalRadius = 0.0;
  double bodyRadius = 0.0;
  std::string templateName;
  double red = 0.0, green = 0.0, blue = 0.0;
};

class wxImplantLibraryDlgParametersBase : public ZediduGUIFramework::Advanced::ModalDialog {
 public:
  wxImplantLibraryDlgParametersBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                    const wxPoint& pos = wxDefaultPosition,
                                    const wxSize& size = wxDefaultSize,
                                    long style = wxDEFAULT_DIALOG_STYLE);
  ~wxImplantLibraryDlgParametersBase() override;

  ZediduGUIFramework::Basics::Button2* GetOkButton() const { return m_ok; }
  ZediduGUIFramework::Basics::Button2* GetCancelButton() const { return m_cancel; }
  ZediduGUIFramework::Basics::Button2* GetHideButton() const { return m_hide; }

 protected:
  virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOK(wxCommandEvent& event) { event.Skip(); }
  virtual void OnHide(wxCommandEvent& event) { event.Skip(); }

  wxBoxSizer* m_mainSizer = nullptr;
  wxBoxSizer* m_buttonRow = nullptr;
  ZediduGUIFramework::Basics::Button2* m_ok = nullptr;
  ZediduGUIFramework::Basics::Button2* m_cancel = nullptr;
  ZediduGUIFramework::Basics::Button2* m_hide = nullptr;

 private:
  void Cancel(wxCommandEvent& event) { OnCancel(event); }
  void OK(wxCommandEvent& event) { OnOK(event); }
  void HideClicked(wxCommandEvent& event) { OnHide(event); }
};

class wxImplantPanel : public wxPanel {
 public:
  explicit wxImplantPanel(wxWindow* parent);
  ~wxImplantPanel() override;

  enum Mode { kList = 1, kEditSelected = 2, kCreate = 3, kBusy = 4 };

  bool Show(bool show = true) override;
  virtual void SetMode(const int& mode);
  void SetManager(ZenaraDental::InterfaceManager* manager);
  bool Reload();
  bool PrepareEditForm();
  // The dialog may close on Cancel (the edit form, when shown, goes back to the list instead).
  bool CanCancel();
  // The dialog may close on OK (the edit form, when shown, saves instead).
  bool CanClose();
  void EnableOkButton(bool enable);

  wxImplantListPanelEx* GetListPanel() const { return m_list; }
  wxImplantEditPanelEx* GetEditForm() const { return m_edit; }
  wxImplantLibraryStatut* GetStatusPanel() const { return m_status; }
  int GetMode() const { return m_mode; }

 private:
  void ShowHideButton(bool show);
  // Says what is wrong with a damaged data base and, when the user agrees, has the manager
  // rebuild it, then shows the list and the outcome.
  void OfferRebuild(const wxString& problem);

  wxImplantEditPanelEx* m_edit = nullptr;
  wxImplantListPanelEx* m_list = nullptr;
  ZenaraDental::InterfaceManager* m_manager = nullptr;
  wxImplantLibraryStatut* m_status = nullptr;
  bool m_editPrepared = false;
  bool m_problemShown = false;
  int m_mode = kList;
};

class wxImplantLibraryDlgParameters : public wxImplantLibraryDlgParametersBase, public InterfaceIHM {
 public:
  wxImplantLibraryDlgParameters(wxWindow* parent, wxWindowID id, const wxString& title,
                                const wxPoint& pos = wxDefaultPosition,
                                const wxSize& size = wxDefaultSize,
                                long style = wxDEFAULT_DIALOG_STYLE);

  void SetManager(ZenaraDental::InterfaceManager* manager) override;
  bool Show(bool show = true) override;
  // Grows the dialog, kept on the screen, to what its list asks for once a page is loaded.
  void GrowToList();
  bool GetSelectedImplant(SelectedImplant& out);
  bool IsManageLibraryRequested() const;
  wxImplantPanel* GetImplantPanel() const { return m_panel; }

 protected:
  void OnCancel(wxCommandEvent& event) override;
  void OnOK(wxCommandEvent& event) override;
  void OnHide(wxCommandEvent& event) override;

 private:
  wxImplantPanel* m_panel = nullptr;
  ZenaraDental::InterfaceManager* m_manager = nullptr;
};
