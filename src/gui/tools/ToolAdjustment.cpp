/*
 * Runs the display panel: a bar of toggle buttons above sections for MPR, 3D, cut planes and mouse
 * settings. Access rights decide at construction which buttons and sections exist, and a null
 * pointer afterwards means the part was not granted. UpdateSections derives what is shown from the
 * buttons alone, whether a section button or the collapse control was used. The On... methods for
 * parameters carry changes made elsewhere into the sections, and the rendering manager supplies
 * the colour sets for the 3D section.
 */
#include "gui/tools/ToolAdjustment.h"

#include "gui/tools/ToolMouseMode.h"

#include <algorithm>
#include <wx/artprov.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "appcore/access/AccessController.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "gui/shell/Arts.h"
#include "gui/tools/ToolAdjustment3D.h"
#include "gui/tools/ToolAdjustmentMPR.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "widgets/basics/ToggleButton.h"

namespace Voruzo {

using VoruzoCore::AccessController;

ToolAdjustment::ToolAdjustment(wxWindow* parent) : VoruzoDesign::ToolBase(parent, _("Display"), true) {
  m_medicalObject.SetDefaults();
  auto* bar = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  bar->SetBackgroundColour(*wxBLACK);
  // The sizer must be in place before the first button is made, because CreateSectionButton adds
  // to it.
  bar->SetSizer(new wxGridSizer(1, 3, 0, 0));
  m_bar = bar;
  m_mainSizer->Add(bar, 0, wxEXPAND | wxALL, 1);

  const AccessController* access = AccessController::GetInstance();
  const int page = VoruzoCore::kPage4Views;
  // The order of these blocks is the order of the sections from top to bottom: MPR, 3D, planes,
  // mouse.
  if (access->IsAllowed(page, VoruzoCore::kFeatureMpr)) {
    m_buttonMPR = CreateSectionButton(bar, "AdjustementMPR", "wxART_ADJUSTMENTMPR", _("MPR Adjustments"));
    m_sectionMPR = new ToolAdjustmentMPR(this, this);
    AddSection(m_sectionMPR);
  }
  // Either right creates the section, and the full one also turns on its advanced part: with the
  // basic right alone the section exists and SetAdvanced gets false.
  if (access->IsAllowed(page, VoruzoCore::kFeature3DBasic) || access->IsAllowed(page, VoruzoCore::kFeature3DFull)) {
    m_button3D = CreateSectionButton(bar, "Adjustement3D", "wxART_ADJUSTMENT3D", _("3D Adjustments"));
    m_section3D = new ToolAdjustment3D(this, this);
    m_section3D->SetAdvanced(access->IsAllowed(page, VoruzoCore::kFeature3DFull));
    AddSection(m_section3D);
  }
  if (access->IsAllowed(page, VoruzoCore::kFeatureCutPlaneDisplay)) {
    // This section has no button of its own; UpdateSections shows it together with the 3D section.
    m_sectionPlanes = new ToolAdjustmentPlanes(this, this);
    AddSection(m_sectionPlanes);
  }
  if (access->IsAllowed(page, VoruzoCore::kFeatureMouseBasic) || access->IsAllowed(page, VoruzoCore::kFeatureMouseFull)) {
    m_buttonMouse = CreateSectionButton(bar, "AdjustementMouse", "wxART_ADJUSTMENTMOUSE", _("Mouse settings"));
    m_sectionMouse = new VoruzoToolMouseMode(this, this);
    m_sectionMouse->SetAdvanced(access->IsAllowed(page, VoruzoCore::kFeatureMouseFull));
    AddSection(m_sectionMouse);
  }
  m_mainSizer->Add(8, 8);
  Layout();
  UpdateSections();

  // The panel listens by button id, so toggle events that climb up from inside the sections do not
  // end in OnSectionButton.
  for (auto* button : {m_buttonMPR, m_button3D, m_buttonMouse})
    if (button) Bind(wxEVT_TOGGLEBUTTON, &ToolAdjustment::OnSectionButton, this, button->GetId());
  // Registered last, when the sections that the notices are passed on to have been built.
  VoruzoRenderingManager::GetInstance()->AddObserver(this);
}

ToolAdjustment::~ToolAdjustment() {
  // Leaves the manager's list first, so that no notice arrives while the panel is being taken
  // down.
  VoruzoRenderingManager::GetInstance()->RemoveObserver(this);
  for (auto* button : {m_buttonMPR, m_button3D, m_buttonMouse})
    if (button) Unbind(wxEVT_TOGGLEBUTTON, &ToolAdjustment::OnSectionButton, this, button->GetId());
}

ZediduGUIFramework::Basics::ToggleButton* ToolAdjustment::CreateSectionButton(wxWindow* bar, const wxString& key,
                                                                              const char* artId,
                                                                              const wxString& caption) {
  if (!bar) return nullptr;
  auto* button = new ZediduGUIFramework::Basics::ToggleButton(bar, wxID_ANY, key, wxDefaultPosition, wxSize(46, 47),
                                                              0, wxDefaultValidator, "check");
  VoruzoDesign::Arts::SetToggleButtonIcon(button, *VoruzoDesign::Arts::GetInstance(),
                                          wxArtProvider::GetBitmap(artId, "wxART_OTHER_C"));
  button->SetToolTip(caption);
  bar->GetSizer()->Add(button, 1, wxALIGN_CENTER | wxALL, 5);
  return button;
}

void ToolAdjustment::AddSection(wxWindow* section) { m_mainSizer->Add(section, 0, wxEXPAND | wxALL, 1); }

void ToolAdjustment::OnCollapse(wxCommandEvent& event) {
  // Opens or closes everything at once. If only MPR was open, collapsing and expanding again opens
  // all the sections, as the earlier choice is not kept.
  for (auto* button : {m_buttonMPR, m_button3D, m_buttonMouse})
    if (button) button->SetValue(event.GetInt() != 0);
  UpdateSections();
}

void ToolAdjustment::OnSectionButton(wxCommandEvent&) { UpdateSections(); }

// The buttons hold the state, so this can be called at any time and repeated without harm. A
// button that was not created counts as off.
void ToolAdjustment::UpdateSections() {
  const bool show3D = m_button3D && m_button3D->GetValue();
  const bool showMPR = m_buttonMPR && m_buttonMPR->GetValue();
  const bool showMouse = m_buttonMouse && m_buttonMouse->GetValue();
  struct SectionState {
    wxWindow* section;
    bool shown;
  };
  // With the 3D button on and the others off, the 3D and planes sections are shown and the other
  // two hidden.
  for (const SectionState& s : {SectionState{m_section3D, show3D}, SectionState{m_sectionPlanes, show3D},
                                SectionState{m_sectionMPR, showMPR},
                                SectionState{m_sectionMouse, showMouse}})
    if (s.section) m_mainSizer->Show(s.section, s.shown, true);
  // The collapse control follows the buttons and is on as soon as one section button is on.
  if (m_collapse) m_collapse->SetValue(show3D || showMPR || showMouse);
  Layout();
  // Reported after the layout, so the column arranges its panels around the new height.
  NotifySizeChanged();
}

// Converts the manager's list on each call and keeps its order; nothing is cached, so callers get
// the sets as they stand now.
std::vector<ZenaraDental::VoruzoParam3DAdjustment> ToolAdjustment::FavouriteColorSets() const {
  std::vector<ZenaraDental::VoruzoParam3DAdjustment> list;
  for (const ColorSetData& data : VoruzoRenderingManager::GetInstance()->GetColorSets(true)) {
    ZenaraDental::VoruzoParam3DAdjustment adjustment;
    ConvertColorSetDataToAdjustment(data, adjustment);
    list.push_back(adjustment);
  }
  return list;
}

void ToolAdjustment::OnColorSetsChanged() {
  if (!m_section3D) return;
  // The current set is put at the end if its id is missing: ids 3 and 7 with current 9 give 3, 7,
  // 9, while current 7 leaves 3, 7.
  std::vector<ZenaraDental::VoruzoParam3DAdjustment> list = FavouriteColorSets();
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  if (manager->HasCurrentColorSet()) {
    ColorSetData current;
    manager->GetCurrentColorSet(current);
    ZenaraDental::VoruzoParam3DAdjustment adjustment;
    ConvertColorSetDataToAdjustment(current, adjustment);
    // A chosen set of the list is not listed twice.
    if (std::none_of(list.begin(), list.end(), [&](const ZenaraDental::VoruzoParam3DAdjustment& a) {
          return a.m_colorSetId == adjustment.m_colorSetId;
        }))
      list.push_back(adjustment);
  }
  m_section3D->SetColorSets(list);
}

void ToolAdjustment::OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool own) {
  // Only a change from the panel's own context moves the layout choice; other contexts' modes are
  // ignored.
  if (p && own && m_sectionPlanes) m_sectionPlanes->SetLayoutIndex(p->m_mode);
}

