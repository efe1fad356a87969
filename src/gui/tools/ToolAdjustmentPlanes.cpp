/*
 * Turns the state of four toggles and a reset button into requests to the mediator, sent in the
 * name of the handler given to the constructor. The constructor builds the buttons from a table
 * and binds their events on the panel, so a click arrives at OnPlaneToggle or OnPlanesReset. Going
 * the other way, the owner stores the views' answer in m_cutPlaneMode and m_planes3DShown and then
 * calls RefreshPlaneToggles. SetLayoutIndex keeps the layout that decides whether the crop toggle
 * can be used and whether a reset also covers the crop box.
 */
#include "gui/tools/ToolAdjustmentPlanes.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/managers/ToggleGroup.h"

namespace Voruzo {

namespace {

// The tooltip is stored untranslated and goes through wxGetTranslation when the toggle is made,
// because this constant table exists before a language is chosen.
struct PlaneToggleRow {
  const char* label;
  const char* art[4];  // normal, hover, pressed, disabled
  const char* tooltip;
};
// In their order in the panel: wire, MPR, plain, crop.
const PlaneToggleRow kPlaneToggles[4] = {
    {"W", {"wxART_CUTPLANEWIREN", "wxART_CUTPLANEWIREH", "wxART_CUTPLANEWIRES", "wxART_CUTPLANEWIRED"},
     "Display planes edges only"},
    {"M", {"wxART_CUTPLANEMPRN", "wxART_CUTPLANEMPRH", "wxART_CUTPLANEMPRS", "wxART_CUTPLANEMPRD"},
     "Display MPR on 3D planes"},
    {"P", {"wxART_CUTPLANEPLAINN", "wxART_CUTPLANEPLAINH", "wxART_CUTPLANEPLAINS", "wxART_CUTPLANEPLAIND"},
     "Display plain color planes"},
    {"W", {"wxART_CUTPLANECROPN", "wxART_CUTPLANECROPH", "wxART_CUTPLANECROPS", "wxART_CUTPLANECROPD"},
     "Display cropping box"},
};


}  // namespace

ToolAdjustmentPlanes::ToolAdjustmentPlanes(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"),
      m_group(std::make_unique<ZediduGUIFramework::Managers::ToggleGroup>()),
      m_sender(sender) {
  SetBackgroundColour(*wxBLACK);
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND | wxALL, 0);
  auto* title = new wxStaticText(this, wxID_ANY, _("Planes :"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  title->SetFont(arts->GetFont());
  title->SetForegroundColour(arts->GetTextColour());
  sizer->Add(title, 0, wxALL, 5);

  auto* grid = new wxGridSizer(1, 4, 0, 0);
  // Entry i receives the toggle built from kPlaneToggles[i], so both must keep the same order: row
  // 1 carries the MPR art and fills m_mpr.
  ZediduGUIFramework::Basics::ToggleButton** toggles[4] = {&m_wire, &m_mpr, &m_plain, &m_crop};
  for (int i = 0; i < 4; ++i) {
    const PlaneToggleRow& row = kPlaneToggles[i];
    auto* toggle = new ZediduGUIFramework::Basics::ToggleButton(this, wxID_ANY, row.label, wxDefaultPosition,
                                                                wxDefaultSize, 0, wxDefaultValidator, "check");
    toggle->m_bitmapNormal = VoruzoDesign::OtherArt(row.art[0]);
    toggle->Refresh();
    toggle->m_bitmapHover = VoruzoDesign::OtherArt(row.art[1]);
    toggle->Refresh();
    toggle->m_bitmapSelected = VoruzoDesign::OtherArt(row.art[2]);
    toggle->Refresh();
    toggle->m_bitmapDisabled = VoruzoDesign::OtherArt(row.art[3]);
    toggle->UpdateBitmaps();
    toggle->SetToolTip(wxGetTranslation(row.tooltip));
    grid->Add(toggle, 1, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, 5);
    *toggles[i] = toggle;
  }
  sizer->Add(grid, 1, wxEXPAND, 1);
  // The group takes the toggles only after the loop, when the four members have been filled.
  for (auto** toggle : toggles) m_group->AddButton(*toggle);
  m_reset = VoruzoDesign::CreateResetButton(this);
  sizer->Add(m_reset, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  SetSizer(sizer);
  Layout();
  sizer->Fit(this);

  // The handler sits on the panel and is told apart by id: a toggle's command event climbs from
  // the child to its parent.
  for (auto* toggle : {m_plain, m_wire, m_mpr, m_crop})
    Bind(wxEVT_TOGGLEBUTTON, &ToolAdjustmentPlanes::OnPlaneToggle, this, toggle->GetId());
  Bind(wxEVT_BUTTON, &ToolAdjustmentPlanes::OnPlanesReset, this, m_reset->GetId());
}

// The unbinding repeats the constructor's arguments, and the group goes while its toggles still
// exist, since the wxPanel base deletes the child windows later.
ToolAdjustmentPlanes::~ToolAdjustmentPlanes() {
  for (auto* toggle : {m_plain, m_wire, m_mpr, m_crop})
    Unbind(wxEVT_TOGGLEBUTTON, &ToolAdjustmentPlanes::OnPlaneToggle, this, toggle->GetId());
  Unbind(wxEVT_BUTTON, &ToolAdjustmentPlanes::OnPlanesReset, this, m_reset->GetId());
  m_group.reset();
}

// Modes 0, 1 and 2 press plain, wire and MPR. With mode 2 and the planes shown m_mpr is pressed;
// with the planes hidden, or mode 3, these three are released. The crop toggle is left as it is.
void ToolAdjustmentPlanes::RefreshPlaneToggles() {
  m_plain->SetValue(m_planes3DShown && m_cutPlaneMode == 0);
  m_wire->SetValue(m_planes3DShown && m_cutPlaneMode == 1);
  m_mpr->SetValue(m_planes3DShown && m_cutPlaneMode == 2);
}

bool ToolAdjustmentPlanes::LayoutHasCropBox(int layoutIndex) {
  return layoutIndex == 5 || layoutIndex == 8 || layoutIndex == 9 || (layoutIndex >= 16 && layoutIndex <= 21);
}

// Sends nothing. A layout without the box also releases the toggle, so that OnPlaneToggle cannot
// read a stale pressed state from a disabled button.
void ToolAdjustmentPlanes::SetLayoutIndex(int layoutIndex) {
  m_layoutIndex = layoutIndex;
  const bool crop = LayoutHasCropBox(layoutIndex);
  m_crop->Enable(crop);
  if (!crop) m_crop->SetValue(false);
}

void ToolAdjustmentPlanes::OnPlaneToggle(wxCommandEvent&) {
  using namespace ZenaraDental;
  // The mode is read from the toggles, not from the event, so releasing a toggle works too. No
  // plane toggle pressed gives 3, whether crop is pressed or nothing is.
  const int mode = m_plain->GetValue() ? 0 : m_wire->GetValue() ? 1 : m_mpr->GetValue() ? 2 : 3;
  const bool cropShown = mode == 3 && m_crop->GetValue();
  VoruzoMediator* mediator = VoruzoMediator::GetInstance();
  // Wire pressed sends crop false, mode 1, planes (true, true); crop pressed sends crop true, mode
  // 3, planes (true, false). The parameters are locals handed over by address, alive until the
  // handler returns.
  const VoruzoParamShowCropTool crop(cropShown);
  mediator->SendRequest(m_sender, kNotifyShowCropTool, &crop);
  const VoruzoParamCutPlaneMode cutPlaneMode(mode);
  mediator->SendRequest(m_sender, kNotifyCutPlaneMode, &cutPlaneMode);
  const VoruzoParamShowPlanes planes(true, mode != 3);
  mediator->SendRequest(m_sender, kNotifyShowPlanes, &planes);
}

void ToolAdjustmentPlanes::OnPlanesReset(wxCommandEvent&) {
  using namespace ZenaraDental;
  VoruzoMediator* mediator = VoruzoMediator::GetInstance();
  if (LayoutHasCropBox(m_layoutIndex)) mediator->SendRequest(m_sender, kNotifyResetCropTool, &EmptyParameter());
  mediator->SendRequest(m_sender, kNotifyReset3D, &EmptyParameter());
}

}  // namespace Voruzo
