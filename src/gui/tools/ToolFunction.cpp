/*
 * Runs the mouse modes of the tools panel and the lists of the objects made with them. A click on
 * a mode button goes through SetMouseMode, which updates the buttons, opens the page of the mode's
 * group and asks the views for the interaction; their answer returns through OnInteractionMode and
 * is not sent again. Objects arrive as notifications, are stored in the GroupRows of their group
 * and drawn by rows that exist for the entries in view. The volume and the layout shown together
 * decide which buttons are enabled, and the layouts which rows are. New entries are batched per
 * list until the event loop turns.
 */
#include "gui/tools/ToolFunction.h"

#include <wx/artprov.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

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
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "gui/shell/Arts.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/StatusBar.h"
#include "gui/tools/CanalItem.h"
#include "gui/tools/IToolNotificationHandler.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/MeasureItem.h"
#include "gui/tools/ObjectsList.h"
#include "gui/views/ViewKinds.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"

namespace Voruzo {

namespace {


// Settings that cannot be loaded count as the tool being switched off.
bool SegmentationSetting() {
  ZenaraDental::VoruzoParamAdvance advance;
  return advance.Load(wxString()) && advance.Get(ZenaraDental::VoruzoParamAdvance::SegmentationTool);
}

bool IsPanoramicLayout(int layout) { return layout == kLayoutPanoramic || layout == kLayoutPanoramic3D; }

// Read from the saved settings at each call, so a changed unit is picked up without a
// notification.
int CurrentUnit() {
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  return units.GetUnit();
}

// The modes that make objects on a volume and do nothing without one (the implant's opens the
// implant library to place one in the volume).
bool NeedsVolume(int mode) {
  // The first test is a range, so it depends on the order of the mode values: a mode inserted
  // between kModeMeasure and kModeSegmentation will wait for a volume too.
  return (mode >= kModeMeasure && mode <= kModeSegmentation) || mode == kModeCanal ||
         mode == kModeImplant;
}

// The device model whose volumes hold no arch the detection could find. The automatic arch is
// offered for every other volume, not only where the volume's information marks the maker's own
// 3D devices (its native-device flag): the detection works on any cone-beam CT (the demo head is
// another maker's), and that flag would take it away from most scanners.
const char kNoAutoArchModel[] = "V2800";

}  // namespace

// --- the objects of a group -------------------------------------------------------------------------

// The objects of one group as its list shows them: what a row shows of each, kept here, and the
// rows of the objects in view filled from it as the list scrolls.
class ToolFunction::GroupRows : public ZediduGUIFramework::Advanced::PanelListRowSource {
 public:
  // Row windows are reused as the list scrolls, so what a row must show again later has to be kept
  // here; a value held just in the row would be lost or turn up beside another object.
  struct Object {
    int id = -1;
    int type = 8193;
    int ownerViewKind = 0;
    int splitOffset = 0;
    wxColour colour;
    bool visible = true;
    bool measured = false;  // "?" until the views measured it
    double value = -1.0;
    int measureType = 5;
    double diameter = 0.0;  // canals, millimetres
    wxString tip;           // implants: their dimensions
    bool enabled = true;    // as the layouts shown left it at the last refresh
  };

  // Registers itself with the list and withdraws in the destructor, so the list must live longer
  // than this object.
  GroupRows(ToolFunction& panel, int group, ZediduGUIFramework::Advanced::PanelList& list)
      : m_panel(panel), m_group(group), m_list(list) {
    m_list.SetRowSource(this);
  }
  ~GroupRows() override { m_list.SetRowSource(nullptr); }

  ZediduGUIFramework::Advanced::PanelList& List() const { return m_list; }
  int Count() const { return static_cast<int>(m_objects.size()); }
  int IndexOf(int id) const {
    const auto it = m_places.find(id);
    return it == m_places.end() ? -1 : it->second;
  }
  // The pointer leads into the vector, so use it at once: Append and EraseEntries can move the
  // objects. An index out of range, -1 included, gives null.
  Object* At(int index) {
    return index >= 0 && index < Count() ? &m_objects[static_cast<size_t>(index)] : nullptr;
  }
  Object* Find(int id) { return At(IndexOf(id)); }
  void Append(const Object& object) {
    // The place is taken before the push, so with three objects stored the new one gets 3. The
    // list hears of the entry last, because it may ask for the row at once. Ids must be unique;
    // OnObjectCreated checks that before it calls.
    m_places[object.id] = Count();
    m_objects.push_back(object);
    m_list.AppendEntries(1);
  }
  // The object's row again, when it is in view.
  void Show(int id) { m_list.RefreshEntry(IndexOf(id)); }
  // Null for an object that is stored but scrolled out of view, as well as for an unknown id.
  ListItem* RowOf(int id) const { return dynamic_cast<ListItem*>(m_list.GetItem(IndexOf(id))); }

