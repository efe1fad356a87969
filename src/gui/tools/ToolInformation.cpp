/*
 * Switches one strip between two states: the patient's name when a volume file is known, an open
 * button when it is not. OnMedicalObject and OnContext store the two file names as notifications
 * arrive, and ShowVolumeState derives what is visible from the volume file alone. Both buttons end
 * in OnInformation, which hands both stored names to the patient dialog.
 */
#include "gui/tools/ToolInformation.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamContext.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"

namespace Voruzo {

ToolInformation::ToolInformation(wxWindow* parent)
    : ZediduGUIFramework::Basics::Panel(parent, wxTAB_TRAVERSAL, "Panel") {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  SetBackgroundColour(arts->GetPanelColour());
  SetBackgroundImage(arts->GetBlackPanel());
  SetBackgroundMode(BGMODE_IMAGE);

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  m_name = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                      wxDefaultSize, 0, "StaticText");
  m_name->SetFont(arts->GetFont());
  m_name->SetForegroundColour(arts->GetTextColour());
  m_name->SetBackgroundColour(*wxBLACK);
  sizer->Add(m_name, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // A program started without a volume, or whose start dialog was cancelled, says here how to
  // open one.
  m_open = new ZediduGUIFramework::Basics::Button2(this, wxID_ANY, _("Open a volume..."), wxSize(-1, 24),
                                                  "Button2");
  m_open->SetToolTip(_("Choose the DICOM series or volume file to open"));
  sizer->Add(m_open, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);

  m_button = new ZediduGUIFramework::Basics::Button(this, wxID_ANY, "+", wxDefaultPosition, wxSize(16, 16), 0,
                                                    wxDefaultValidator, "Button");
  const wxBitmap icon = wxArtProvider::GetBitmap("wxART_INFORMATIONPLUS", "wxART_OTHER_C");
  m_button->m_bitmapNormal = icon;
  m_button->m_bitmapHover = icon;
  m_button->m_bitmapDisabled = icon;
  m_button->UpdateBitmaps();
  m_button->SetToolTip(_("Displays patient information and analysis"));
  sizer->Add(m_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  SetSizer(sizer);
  // The volume file name is still empty, so the strip starts with the open button. Both controls
  // and the sizer must exist before this call.
  ShowVolumeState();
  m_button->Bind(wxEVT_BUTTON, &ToolInformation::OnInformation, this);
  m_open->Bind(wxEVT_BUTTON, &ToolInformation::OnInformation, this);
}

ToolInformation::~ToolInformation() {
  m_button->Unbind(wxEVT_BUTTON, &ToolInformation::OnInformation, this);
  m_open->Unbind(wxEVT_BUTTON, &ToolInformation::OnInformation, this);
}

// The sizer leaves hidden controls out, so Layout is needed after each switch to give the visible
// one the free width.
void ToolInformation::ShowVolumeState() {
  const bool loaded = m_volumeFile.IsOk();
  m_name->Show(loaded);
  m_open->Show(!loaded);
  Layout();
  Refresh();
}

void ToolInformation::OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* object, bool) {
  // A null object and one whose key is not in the registry are treated alike: as no volume.
  const VoruzoMedicalObject* registered = object ? FindMedicalObject(object->m_key) : nullptr;
  if (registered) {
    m_volumeFile = object->m_file;
    m_name->SetLabel(GetMedicalObjectInfo(*registered).texts[MedicalObjectInfo::kPatient]);
  } else {
    // An empty wxFileName fails IsOk, and that alone brings the open button back.
    m_volumeFile.Clear();
    m_name->SetLabel(wxEmptyString);
  }
  ShowVolumeState();
}

void ToolInformation::OnContext(const ZenaraDental::VoruzoParamContext* context, bool) {
  // A null context leaves the previous file name in place.
  if (context) m_contextFile = context->GetFile();
}

void ToolInformation::OnInformation(wxCommandEvent&) {
  wxBusyCursor busy;
  // The names are passed as they stand. Before the first volume the first one is empty.
  AppManager::Get()->ShowPatientDialog(m_volumeFile, m_contextFile);
}

}  // namespace Voruzo
