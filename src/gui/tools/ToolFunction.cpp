#include "gui/tools/ToolFunction.h"

#include <wx/artprov.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "appcore/access/AccessController.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParameters.h"
#include "gui/shell/Arts.h"
#include "gui/tools/CanalItem.h"
#include "gui/tools/IToolNotificationHandler.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/MeasureItem.h"
#include "gui/tools/ObjectsList.h"
#include "gui/views/ViewKinds.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"

namespace Voruzo {

namespace {

wxBitmap Art(const wxString& id) { return wxArtProvider::GetBitmap(id, "wxART_OTHER_C"); }

bool SegmentationSetting() {
  ZenaraDental::VoruzoParamAdvance advance;
  return advance.Load(wxString()) && advance.Get(ZenaraDental::VoruzoParamAdvance::SegmentationTool);
}

bool IsPanoramicLayout(int layout) { return layout == kLayoutPanoramic || layout == kLayoutPanoramic3D; }

int CurrentUnit() {
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  return units.GetUnit();
}

// The modes that make objects on a volume and do nothing without one.
bool NeedsVolume(int mode) {
  return (mode >= kModeMeasure && mode <= kModeSegmentation) || mode == kModeCanal;
}

// The device model whose volumes hold no arch the detection could find.
const char kNoAutoArchModel[] = "V2800";

}  // namespace

ToolFunction::ToolFunction(wxWindow* parent) : ToolBase(parent, _("Tools"), true) {
  m_grid = new wxGridSizer(3, 3, 0, 0);
  m_pagesSizer = new wxBoxSizer(wxVERTICAL);
  const VoruzoCore::AccessController& access = *VoruzoCore::AccessController::GetInstance();
  const bool segmentation = SegmentationSetting();
  for (int button = kButtonSelection; button < kButtonCount; ++button) {
    const ModeButtonList list = BuildModeButtonList(button, access, segmentation, m_autoArch);
    CreateModeButton(list, -1);
    // The angle button shares the measurement page.
    if (button != kButtonSelection && button != kButtonAngle) CreateObjectsPage(list);
  }
  GetMainSizer()->Add(m_grid, 0, wxEXPAND, 5);
  GetMainSizer()->Add(m_pagesSizer, 0, wxEXPAND, 5);
  GetMainSizer()->Add(15, 15);
  Layout();
  Bind(wxEVT_TOGGLEBUTTON, &ToolFunction::OnModeButton, this);
  Bind(wxEVT_LISTBOX, &ToolFunction::OnMultiModeSelected, this);
  Bind(wxEVT_COMBOBOX, &ToolFunction::OnGroupSelected, this);
  Bind(wxEVT_LIST_ITEM_SELECTED, &ToolFunction::OnListItemSelected, this);
}

ToolFunction::~ToolFunction() {
  // The rows outlive this part of the panel (its windows go last): they no longer report here.
  for (const auto& entry : m_rowKeys)
    static_cast<wxWindow*>(const_cast<wxObject*>(entry.first))
        ->Unbind(wxEVT_DESTROY, &ToolFunction::OnRowDestroyed, this);
  Unbind(wxEVT_TOGGLEBUTTON, &ToolFunction::OnModeButton, this);
  Unbind(wxEVT_LISTBOX, &ToolFunction::OnMultiModeSelected, this);
  Unbind(wxEVT_COMBOBOX, &ToolFunction::OnGroupSelected, this);
  Unbind(wxEVT_LIST_ITEM_SELECTED, &ToolFunction::OnListItemSelected, this);
  ZenaraDental::UnregisterNotificationHandler(this);
}

// --- buttons and modes ----------------------------------------------------------------------------

void ToolFunction::CreateModeButton(const ModeButtonList& list, int gridIndex) {
  if (list.empty()) return;
  const ModeButtonDescriptor& first = list.front();
  wxWindow* button = nullptr;
  if (list.size() == 1) {
    auto* toggle = new ZediduGUIFramework::Basics::ToggleButton(
        this, wxID_ANY, first.label, wxDefaultPosition, wxSize(46, 47), 0, wxDefaultValidator, "check");
    VoruzoDesign::Arts::SetToggleButtonIcon(toggle, *VoruzoDesign::Arts::GetInstance(), Art(first.icon));
    button = toggle;
  } else {
    auto* multi = new ZediduGUIFramework::Advanced::ToggleButtonMultiMode(
        this, Art(first.icon), first.label, wxSize(46, 47), "ToggleButtonMultiMode");
    // The control lists its first mode itself.
    std::vector<int> modes;
    for (const ModeButtonDescriptor& descriptor : list) {
      if (!modes.empty()) multi->m_modes->AddItem(Art(descriptor.icon), descriptor.label);
      modes.push_back(descriptor.mode);
    }
    multi->SelectMode(0);
    m_multiModes[multi] = modes;
    button = multi;
  }
  m_buttonTips[button] = first.tooltip;
  button->SetToolTip(first.tooltip);
  if (NeedsVolume(first.mode)) ApplyVolumeState(button);
  const int flags = wxALL | wxALIGN_CENTER_HORIZONTAL;
  if (gridIndex < 0 || gridIndex >= static_cast<int>(m_grid->GetItemCount()))
    m_grid->Add(button, 1, flags, 5);
  else
    m_grid->Insert(static_cast<size_t>(gridIndex), button, 1, flags, 5);
  m_buttonModes[button] = first.mode;
  m_modeButtons[first.mode] = button;
}

void ToolFunction::ApplyVolumeState(wxWindow* button) {
  button->Enable(m_volumeReady);
  const auto tip = m_buttonTips.find(button);
  const wxString text = tip == m_buttonTips.end() ? wxString() : tip->second;
  button->SetToolTip(m_volumeReady ? text : text + "\n" + _("Open a volume first."));
}

void ToolFunction::SetVolumeReady(bool ready) {
  m_volumeReady = ready;
  for (const auto& entry : m_buttonModes)
    if (NeedsVolume(entry.second)) ApplyVolumeState(entry.first);
}

wxWindow* ToolFunction::GetModeButton(int mode) const {
  const auto it = m_modeButtons.find(mode);
  return it == m_modeButtons.end() ? nullptr : it->second;
}

void ToolFunction::EnableModeButton(int mode, bool enable) {
  if (wxWindow* button = GetModeButton(mode)) button->Enable(enable);
}

void ToolFunction::UpdateModeButtons() {
  for (const auto& entry : m_buttonModes) {
    const bool pressed = entry.second == m_mode;
    if (auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(entry.first))
      multi->SetValue(pressed);
    else if (auto* toggle = dynamic_cast<ZediduGUIFramework::Basics::ToggleButton*>(entry.first))
      toggle->SetValue(pressed);
  }
}

void ToolFunction::OnModeButton(wxCommandEvent& event) {
  auto* object = dynamic_cast<wxWindow*>(event.GetEventObject());
  const auto it = object ? m_buttonModes.find(object) : m_buttonModes.end();
  if (it == m_buttonModes.end()) {
    event.Skip();
    return;
  }
  SetMouseMode(event.GetInt() != 0 ? it->second : kModeNone, true);
}

void ToolFunction::OnMultiModeSelected(wxCommandEvent& event) {
  auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(event.GetEventObject());
  const auto it = multi ? m_multiModes.find(multi) : m_multiModes.end();
  if (it == m_multiModes.end() || event.GetInt() < 0 ||
      event.GetInt() >= static_cast<int>(it->second.size())) {
    event.Skip();
    return;
  }
  const int mode = it->second[static_cast<size_t>(event.GetInt())];
  m_buttonModes[multi] = mode;
  m_modeButtons[mode] = multi;
  SetMouseMode(mode, true);
  event.Skip();
}

void ToolFunction::SetMouseMode(int mode, bool send) {
  if (mode == m_mode) return;
  const int old = m_mode;
  // The mode is current before the views hear of it: their answer (code 33, which comes back
  // while the request is sent) then finds it already made.
  m_mode = mode;
  UpdateModeButtons();
  const FunctionModeRow& row = GetFunctionModeRow(mode);
  VoruzoDesign::ObjectsList* page = nullptr;
  if (mode != kModeSelection && mode != kModeNone) {
    page = GetPage(row.group);
  } else {
    page = GetCurrentPage();
  }
  ShowObjectsPage(page, mode != kModeNone);
  if (send) ZenaraDental::RequestInteractionMode(this, row.objectType, row.interaction);
  wxLogMessage("Mouse mode switch from %s to %s", GetFunctionModeRow(old).logName, row.logName);
  if (!send) return;
  switch (mode) {
    case kModeArch:
      ConfirmArchReplacement();
      break;
    case kModeAutoArch:
      if (!ConfirmArchReplacement()) ZenaraDental::RequestAutoCreatePanoramicLine(this);
      break;
    case kModeImplant:
      ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyImplantLibrary,
                                                               nullptr);
      SetMouseMode(kModeSelection, true);
      break;
    default:
      break;
  }
}

