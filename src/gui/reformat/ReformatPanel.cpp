/*
 * Builds the reformat step's controls and passes the user's choices to a ReformatManager that the
 * panel owns. Create makes the manager before the controls, because the preview needs the
 * manager's graphical object. Init binds the manager to a volume, fills the voxel-size list and
 * lets UpdateView copy the manager's state into the controls; the event handlers carry crop, size
 * and name the other way. Validate and Apply close the step, each showing a red message when the
 * manager refuses.
 */
#include "gui/reformat/ReformatPanel.h"

#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/text/Units.h"
#include "appcore/tools/reformat/ReformatManager.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "visu/pipelines/VisuLayout.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/StaticText.h"
#include "widgets/interfaces/IBackgoundProvider.h"

namespace VoruzoCore {
namespace ReformatTool {

// Run-time creation by class name uses the default constructor, which is why construction and
// Create are separate steps.
wxIMPLEMENT_DYNAMIC_CLASS(ReformatPanel, wxPanel);

namespace {
const wxColour kLabelColour(114, 114, 114);
// Serves both for the hovered name field and for the focused one.
const wxColour kHoverColour(35, 35, 35);
const wxColour kFrameColour(96, 96, 96);
// The preview's toolbar offers the slab thickness only.
const int kPreviewContainerOptions = 16;

// Keeps the exact size in millimetres beside the list's rounded text, so that a selection never
// has to be parsed back: 0.08 shown as "3.1 mil" still reaches the manager as 0.08.
class VoxelSizeData : public wxClientData {
 public:
  explicit VoxelSizeData(double size) : size(size) {}
  double size;
};

wxFont ToolFont() {
  return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Verdana");
}
}  // namespace

// Leaves the manager and all control pointers null until Create runs; apart from the destructor,
// the methods that use the manager expect Create to have succeeded.
ReformatPanel::ReformatPanel() = default;

ReformatPanel::ReformatPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
  Create(parent, id, pos, size, style, name);
}

bool ReformatPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
  // On failure nothing else has been made, and the null manager tells the destructor that there is
  // nothing to undo.
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
  m_manager = std::make_unique<ReformatManager>();
  SetBackgroundColour(*wxBLACK);
  BuildControls();
  Bind(wxEVT_ERASE_BACKGROUND, &ReformatPanel::OnEraseBackground, this);
  Bind(wxEVT_SIZE, &ReformatPanel::OnSize, this);
  m_crop->Bind(wxEVT_CHECKBOX, &ReformatPanel::OnCropClicked, this);
  m_voxelSizes->Bind(wxEVT_COMBOBOX, &ReformatPanel::OnVoxelSizeSelected, this);
  m_name->Bind(wxEVT_TEXT, &ReformatPanel::OnNameChanged, this);
  m_name->Bind(wxEVT_ENTER_WINDOW, &ReformatPanel::OnNameEnter, this);
  m_name->Bind(wxEVT_LEAVE_WINDOW, &ReformatPanel::OnNameLeave, this);
  m_name->Bind(wxEVT_SET_FOCUS, &ReformatPanel::OnNameFocus, this);
  m_name->Bind(wxEVT_KILL_FOCUS, &ReformatPanel::OnNameKillFocus, this);
  // Registered last, so that an UpdateView coming through the view interface finds every control
  // in place.
  m_manager->AddView(this);
  return true;
}

ReformatPanel::~ReformatPanel() {
  // Null after a default construction without a successful Create.
  if (!m_manager) return;
  // Unregistered before anything is taken down, so that no update can reach a panel that is
  // already losing its parts.
  m_manager->RemoveView(this);
  // The preview belongs to the manager's graphical object: it goes first.
  if (m_view) {
    m_view->Destroy();
    m_view = nullptr;
  }
  // The other controls are child windows and outlive this line; the wxPanel base removes them
  // after this body.
  m_manager.reset();
}

// Makes a new preview on the manager's tool layout at each call. The view is a child of the panel
// but is in no sizer yet: BuildControls and RecreateView place it.
VoruzoView3D* ReformatPanel::MakeView() {
  auto* view = new VoruzoView3D(this, m_manager->GetGraphicalObject(ReformatManager::kToolLayout),
                                ReformatManager::kToolLayout, false, kPreviewContainerOptions,
                                wxID_ANY, "panel");
  view->SetOwnsAdjustment(true);
  return view;
}

