/*
 * Stacks the class rows in a column and turns what happens in them into one call to the handler,
 * with a flag telling a finished change from a drag still under way. No row exists until Reset or
 * AddRow is called, and the handler is optional. The rows hold the current values: SetClasses
 * pushes them in, GetClasses collects them again in row order.
 */
#include "gui/colorsets/ClassesPanel.h"

#include <wx/clrpicker.h>
#include <wx/sizer.h>

#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "gui/colorsets/Adjustement3dInterfaces.h"
#include "gui/colorsets/ClassesPanelItem.h"

namespace Voruzo {

ClassesPanel::ClassesPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name) {
  m_sizer = new wxBoxSizer(wxVERTICAL);
  m_sizer->Add(3, 3, 0, wxEXPAND | wxALL, 3);
  SetSizer(m_sizer);
  // The rows let their events go on, so the panel hears every row.
  Bind(wxEVT_SCROLL_CHANGED, &ClassesPanel::OnScroll, this);
  Bind(wxEVT_SCROLL_THUMBTRACK, &ClassesPanel::OnScroll, this);
  Bind(wxEVT_COLOURPICKER_CHANGED, &ClassesPanel::OnColour, this);
}

ClassesPanel::~ClassesPanel() {
  Unbind(wxEVT_SCROLL_CHANGED, &ClassesPanel::OnScroll, this);
  Unbind(wxEVT_SCROLL_THUMBTRACK, &ClassesPanel::OnScroll, this);
  Unbind(wxEVT_COLOURPICKER_CHANGED, &ClassesPanel::OnColour, this);
}

void ClassesPanel::Reset() {
  // Clear(true) destroys the row windows too, so the pointers in m_rows are dropped right after
  // it.
  m_sizer->Clear(true);
  m_rows.clear();
  m_sizer->Add(3, 3, 0, wxEXPAND | wxALL, 3);
  for (int i = 0; i < kRowCount; ++i) AddRow();
}

void ClassesPanel::AddRow() {
  auto* row = new ClassesPanelItem(this, "ClassesPanelItem");
  // A new row shows its own starting values: opacity 0, a white swatch.
  row->SetOpacity(row->GetOpacity());
  row->SetColour(row->GetColour());
  // The 3-pixel spacer stays last: with it alone the count is 1 and the row goes in at 0, the next
  // one at 1.
  m_sizer->Insert(m_sizer->GetItemCount() - 1, row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 3);
  m_rows.push_back(row);
}

void ClassesPanel::SetClasses(const std::vector<ZenaraDental::TissueClassEntry>& classes) {
  if (classes.size() != m_rows.size()) return;
  for (size_t i = 0; i < classes.size(); ++i) m_rows[i]->SetClass(classes[i]);
}

void ClassesPanel::GetClasses(std::vector<ZenaraDental::TissueClassEntry>& classes) const {
  classes.clear();
  for (const ClassesPanelItem* row : m_rows) {
    ZenaraDental::TissueClassEntry record;
    row->GetClass(record);
    classes.push_back(record);
  }
}

void ClassesPanel::OnScroll(wxScrollEvent& event) {
  // False while the thumb is dragged, true once it settles. The row has already stored the new
  // opacity, so the handler can call GetClasses.
  if (m_handler) m_handler->OnClassesChanged(event.GetEventType() == wxEVT_SCROLL_CHANGED);
}

void ClassesPanel::OnColour(wxColourPickerEvent&) {
  if (m_handler) m_handler->OnClassesChanged(true);
}

}  // namespace Voruzo