  ZediduGUIFramework::Advanced::PanelListItem* MakeRow(wxWindow* parent) override {
    ListItem* row = nullptr;
    switch (m_group) {
      case kGroupMeasure: row = new MeasureItem(parent, &m_panel, "MeasureItem"); break;
      case kGroupImplant: row = new ImplantItem(parent, &m_panel, "ImplantItem"); break;
      case kGroupCanal: row = new CanalItem(parent, &m_panel, "CanalItem"); break;
      default: row = new ListItem(parent, &m_panel, "ListItem"); break;
    }
    // Writes the user's edits of a row back into the stored object. The object is looked up by the
    // id the row holds at that moment, since the row may have been given to another object after
    // it was made.
    row->m_changedByUser = [this](ListItem& changed) {
      Object* object = Find(changed.m_id);
      if (!object) return;
      if (changed.m_visibility) object->visible = changed.m_visibility->GetValue();
      if (changed.m_colour) object->colour = changed.m_colour->GetColour();
      if (auto* canal = dynamic_cast<CanalItem*>(&changed)) object->diameter = canal->m_diameter;
    };
    return row;
  }

  // Fills a row, new or reused, from the stored object. Each property has to be set or cleared
  // here, or the row would keep what it showed for its previous object.
  void ShowEntry(ZediduGUIFramework::Advanced::PanelListItem* item, int index) override {
    auto* row = dynamic_cast<ListItem*>(item);
    const Object* object = At(index);
    if (!row || !object) return;
    row->m_id = object->id;
    row->m_ownerViewKind = object->ownerViewKind;
    row->m_splitOffset = object->splitOffset;
    row->SetColour(object->colour);
    if (row->m_visibility) row->m_visibility->SetValue(object->visible);
    // The icon is made again only when the type differs or the row has no bitmap yet, which spares
    // the work while scrolling through objects of one type.
    if (row->m_type != object->type || !row->m_typeIcon->GetBitmap().IsOk()) {
      row->m_type = object->type;
      row->UpdateTypeIcon();
    }
    if (auto* measure = dynamic_cast<MeasureItem*>(row)) {
      measure->m_value = object->value;
      measure->m_measureType = object->measureType;
      // While OnUnits runs, m_noticeUnit holds the announced unit and is used; at other times it
      // is -1 and the saved unit counts.
      const wxString text = object->measured ? FormatMeasureValue(object->measureType, object->value,
                                                                  m_panel.m_millimetres,
                                                                  m_panel.m_noticeUnit >= 0 ? m_panel.m_noticeUnit : CurrentUnit())
                                             : wxString("?");
      if (measure->m_valueLabel->GetLabel() != text) measure->m_valueLabel->SetLabel(text);
    } else if (auto* canal = dynamic_cast<CanalItem*>(row)) {
      canal->m_diameter = object->diameter;
      canal->UpdateDiameterText();
    } else if (row->m_typeIcon && m_group == kGroupImplant) {
      // A reused row may still carry another implant's dimensions, so an empty text has to remove
      // the tip.
      if (object->tip.empty())
        row->m_typeIcon->UnsetToolTip();
      else
        row->m_typeIcon->SetToolTip(object->tip);
    }
    if (row->IsThisEnabled() != object->enabled) row->Enable(object->enabled);
    row->Layout();
  }

  // Every object's row state from the layouts shown (a new object's row is enabled until then).
  void RefreshStates() {
    // Measures depend on the layouts, the view that owns them and their place in its split, arches
    // on the layouts alone; other groups stay enabled.
    for (Object& object : m_objects)
      object.enabled = m_group == kGroupMeasure
                           ? IsMeasureRowEnabled(m_panel.m_layouts, object.ownerViewKind, object.splitOffset)
                           : m_group == kGroupArch ? IsArchRowEnabled(m_panel.m_layouts) : true;
    m_list.RefreshEntries();
  }

  void EraseEntries(int first, int count) override {
    // The count is cut to what is there: erasing 5 entries from place 2 of 4 removes the last two.
    if (first < 0 || count <= 0 || first >= Count()) return;
    const auto begin = m_objects.begin() + first;
    m_objects.erase(begin, begin + std::min(count, Count() - first));
    // Places after the gap move down, so the map is built anew. With ids 10, 11 and 12, erasing
    // place 0 leaves 11 at 0 and 12 at 1.
    m_places.clear();
    for (int i = 0; i < Count(); ++i) m_places[m_objects[static_cast<size_t>(i)].id] = i;
  }

