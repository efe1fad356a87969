// The library page of the colour-set manager: the colour sets of the current device, each with
// its favourite toggle, edit and delete; the default colour set chosen in a combo. The page works
// on its own copy of the library and stores it only when the user confirms or goes to edit.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "gui/colorsets/Adjustement3dInterfaces.h"
#include "presets/VoruzoRenderingManager.h"

class wxBoxSizer;
class wxStaticText;
namespace ZediduGUIFramework {
namespace Advanced {
class PanelList;
}
namespace Basics {
class Button2;
class StaticText;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace Voruzo {

class ColorSetComboBox;

class Adjustement3dMngrSelection : public wxPanel,
                                   public Adjustement3d::IComponent,
                                   public IMaster {
 public:
  struct Entry {
    bool deleted = false;
    ColorSetData colorSet;
  };

  explicit Adjustement3dMngrSelection(wxWindow* parent);
  ~Adjustement3dMngrSelection() override;

  virtual void OnOK(wxCommandEvent& event);
  virtual void OnCancel(wxCommandEvent& event);
  virtual void OnSaveCurrent(wxCommandEvent& event);
  virtual void OnDefaultSelected(wxCommandEvent& event);

  void SetHost(Adjustement3d::IHost* host) override {
    if (host) m_host = host;
  }
  Adjustement3d::IHost* GetHost() override { return m_host; }
  // Commands of the rows and the combo. Delete and make-default change the entries at once and
  // rebuild the list once the event that asked has been handled: the asking row is one of the
  // rows the rebuild destroys.
  bool Command(int command, const ColorSetData& colorSet) override;

  // The library of the current device read afresh (the first entry is the default when none is).
  void ReloadEntries();
  void RebuildList();
  // Deleted entries removed from the library, the others stored with their flags; the
  // configuration file written and read back.
  void CommitEntries();

  ColorSetData& GetWorkingColorSet() { return m_working; }
  const std::vector<Entry>& GetEntries() const { return m_entries; }
  ZediduGUIFramework::Advanced::PanelList* GetList() const { return m_list; }
  ColorSetComboBox* GetDefaultCombo() const { return m_defaultCombo; }
  ZediduGUIFramework::Basics::Button2* GetSaveButton() const { return m_save; }
  ZediduGUIFramework::Basics::Button2* GetOKButton() const { return m_ok; }
  ZediduGUIFramework::Basics::Button2* GetCancelButton() const { return m_cancel; }
  bool IsRebuildPending() const { return m_rebuildPending; }

 private:
  void ScheduleRebuild();

  ColorSetData m_working;
  wxBoxSizer* m_main = nullptr;
  wxBoxSizer* m_listColumn = nullptr;
  wxBoxSizer* m_defaultRow = nullptr;
  wxBoxSizer* m_buttonRow = nullptr;
  ZediduGUIFramework::Basics::StaticText* m_title = nullptr;
  ZediduGUIFramework::Advanced::PanelList* m_list = nullptr;
  wxStaticText* m_defaultLabel = nullptr;
  ColorSetComboBox* m_defaultCombo = nullptr;
  ZediduGUIFramework::Basics::Button2* m_ok = nullptr;
  ZediduGUIFramework::Basics::Button2* m_save = nullptr;
  ZediduGUIFramework::Basics::Button2* m_cancel = nullptr;
  Adjustement3d::IHost* m_host = nullptr;
  std::vector<Entry> m_entries;
  bool m_rebuildPending = false;
};

}  // namespace Voruzo
