/*
 * Shows the progress of the implant manager's work as a line of text and a gauge. Notifications
 * enter through OnImplantEvent, which queues a copy to the panel itself; the handlers bound in the
 * constructor then run from the event loop, so the controls are touched on the GUI thread.
 * Progress events carry the text and the percentage together, and the finished event switches the
 * parent panel back to its list.
 */
#include "implantgui/ImplantLibraryStatut.h"

#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/program/ProgramEvents.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "widgets/basics/StaticText.h"

namespace {
wxFont BoldTahoma() {
  return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");
}
}  // namespace

wxImplantLibraryStatut::wxImplantLibraryStatut(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel") {
  SetBackgroundColour(*wxBLACK);
  m_main = new wxBoxSizer(wxVERTICAL);
  m_title = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY,
                                                        _("Implant Library Loading ..."),
                                                        wxDefaultPosition, wxDefaultSize,
                                                        wxALIGN_CENTRE);
  m_title->SetFont(BoldTahoma());
  m_title->SetForegroundColour(*wxWHITE);
  m_main->Add(m_title, 0, wxALL | wxEXPAND, 5);
  auto* separator = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL,
                                "panel");
  separator->SetBackgroundColour(wxColour(114, 114, 114));
  m_main->Add(separator, 0, wxALL | wxEXPAND, 0);

  m_inner = new wxBoxSizer(wxVERTICAL);
  // This spacer and the one after the gauge share the spare height equally, which keeps the text
  // and the gauge vertically centred.
  m_inner->AddStretchSpacer();
  // Without wxST_NO_AUTORESIZE the label would shrink to each new text and lose its centring
  // across the page.
  m_status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
  m_status->SetFont(BoldTahoma());
  m_status->SetForegroundColour(*wxWHITE);
  m_inner->Add(m_status, 0, wxALL | wxEXPAND, 5);
  m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 16), wxGA_HORIZONTAL,
                        wxDefaultValidator, "gauge");
  m_gauge->SetBackgroundColour(*wxBLACK);
  m_inner->Add(m_gauge, 0, wxALL | wxEXPAND | wxFIXED_MINSIZE, 5);
  m_inner->AddStretchSpacer();
  m_main->Add(m_inner, 1, wxALL | wxEXPAND, 5);
  SetSizer(m_main);

  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, &wxImplantLibraryStatut::OnProgress, this);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED, &wxImplantLibraryStatut::OnFinished, this);
  // These two are handled without Skip, so they end here instead of travelling up to the parent
  // windows as command events do.
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED, &wxImplantLibraryStatut::OnIgnored, this);
  Bind(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE, &wxImplantLibraryStatut::OnIgnored, this);
}

wxImplantLibraryStatut::~wxImplantLibraryStatut() {
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, &wxImplantLibraryStatut::OnProgress, this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED, &wxImplantLibraryStatut::OnFinished, this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED, &wxImplantLibraryStatut::OnIgnored, this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE, &wxImplantLibraryStatut::OnIgnored, this);
}

// Returns without waiting for the display; wxQueueEvent takes ownership of the clone.
void wxImplantLibraryStatut::OnImplantEvent(wxCommandEvent& event) {
  // Clone keeps the text as a deep copy: the posted event crosses threads.
  wxQueueEvent(this, event.Clone());
}

void wxImplantLibraryStatut::SetStatusText(const wxString& text) {
  m_status->SetLabel(text);
  // Repaints at once instead of waiting for the next paint event.
  Update();
}

void wxImplantLibraryStatut::SetProgress(double percent) {
  m_lastProgress = percent;
  if (m_gauge) {
    // The gauge runs from 0 to 100 in whole steps: 45.9 shows as 45, while m_lastProgress keeps
    // the fraction.
    m_gauge->SetValue(static_cast<int>(percent));
    m_gauge->Refresh();
  }
  Update();
}


void wxImplantLibraryStatut::OnProgress(wxCommandEvent& event) {
  SetStatusText(event.GetString());
  SetProgress(event.GetInt());
}

void wxImplantLibraryStatut::OnFinished(wxCommandEvent&) {
  // Mode 1 is wxImplantPanel::kList. Under any other kind of parent the event has no effect.
  if (auto* panel = dynamic_cast<wxImplantPanel*>(GetParent())) panel->SetMode(1);
}