void ToolAdjustment::OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool own) {
  // The start dialog announces a new volume from a context of its own, so the flag is clear on
  // every page: a volume the panel has not seen yet refreshes the list as well, else the list
  // would stay empty for every volume the user opens.
  const bool newVolume = p && p->m_key != m_medicalObject.m_key;
  if (p) m_medicalObject = *p;
  // The object is stored even when this returns, so a later notice is compared with the latest
  // volume.
  if (!(own || newVolume) || !m_section3D) return;
  // The list is replaced first and the current set applied to it afterwards; the other way round,
  // the new list would take the place of the one the set was applied to.
  m_section3D->SetColorSets(FavouriteColorSets());
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  // The library tells the rendering it applied to the volume (code 49) while the volume loads,
  // before this notice comes: the list shows it and has it chosen, as when it comes after. For a
  // device the configuration does not list that is the only entry.
  if (manager->HasCurrentColorSet()) {
    ColorSetData current;
    manager->GetCurrentColorSet(current);
    ZenaraDental::VoruzoParam3DAdjustment adjustment;
    ConvertColorSetDataToAdjustment(current, adjustment);
    m_section3D->ApplyAdjustment(adjustment);
    // An empty favourites list left the combo disabled over the entry it holds.
    if (wxWindow* palette = m_section3D->GetPaletteCombo()) palette->Enable(true);
  }
  const bool known = manager->HasManufacturerAka();
  if (!known)
    wxLogMessage("ToolAdjustment::OnMedicalObject: Unknown manufacturer and model ( %s; %s ).",
                 wxString::FromUTF8(manager->GetManufacturer()), wxString::FromUTF8(manager->GetModel()));
  // The manager button is usable only for a device with a known manufacturer entry; for others it
  // is disabled until a later volume brings one.
  if (wxWindow* button = m_section3D->GetManagerButton()) button->Enable(known);
}