bool ToolFunction::ConfirmArchReplacement() {
  if (!HasArchLine()) return false;
  const wxString message = wxString::Format("%s\n%s", _("This will delete previous panoramic line."),
                                            _("Do you want to continue?"));
  if (ZenaraDental::ShowMessageBox(message, _("Message"), wxYES_NO | wxCENTRE) == wxNO) {
    SetMouseMode(kModeSelection, true);
    return true;
  }
  const std::vector<ListItem*> rows = RowsOf(GetPage(kGroupArch));
  if (!rows.empty()) ZenaraDental::RequestGraphicObjectDeletion(this, rows.front()->m_id, 1024);
  return false;
}

bool ToolFunction::HasArchLine() const {
  const VoruzoDesign::ObjectsList* page = GetPage(kGroupArch);
  return page && page->GetList() && page->GetList()->GetItemCount() > 0;
}

void ToolFunction::RebuildArchButton() {
  wxWindow* button = GetModeButton(kModeArch);
  if (!button) button = GetModeButton(kModeAutoArch);
  if (!m_grid || !button) return;
  int index = -1;
  for (size_t i = 0; i < m_grid->GetItemCount(); ++i)
    if (m_grid->GetItem(i)->GetWindow() == button) index = static_cast<int>(i);
  if (index < 0) return;
  const bool froze = !IsFrozen();
  if (froze) Freeze();
  m_buttonModes.erase(button);
  m_multiModes.erase(button);
  m_buttonTips.erase(button);
  for (auto it = m_modeButtons.begin(); it != m_modeButtons.end();)
    it = it->second == button ? m_modeButtons.erase(it) : std::next(it);
  m_grid->Detach(button);
  button->Destroy();
  const ModeButtonList list = BuildModeButtonList(kButtonArch, *VoruzoCore::AccessController::GetInstance(),
                                                  SegmentationSetting(), m_autoArch);
  CreateModeButton(list, index);
  UpdateModeButtons();
  if (m_layouts.ownLayout != kLayoutNone) EnableModeButton(kModeArch, IsPanoramicLayout(m_layouts.ownLayout));
  m_grid->Layout();
  Layout();
  if (froze) Thaw();
}

