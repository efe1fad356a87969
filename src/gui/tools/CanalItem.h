// A root canal's row: the objects-list row with a button that changes the canal's diameter.
#pragma once

#include "gui/tools/ListItem.h"

namespace Voruzo {

class CanalItem : public ListItem {
 public:
  CanalItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
            const wxString& name);
  bool BuildRow() override;

  // The diameter, in the user's unit, as the tooltip of the type icon.
  void UpdateDiameterText();

  ZediduGUIFramework::Basics::Button* m_diameterButton = nullptr;
  double m_diameter = 0.0;  // millimetres

 private:
  bool BuildCanalRow();
  void OnDiameter(wxCommandEvent& event);
};

}  // namespace Voruzo