void ToolAdjustment::OnImageAdjustment(const ZenaraDental::VoruzoParamImageAdjustment* p, bool) {
  // Values are taken over whichever context they come from, as the own flag is not looked at.
  if (!p || !m_sectionMPR) return;
  m_sectionMPR->SetBrightness(p->m_brightness);
  m_sectionMPR->SetContrast(p->m_contrast);
}

void ToolAdjustment::OnLut2DChanged(const ZenaraDental::VoruzoParamImageAdjustment* p, bool own) {
  OnImageAdjustment(p, own);
}

void ToolAdjustment::OnShowPlanes(const ZenaraDental::VoruzoParamShowPlanes* p, bool) {
  // An unchanged value returns early and spares the refresh. Otherwise the field is written first,
  // because RefreshPlaneToggles takes no arguments and gets the state from the section.
  if (!p || !m_sectionPlanes || p->m_planes3D == m_sectionPlanes->m_planes3DShown) return;
  m_sectionPlanes->m_planes3DShown = p->m_planes3D;
  m_sectionPlanes->RefreshPlaneToggles();
}

void ToolAdjustment::OnShowCropTool(const ZenaraDental::VoruzoParamShowCropTool* p, bool) {
  if (p && m_sectionPlanes) m_sectionPlanes->m_crop->SetValue(p->m_visible);
}

void ToolAdjustment::OnCutPlaneMode(const ZenaraDental::VoruzoParamCutPlaneMode* p, bool) {
  // Works like OnShowPlanes: compare, store, then refresh, in that order.
  if (!p || !m_sectionPlanes || p->m_mode == m_sectionPlanes->m_cutPlaneMode) return;
  m_sectionPlanes->m_cutPlaneMode = p->m_mode;
  m_sectionPlanes->RefreshPlaneToggles();
}

void ToolAdjustment::On3DAdjustmentChanged(const ZenaraDental::VoruzoParam3DAdjustment* p, bool) {
  // The default adjustment tells nothing of a colour set: the panel keeps what it shows.
  if (!p || !m_section3D || p->IsEqual(ZenaraDental::VoruzoParam3DAdjustment())) return;
  m_section3D->ApplyAdjustment(*p);
}

void ToolAdjustment::OnMouseMode(const ZenaraDental::VoruzoParamMouseMode* p, bool own) {
  // Another context's choice (the slicing tool's) is shown and kept; the own one is already.
  if (p && !own && m_sectionMouse) m_sectionMouse->ApplyMouseMode(*p);
}

void ToolAdjustment::On3DTools(const ZenaraDental::VoruzoParam3DTools* p, bool) {
  if (!p || !m_section3D) return;
  // The toggle is checked separately, since the 3D section may exist without it.
  if (auto* toggle = m_section3D->Get3DControlsToggle()) toggle->SetValue(p->m_visible);
}

}  // namespace Voruzo