// --- pages ------------------------------------------------------------------------------------------

void ToolFunction::CreateObjectsPage(const ModeButtonList& list) {
  if (list.empty()) return;
  const int group = GetFunctionModeRow(list.front().mode).group;
  std::vector<wxString> labels;
  std::vector<int> groups;
  BuildGroupChoices(*VoruzoCore::AccessController::GetInstance(), SegmentationSetting(), labels, groups);
  int chosen = 0;
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] == group) chosen = static_cast<int>(i);
  auto* page = new VoruzoDesign::ObjectsList(this, FamilyOfGroup(group), this, labels, groups, chosen,
                                             wxSize(-1, 150), "ObjectsList");
  page->Hide();
  m_pagesSizer->Add(page, 0, wxEXPAND | wxALL, 1);
  // A panoramic line is replaced, never removed all at once.
  if (group == kGroupArch && page->GetRemoveButton()) page->GetRemoveButton()->Hide();
  m_pages[group] = page;
}

VoruzoDesign::ObjectsList* ToolFunction::GetPage(int group) const {
  const auto it = m_pages.find(group);
  return it == m_pages.end() ? nullptr : it->second;
}

VoruzoDesign::ObjectsList* ToolFunction::GetCurrentPage() const {
  if (m_currentPage < 0 || m_currentPage >= static_cast<int>(m_pagesSizer->GetItemCount())) return nullptr;
  return dynamic_cast<VoruzoDesign::ObjectsList*>(
      m_pagesSizer->GetItem(static_cast<size_t>(m_currentPage))->GetWindow());
}

VoruzoDesign::ObjectsList* ToolFunction::PageOfFamily(int family) const {
  const int group = GroupOfFamily(family);
  return group == kGroupNone ? nullptr : GetPage(group);
}

void ToolFunction::ShowObjectsPage(VoruzoDesign::ObjectsList* page, bool show) {
  if (!page) return;
  int index = -1;
  for (size_t i = 0; i < m_pagesSizer->GetItemCount(); ++i)
    if (m_pagesSizer->GetItem(i)->GetWindow() == page) index = static_cast<int>(i);
  if (index < 0) return;
  m_currentPage = index;
  for (size_t i = 0; i < m_pagesSizer->GetItemCount(); ++i)
    m_pagesSizer->Show(i, static_cast<int>(i) == index && show);
  m_pagesSizer->Layout();
  Layout();
  if (m_toolNotificationHandler) m_toolNotificationHandler->OnToolSizeChanged();
  if (m_collapse) {
    m_collapse->SetValue(show);
    m_collapse->Enable();
  }
}