 private:
  ToolFunction& m_panel;
  int m_group;
  ZediduGUIFramework::Advanced::PanelList& m_list;
  std::vector<Object> m_objects;
  // Must agree with m_objects at all times: the id of the object at place i maps to i.
  std::unordered_map<int, int> m_places;  // object id -> place in the list
};

ToolFunction::ToolFunction(wxWindow* parent) : ToolBase(parent, _("Tools"), true) {
  m_grid = new wxGridSizer(3, 3, 0, 0);
  m_pagesSizer = new wxBoxSizer(wxVERTICAL);
  const VoruzoCore::AccessController& access = *VoruzoCore::AccessController::GetInstance();
  // Read once, so that the buttons made in the loop agree on whether segmentation is offered.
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
  // These are bound on the panel, where the command events of the buttons, mode lists, group
  // choosers and object lists arrive from the child windows.
  Bind(wxEVT_TOGGLEBUTTON, &ToolFunction::OnModeButton, this);
  Bind(wxEVT_LISTBOX, &ToolFunction::OnMultiModeSelected, this);
  Bind(wxEVT_COMBOBOX, &ToolFunction::OnGroupSelected, this);
  Bind(wxEVT_LIST_ITEM_SELECTED, &ToolFunction::OnListItemSelected, this);
}

ToolFunction::~ToolFunction() {
  // The lists outlive this part of the panel (its windows go last): they no longer ask it.
  m_groupRows.clear();
  // The idle text belongs to the status bar as a whole and not to this panel, so a tool's usage
  // text would stay there after the panel is gone.
  StatusBar::SetIdleText(wxString());
  Unbind(wxEVT_TOGGLEBUTTON, &ToolFunction::OnModeButton, this);
  Unbind(wxEVT_LISTBOX, &ToolFunction::OnMultiModeSelected, this);
  Unbind(wxEVT_COMBOBOX, &ToolFunction::OnGroupSelected, this);
  Unbind(wxEVT_LIST_ITEM_SELECTED, &ToolFunction::OnListItemSelected, this);
  ZenaraDental::UnregisterNotificationHandler(this);
}

// --- buttons and modes ----------------------------------------------------------------------------

void ToolFunction::CreateModeButton(const ModeButtonList& list, int gridIndex) {
  // A button without permitted modes gives an empty list and takes no cell in the grid.
  if (list.empty()) return;
  const ModeButtonDescriptor& first = list.front();
  wxWindow* button = nullptr;
  if (list.size() == 1) {
    auto* toggle = new ZediduGUIFramework::Basics::ToggleButton(
        this, wxID_ANY, first.label, wxDefaultPosition, wxSize(46, 47), 0, wxDefaultValidator, "check");
    VoruzoDesign::Arts::SetToggleButtonIcon(toggle, *VoruzoDesign::Arts::GetInstance(), VoruzoDesign::OtherArt(first.icon));
    button = toggle;
  } else {
    auto* multi = new ZediduGUIFramework::Advanced::ToggleButtonMultiMode(
        this, VoruzoDesign::OtherArt(first.icon), first.label, wxSize(46, 47), "ToggleButtonMultiMode");
    // The control lists its first mode itself.
    std::vector<int> modes;
    // The first descriptor goes into modes but not through AddItem. Three descriptors give two
    // added items and three entries in modes, so a list index can be used directly as an index
    // into modes.
    for (const ModeButtonDescriptor& descriptor : list) {
      if (!modes.empty()) multi->m_modes->AddItem(VoruzoDesign::OtherArt(descriptor.icon), descriptor.label);
      modes.push_back(descriptor.mode);
    }
    multi->SelectMode(0);
    m_multiModes[multi] = modes;
    button = multi;
  }
  m_buttonTips[button] = first.tooltip;
  const int flags = wxALL | wxALIGN_CENTER_HORIZONTAL;
  // -1 or an index past the end appends; RebuildArchButton passes the old cell so that the new
  // button takes the same place.
  if (gridIndex < 0 || gridIndex >= static_cast<int>(m_grid->GetItemCount()))
    m_grid->Add(button, 1, flags, 5);
  else
    m_grid->Insert(static_cast<size_t>(gridIndex), button, 1, flags, 5);
  // For a button with several modes just the first is registered here; another one is added when
  // the user picks it. Until then GetModeButton returns null for it.
  m_buttonModes[button] = first.mode;
  m_modeButtons[first.mode] = button;
  // This comes last because it reads the mode and the tip stored above.
  ApplyButtonState(button);
}

void ToolFunction::ApplyButtonState(wxWindow* button) {
  // Enabled with a volume (for the modes that need one), and only where the layout shown
  // allows the mode too; a disabled button's tip says what it waits for.
  const auto mode = m_buttonModes.find(button);
  if (mode == m_buttonModes.end()) return;
  // A layout that has said nothing about the mode counts as allowing it.
  const auto allowed = m_layoutAllows.find(mode->second);
  const bool volume = m_volumeReady || !NeedsVolume(mode->second);
  const bool layout = allowed == m_layoutAllows.end() || allowed->second;
  button->Enable(volume && layout);
  const auto tip = m_buttonTips.find(button);
  wxString text = tip == m_buttonTips.end() ? wxString() : tip->second;
  // The missing volume is named first; the layout's reason appears once a volume is there.
  if (!volume)
    text += "\n" + _("Open a volume first.");
  else if (!layout)
    text += "\n" + WhereTheLayoutAllows(mode->second);
  button->SetToolTip(text);
}

wxString ToolFunction::WhereTheLayoutAllows(int mode) const {
  // Only the arch's and the implant's modes wait for a layout: the panoramic one, of one page.
  const wxString page = PageCaptionOfLayout(kLayoutPanoramic3D);
  if (mode != kModeImplant) return wxString::Format(_("Drawn on the \"%s\" page."), page);
  // On a panoramic layout the page is already right, so the arch is what the implant still waits
  // for.
  if (IsPanoramicLayout(m_layouts.ownLayout)) return _("Draw the arch first.");
  return wxString::Format(_("Placed on the \"%s\" page, once the arch is drawn."), page);
}

// Buttons whose mode needs no volume are passed over, as this flag does not affect them.
void ToolFunction::SetVolumeReady(bool ready) {
  m_volumeReady = ready;
  for (const auto& entry : m_buttonModes)
    if (NeedsVolume(entry.second)) ApplyButtonState(entry.first);
}

wxWindow* ToolFunction::GetModeButton(int mode) const {
  const auto it = m_modeButtons.find(mode);
  return it == m_modeButtons.end() ? nullptr : it->second;
}

void ToolFunction::EnableModeButton(int mode, bool enable) {
  // The answer is kept by mode even when there is no such button, so that one created later picks
  // it up in ApplyButtonState.
  m_layoutAllows[mode] = enable;
  if (wxWindow* button = GetModeButton(mode)) ApplyButtonState(button);
}

void ToolFunction::UpdateModeButtons() {
  for (const auto& entry : m_buttonModes) {
    // A button with several modes is pressed when the mode it stands for at present is the current
    // one.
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
  // The collapse toggle and toggles inside the pages send the same event. It must be skipped for
  // them: this handler was bound after the one of ToolBase and so is asked first, and without the
  // skip OnCollapse would not run.
  if (it == m_buttonModes.end()) {
    event.Skip();
    return;
  }
  // The user has chosen, so the objects of an opened analysis no longer bring up a page by
  // themselves.
  m_showOpenedObjects = false;
  SetMouseMode(event.GetInt() != 0 ? it->second : kModeNone, true);
}

void ToolFunction::OnMultiModeSelected(wxCommandEvent& event) {
  auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(event.GetEventObject());
  const auto it = multi ? m_multiModes.find(multi) : m_multiModes.end();
  // An event from an unknown control, or with an index outside its modes, is left to other
  // handlers.
  if (it == m_multiModes.end() || event.GetInt() < 0 ||
      event.GetInt() >= static_cast<int>(it->second.size())) {
    event.Skip();
    return;
  }
  const int mode = it->second[static_cast<size_t>(event.GetInt())];
  m_showOpenedObjects = false;
  // From here on the button stands for the picked mode: pressing it again later starts this one,
  // not the first of its list.
  m_buttonModes[multi] = mode;
  m_modeButtons[mode] = multi;
  SetMouseMode(mode, true);
  event.Skip();
}

void ToolFunction::SetMouseMode(int mode, bool send) {
  // This also ends the round trip: an answer that names the mode already set changes nothing.
  if (mode == m_mode) return;
  const int old = m_mode;
  // The mode is current before the views hear of it: their answer (code 33, which comes back
  // while the request is sent) then finds it already made.
  m_mode = mode;
  UpdateModeButtons();
  ShowModeUsage();
  const FunctionModeRow& row = GetFunctionModeRow(mode);
  VoruzoDesign::ObjectsList* page = nullptr;
  // A creation mode opens the page of its own group. Selection keeps the current page open, and no
  // mode at all folds it.
  if (mode != kModeSelection && mode != kModeNone) {
    page = GetPage(row.group);
  } else {
    page = GetCurrentPage();
  }
  ShowObjectsPage(page, mode != kModeNone);
  if (send) ZenaraDental::RequestInteractionMode(this, row.objectType, row.interaction);
  wxLogMessage("Mouse mode switch from %s to %s", GetFunctionModeRow(old).logName, row.logName);
  // What follows asks the user something or starts work in the views, so it must not run when the
  // mode merely follows the views' answer.
  if (!send) return;
  switch (mode) {
    case kModeArch:
      // The result is not needed: after a refusal ConfirmArchReplacement has already gone back to
      // selection.
      ConfirmArchReplacement();
      break;
    case kModeAutoArch:
      // True means the user kept the old line, so the automatic arch is requested only on false.
      if (!ConfirmArchReplacement()) ZenaraDental::RequestAutoCreatePanoramicLine(this);
      break;
    case kModeImplant:
      ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyImplantLibrary,
                                                               nullptr);
      // Implant is not a lasting mode here: once the library has been requested, the panel returns
      // to selection.
      SetMouseMode(kModeSelection, true);
      break;
    default:
      break;
  }
}

void ToolFunction::ShowModeUsage() {
  // From its first moment a creation tool says in the status bar how it is used, in place of
  // "Ready", until the bar has something else to say.
  const wxString usage = ModeUsageText(m_mode);
  if (usage == StatusBar::GetIdleText()) return;
  StatusBar::SetIdleText(usage);
  ZenaraDental::VoruzoMessage ready(ZenaraDental::kMessageStatus, wxGetTranslation("Ready"), -1.0);
  // The idle text alone was stored above; the ready message gives the bar the occasion to show it.
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(ready);
}

// Returns true when the user refused and the mode went back to selection, false when the caller
// may go on. Without an arch line it returns false and asks nothing.
bool ToolFunction::ConfirmArchReplacement() {
  if (!HasArchLine()) return false;
  const wxString message = wxString::Format("%s\n%s", _("This will delete previous panoramic line."),
                                            _("Do you want to continue?"));
  // Only an explicit Yes deletes the line: a box closed with Escape or the title bar's close
  // keeps it, as No does. Taking every answer but No as Yes lost a hand-drawn arch (and the
  // panoramic and cross-sections over it) to a closed question.
  if (ZenaraDental::ShowMessageBox(message, _("Message"), wxYES_NO | wxCENTRE) != wxYES) {
    SetMouseMode(kModeSelection, true);
    return true;
  }
  // The line at place 0 is the one to delete. This only requests it; the row goes when
  // OnGraphicObjectDeletion reports the deletion.
  GroupRows* arch = RowsOfGroup(kGroupArch);
  if (const GroupRows::Object* line = arch ? arch->At(0) : nullptr)
    ZenaraDental::RequestGraphicObjectDeletion(this, line->id, 1024);
  return false;
}

bool ToolFunction::HasArchLine() const {
  const VoruzoDesign::ObjectsList* page = GetPage(kGroupArch);
  return page && page->GetList() && page->GetList()->GetItemCount() > 0;
}

void ToolFunction::RebuildArchButton() {
  // The button may be registered under either arch mode, depending on which one came first when it
  // was built, so both are tried.
  wxWindow* button = GetModeButton(kModeArch);
  if (!button) button = GetModeButton(kModeAutoArch);
  if (!m_grid || !button) return;
  int index = -1;
  for (size_t i = 0; i < m_grid->GetItemCount(); ++i)
    if (m_grid->GetItem(i)->GetWindow() == button) index = static_cast<int>(i);
  if (index < 0) return;
  // Thaws below only what it froze here, so a caller that had already frozen the panel keeps it
  // frozen.
  const bool froze = !IsFrozen();
  if (froze) Freeze();
  // These maps are keyed by the window, so its entries must go before Destroy or later loops would
  // reach a deleted button.
  m_buttonModes.erase(button);
  m_multiModes.erase(button);
  m_buttonTips.erase(button);
  // More than one mode can lead to this button after the user picked from its list, so the whole
  // map is searched; erase returns the next valid iterator.
  for (auto it = m_modeButtons.begin(); it != m_modeButtons.end();)
    it = it->second == button ? m_modeButtons.erase(it) : std::next(it);
  m_grid->Detach(button);
  button->Destroy();
  const ModeButtonList list = BuildModeButtonList(kButtonArch, *VoruzoCore::AccessController::GetInstance(),
                                                  SegmentationSetting(), m_autoArch);
  // The new button goes into the cell that Detach freed, so the others keep their places.
  CreateModeButton(list, index);
  UpdateModeButtons();
  // While no layout has been reported, nothing is recorded and the mode counts as allowed by the
  // layout.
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
  // The page's chooser starts on the page's own group; if that group is not among the choices, the
  // first one stands.
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] == group) chosen = static_cast<int>(i);
  auto* page = new VoruzoDesign::ObjectsList(this, FamilyOfGroup(group), this, labels, groups, chosen,
                                             wxSize(-1, 150), "ObjectsList");
  page->Hide();
  m_pagesSizer->Add(page, 0, wxEXPAND | wxALL, 1);
  // A panoramic line is replaced, never removed all at once.
  if (group == kGroupArch && page->GetRemoveButton()) page->GetRemoveButton()->Hide();
  m_pages[group] = page;
  // The rows attach themselves to the page's list as they are created. A page without a list gets
  // none, so RowsOfGroup can return null.
  if (page->GetList()) m_groupRows[group] = std::make_unique<GroupRows>(*this, group, *page->GetList());
}

