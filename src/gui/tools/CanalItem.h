// A root canal's row: the objects-list row with a button that changes the canal's diameter.
#pragma once

#include <functional>

#include "gui/tools/ListItem.h"

namespace Voruzo {

class CanalItem : public ListItem {
 public:
  // Asks the user a canal diameter in millimetres, starting from the given one; false when
  // the user cancelled. Replaceable (tests, the canal dialog once it exists).
  using DiameterDialog = std::function<bool(wxWindow* parent, double& diameter)>;
  static void SetDiameterDialog(DiameterDialog dialog);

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