void ToolFunction::OnCollapse(wxCommandEvent& event) {
  VoruzoDesign::ObjectsList* page = GetCurrentPage();
  if (!page && m_pagesSizer->GetItemCount() > 0)
    page = dynamic_cast<VoruzoDesign::ObjectsList*>(m_pagesSizer->GetItem(size_t{0})->GetWindow());
  ShowObjectsPage(page, event.GetInt() != 0);
}

void ToolFunction::OnGroupSelected(wxCommandEvent& event) {
  const int group = static_cast<int>(reinterpret_cast<intptr_t>(event.GetClientData()));
  if (group != kGroupNone) ShowObjectsPage(GetPage(group), true);
}

void ToolFunction::OnListItemSelected(wxListEvent& event) {
  wxBusyCursor busy;
  if (VoruzoDesign::ObjectsList* page = GetCurrentPage()) {
    ZediduGUIFramework::Advanced::PanelList* list = page->GetList();
    if (auto* row = dynamic_cast<ListItem*>(list ? list->GetItem(list->GetSelection()) : nullptr))
      ZenaraDental::RequestCenterOnObject(this, row->m_type, row->m_id);
  }
  event.Skip();
}

std::vector<ListItem*> ToolFunction::RowsOf(const VoruzoDesign::ObjectsList* page) const {
  std::vector<ListItem*> rows;
  ZediduGUIFramework::Advanced::PanelList* list = page ? page->GetList() : nullptr;
  if (!list) return rows;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    auto* row = dynamic_cast<ListItem*>(list->GetItem(i));
    if (!row) break;
    rows.push_back(row);
  }
  return rows;
}

ListItem* ToolFunction::FindRow(int id, int type) const {
  const int group = GroupOfFamily(FamilyOfType(type));
  if (group == kGroupNone) return nullptr;
  const auto it = m_rowIndex.find({group, id});
  return it == m_rowIndex.end() ? nullptr : it->second;
}

void ToolFunction::IndexRow(ListItem* row) {
  const std::pair<int, int> key(GroupOfFamily(FamilyOfType(row->m_type)), row->m_id);
  m_rowIndex.emplace(key, row);
  m_rowKeys[row] = key;
  // A row goes with its list's deletions (a row, all rows): it leaves the index as it is
  // destroyed.
  row->Bind(wxEVT_DESTROY, &ToolFunction::OnRowDestroyed, this);
}

void ToolFunction::OnRowDestroyed(wxWindowDestroyEvent& event) {
  event.Skip();
  const auto found = m_rowKeys.find(event.GetEventObject());
  if (found == m_rowKeys.end()) return;
  const auto range = m_rowIndex.equal_range(found->second);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == found->first) {
      m_rowIndex.erase(it);
      break;
    }
  m_rowKeys.erase(found);
}

void ToolFunction::AppendRow(ZediduGUIFramework::Advanced::PanelList* list, ListItem* row) {
  if (m_batchedLists.insert(list).second) {
    list->BeginBatch();
    if (m_batchedLists.size() == 1) CallAfter(&ToolFunction::EndRowBatches);
  }
  list->AddItem(row, false);
}

void ToolFunction::EndRowBatches() {
  const std::set<ZediduGUIFramework::Advanced::PanelList*> lists = std::move(m_batchedLists);
  m_batchedLists.clear();
  for (ZediduGUIFramework::Advanced::PanelList* list : lists) list->EndBatch();
}

void ToolFunction::ClearObjectLists() {
  for (const auto& entry : m_pages)
    if (ZediduGUIFramework::Advanced::PanelList* list = entry.second->GetList()) list->DeleteAllItems();
}

void ToolFunction::RefreshRowStates() {
  for (ListItem* row : RowsOf(GetPage(kGroupMeasure)))
    row->Enable(IsMeasureRowEnabled(m_layouts, row->m_ownerViewKind, row->m_splitOffset));
  const bool arch = IsArchRowEnabled(m_layouts);
  for (ListItem* row : RowsOf(GetPage(kGroupArch))) row->Enable(arch);
}