VoruzoDesign::ObjectsList* ToolFunction::GetPage(int group) const {
  const auto it = m_pages.find(group);
  return it == m_pages.end() ? nullptr : it->second;
}

// m_currentPage is a place in the sizer, not a group. It is kept when the page is folded, so the
// collapse toggle can open the same page again; null when no page has been shown yet.
VoruzoDesign::ObjectsList* ToolFunction::GetCurrentPage() const {
  if (m_currentPage < 0 || m_currentPage >= static_cast<int>(m_pagesSizer->GetItemCount())) return nullptr;
  return dynamic_cast<VoruzoDesign::ObjectsList*>(
      m_pagesSizer->GetItem(static_cast<size_t>(m_currentPage))->GetWindow());
}

VoruzoDesign::ObjectsList* ToolFunction::PageOfFamily(int family) const {
  const int group = GroupOfFamily(family);
  return group == kGroupNone ? nullptr : GetPage(group);
}

// Shows at most one page. With show false it hides them all but still remembers this one as
// current. A null page changes nothing, so callers may pass a failed lookup straight on.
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
    // The toggle follows here because a page also opens through a mode, a group choice or a
    // notification, not only through a click on the toggle.
    m_collapse->SetValue(show);
    m_collapse->Enable();
  }
}

void ToolFunction::OnCollapse(wxCommandEvent& event) {
  m_showOpenedObjects = false;
  VoruzoDesign::ObjectsList* page = GetCurrentPage();
  // Before a first page has been shown, unfolding opens the first one in the sizer.
  if (!page && m_pagesSizer->GetItemCount() > 0)
    page = dynamic_cast<VoruzoDesign::ObjectsList*>(m_pagesSizer->GetItem(size_t{0})->GetWindow());
  ShowObjectsPage(page, event.GetInt() != 0);
}

