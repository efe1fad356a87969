/*
 * Hosts the slicing panel in a modal dialog and connects it with the Reset, Cancel and OK buttons.
 * The constructor makes the dialog the panel's host, and OnSlicingChanged then enables or disables
 * OK. OK prints through the panel and Reset resets it; each button handler skips its event so that
 * further handlers still see it. The destructor withdraws the host before the child windows go.
 */
#include "gui/dialogs/SlicingDialog.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include "gui/shell/Arts.h"
#include "gui/slicing/SlicingPanel.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"

namespace Voruzo {

SlicingDialog::SlicingDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : ModalDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                  ZediduGUIFramework::Advanced::MODALDIALOG_NO_COVER, name) {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  SetBackgroundImage(arts->GetBlackPanel());
  SetSizeHints(-1, -1, -1, -1);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* caption = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, title, wxDefaultPosition,
                                                             wxDefaultSize, wxALIGN_CENTRE,
                                                             "StaticText");
  caption->SetFont(arts->GetFont());
  caption->SetForegroundColour(arts->GetTextColour());
  sizer->Add(caption, 0, wxEXPAND | wxALL, 5);
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND);
  m_panel = new VoruzoCore::SlicingTool::SlicingPanel(this, wxID_ANY, wxDefaultPosition,
                                                      wxDefaultSize, wxTAB_TRAVERSAL,
                                                      "SlicingPanel");
  m_panel->SetHost(this);
  sizer->Add(m_panel, 1, wxEXPAND | wxALL, 5);
  sizer->Add(VoruzoDesign::CreateSeparator(this), 0, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->SetMinSize(-1, 50);
  auto add = [&](wxWindowID id, const wxString& label) {
    auto* b = new ZediduGUIFramework::Basics::Button2(this, id, label, wxSize(-1, 32), "Button2");
    buttons->Add(b, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return b;
  };
  m_reset = add(wxID_ANY, _("Reset"));
  m_cancel = add(wxID_CANCEL, wxEmptyString);
  m_ok = add(wxID_OK, wxEmptyString);
  m_ok->Disable();
  sizer->Add(buttons, 0, wxALL | wxALIGN_CENTER, 5);
  SetSizer(sizer);
  Bind(wxEVT_BUTTON, &SlicingDialog::OnOK, this, wxID_OK);
  Bind(wxEVT_BUTTON, &SlicingDialog::OnCancel, this, wxID_CANCEL);
  // Reset was created with wxID_ANY, so its real id is known only from the button itself, and this
  // Bind has to follow its creation.
  Bind(wxEVT_BUTTON, &SlicingDialog::OnReset, this, m_reset->GetId());
}

SlicingDialog::~SlicingDialog() {
  // The panel's manager must not tell a host that is being destroyed.
  if (m_panel) m_panel->SetHost(nullptr);
}

// m_ok is still null between SetHost and the creation of the buttons, so a notice arriving in that
// time is dropped here.
void SlicingDialog::EnableOK(bool enable) {
  if (m_ok) m_ok->Enable(enable);
}

void SlicingDialog::OnOK(wxCommandEvent& event) {
  {
    // The inner block restores the cursor as soon as Print returns, before the skipped event
    // reaches further handlers.
    wxBusyCursor busy;
    m_panel->Print();
  }
  event.Skip();
}

void SlicingDialog::OnCancel(wxCommandEvent& event) { event.Skip(); }

void SlicingDialog::OnReset(wxCommandEvent& event) {
  m_panel->Reset();
  event.Skip();
}

}  // namespace Voruzo
