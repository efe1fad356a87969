// The pages of the library management wizard: the options, the manufacturers to add or remove
// (rows with a tick box), the folder to import, the archive to export, and the progress of the
// task handed to the implant manager.
#pragma once

#include <wx/panel.h>

#include <string>

#include "implants/manager/ImplantObservable.h"
#include "widgets/advanced/PanelListItem.h"

class wxBoxSizer;
class wxDirPickerCtrl;
class wxFilePickerCtrl;
class wxGauge;
class wxStaticText;
class wxPickerBase;
namespace ZediduGUIFramework {
namespace Advanced {
class PanelList;
}
namespace Basics {
class CheckBox;
class RadioButton;
class StaticText;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
struct LibraryWizardContext;
}

class OptionsPanel : public wxPanel {
 public:
  OptionsPanel(ZenaraDental::LibraryWizardContext& context, wxWindow* parent, const wxSize& size);
  // Re-reads the context and enables and selects the options (not the window repaint).
  void RefreshOptions();
  // 1 add, 2 remove, 3 import, 4 export, 0 none.
  int GetSelectedOption() const;
  ZediduGUIFramework::Basics::RadioButton* GetOption(int option) const { return m_radios[option - 1]; }
  // A line under the options while the update server is asked.
  void SetBusyText(const wxString& text);
  // The add option is off for want of an update server: the reason under the options and as
  // the option's tip.
  void SetServerMissing(const wxString& reason);

 private:
  friend struct ImplantGuiTestAccess;
  ZediduGUIFramework::Basics::RadioButton* m_radios[4] = {};
  ZediduGUIFramework::Basics::StaticText* m_texts[4] = {};
  wxStaticText* m_busy = nullptr;
  ZenaraDental::LibraryWizardContext& m_context;
};

class ManufacturerPanel : public ZediduGUIFramework::Advanced::PanelListItem {
 public:
  ManufacturerPanel(wxWindow* parent, const wxSize& size = wxDefaultSize);
  void SetManufacturerName(const wxString& name);
  void SetSizeText(const wxString& text);
  std::string GetManufacturerName() const;
  ZediduGUIFramework::Basics::CheckBox* GetCheckBox() const { return m_check; }

 private:
  friend struct ImplantGuiTestAccess;
  ZediduGUIFramework::Basics::CheckBox* m_check = nullptr;
  wxStaticText* m_size = nullptr;
};

// The add and remove pages differ by their texts, the list they show and where ticks go.
class ManufacturerPage : public wxPanel {
 public:
  ManufacturerPage(ZenaraDental::LibraryWizardContext& context, wxWindow* parent,
                   const wxSize& size, const wxString& title, const wxString& note);
  ~ManufacturerPage() override;
  virtual void Fill() = 0;
  virtual void CollectSelection() = 0;
  void SetAllChecked(bool checked);
  ZediduGUIFramework::Advanced::PanelList* GetList() const { return m_list; }
  ZediduGUIFramework::Basics::CheckBox* GetSelectAll() const { return m_selectAll; }

 protected:
  void OnSelectAll(wxCommandEvent& event);
  void AddRow(const std::string& name, const wxString& size);
  // The note under the title, wrapped to the page's width.
  void SetNote(const wxString& note);

  friend struct ImplantGuiTestAccess;
  ZenaraDental::LibraryWizardContext& m_context;
  wxStaticText* m_note = nullptr;
  ZediduGUIFramework::Advanced::PanelList* m_list = nullptr;
  ZediduGUIFramework::Basics::CheckBox* m_selectAll = nullptr;
};

class AddManufacturerPanel : public ManufacturerPage {
 public:
  AddManufacturerPanel(ZenaraDental::LibraryWizardContext& context, wxWindow* parent,
                       const wxSize& size);
  void Fill() override;
  void CollectSelection() override;
};

class RemoveManufacturerPanel : public ManufacturerPage {
 public:
  RemoveManufacturerPanel(ZenaraDental::LibraryWizardContext& context, wxWindow* parent,
                          const wxSize& size);
  void Fill() override;
  void CollectSelection() override;
};

// The import and export pages: a picker, and an error line while the path is refused.
class PathPage : public wxPanel {
 public:
  std::string GetPath() const;
  void SetPathValid(bool valid);
  wxPickerBase* GetPicker() const { return m_picker; }

 protected:
  friend struct ImplantGuiTestAccess;
  PathPage(wxWindow* parent, const wxSize& size, const wxString& title, const wxString& label,
           const wxString& error);
  void Finish(wxPickerBase* picker);

  wxStaticText* m_title = nullptr;
  wxStaticText* m_error = nullptr;
  wxStaticText* m_label = nullptr;
  wxPickerBase* m_picker = nullptr;
  wxBoxSizer* m_sizer = nullptr;
  wxString m_message;
};

class ImportPanel : public PathPage {
 public:
  ImportPanel(wxWindow* parent, const wxSize& size);
};

class ExportPanel : public PathPage {
 public:
  ExportPanel(wxWindow* parent, const wxSize& size);
};

class ProgressPanel : public wxPanel, public ZenaraDental::ImplantObserver {
 public:
  friend struct ImplantGuiTestAccess;
  ProgressPanel(wxWindow* parent, const wxSize& size);
  ~ProgressPanel() override;
  void OnImplantEvent(wxCommandEvent& event) override;

 private:
  void OnProgress(wxCommandEvent& event);
  void OnStarted(wxCommandEvent& event);
  void OnFinished(wxCommandEvent& event);
  void OnUpdateAvailable(wxCommandEvent& event);

  wxGauge* m_gauge = nullptr;
  wxBoxSizer* m_inner = nullptr;
  wxBoxSizer* m_sizer = nullptr;
  wxStaticText* m_status = nullptr;
};
