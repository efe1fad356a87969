#include "gui/shell/StatusBar.h"

#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "gui/shell/AppManager.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "widgets/basics/Button.h"

#include <algorithm>
#include <iterator>

namespace Voruzo {

namespace {
const int kWidths[6] = {-1, 20, 20, 20, 150, 40};
const long kGaugeStyle = wxGA_HORIZONTAL | wxGA_SMOOTH | wxBORDER_NONE;

wxString& IdleText() {
  static wxString text;
  return text;
}

wxString& Note() {
  static wxString text;
  return text;
}

wxString& CreationText() {
  static wxString text;
  return text;
}
}  // namespace

StatusBar::StatusBar(wxWindow* parent) : ZediduGUIFramework::Basics::StatusBar(parent, "StatusBar") {
  // The small field shows the grey value under the pointer: 40 pixels hold four digits of the
  // bar's bold type here, so a value of five characters ("-1000", the air of most CT volumes)
  // ended in "..."; it is made as wide as the widest such value needs, never narrower.
  int widths[6];
  std::copy(std::begin(kWidths), std::end(kWidths), std::begin(widths));
  widths[kSmallField] = std::max(kWidths[kSmallField], FieldWidthHolding("-00000"));
  SetFlatFields(6, widths);
  m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, kGaugeStyle,
                        wxDefaultValidator, "gauge");
  m_gauge->Hide();
  m_update = MakeButton("Settings", _("Implant Library Updates"), "wxART_DOWNLOADN");
  m_update->Hide();
  m_settings = MakeButton("Settings", _("Display preferences"), "wxART_SMALLSETTINGS");
  m_about = MakeButton("About", _("Display about box"), "wxART_ABOUT");

  Bind(wxEVT_SIZE, &StatusBar::OnSize, this);
  m_about->Bind(wxEVT_BUTTON, &StatusBar::OnAbout, this);
  m_settings->Bind(wxEVT_BUTTON, &StatusBar::OnSettings, this);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, &StatusBar::OnImplantProgress, this, 0);
  Bind(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE, &StatusBar::OnImplantUpdateAvailable, this, 0);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED, &StatusBar::OnImplantStarted, this, 0);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED, &StatusBar::OnImplantFinished, this, 0);
  SetMinHeight(16);
  // The catalogue sends its progress and status at once.
  ZenaraDental::AddImplantObserver(this);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Register(this, kMainText | kSmallText);
  m_updateStarted = false;
  wxEvtHandler::AddFilter(&m_inputWatch);
}

StatusBar::~StatusBar() {
  wxEvtHandler::RemoveFilter(&m_inputWatch);
  Note().clear();  // the volume's window is gone
  Unbind(wxEVT_SIZE, &StatusBar::OnSize, this);
  ConnectUpdateButton(false);
  ZenaraDental::RemoveImplantObserver(this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, &StatusBar::OnImplantProgress, this, 0);
  Unbind(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE, &StatusBar::OnImplantUpdateAvailable, this, 0);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED, &StatusBar::OnImplantStarted, this, 0);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED, &StatusBar::OnImplantFinished, this, 0);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Unregister(this);
}

ZediduGUIFramework::Basics::Button* StatusBar::MakeButton(const wxString& label,
                                                          const wxString& tooltip, const char* art) {
  auto* button = new ZediduGUIFramework::Basics::Button(this, wxID_ANY, label, wxDefaultPosition,
                                                        wxSize(16, 16), 0, wxDefaultValidator, "Button");
  button->SetBackgroundColour(*wxBLACK);
  button->SetToolTip(tooltip);
  button->m_bitmapNormal = wxArtProvider::GetBitmap(art, "wxART_OTHER_C", wxSize(16, 16));
  button->UpdateBitmaps();
  return button;
}

void StatusBar::SetIdleText(const wxString& text) { IdleText() = text; }
const wxString& StatusBar::GetIdleText() { return IdleText(); }
void StatusBar::SetCreationText(const wxString& text) { CreationText() = text; }
void StatusBar::SetNote(const wxString& text) { Note() = text; }

void StatusBar::Tell(const wxString& text) {
  Note() = text;
  ZenaraDental::VoruzoMessage message(ZenaraDental::kMessageStatus, text, -1.0);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
}

int StatusBar::UserInputWatch::FilterEvent(wxEvent& event) {
  if (Note().empty()) return Event_Skip;
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_KEY_DOWN && type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN &&
      type != wxEVT_MIDDLE_DOWN && type != wxEVT_MOUSEWHEEL)
    return Event_Skip;
  // Only what the user does in the main window: the dialog that opened the volume is another
  // window.
  auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (!window || wxGetTopLevelParent(window) != wxGetTopLevelParent(m_bar)) return Event_Skip;
  const wxString note = Note();
  Note().clear();
  if (m_bar->GetStatusText(kTextField) == note)
    m_bar->OnMessage(kMainText, wxGetTranslation("Ready"), -1.0);
  return Event_Skip;
}

