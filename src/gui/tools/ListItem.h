// A row of the function panel's objects lists: one graphic object of the volume with its
// visibility, colour, kind icon and delete button. The row's controls send their requests to the
// views on behalf of the function panel; the panel fills the row and keeps it up to date.
#pragma once

#include <functional>

#include "widgets/advanced/PanelListItem.h"

class wxColourPickerEvent;
class wxCommandEvent;
class wxStaticBitmap;
namespace ZenaraDental {
class VoruzoNotificationHandler;
}
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class ColourPicker;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace Voruzo {

class ListItem : public ZediduGUIFramework::Advanced::PanelListItem {
 public:
  ListItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
           const wxString& name);
  ~ListItem() override;

  // Builds the row's controls; derived rows add theirs.
  virtual bool BuildRow();

  void SetColour(const wxColour& colour);
  // The icon of the row's type.
  void UpdateTypeIcon();

  // The art id of a type's icon.
  static const char* TypeIconArtId(int type);

  // Filled by the function panel.
  ZenaraDental::VoruzoNotificationHandler* m_requestHandler;
  int m_id = -1;
  int m_type = 8193;
  int m_ownerViewKind = 0;
  int m_splitOffset = 0;
  ZediduGUIFramework::Basics::ToggleButton* m_visibility = nullptr;
  ZediduGUIFramework::Basics::ColourPicker* m_colour = nullptr;
  wxStaticBitmap* m_typeIcon = nullptr;
  ZediduGUIFramework::Basics::Button* m_remove = nullptr;
  // Told after the user changed the row's visibility, colour or diameter: a row shows one object
  // after another as its list scrolls, and the panel keeps what the user set with the object.
  std::function<void(ListItem&)> m_changedByUser;

 protected:
  // Puts the control in the place of the row's stretch spacer, taking the spare width.
  void ReplaceSpacer(wxWindow* control, int flags);

 private:
  bool BuildListItemRow();
  void OnRemove(wxCommandEvent& event);
  void OnVisibility(wxCommandEvent& event);
  void OnColourChanged(wxColourPickerEvent& event);
};

// Tells implant rows apart; it adds nothing to the row.
class ImplantItem : public ListItem {
 public:
  ImplantItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
              const wxString& name)
      : ListItem(parent, requestHandler, name) {}
  bool BuildRow() override { return true; }
};

}  // namespace Voruzo
