/*
 * Adds a diameter button to an objects-list row and turns an accepted dialog value into a request
 * to the views. The row keeps the diameter itself and shows it as a tooltip.
 */
#include "gui/tools/CanalItem.h"

#include <wx/artprov.h>
#include <wx/intl.h>
#include <wx/statbmp.h>

#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "gui/shell/AppManager.h"
#include "gui/tools/FunctionModes.h"
#include "widgets/basics/Button.h"

namespace Voruzo {

CanalItem::CanalItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
                     const wxString& name)
    : ListItem(parent, requestHandler, name) {
  m_diameter = 0.0;
  BuildCanalRow();
}

bool CanalItem::BuildRow() { return BuildCanalRow(); }

// Each call creates and attaches another button.
bool CanalItem::BuildCanalRow() {
  m_diameterButton = new ZediduGUIFramework::Basics::Button(
      this, wxID_ANY, "Diameter", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "Button");
  m_diameterButton->m_bitmapNormal = wxArtProvider::GetBitmap("wxART_SETTING", "wxART_OTHER_C");
  m_diameterButton->UpdateBitmaps();
  AttachChild(m_diameterButton);
  ReplaceSpacer(m_diameterButton, wxALL | wxALIGN_CENTER_VERTICAL);
  m_diameterButton->Bind(wxEVT_BUTTON, &CanalItem::OnDiameter, this);
  return true;
}

void CanalItem::UpdateDiameterText() {
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  // The value is passed as known millimetres, so it is converted to the loaded unit.
  if (m_typeIcon) m_typeIcon->SetToolTip(FormatLengthValue(m_diameter, true, units.GetUnit()));
}

void CanalItem::OnDiameter(wxCommandEvent&) {
  // The root canal properties dialog of the application, on the main window.
  double diameter = m_diameter;
  // The dialog gets a local copy, so declining it leaves m_diameter, the tooltip and the canal as
  // they were.
  if (!AppManager::Get()->ShowCanalDialog(diameter)) return;
  // The request carries the radius: a diameter of 3.0 is sent as 1.5.
  ZenaraDental::RequestGraphicObjectValue(m_requestHandler, diameter / 2.0, m_id, m_type);
  m_diameter = diameter;
  UpdateDiameterText();
  if (m_changedByUser) m_changedByUser(*this);
}

}  // namespace Voruzo