void ToolFunction::OnGroupSelected(wxCommandEvent& event) {
  // The chooser's item carries the group number itself in the client data pointer, not an address.
  const int group = static_cast<int>(reinterpret_cast<intptr_t>(event.GetClientData()));
  if (group == kGroupNone) return;
  m_showOpenedObjects = false;
  ShowObjectsPage(GetPage(group), true);
}

void ToolFunction::OnListItemSelected(wxListEvent& event) {
  wxBusyCursor busy;
  if (VoruzoDesign::ObjectsList* page = GetCurrentPage()) {
    // The selected object, whether or not its row is in view (a Shift range may end past it).
    for (const auto& entry : m_groupRows) {
      // The chosen object is taken from the group whose list belongs to the page on screen.
      if (&entry.second->List() != page->GetList()) continue;
      if (const GroupRows::Object* object = entry.second->At(page->GetList()->GetSelection()))
        ZenaraDental::RequestCenterOnObject(this, object->type, object->id);
    }
  }
  event.Skip();
}

ToolFunction::GroupRows* ToolFunction::RowsOfGroup(int group) const {
  const auto it = m_groupRows.find(group);
  return it == m_groupRows.end() ? nullptr : it->second.get();
}

// Goes from object type to family to group; null when the type belongs to no group or the group
// has no list.
ToolFunction::GroupRows* ToolFunction::RowsOfType(int type) const {
  const int group = GroupOfFamily(FamilyOfType(type));
  return group == kGroupNone ? nullptr : RowsOfGroup(group);
}

