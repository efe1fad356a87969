/*
 * Builds the frame that the column's panels share: a title row on top of a vertical sizer, to
 * which derived panels append their body. For a folding panel it adds the toggle and binds its
 * click to the virtual OnCollapse.
 */
#include "gui/tools/ToolBase.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "appcore/messages/MessageBoxHook.h"
#include "gui/shell/Arts.h"
#include "gui/tools/IToolNotificationHandler.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/ToggleButton.h"

namespace VoruzoDesign {

ToolBase::ToolBase(wxWindow* parent, const wxString& title, bool collapsible)
    : ZediduGUIFramework::Basics::Panel(parent, wxTAB_TRAVERSAL, "Panel") {
  const Arts* arts = Arts::GetInstance();
  SetBackgroundImage(arts->GetBlackPanel());
  SetBackgroundMode(BGMODE_IMAGE);

  m_mainSizer = new wxBoxSizer(wxVERTICAL);
  m_titleSizer = new wxBoxSizer(wxHORIZONTAL);
  m_title = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, title, wxDefaultPosition,
                                                       wxDefaultSize, 0, "StaticText");
  m_title->SetFont(arts->GetFont());
  m_title->SetForegroundColour(arts->GetTextColour());
  m_titleSizer->Add(m_title, 1, wxEXPAND | wxLEFT, 3);

  // When the panel does not fold, m_collapse stays null, so code that uses it has to test it
  // first.
  if (collapsible) {
    m_collapse = new ZediduGUIFramework::Basics::ToggleButton(this, wxID_ANY, "-", wxDefaultPosition,
                                                              wxSize(16, 16), 0, wxDefaultValidator, "check");
    // The title takes the rest of the row, so the toggle stays at the right edge (a horizontal
    // row takes no horizontal alignment of its own).
    m_titleSizer->Add(m_collapse, 0, wxALL, 0);
    m_collapse->m_bitmapNormal = OtherArt("wxART_COLLAPSEN");
    m_collapse->UpdateBitmaps();
    m_collapse->m_bitmapHover = OtherArt("wxART_COLLAPSEH");
    m_collapse->UpdateBitmaps();
    m_collapse->m_bitmapSelected = OtherArt("wxART_COLLAPSES");
    m_collapse->UpdateBitmaps();
    // Through the member pointer the call is virtual: a derived panel's override answers.
    Bind(wxEVT_TOGGLEBUTTON, &ToolBase::OnCollapse, this, m_collapse->GetId());
  }
  // Proportion 0 keeps the title row at its own height while whatever a derived panel adds below
  // shares the rest.
  m_mainSizer->Add(m_titleSizer, 0, wxEXPAND | wxALL, 2);
  SetSizer(m_mainSizer);
  Layout();
}

// The toggle is a child window that the base class deletes later, so its id can still be read
// here.
ToolBase::~ToolBase() {
  if (m_collapse) Unbind(wxEVT_TOGGLEBUTTON, &ToolBase::OnCollapse, this, m_collapse->GetId());
}

void ToolBase::OnCollapse(wxCommandEvent&) {
  ZenaraDental::ShowMessageBox("ToolBase::OnCollapse", "ToolBase::OnCollapse", wxOK);
}

// The handler is set after construction, so a call made from a derived constructor reaches nobody.
void ToolBase::NotifySizeChanged() {
  if (m_toolNotificationHandler) m_toolNotificationHandler->OnToolSizeChanged();
}

}  // namespace VoruzoDesign
