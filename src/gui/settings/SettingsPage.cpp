/*
 * Holds what the preferences pages share: creating a page by kind, and loading, saving and
 * resetting the one setting it edits. A derived page makes that setting with MakeEditedParameter;
 * until then the load and save methods return false and the memento methods do nothing. A
 * successful SaveParameter calls the page's FireEvent, which can use Broadcast to send the setting
 * through the mediator. Mementos are the same setting stored under another suffix, without a
 * broadcast. The length unit travels separately, through SetParameter.
 */
#include "gui/settings/SettingsPage.h"

#include <wx/artprov.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/VoruzoParameter.h"
#include "gui/settings/SettingsPage3DScene.h"
#include "gui/settings/SettingsPageAdvance.h"
#include "gui/settings/SettingsPageApplication.h"
#include "gui/settings/SettingsPageColours.h"
#include "gui/settings/SettingsPageExport.h"
#include "gui/settings/SettingsPageMPR.h"
#include "gui/settings/SettingsPageTemplates.h"
#include "gui/settings/SettingsPageUnits.h"
#include "gui/settings/SettingsPageViewOrientation.h"
#include "widgets/basics/Button.h"

// Saving, loading and removing a memento must use the same suffix, which also keeps the copy apart
// from the live setting.
const char VoruzoSettingsPage::kMementoSuffix[] = "/Memento";

VoruzoSettingsPage::VoruzoSettingsPage() { CommonSetUp(); }

VoruzoSettingsPage::VoruzoSettingsPage(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                       const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, position, size, style, name) {
  CommonSetUp();
}

VoruzoSettingsPage::~VoruzoSettingsPage() = default;

// Second step after the default constructor, which ran CommonSetUp with no native window behind
// it; the set-up is repeated now that the window exists.
bool VoruzoSettingsPage::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                const wxSize& size, long style, const wxString& name) {
  if (!wxPanel::Create(parent, id, position, size, style, name)) return false;
  CommonSetUp();
  return true;
}

// Runs inside the base constructor, when the derived page does not exist yet, so it must not call
// UpdateControls or any other of the pure virtual methods.
void VoruzoSettingsPage::CommonSetUp() {
  m_units.Load(wxString());
  SetBackgroundColour(wxColour(0, 0, 0));
  SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxString(),
                 wxFONTENCODING_DEFAULT));
  SetForegroundColour(wxColour(255, 255, 255));
}

// The pages are made as children of the dialog, which therefore owns them; the caller gets a plain
// pointer that it must not delete.
VoruzoSettingsPage* VoruzoSettingsPage::CreatePage(wxWindow* dialog, wxWindowID id, int kind) {
  const wxPoint p = wxDefaultPosition;
  const wxSize s = wxDefaultSize;
  const long style = wxTAB_TRAVERSAL;
  switch (kind) {
    case kColours:
      return new VoruzoSettingsPageColours(dialog, id, p, s, style, "VoruzoSettingsPageColours");
    case kUnits:
      return new VoruzoSettingsPageUnits(dialog, id, p, s, style, "VoruzoSettingsPageUnit");
    case kTemplates:
      return new VoruzoSettingsPageTemplates(dialog, id, p, s, style, "VoruzoSettingsPageTemplates");
    case kMPR: {
      auto* page = new VoruzoSettingsPageMPR();
      // This page is made in two steps. If Create fails it is deleted here, since the caller sees
      // only null and could not free it.
      if (!page->Create(dialog, id, p, s, style, "VoruzoSettingsPageMPR")) {
        delete page;
        return nullptr;
      }
      return page;
    }
    case k3DScene:
      return new VoruzoSettingsPage3DScene(dialog, id, p, s, style, "VoruzoSettingsPage3DScene");
    case kAdvance:
      return new VoruzoSettingsPageAdvance(dialog, id, p, s, style, "VoruzoSettingsPageAdvance");
    case kExport:
      return new VoruzoSettingsPageExport(dialog, id, p, s, style, "VoruzoSettingsPageExport");
    case kApplication:
      return new VoruzoSettingsPageApplication(dialog, id, p, s, style,
                                               "VoruzoSettingsPageApplication");
    case kViewOrientation:
      return new VoruzoSettingsPageViewOrientation(dialog, id, p, s, style,
                                                   "VoruzoSettingsPagevieworientation");
    default:
      return nullptr;
  }
}

// Changes the setting only; the controls show the new values once UpdateControls is called.
bool VoruzoSettingsPage::LoadParameter(const wxString& suffix) {
  return m_parameter ? m_parameter->Load(suffix) : false;
}

bool VoruzoSettingsPage::SaveParameter(const wxString& suffix) {
  if (!m_parameter) return false;
  const bool saved = m_parameter->Save(suffix);
  // Fired only after a successful write, so receivers are not told of a value that was not stored.
  if (saved) FireEvent();
  return saved;
}

// Calls the setting's Save directly rather than SaveParameter: taking a copy is no change and must
// not be broadcast.
void VoruzoSettingsPage::SaveMemento() {
  if (m_parameter) m_parameter->Save(kMementoSuffix);
}

// Brings the copy back into the edited setting in memory only; the live configuration follows when
// the caller saves, as the dialog's Cancel does.
void VoruzoSettingsPage::LoadMemento() {
  if (m_parameter) m_parameter->Load(kMementoSuffix);
}

void VoruzoSettingsPage::RemoveMemento() {
  if (m_parameter) m_parameter->RemoveFromConfig(kMementoSuffix);
}

// Only the unit is compared, so handing over the same one costs nothing. The new unit is stored
// before OnUnitsChanged, so that a page can read it from GetUnits there.
void VoruzoSettingsPage::SetParameter(const ZenaraDental::VoruzoParamUnits& units) {
  if (units.GetUnit() == m_units.GetUnit()) return;
  m_units = units;
  OnUnitsChanged();
}

wxBoxSizer* VoruzoSettingsPage::CreateResetSizer() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* reset = new ZediduGUIFramework::Basics::Button(this, 0, _("Reset"), wxDefaultPosition,
                                                       wxDefaultSize, 0, wxDefaultValidator, "Button");
  reset->m_bitmapNormal = wxArtProvider::GetBitmap("wxART_RESETN", "wxART_OTHER_C");
  reset->m_bitmapHover = wxArtProvider::GetBitmap("wxART_RESETH", "wxART_OTHER_C");
  // There is no separate picture for the disabled state; it shares the hover one.
  reset->m_bitmapDisabled = reset->m_bitmapHover;
  reset->UpdateBitmaps();
  reset->SetToolTip(_("Reset"));
  // Bound on the button itself: the pages' own controls reuse small ids.
  reset->Bind(wxEVT_BUTTON, &VoruzoSettingsPage::OnReset, this);
  sizer->Add(reset, 0, wxFIXED_MINSIZE | wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
  return sizer;
}

void VoruzoSettingsPage::Broadcast(const char* className, int code) {
  wxLogMessage("%s::FireEvent", className);
  // The page keeps ownership of the setting, and the pointer is null if no setting was made.
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, code, m_parameter.get());
}

// Resets the edited setting and the controls but saves and broadcasts nothing: the defaults take
// effect with OK or Apply, and Cancel still restores the memento.
void VoruzoSettingsPage::OnReset(wxCommandEvent&) {
  if (m_parameter) m_parameter->SetDefaults();
  UpdateControls();
}
