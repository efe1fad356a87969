// The preferences page of the print templates: the template used for each layout of the main
// window, and the corner of the 3D view on the four-view template.
#pragma once

#include <map>

#include "gui/settings/SettingsPage.h"

class wxArrayString;
class wxChoice;
namespace ZediduGUIFramework {
namespace Basics {
class ToggleButton;
}
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoParamTemplates;
}

class VoruzoSettingsPageTemplates : public VoruzoSettingsPage {
 public:
  // The rows of the template choices: their label, the layout key their template is stored
  // under (the captions of the main window's tabs name other layouts than their own text).
  struct TemplateRow {
    const char* label;
    const char* layoutKey;
  };
  static const TemplateRow kRows[5];

  VoruzoSettingsPageTemplates(wxWindow* parent, wxWindowID id, const wxPoint& position,
                              const wxSize& size, long style, const wxString& name);

  void OnUnitsChanged() override {}
  void UpdateControls() override;
  void FireEvent() override;

  void OnTemplate3DPosition(wxCommandEvent& event);
  void OnPrintTemplate(wxCommandEvent& event);
  // The names (no folder, no extension) of the print templates printing can use; none without
  // the composer's template folder.
  static void ListPrintTemplates(wxArrayString& names);

  ZenaraDental::VoruzoParamTemplates* GetTemplates() const { return m_templates; }
  // The corner toggles in corner order (0 top right, 1 top left, 2 bottom right, 3 bottom left).
  ZediduGUIFramework::Basics::ToggleButton* GetCornerToggle(int corner) const {
    return m_toggles[corner];
  }
  wxChoice* GetChoice(int row) const { return m_choices[row]; }

 private:
  ZenaraDental::VoruzoParamTemplates* m_templates = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_toggles[4] = {};
  int m_cornerAtCreation = 0;
  std::map<ZediduGUIFramework::Basics::ToggleButton*, wxString> m_keywords;
  wxChoice* m_choices[5] = {};
};
