/*
 * Edits one colour set held by value in m_colorSet, apart from the library until OK. SetColorSet
 * takes the set, previews it through the host and fills the class rows; RefreshControls then fills
 * the name and flags according to the mode, so SetMode has to come before it. A change in the
 * class rows goes into m_colorSet and to the host at once, while the name and the flags stay in
 * their controls until ReadControls collects them. OK stores the result through the rendering
 * manager and asks the host for the library page; Cancel asks for that page without storing.
 */
#include "gui/colorsets/Adjustement3dMngrEdition.h"

#include <wx/artprov.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "gui/colorsets/ClassesPanel.h"
#include "gui/shell/Arts.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/StaticText.h"

namespace Voruzo {

namespace {
// The preview's containers: a bare view, without toolbars of its own.
const int kPreviewContainerOptions = 0;

wxString Dump(const ColorSetData& colorSet) { return wxString::FromUTF8(colorSet.colorSet.Dump()); }

ZediduGUIFramework::Basics::CheckBox* FlagBox(wxWindow* parent, const wxString& label) {
  auto* box = new ZediduGUIFramework::Basics::CheckBox(parent, wxID_ANY, label, wxDefaultPosition,
                                                       wxDefaultSize, 0, wxDefaultValidator,
                                                       "CheckBox");
  box->SetForegroundColour(*wxWHITE);
  return box;
}
}  // namespace

Adjustement3dMngrEdition::Adjustement3dMngrEdition(
    ZenaraDental::VoruzoGraphicalObject* graphicalObject, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  SetBackgroundColour(*wxBLACK);
  m_main = new wxBoxSizer(wxVERTICAL);
  m_title = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, _("Color set library"),
                                                       wxDefaultPosition, wxDefaultSize, 0,
                                                       "StaticText");
  m_title->SetFont(arts->GetFont());
  m_title->SetForegroundColour(arts->GetTextColour());
  m_main->Add(m_title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_main->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND | wxALL, 5);