void ToolFunction::RequestAutoArch() {
  // After the values of the page being shown are all applied: the panoramic views exist then.
  CallAfter([this] {
    if (!HasArchLine() && m_autoArch && IsPanoramicLayout(m_layouts.ownLayout))
      ZenaraDental::RequestAutoCreatePanoramicLine(this);
  });
}

// --- notifications ------------------------------------------------------------------------------

void ToolFunction::OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool own) {
  if (!p || !own) return;
  m_layouts.ownSplits.clear();
  m_layouts.ownLayout = m_lastMode3DLayout = p->m_mode;
  const bool panoramic = IsPanoramicLayout(p->m_mode);
  EnableModeButton(kModeArch, panoramic);
  EnableModeButton(kModeImplant, panoramic && HasArchLine());
  RefreshRowStates();
  if (m_autoArch && panoramic && !HasArchLine()) RequestAutoArch();
}

void ToolFunction::OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool) {
  auto* object = p ? dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(p->m_key)) : nullptr;
  m_millimetres = object && object->IsVoxelSizeValid();
  m_autoArch = object && object->m_modelName != kNoAutoArchModel;
  RebuildArchButton();
  SetVolumeReady(object != nullptr);
}

void ToolFunction::OnInteractionMode(const ZenaraDental::VoruzoParamInteractionMode* p, bool) {
  if (!p) return;
  // The pair of the current mode (a multi mode's, or the one just sent) keeps that mode.
  const FunctionModeRow& current = GetFunctionModeRow(m_mode);
  if (p->m_mode == current.interaction && p->m_objectKind == current.objectType) return;
  SetMouseMode(ModeOfInteraction(p->m_mode, p->m_objectKind), false);
}

void ToolFunction::ApplyViewSplit(const ZenaraDental::VoruzoParamViewSplit& split, bool own) {
  if (split.m_first < 0 || split.m_second < 0) return;
  (own ? m_layouts.ownSplits : m_layouts.otherSplits)[split.m_viewKind] =
      SplitExtent(split.m_first, split.m_second);
  RefreshRowStates();
}

void ToolFunction::OnParameters(const ZenaraDental::VoruzoParameters* p, bool) {
  using ZenaraDental::VoruzoParameters;
  if (!p) return;
  const ZenaraDental::VoruzoParameter* mode = p->Find(VoruzoParameters::Mode3D);
  if (!mode) {
    m_layouts.otherLayout = kLayoutNone;
    return;
  }
  m_layouts.otherLayout = ZenaraDental::VoruzoParamMode3D(*mode).m_mode;
  m_layouts.otherSplits.clear();
  if (const ZenaraDental::VoruzoParameter* split = p->Find(VoruzoParameters::ViewSplit))
    ApplyViewSplit(ZenaraDental::VoruzoParamViewSplit(*split), false);
  else
    RefreshRowStates();
}

void ToolFunction::OnViewClosing(bool) {
  m_layouts.otherSplits.clear();
  m_layouts.otherLayout = kLayoutNone;
  RefreshRowStates();
}

void ToolFunction::OnViewMaximize(const ZenaraDental::VoruzoParamView* p, bool) {
  if (!p) return;
  m_layouts.ownLayout = GetSingleViewLayoutKind(p->m_view);
  RefreshRowStates();
}

void ToolFunction::OnViewRestore(const ZenaraDental::VoruzoParamView*, bool) {
  m_layouts.ownLayout = m_lastMode3DLayout;
  RefreshRowStates();
}

void ToolFunction::OnViewSplit(const ZenaraDental::VoruzoParamViewSplit* p, bool own) {
  if (p) ApplyViewSplit(*p, own);
}

void ToolFunction::OnUnits(const ZenaraDental::VoruzoParamUnits* p, bool) {
  const int unit = p ? p->GetUnit() : CurrentUnit();
  for (ListItem* row : RowsOf(GetPage(kGroupMeasure)))
    if (auto* measure = dynamic_cast<MeasureItem*>(row))
      measure->m_valueLabel->SetLabel(
          FormatMeasureValue(measure->m_measureType, measure->m_value, m_millimetres, unit));
  for (ListItem* row : RowsOf(GetPage(kGroupCanal)))
    if (auto* canal = dynamic_cast<CanalItem*>(row)) canal->UpdateDiameterText();
}

