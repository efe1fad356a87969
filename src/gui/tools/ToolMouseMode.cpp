/*
 * Turns two pairs of radio buttons into one mouse mode, sends it through the mediator and stores
 * it. The buttons themselves hold the current choice: ApplyMouseMode writes a given mode into
 * them, and SendMouseMode reads them back to build the mode to send. Radio clicks and the two
 * keyboard shortcuts both finish in SendMouseMode, while the reset buttons send requests of their
 * own and leave the mode alone.
 */
#include "gui/tools/ToolMouseMode.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/RadioButton.h"

namespace Voruzo {

namespace {
// Values of the mouse mode's left, right and wheel fields. Only 0 for the left button and 256 for
// the wheel are tested when a mode is shown; other values fall to the second choice.
constexpr int kLeftLut = 0, kLeftDefault = 1, kRightPan = 4096, kWheelSlice = 16, kWheelZoom = 256;
}  // namespace

VoruzoToolMouseMode::VoruzoToolMouseMode(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), m_sender(sender) {
  m_advanced = true;
  SetBackgroundColour(*wxBLACK);
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  auto* main = new wxBoxSizer(wxVERTICAL);
  main->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND | wxALL, 0);
  auto* title = new wxStaticText(this, wxID_ANY, _("Mouse :"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  title->SetFont(arts->GetFont());
  title->SetForegroundColour(arts->GetTextColour());
  main->Add(title, 0, wxALL, 5);
  main->Add(CreateRow("wxART_MOUSEWHEEL", _("Set the mouse wheel mode"), m_slide, _("Slide"), m_zoom,
                      _("Zoom"), m_wheelReset),
            0, wxEXPAND, 5);
  // The row is kept in a member because SetAdvanced hides and shows its items later.
  m_leftRow = CreateRow("wxART_MOUSELEFT", _("Set the mouse left  button mode"), m_mpr, _("MPR"), m_none,
                        _("None"), m_leftReset);
  main->Add(m_leftRow, 0, wxEXPAND, 5);
  SetSizer(main);
  Layout();

  ZenaraDental::VoruzoParamMouseMode stored;
  stored.Load(wxString());
  // Sets the radio buttons and the left reset without null checks, so both rows must have been
  // created by now.
  ApplyMouseMode(stored);

  // Command events travel up from the controls to this panel. The ids were assigned by wxID_ANY,
  // so each has to be asked for, here and again when unbinding.
  for (auto* radio : {m_slide, m_zoom, m_mpr, m_none})
    Bind(wxEVT_RADIOBUTTON, &VoruzoToolMouseMode::OnMouseModeRadio, this, radio->GetId());
  Bind(wxEVT_BUTTON, &VoruzoToolMouseMode::OnWheelReset, this, m_wheelReset->GetId());
  Bind(wxEVT_BUTTON, &VoruzoToolMouseMode::OnLeftReset, this, m_leftReset->GetId());
  // Every key press no window took (and the main frame's shortcuts) reaches the application.
  if (wxTheApp) wxTheApp->Bind(wxEVT_KEY_DOWN, &VoruzoToolMouseMode::OnApplicationKey, this);
}

VoruzoToolMouseMode::~VoruzoToolMouseMode() {
  // The application object lives longer than this panel, so its key binding is removed along with
  // the panel's own.
  if (wxTheApp) wxTheApp->Unbind(wxEVT_KEY_DOWN, &VoruzoToolMouseMode::OnApplicationKey, this);
  for (auto* radio : {m_slide, m_zoom, m_mpr, m_none})
    Unbind(wxEVT_RADIOBUTTON, &VoruzoToolMouseMode::OnMouseModeRadio, this, radio->GetId());
  Unbind(wxEVT_BUTTON, &VoruzoToolMouseMode::OnWheelReset, this, m_wheelReset->GetId());
  Unbind(wxEVT_BUTTON, &VoruzoToolMouseMode::OnLeftReset, this, m_leftReset->GetId());
}

// Creates one icon, two choices and a reset button, and returns the three controls through the
// reference parameters. The sizer returned belongs to nobody until the caller adds it to another
// one.
wxBoxSizer* VoruzoToolMouseMode::CreateRow(const char* artId, const wxString& tooltip,
                                           ZediduGUIFramework::Basics::RadioButton*& first,
                                           const wxString& firstLabel,
                                           ZediduGUIFramework::Basics::RadioButton*& second,
                                           const wxString& secondLabel,
                                           ZediduGUIFramework::Basics::Button*& reset) {
  using ZediduGUIFramework::Basics::RadioButton;
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(artId, "wxART_OTHER_C"),
                                  wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
  icon->SetToolTip(tooltip);
  row->Add(icon, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  auto* choices = new wxBoxSizer(wxVERTICAL);
  // wxRB_GROUP starts a new group and the second button joins it, so a choice in one row does not
  // clear the other row.
  first = new RadioButton(this, wxID_ANY, firstLabel, wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                          wxDefaultValidator, "RadioButton");
  second = new RadioButton(this, wxID_ANY, secondLabel, wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "RadioButton");
  for (RadioButton* radio : {first, second}) {
    radio->SetFont(arts->GetFont());
    radio->SetForegroundColour(arts->GetTextColour());
    choices->Add(radio, 0, wxALL, 2);
  }
  row->Add(choices, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
  reset = VoruzoDesign::CreateResetButton(this);
  row->Add(reset, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  return row;
}

void VoruzoToolMouseMode::SetAdvanced(bool advanced) {
  // The row starts visible with m_advanced true, so a first call with true has nothing to do.
  if (advanced == m_advanced) return;
  m_advanced = advanced;
  if (m_leftRow) m_leftRow->ShowItems(advanced);
  Layout();
}

// Left 0 selects MPR and enables its reset, wheel 256 selects Zoom. For example left 1 with wheel
// 16 shows None and Slide, with the left reset disabled.
void VoruzoToolMouseMode::ApplyMouseMode(const ZenaraDental::VoruzoParamMouseMode& mode) {
  const bool lut = mode.m_left == kLeftLut;
  m_mpr->SetValue(lut);
  m_none->SetValue(!lut);
  m_leftReset->Enable(lut);
  const bool zoom = mode.m_wheel == kWheelZoom;
  m_zoom->SetValue(zoom);
  m_slide->SetValue(!zoom);
  // The values are copied as received, not as the radio buttons show them, so one that matches no
  // button is not replaced by the choice displayed.
  ZenaraDental::VoruzoParamMouseMode copy(mode.m_left, mode.m_right, mode.m_wheel);
  copy.SaveButtons(wxString());  // writes only what differs from the stored values
}

void VoruzoToolMouseMode::SendMouseMode() {
  ZenaraDental::VoruzoParamMouseMode mode;
  // Defaults come first so that a field whose radio button does not exist still has a value. With
  // Zoom and MPR chosen the result is wheel 256, left 0, right 4096.
  mode.SetDefaults();
  if (m_slide) mode.m_wheel = m_slide->GetValue() ? kWheelSlice : kWheelZoom;
  if (m_mpr) mode.m_left = m_mpr->GetValue() ? kLeftLut : kLeftDefault;
  mode.m_right = kRightPan;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_sender, ZenaraDental::kNotifyMouseMode, &mode);
  mode.SaveButtons(wxString());
  m_leftReset->Enable(mode.m_left == kLeftLut);
}

void VoruzoToolMouseMode::OnMouseModeRadio(wxCommandEvent&) { SendMouseMode(); }

void VoruzoToolMouseMode::OnWheelReset(wxCommandEvent&) {
  // The request follows the wheel mode chosen at the moment of the click.
  const int code = m_slide->GetValue() ? ZenaraDental::kNotifyReset3D : ZenaraDental::kNotifyResetZoom2D;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_sender, code, nullptr);
}

void VoruzoToolMouseMode::OnLeftReset(wxCommandEvent&) {
  // With None chosen there is no adjustment to reset, and the button is disabled then as well.
  if (m_mpr->GetValue())
    ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_sender, ZenaraDental::kNotifyImageAdjustmentQuery,
                                                             nullptr);
}

void VoruzoToolMouseMode::OnApplicationKey(wxKeyEvent& event) {
  // Skipping passes a key that is not a shortcut on to further handlers; a handled one stops here.
  if (!OnKeyDown(event)) event.Skip();
}

bool VoruzoToolMouseMode::OnKeyDown(wxKeyEvent& event) {
  if (!event.ControlDown()) return false;
  const int key = event.GetKeyCode();
  // The key may be reported as a letter in either case or as its control code, which for Ctrl+A is
  // 1.
  if ((key == 'A' || key == 'a' || key == WXK_CONTROL_A) && m_slide && m_zoom) {
    // Read before either button is set, because setting one of a group can change the other. With
    // Zoom on, Slide is selected and wheel 16 is sent.
    const bool zoom = m_zoom->GetValue();
    m_zoom->SetValue(!zoom);
    m_slide->SetValue(zoom);
    SendMouseMode();
    return true;
  }
  // Same swap for the left button: with MPR on, None is selected, the reset is disabled and left 1
  // is sent.
  if ((key == 'W' || key == 'w' || key == WXK_CONTROL_W) && m_mpr && m_none) {
    const bool lut = m_mpr->GetValue();
    m_mpr->SetValue(!lut);
    m_none->SetValue(lut);
    m_leftReset->Enable(!lut);
    SendMouseMode();
    return true;
  }
  return false;
}

}  // namespace Voruzo