  m_content = new wxBoxSizer(wxHORIZONTAL);
  m_left = new wxBoxSizer(wxVERTICAL);
  m_nameRow = new wxBoxSizer(wxHORIZONTAL);
  m_icon = new wxStaticBitmap(this, wxID_ANY,
                              wxArtProvider::GetBitmap("wxART_PALETTE", "wxART_OTHER_C"),
                              wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
  m_name = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "text");
  m_nameRow->Add(m_icon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_nameRow->Add(m_name, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_left->Add(m_nameRow, 0, wxEXPAND, 5);
  m_classes = new ClassesPanel(this, "ClassesPanel");
  m_classes->SetBackgroundColour(*wxBLACK);
  m_classes->SetHandler(this);
  m_classes->Reset();
  m_left->Add(m_classes, 1, wxEXPAND | wxALL, 5);
  m_favourite = FlagBox(this, _("Favorite"));
  m_default = FlagBox(this, _("Default"));
  m_left->Add(m_favourite, 0, wxALL, 5);
  m_left->Add(m_default, 0, wxALL, 5);
  m_content->Add(m_left, 1, wxEXPAND, 5);
  // Without a graphical object m_preview stays null and the left column takes the full width.
  if (graphicalObject) {
    // The preview has a canvas of its own (not the main window's shared one) and lives only as
    // long as the dialog shows it.
    m_preview = new VoruzoView3D(this, graphicalObject, kLayoutSingle3D, false,
                                 kPreviewContainerOptions, wxID_ANY, "panel");
    m_preview->ActivateView();
    // Proportion 2 against the left column's 1: of 900 pixels the preview gets about 600 and the
    // name, classes and flags about 300, borders aside.
    m_content->Add(m_preview, 2, wxEXPAND | wxALL, 5);
  }
  m_main->Add(m_content, 1, wxEXPAND, 5);
  m_main->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND | wxALL, 0);

  m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
  m_ok = new ZediduGUIFramework::Basics::Button2(this, wxID_OK, wxString(), wxDefaultSize, "Button2");
  m_cancel = new ZediduGUIFramework::Basics::Button2(this, wxID_CANCEL, wxString(), wxDefaultSize,
                                                     "Button2");
  m_buttonRow->Add(m_ok, 0, wxALL, 5);
  m_buttonRow->Add(m_cancel, 0, wxALL, 5);
  m_main->Add(m_buttonRow, 0, wxALIGN_CENTER_HORIZONTAL, 5);
  SetSizer(m_main);

  // Bound on the buttons themselves, so these handlers run before the click can travel up to the
  // dialog.
  m_ok->Bind(wxEVT_BUTTON, &Adjustement3dMngrEdition::OnOK, this);
  m_cancel->Bind(wxEVT_BUTTON, &Adjustement3dMngrEdition::OnCancel, this);
  m_name->Bind(wxEVT_TEXT, &Adjustement3dMngrEdition::OnNameChanged, this);
}

Adjustement3dMngrEdition::~Adjustement3dMngrEdition() {
  // The child controls still exist here; the window base class destroys them after this body.
  m_ok->Unbind(wxEVT_BUTTON, &Adjustement3dMngrEdition::OnOK, this);
  m_cancel->Unbind(wxEVT_BUTTON, &Adjustement3dMngrEdition::OnCancel, this);
  m_name->Unbind(wxEVT_TEXT, &Adjustement3dMngrEdition::OnNameChanged, this);
  ReleasePreview();
}

void Adjustement3dMngrEdition::ReleasePreview() {
  // Makes a second call harmless: the dialog's Run, its destructor and this page's destructor all
  // come through here.
  if (!m_preview) return;
  // The view is stopped and cut off from its graphical object while still whole, then taken out of
  // the sizer so that no layout refers to it once deleted.
  m_preview->DeactivateView();
  m_preview->SetGraphicalObject(nullptr);
  m_content->Detach(m_preview);
  delete m_preview;
  m_preview = nullptr;
}

void Adjustement3dMngrEdition::SetColorSet(const ColorSetData& colorSet) {
  m_colorSet = colorSet;
  // No host is set until the dialog has registered the page; before that the colour set is taken
  // without a preview.
  if (m_host) m_host->Preview(m_colorSet);
  // The class rows work on the adjustment form of the classes, hence the conversion here and the
  // reverse one in ReadClasses.
  ZenaraDental::VoruzoParam3DAdjustment adjustment;
  ConvertColorSetDataToAdjustment(m_colorSet, adjustment);
  m_classes->SetClasses(adjustment.m_classes);
}

void Adjustement3dMngrEdition::RefreshControls() {
  // New mode changes the colour set itself, not just the fields: the emptied key is what later
  // makes SaveColorSet add it instead of overwriting the set it was copied from.
  if (m_mode == kNewMode) {
    m_colorSet.isFavorite = true;
    m_colorSet.key.clear();
    m_name->ChangeValue(wxString());
  } else {
    m_name->ChangeValue(wxString::FromUTF8(m_colorSet.label));
  }
  // ChangeValue sends no text event, so OnNameChanged does not run and the button is set here; in
  // new mode it starts disabled until a name is typed.
  m_ok->Enable(!m_name->GetValue().empty());
  m_default->SetValue(m_colorSet.isDefault);
  m_favourite->SetValue(m_colorSet.isFavorite);
}

void Adjustement3dMngrEdition::ReadClasses() {
  ZenaraDental::VoruzoParam3DAdjustment adjustment;
  // The conversion takes a whole adjustment, while the rows supply the classes alone; defaults
  // fill the rest.
  adjustment.SetDefaults();
  m_classes->GetClasses(adjustment.m_classes);
  ColorSetData converted;
  ConvertAdjustmentToColorSetData(adjustment, converted);
  // Only the classes are copied back, so the defaults set above never reach the other values of
  // the colour set, nor its key, label or flags.
  m_colorSet.colorSet.classes = converted.colorSet.classes;
}

void Adjustement3dMngrEdition::ReadControls() {
  m_colorSet.isDefault = m_default->GetValue();
  m_colorSet.isFavorite = m_favourite->GetValue();
  m_colorSet.label = std::string(m_name->GetValue().utf8_str());
  if (m_classes) ReadClasses();
}

void Adjustement3dMngrEdition::SaveColorSet() {
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  if (!manager) return;
  // Must come before the store below, since the loop can also clear the flag of the edited set's
  // own library copy. With A as default and B edited to be the default, A and B are both written
  // as false, then B is written again as true.
  if (m_colorSet.isDefault)
    for (ColorSetData other : manager->GetColorSets(false)) {
      other.isDefault = false;
      manager->SetColorSet(other);
    }
  ColorSetData known;
  // An empty key skips the lookup and goes straight to adding; a key the manager does not know is
  // added too. The data fetched into known is not used further.
  if (!m_colorSet.key.empty() && manager->GetColorSetData(m_colorSet.key, known)) {
    if (manager->SetColorSet(m_colorSet))
      wxLogMessage("Success in SetColorSet: %s", Dump(m_colorSet));
    else
      wxLogMessage("Fail in SetColorSet: %s", Dump(m_colorSet));
  } else {
    if (manager->AddColorSet(m_colorSet))
      wxLogMessage("Success in AddColorSet: %s", Dump(m_colorSet));
    else
      wxLogMessage("Fail in AddColorSet: %s", Dump(m_colorSet));
  }
  // One Save after all the stores, so the cleared flags and the colour set are written together.
  manager->Save();
}

void Adjustement3dMngrEdition::OnOK(wxCommandEvent&) {
  // The click stops here: the dialog's own OK would end it.
  ReadControls();
  // Saved before the page changes, because showing the library reads its entries from the manager
  // again.
  SaveColorSet();
  if (m_host) m_host->Execute(Adjustement3d::IHost::kShowSelection);
}

// The edited values stay in m_colorSet unsaved, until the next SetColorSet replaces them. The
// click is not skipped, so it does not end the dialog as a cancel.
void Adjustement3dMngrEdition::OnCancel(wxCommandEvent&) {
  if (m_host) m_host->Execute(Adjustement3d::IHost::kShowSelection);
}

void Adjustement3dMngrEdition::OnNameChanged(wxCommandEvent& event) {
  // Keeps a colour set without a name from being confirmed; a name of spaces alone counts as a
  // name.
  m_ok->Enable(!m_name->GetValue().empty());
  event.Skip();
}

// The argument is ignored: the preview follows a slider during the drag as well as at its end. The
// colour set sent still has the name and flags of the last read, not those now in the controls.
void Adjustement3dMngrEdition::OnClassesChanged(bool) {
  ReadClasses();
  if (m_host) m_host->Preview(m_colorSet);
}

}  // namespace Voruzo