ListItem* ToolFunction::FindRow(int id, int type) const {
  const GroupRows* rows = RowsOfType(type);
  return rows ? rows->RowOf(id) : nullptr;
}

// Finds the object whether or not its row is in view, unlike FindRow; -1 when it is unknown.
int ToolFunction::FindObjectIndex(int id, int type) const {
  const GroupRows* rows = RowsOfType(type);
  return rows ? rows->IndexOf(id) : -1;
}

void ToolFunction::BatchList(ZediduGUIFramework::Advanced::PanelList* list) {
  // A list opens its batch on the first insertion only, and the first list of all schedules the
  // end. 200 measures and 3 canals in one turn give two BeginBatch calls and a single
  // EndRowBatches.
  if (m_batchedLists.insert(list).second) {
    list->BeginBatch();
    if (m_batchedLists.size() == 1) CallAfter(&ToolFunction::EndRowBatches);
  }
}

void ToolFunction::EndRowBatches() {
  // The set is emptied before the batches end, so an object that arrives while they are being
  // closed starts a new batch with its own scheduled end.
  const std::set<ZediduGUIFramework::Advanced::PanelList*> lists = std::move(m_batchedLists);
  m_batchedLists.clear();
  for (ZediduGUIFramework::Advanced::PanelList* list : lists) list->EndBatch();
  if (m_showOpenedObjects) ShowOpenedObjects();
}

void ToolFunction::ShowOpenedObjects() {
  const VoruzoDesign::ObjectsList* shown = GetCurrentPage();
  const auto lists = [](const VoruzoDesign::ObjectsList* page) {
    return page && page->GetList() && page->GetList()->GetItemCount() > 0;
  };
  // A page that is open and has entries is left in place; the wish to show something is then
  // fulfilled.
  if (shown && shown->IsShown() && lists(shown)) {
    m_showOpenedObjects = false;
    return;
  }
  // In the order of the pages' chooser. The arch is left out: the automatic one the curved page
  // makes for an analysis without one is no object of the analysis opened (it is picked in the
  // views, and replaced, never removed, from its list).
  for (int group : {kGroupMeasure, kGroupImplant, kGroupCanal, kGroupSegmentation}) {
    // If every group is still empty the flag stays set, and the next batch of objects tries again.
    VoruzoDesign::ObjectsList* page = GetPage(group);
    if (!lists(page)) continue;
    m_showOpenedObjects = false;
    ShowObjectsPage(page, true);
    return;
  }
}