void ReformatPanel::BuildControls() {
  SetFont(ToolFont());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_view = MakeView();
  // Proportion 1 here against 0 for the three rows below gives the preview all the spare height.
  sizer->Add(m_view, 1, wxEXPAND | wxALL, 5);

  auto label = [this](const wxString& text) {
    auto* l = new wxStaticText(this, wxID_ANY, text);
    l->SetForegroundColour(kLabelColour);
    l->SetFont(ToolFont());
    return l;
  };
  auto* tools = new wxBoxSizer(wxHORIZONTAL);
  tools->Add(label(_("Tools :")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_crop = new ZediduGUIFramework::Basics::CheckBox(this, wxID_ANY, _("Crop Box"));
  m_crop->SetForegroundColour(kLabelColour);
  tools->Add(m_crop, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(tools, 0, wxEXPAND);

  auto* voxel = new wxBoxSizer(wxHORIZONTAL);
  voxel->Add(label(_("Voxel Size :")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_voxelSizes = new ZediduGUIFramework::Basics::BlackComboBox(this, wxID_ANY, wxDefaultPosition,
                                                              wxSize(72, 20));
  m_voxelSizes->SetColours(*wxWHITE, *wxWHITE, wxColour(64, 64, 64), wxColour(127, 127, 127));
  m_voxelSizes->SetCursor(wxCursor(wxCURSOR_HAND));
  voxel->Add(m_voxelSizes, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(voxel, 0, wxEXPAND);

  auto* name = new wxBoxSizer(wxHORIZONTAL);
  name->Add(label(_("Volume Name :")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // A borderless black field on the black panel is seen only once hovered: a one-pixel grey
  // frame shows where to type.
  auto* frame = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                            "VolumeNameFrame");
  frame->SetBackgroundColour(kFrameColour);
  m_name = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(150, -1),
                          wxBORDER_NONE, wxDefaultValidator, "VolumeName");
  m_name->SetForegroundColour(*wxWHITE);
  m_name->SetBackgroundColour(*wxBLACK);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(m_name, 0, wxEXPAND | wxALL, 1);
  frame->SetSizer(frameSizer);
  name->Add(frame, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_message = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, wxEmptyString,
                                                         wxDefaultPosition, wxSize(-1, -1),
                                                         wxBORDER_NONE, "ReformatMessage");
  m_message->SetForegroundColour(*wxRED);
  m_message->SetBackgroundColour(*wxBLACK);
  // Takes the rest of the row, so that a message has room beside the name field.
  name->Add(m_message, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(name, 0, wxEXPAND);
  SetSizer(sizer);
}

// The order matters: the size choices are asked for once the manager knows the volume, and
// UpdateView needs the filled list and the unit that FillVoxelSizes stores. When the manager
// refuses the object, the controls are still refreshed and only the preview's activation is left
// out.
bool ReformatPanel::Init(const ZenaraDental::VoruzoParamMedicalObject& object) {
  const bool ok = m_manager->Init(object);
  ShowMessage(wxEmptyString);
  FillVoxelSizes();
  UpdateView();
  if (ok && m_view) m_view->ActivateView();
  return ok;
}

wxString ReformatPanel::FormatVoxelSize(double size, int unit) {
  // With an inch unit chosen the step's views give their lengths in mils, and so does the list
  // (micrometres beside them read as two unit systems in one step). One decimal is kept: in
  // whole mils 0.08 mm and 0.1 mm would both read 3 mil.
  if (unit == 1 || unit == 2)
    return wxString::Format("%.1f mil", ZenaraDental::MillimetresToUnit(1, size));
  // Below one millimetre the text is in whole micrometres, so 0.25 reads "250µm". FromUTF8 decodes
  // the micro sign whatever the locale, and FromCDouble writes a decimal point in every locale, so
  // 1.5 reads "1.5mm".
  if (size < 1.0) return wxString::Format("%d", static_cast<int>(size * 1000.0)) + wxString::FromUTF8("µm");
  return wxString::FromCDouble(size) + "mm";
}

// Rebuilds the list from scratch, so it can run again for another volume. The unit is kept in
// m_unit because UpdateView finds the current size by its text and must format it exactly as the
// entries were.
void ReformatPanel::FillVoxelSizes() {
  ZenaraDental::VoruzoParamUnits units;
  if (!units.Load(wxString())) units.SetDefaults();
  m_unit = units.GetUnit();
  m_voxelSizes->Clear();
  const std::vector<double> choices = m_manager->GetVoxelSizeChoices();
  // Without choices a single disabled placeholder stands in the list; it carries a size of 1.0, so
  // that the entry has client data like a real one.
  if (choices.empty()) {
    m_voxelSizes->Append("---");
    m_voxelSizes->SetClientObject(0, new VoxelSizeData(1.0));
    m_voxelSizes->Disable();
    return;
  }
  for (double size : choices) {
    const int index = m_voxelSizes->Append(FormatVoxelSize(size, m_unit));
    m_voxelSizes->SetClientObject(index, new VoxelSizeData(size));
  }
  // Undoes the Disable of an earlier volume that offered no choices.
  m_voxelSizes->Enable();
}

// Copies the manager's state into the controls and changes nothing in the manager.
void ReformatPanel::UpdateView() {
  m_crop->SetValue(m_manager->IsCropShown());
  const wxString shown = FormatVoxelSize(m_manager->GetVoxelSize(), m_unit);
  const int index = m_voxelSizes->FindString(shown, true);
  // With no matching text, as when the list holds only "---", the first entry is selected. An
  // empty list is left alone, since index 0 would not exist in it.
  if (m_voxelSizes->GetCount() > 0) m_voxelSizes->SetSelection(index == wxNOT_FOUND ? 0 : index);
  // ChangeValue sends no wxEVT_TEXT, unlike SetValue, so the name does not travel back to the
  // manager through OnNameChanged.
  m_name->ChangeValue(m_manager->GetVolumeName());
}

void ReformatPanel::ShowMessage(const wxString& text) {
  m_message->SetLabel(text);
  Layout();
}

// Wipes the message of the previous attempt, then turns the manager's refusal code into a text.
// The code starts as kOutputOk, which has no case of its own, so a refusal that leaves it unset
// ends as "Unknown error."
bool ReformatPanel::Validate() {
  ShowMessage(wxEmptyString);
  int code = kOutputOk;
  if (m_manager->ValidateOutput(code)) return true;
  switch (code) {
    case kOutputNoName: ShowMessage(_("Please enter a volume name.")); break;
    case kOutputCannotCreate: ShowMessage(_("Cannot create volume folder.")); break;
    case kOutputExists: ShowMessage(_("A volume with the same name already exists.")); break;
    default: ShowMessage(_("Unknown error.")); break;
  }
  return false;
}

bool ReformatPanel::Apply(std::string& name) {
  if (m_manager->Apply(name)) return true;
  ShowMessage("An error occurs while applying reformat.");
  return false;
}

wxFileName ReformatPanel::GetOutputFile() const { return wxFileName(m_manager->GetOutputPath()); }

void ReformatPanel::Reset() { m_manager->Reset(); }

// The new view is made before the old one is destroyed, so the sizer can swap them in place.
void ReformatPanel::RecreateView() {
  VoruzoView3D* fresh = MakeView();
  if (m_view) {
    // Replace keeps the old item's proportion and border but does not destroy the old window,
    // hence the Destroy that follows.
    GetSizer()->Replace(m_view, fresh);
    m_view->Destroy();
  } else {
    // With no old item to take over, the flags repeat those of BuildControls, and Prepend puts the
    // preview back above the rows.
    GetSizer()->Prepend(fresh, 1, wxEXPAND | wxALL, 5);
  }
  m_view = fresh;
  Layout();
  m_view->ActivateView();
}

// Lets a parent that can provide a background paint it behind the panel. The event is then not
// skipped, so the default erasing does not cover the result; without such a parent or without a
// device context the default erasing runs.
void ReformatPanel::OnEraseBackground(wxEraseEvent& event) {
  auto* provider = dynamic_cast<ZediduGUIFramework::Interfaces::IBackgoundProvider*>(GetParent());
  if (!provider || !event.GetDC()) {
    event.Skip();
    return;
  }
  wxDC& dc = *event.GetDC();
  provider->DrawBackground(dc, GetScreenRect());
}

void ReformatPanel::OnSize(wxSizeEvent& event) {
  // Skipping lets the default size handling run the sizers after this handler returns; the queued
  // call below comes later still, and wxWidgets drops it if the panel is destroyed first.
  event.Skip();
  // Once the sizers have placed the views' canvases at the panel's new size.
  CallAfter(&ReformatPanel::FitViews);
}

void ReformatPanel::FitViews() {
  // The preview's views are built when the volume comes, before the step shows them, at no
  // size; their canvases tell the views of a new size only after their first frame, and the
  // step is sized before that frame, so the views would keep the fit to no size. Each size the
  // panel takes is handed to the views here: they fit the volume to it and place their cut
  // lines across it.
  VoruzoCanvas3D* canvas = m_view ? m_view->GetCanvas() : nullptr;
  // A null anywhere in the chain from view to layout means there is nothing to fit yet, and the
  // call does nothing.
  CanvasLayoutViews* views = canvas ? canvas->GetLayoutViews() : nullptr;
  if (CVisuLayout* layout = views ? views->GetLayout() : nullptr) layout->UpdateSize(true);
}

void ReformatPanel::OnCropClicked(wxCommandEvent& event) {
  m_manager->SetShowCropTool(m_crop->GetValue());
  event.Skip();
}

void ReformatPanel::OnVoxelSizeSelected(wxCommandEvent& event) {
  const int index = m_voxelSizes->GetSelection();
  if (index != wxNOT_FOUND)
    if (auto* data = dynamic_cast<VoxelSizeData*>(m_voxelSizes->GetClientObject(index)))
      m_manager->SetVoxelSize(data->size);
  event.Skip();
}

// Only the filtered name reaches the manager. Text that the filter changes is written back to the
// field at once, so the field and the manager's name stay equal.
void ReformatPanel::OnNameChanged(wxCommandEvent& event) {
  if (m_filtering) return;
  const wxString typed = m_name->GetValue();
  const wxString clean = ReformatManager::FilterName(typed);
  if (clean != typed) {
    // Read before ChangeValue, which moves the caret. Stepping back by one makes up for a dropped
    // character: if the third character typed is refused, the caret goes from 3 to 2, behind the
    // last one kept.
    const long caret = m_name->GetInsertionPoint();
    // Guards against re-entry, should writing the text back raise another text event.
    m_filtering = true;
    m_name->ChangeValue(clean);
    m_filtering = false;
    m_name->SetInsertionPoint(caret > 0 ? caret - 1 : 0);
  }
  m_manager->SetVolumeName(clean);
  event.Skip();
}

// Hovering changes the colour only while the field lacks the focus; a focused field already has it
// from OnNameFocus.
void ReformatPanel::OnNameEnter(wxMouseEvent& event) {
  if (wxWindow::FindFocus() != m_name) {
    m_name->SetBackgroundColour(kHoverColour);
    m_name->Refresh();
  }
  event.Skip();
}

// A focused field keeps its highlight when the pointer leaves; OnNameKillFocus takes it away
// later.
void ReformatPanel::OnNameLeave(wxMouseEvent& event) {
  if (wxWindow::FindFocus() != m_name) {
    m_name->SetBackgroundColour(*wxBLACK);
    m_name->Refresh();
  }
  event.Skip();
}

void ReformatPanel::OnNameFocus(wxFocusEvent& event) {
  m_name->SetBackgroundColour(kHoverColour);
  m_name->Refresh();
  // Focus events have to be skipped in wxWidgets, because the native text field does its own focus
  // work, such as showing the caret, in the default handling.
  event.Skip();
}

void ReformatPanel::OnNameKillFocus(wxFocusEvent& event) {
  m_name->SetBackgroundColour(*wxBLACK);
  m_name->Refresh();
  event.Skip();
}

}  // namespace ReformatTool
}  // namespace VoruzoCore