void ToolFunction::OnMeasureChanged(const ZenaraDental::VoruzoParamMeasure* p, bool) {
  if (!p) return;
  // Every measure row of that id (one notice a measure, thousands when an analysis is read: a
  // walk over every row for each made the read cost the square of its measures).
  const auto range = m_rowIndex.equal_range({kGroupMeasure, p->m_id});
  for (auto it = range.first; it != range.second; ++it)
    if (auto* measure = dynamic_cast<MeasureItem*>(it->second)) {
      measure->m_value = p->m_value;
      measure->m_measureType = p->m_type;
      measure->m_valueLabel->SetLabel(FormatMeasureValue(p->m_type, p->m_value, m_millimetres, CurrentUnit()));
      measure->Layout();
    }
}

void ToolFunction::OnImplantChanged(const ZenaraDental::VoruzoParamImplant* p, bool) {
  if (!p) return;
  ListItem* row = FindRow(p->m_id, 2048);
  if (!row || !row->m_typeIcon) return;
  const ZenaraDental::ImplantDimensions& d = p->m_dimensions;
  row->m_typeIcon->SetToolTip(
      FormatImplantDimensions(d.diameter1, d.diameter2, d.height, m_millimetres, CurrentUnit()));
}

void ToolFunction::OnObjectSelected(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (p) ShowObjectsPage(PageOfFamily(FamilyOfType(p->m_objectKind)), true);
}

void ToolFunction::OnGraphicObjectColor(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  if (ListItem* row = FindRow(p->m_id, p->m_objectKind))
    row->SetColour(wxColour(p->m_red, p->m_green, p->m_blue, p->m_alpha));
}

void ToolFunction::OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  const int family = FamilyOfType(p->m_objectKind);
  if (family == 1024) EnableModeButton(kModeImplant, false);
  VoruzoDesign::ObjectsList* page = PageOfFamily(family);
  ZediduGUIFramework::Advanced::PanelList* list = page ? page->GetList() : nullptr;
  if (!list) return;
  if (p->m_id == -1) {
    list->DeleteAllItems();
  } else if (ListItem* row = FindRow(p->m_id, p->m_objectKind)) {
    list->DeleteItem(row);
  }
}

void ToolFunction::OnGraphicObjectVisibility(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  if (p->m_id == -1) {
    VoruzoDesign::ObjectsList* page = PageOfFamily(FamilyOfType(p->m_objectKind));
    if (!page) return;
    if (page->GetVisibilityToggle()) page->GetVisibilityToggle()->SetValue(p->m_visible);
    if (page->GetList()) page->GetList()->Enable(p->m_visible);
    return;
  }
  if (ListItem* row = FindRow(p->m_id, p->m_objectKind))
    if (row->m_visibility) row->m_visibility->SetValue(p->m_visible);
}

void ToolFunction::OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  const int family = FamilyOfType(p->m_objectKind);
  VoruzoDesign::ObjectsList* page = PageOfFamily(family);
  if (page && FindRow(p->m_id, p->m_objectKind)) return;
  ListItem* row = nullptr;
  ZediduGUIFramework::Advanced::PanelList* list = page ? page->GetList() : nullptr;
  if (list) {
    // Made in the list's own panel, which it is shown in (a move there cost a reparenting).
    wxWindow* parent = list->GetInnerPanel();
    switch (GroupOfFamily(family)) {
      case kGroupMeasure: row = new MeasureItem(parent, this, "MeasureItem"); break;
      case kGroupImplant: row = new ImplantItem(parent, this, "ImplantItem"); break;
      case kGroupCanal: row = new CanalItem(parent, this, "CanalItem"); break;
      case kGroupSegmentation:
      case kGroupArch: row = new ListItem(parent, this, "ListItem"); break;
      default: break;
    }
  }
  if (row) AppendRow(list, row);
  if (family == 1024) EnableModeButton(kModeImplant, true);
  if (row) {
    row->m_id = p->m_id;
    row->SetColour(wxColour(p->m_red, p->m_green, p->m_blue, 255));
    row->m_visibility->SetValue(p->m_visible);
    row->m_type = p->m_objectKind;
    IndexRow(row);
    row->UpdateTypeIcon();
    row->m_ownerViewKind = p->m_ownerView;
    row->m_splitOffset = 0;  // the creation notice names no sub-view: the central view's
    row->Layout();
    if (auto* canal = dynamic_cast<CanalItem*>(row)) {
      canal->m_diameter = 2.0 * p->m_value;
      canal->UpdateDiameterText();
    }
    wxLogMessage("insert object (%d)", p->m_id);
  }
  if (!IsMultiMode(m_mode)) SetMouseMode(kModeSelection, true);
}

}  // namespace Voruzo
