// The list of one family of graphic objects in the function panel: a header that removes or
// shows/hides every object of the family and names the family in a chooser that switches
// between the panel's lists, above the rows the panel puts in it.
#pragma once

#include <vector>

#include "widgets/advanced/PanelList.h"

class wxCommandEvent;
namespace ZenaraDental {
class VoruzoNotificationHandler;
}
namespace ZediduGUIFramework {
namespace Basics {
class BlackComboBox;
class Button;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace VoruzoDesign {

class ObjectsList : public ZediduGUIFramework::Advanced::ScrolledPanelEx {
 public:
  // `groups` carries one value per name (the chooser's client data); a chosen entry outside
  // the names selects the first.
  ObjectsList(ZenaraDental::VoruzoNotificationHandler* sender, int objectType, wxWindow* parent,
              const std::vector<wxString>& names, const std::vector<int>& groups, int chosen,
              const wxSize& size, const wxString& name);
  ~ObjectsList() override;

  int GetObjectType() const { return m_objectType; }
  ZediduGUIFramework::Basics::ToggleButton* GetVisibilityToggle() const { return m_visibility; }
  ZediduGUIFramework::Basics::Button* GetRemoveButton() const { return m_remove; }
  ZediduGUIFramework::Basics::BlackComboBox* GetChooser() const { return m_chooser; }

 private:
  void OnVisibility(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnComboSelection(wxCommandEvent& event);

  ZenaraDental::VoruzoNotificationHandler* m_sender;
  int m_objectType;
  ZediduGUIFramework::Basics::ToggleButton* m_visibility = nullptr;
  ZediduGUIFramework::Basics::Button* m_remove = nullptr;
  ZediduGUIFramework::Basics::BlackComboBox* m_chooser = nullptr;
  int m_chosen = 0;
};

}  // namespace VoruzoDesign