void ToolFunction::ClearObjectLists() {
  m_drawnFamily = 0;
  m_showOpenedObjects = false;
  for (const auto& entry : m_pages)
    if (ZediduGUIFramework::Advanced::PanelList* list = entry.second->GetList()) list->DeleteAllItems();
}

void ToolFunction::RefreshRowStates() {
  // These are the two groups whose rows depend on the layouts shown.
  for (int group : {kGroupMeasure, kGroupArch})
    if (GroupRows* rows = RowsOfGroup(group)) rows->RefreshStates();
}

void ToolFunction::RequestAutoArch() {
  // After the values of the page being shown are all applied: the panoramic views exist then.
  CallAfter([this] {
    // The conditions are tested again because the layout may have changed, or an arch may have
    // arrived, between the request and this deferred call.
    if (!HasArchLine() && m_autoArch && IsPanoramicLayout(m_layouts.ownLayout))
      ZenaraDental::RequestAutoCreatePanoramicLine(this);
  });
}

// --- notifications ------------------------------------------------------------------------------

void ToolFunction::OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool own) {
  if (!p || !own) return;
  // The splits recorded so far belong to the layout being left.
  m_layouts.ownSplits.clear();
  // The second copy is what OnViewRestore goes back to, since a maximized view overwrites
  // ownLayout.
  m_layouts.ownLayout = m_lastMode3DLayout = p->m_mode;
  const bool panoramic = IsPanoramicLayout(p->m_mode);
  EnableModeButton(kModeArch, panoramic);
  // An implant needs both the panoramic layout and an arch line that is already there.
  EnableModeButton(kModeImplant, panoramic && HasArchLine());
  RefreshRowStates();
  if (m_autoArch && panoramic && !HasArchLine()) RequestAutoArch();
}

void ToolFunction::OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool) {
  auto* object = p ? dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(p->m_key)) : nullptr;
  // Without a 3D object the millimetres, the automatic arch and the volume-ready state all turn
  // false.
  m_millimetres = object && object->IsVoxelSizeValid();
  m_autoArch = object && object->m_modelName != kNoAutoArchModel;
  // Whether the automatic arch is offered changes the modes of this button, so it is built anew.
  // It is back in m_buttonModes before SetVolumeReady goes through that map.
  RebuildArchButton();
  SetVolumeReady(object != nullptr);
}

void ToolFunction::OnContext(const ZenaraDental::VoruzoParamContext*, bool) {
  // The views draw the analysis' objects once its volume shows; their rows come then.
  m_showOpenedObjects = true;
}

void ToolFunction::OnInteractionMode(const ZenaraDental::VoruzoParamInteractionMode* p, bool) {
  if (!p) return;
  // The pair of the current mode (a multi mode's, or the one just sent) keeps that mode.
  const FunctionModeRow& current = GetFunctionModeRow(m_mode);
  if (p->m_mode == current.interaction && p->m_objectKind == current.objectType) return;
  // The views are already in this mode, so nothing is sent back and the arch question is not
  // asked.
  SetMouseMode(ModeOfInteraction(p->m_mode, p->m_objectKind), false);
}

void ToolFunction::ApplyViewSplit(const ZenaraDental::VoruzoParamViewSplit& split, bool own) {
  // A split with a negative position is ignored and the one known before stays.
  if (split.m_first < 0 || split.m_second < 0) return;
  (own ? m_layouts.ownSplits : m_layouts.otherSplits)[split.m_viewKind] =
      SplitExtent(split.m_first, split.m_second);
  RefreshRowStates();
}

void ToolFunction::OnParameters(const ZenaraDental::VoruzoParameters* p, bool) {
  using ZenaraDental::VoruzoParameters;
  if (!p) return;
  const ZenaraDental::VoruzoParameter* mode = p->Find(VoruzoParameters::Mode3D);
  // Parameters without a 3D mode mean that there is no other layout to take into account.
  if (!mode) {
    m_layouts.otherLayout = kLayoutNone;
    return;
  }
  m_layouts.otherLayout = ZenaraDental::VoruzoParamMode3D(*mode).m_mode;
  // Cleared before the new split is stored, so no extent of the previous layout remains beside it.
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
  // Only ownLayout changes while one view fills the page; m_lastMode3DLayout keeps the layout to
  // return to.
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
  // The rows in view write their values in the notice's unit; the others in the saved one when
  // they are shown.
  m_noticeUnit = p ? p->GetUnit() : -1;
  for (int group : {kGroupMeasure, kGroupCanal})
    if (GroupRows* rows = RowsOfGroup(group)) rows->List().RefreshEntries();
  // Back to -1, so rows filled later by scrolling read the saved unit again.
  m_noticeUnit = -1;
}