void StatusBar::OnMessage(int kind, const wxString& text, double value) {
  const bool inProgress = value >= 0.0 && value < 1.0;
  const int field = kind == kSmallText ? kSmallField : kTextField;
  // At rest, the object being drawn says so; else what the loader changed in the volume just
  // opened; else the tool that waits for the user says how it is used.
  const bool atRest = !inProgress && field == kTextField && text == wxGetTranslation("Ready");
  const wxString& wanted = atRest && !CreationText().empty() ? CreationText()
                           : atRest && !Note().empty() ? Note()
                           : atRest && !IdleText().empty() ? IdleText()
                                                           : text;
  // A message that changes nothing shown (the "Ready" that follows each object an analysis
  // brings, thousands of them) costs no repaint and no round trip to the display.
  if (!inProgress && !m_gauge->IsShown() && GetStatusText(field) == wanted) return;
  wxString shown = wanted;
  if (inProgress) {
    wxSetCursor(*wxHOURGLASS_CURSOR);
    shown += "...";
    m_gauge->SetValue(static_cast<int>(value * 100.0 + 0.5));
  } else {
    wxSetCursor(wxNullCursor);
  }
  SetStatusText(shown, field);
  m_gauge->Show(inProgress);
  Update();
  // Work done on the GUI thread (a tooth's segmentation) keeps the toolkit from painting until
  // it ends, and the bar would say "Ready" throughout: it draws its progress itself.
  if (inProgress) PaintNow(value);
}

void StatusBar::PaintNow(double progress) {
  if (!IsShownOnScreen()) return;
  wxClientDC dc(this);
  Render(dc);
  wxRect field;
  if (!GetFieldRect(kGaugeField, field) || field.width <= 4 || field.height <= 4) return;
  const wxRect track(field.x + 2, field.y + 2, field.width - 4, field.height - 4);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(60, 60, 60)));
  dc.DrawRectangle(track);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
  dc.DrawRectangle(track.x, track.y, static_cast<int>(track.width * progress), track.height);
  // What was drawn goes to the display now.
  Update();
}

void StatusBar::OnMessage(ZenaraDental::VoruzoMessage* message) {
  if (message) OnMessage(message->GetKind(), message->GetText(), message->GetValue());
}

void StatusBar::OnImplantEvent(wxCommandEvent& event) {
  // The implant library's threads only queue; the handlers run on the GUI thread.
  QueueEvent(event.Clone());
}

void StatusBar::ConnectUpdateButton(bool connect) {
  if (!m_update || connect == m_updateConnected) return;
  if (connect)
    m_update->Bind(wxEVT_BUTTON, &StatusBar::OnUpdateButton, this);
  else
    m_update->Unbind(wxEVT_BUTTON, &StatusBar::OnUpdateButton, this);
  m_updateConnected = connect;
}

void StatusBar::OnSize(wxSizeEvent& event) {
  wxRect rect;
  // Before the window manager has sized the frame the bar is a few pixels high: the gauge is
  // sized only into a field that holds it (a negative size is an error to the toolkit).
  if (GetFieldRect(kGaugeField, rect) && rect.width > 4 && rect.height > 4)
    m_gauge->SetSize(rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4);
  const struct {
    wxWindow* button;
    int field;
    bool centred;
  } places[] = {{m_update, kUpdateField, false}, {m_settings, kSettingsField, false},
                {m_about, kAboutField, true}};
  for (const auto& place : places) {
    if (!place.button || !GetFieldRect(place.field, rect)) continue;
    const wxSize size = place.button->GetSize();
    const int x = place.centred ? rect.x + (rect.width - size.x) / 2 : rect.x;
    place.button->Move(x, rect.y + (rect.height - size.y) / 2);
  }
  event.Skip();
}

void StatusBar::OnSettings(wxCommandEvent&) { AppManager::Get()->ShowPreferences(); }

void StatusBar::OnAbout(wxCommandEvent&) { AppManager::Get()->ShowAboutBox(); }

void StatusBar::OnUpdateButton(wxCommandEvent&) {
  m_updateStarted = true;
  if (AppManager::Get()->ShowImplantLibraryWizard()) ConnectUpdateButton(false);
}

void StatusBar::OnImplantProgress(wxCommandEvent& event) {
  if (!m_update) return;
  m_update->SetToolTip(wxString::Format("Processing implant libray update: %d%%", event.GetInt()));
}

void StatusBar::OnImplantUpdateAvailable(wxCommandEvent&) {
  if (!m_update) return;
  m_update->SetToolTip("Update Available");
  m_update->Show();
  ConnectUpdateButton(true);
}

void StatusBar::OnImplantStarted(wxCommandEvent&) {
  if (!m_update) return;
  m_updateStarted = true;
  m_update->Show();
  ConnectUpdateButton(false);
}

void StatusBar::OnImplantFinished(wxCommandEvent&) {
  if (!m_update || !m_updateStarted) return;
  m_update->Hide();
  ConnectUpdateButton(true);
  m_updateStarted = false;
}

}  // namespace Voruzo