void ToolFunction::OnMeasureChanged(const ZenaraDental::VoruzoParamMeasure* p, bool) {
  if (!p) return;
  GroupRows* rows = RowsOfGroup(kGroupMeasure);
  GroupRows::Object* object = rows ? rows->Find(p->m_id) : nullptr;
  // A measurement for an object that is not listed is dropped. For a listed one the stored object
  // is updated first, so a row out of view shows the value once it is scrolled in.
  if (!object) return;
  object->value = p->m_value;
  object->measureType = p->m_type;
  object->measured = true;
  rows->Show(p->m_id);
}

void ToolFunction::OnImplantChanged(const ZenaraDental::VoruzoParamImplant* p, bool) {
  if (!p) return;
  GroupRows* rows = RowsOfType(2048);
  GroupRows::Object* object = rows ? rows->Find(p->m_id) : nullptr;
  if (!object) return;
  const ZenaraDental::ImplantDimensions& d = p->m_dimensions;
  // The text is formatted once and stored; ShowEntry hands it to the icon as its tip.
  object->tip = FormatImplantDimensions(d.diameter1, d.diameter2, d.height, m_millimetres, CurrentUnit());
  rows->Show(p->m_id);
}

void ToolFunction::OnObjectSelected(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  // A type without a page gives null, and the current page then stays as it is.
  if (p) ShowObjectsPage(PageOfFamily(FamilyOfType(p->m_objectKind)), true);
}

void ToolFunction::OnGraphicObjectColor(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  GroupRows* rows = RowsOfType(p->m_objectKind);
  GroupRows::Object* object = rows ? rows->Find(p->m_id) : nullptr;
  if (!object) return;
  object->colour = wxColour(p->m_red, p->m_green, p->m_blue, p->m_alpha);
  rows->Show(p->m_id);
}

void ToolFunction::OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  const int family = FamilyOfType(p->m_objectKind);
  // Family 1024 is the arch. Implants depend on it, so their button is disabled even when the arch
  // has no list of its own.
  if (family == 1024) EnableModeButton(kModeImplant, false);
  GroupRows* rows = RowsOfType(p->m_objectKind);
  if (!rows) return;
  // An id of -1 stands for the whole family and empties the list; other ids remove one entry.
  if (p->m_id == -1)
    rows->List().DeleteAllItems();
  else
    rows->List().DeleteEntry(rows->IndexOf(p->m_id));
}

void ToolFunction::OnGraphicObjectVisibility(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (!p) return;
  // Hiding the whole family sets the page's toggle and greys its list but leaves each object's own
  // flag alone, so the single settings are still there when the family is shown again.
  if (p->m_id == -1) {
    VoruzoDesign::ObjectsList* page = PageOfFamily(FamilyOfType(p->m_objectKind));
    if (!page) return;
    if (page->GetVisibilityToggle()) page->GetVisibilityToggle()->SetValue(p->m_visible);
    if (page->GetList()) page->GetList()->Enable(p->m_visible);
    return;
  }
  GroupRows* rows = RowsOfType(p->m_objectKind);
  GroupRows::Object* object = rows ? rows->Find(p->m_id) : nullptr;
  if (!object) return;
  object->visible = p->m_visible;
  rows->Show(p->m_id);
}

void ToolFunction::OnObjectCreationStart(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  // Holds the family being drawn from the start notice until the object is created or aborted; 0
  // means that nothing is being drawn.
  if (p) m_drawnFamily = FamilyOfType(p->m_objectKind);
}

void ToolFunction::OnObjectCreationAborted(const ZenaraDental::VoruzoParamGraphicObject*, bool) {
  m_drawnFamily = 0;
}

void ToolFunction::OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  m_drawnFamily = 0;
  if (!p) return;
  const int family = FamilyOfType(p->m_objectKind);
  GroupRows* rows = PageOfFamily(family) ? RowsOfType(p->m_objectKind) : nullptr;
  // A second notice for a listed id ends here, so it adds no duplicate row and does not change the
  // mouse mode.
  if (rows && rows->IndexOf(p->m_id) >= 0) return;
  if (family == 1024) EnableModeButton(kModeImplant, true);
  if (rows) {
    // The measured and enabled fields keep their defaults: a new measure shows "?" until
    // OnMeasureChanged, and its row is enabled until the next refresh of the states.
    GroupRows::Object object;
    object.id = p->m_id;
    object.colour = wxColour(p->m_red, p->m_green, p->m_blue, 255);
    object.visible = p->m_visible;
    object.type = p->m_objectKind;
    object.ownerViewKind = p->m_ownerView;
    object.splitOffset = p->m_splitOffset;
    // The notice's value is half the diameter: 1.5 gives 3.0.
    object.diameter = 2.0 * p->m_value;
    // The objects of one event-loop turn (an analysis read) are laid out once; the rows in
    // view are made and filled at once.
    BatchList(&rows->List());
    rows->Append(object);
    wxLogMessage("insert object (%d)", p->m_id);
  }
  // After one object the panel returns to selection, unless the mode is one in which several are
  // made in a row.
  if (!IsMultiMode(m_mode)) SetMouseMode(kModeSelection, true);
}

}  // namespace Voruzo
