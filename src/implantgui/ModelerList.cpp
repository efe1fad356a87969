/*
 * Builds a list of template rows, each with its own 3D preview, and keeps the link between
 * template names and row indexes. AddTemplate fills a new row, has its preview built, and only
 * then adds it to the list and the map. Clicks land in a row's preview, so the row turns them into
 * mouse events of its own. The validator copies the selected name between a bound string and the
 * list.
 */
#include "implantgui/ModelerList.h"

#include <wx/sizer.h>

#include "implantgui/ImplantGuiEvents.h"
#include "implantgui/ImplantRenderPanel.h"

using ZediduGUIFramework::Advanced::PanelList;
using ZediduGUIFramework::Advanced::PanelListItem;

// --- one row -----------------------------------------------------------------------------------

ModelerListItem::ModelerListItem(wxWindow* parent, const wxSize& size, bool listVertical,
                                 const wxString& name)
    : PanelListItem(parent, size, name) {
  auto* sizer = new wxBoxSizer(listVertical ? wxHORIZONTAL : wxVERTICAL);
  m_preview = new wxImplantRenderGDI3d(this, size, "panel");
  // Leaves room for the one pixel border on each side: a row of 100 gets a preview of 98.
  m_preview->SetMinSize(wxSize(size.x - 2, size.y - 2));
  // A thumbnail draws the template as one surface.
  m_preview->SetBuildFlag(false);
  sizer->Add(m_preview, 1, wxALL, 1);
  SetSizer(sizer);
  m_preview->Bind(wxEVT_IMPLANT_PREVIEW_DCLICK, &ModelerListItem::OnPreviewDoubleClick, this);
  m_preview->Bind(wxEVT_IMPLANT_PREVIEW_LEFT_UP, &ModelerListItem::OnPreviewLeftUp, this);
  m_preview->Bind(wxEVT_IMPLANT_PREVIEW_LEFT_DOWN, &ModelerListItem::OnPreviewLeftDown, this);
}

// The preview is a child window and outlives this body, so its handlers are detached before the
// row they point to is gone.
ModelerListItem::~ModelerListItem() {
  m_preview->Unbind(wxEVT_IMPLANT_PREVIEW_DCLICK, &ModelerListItem::OnPreviewDoubleClick, this);
  m_preview->Unbind(wxEVT_IMPLANT_PREVIEW_LEFT_UP, &ModelerListItem::OnPreviewLeftUp, this);
  m_preview->Unbind(wxEVT_IMPLANT_PREVIEW_LEFT_DOWN, &ModelerListItem::OnPreviewLeftDown, this);
}

// Without Skip the event counts as handled and ends here.
void ModelerListItem::OnPreviewDoubleClick(wxCommandEvent&) {}

// The event carries the row's id and object, so a receiver sees the row and not the preview as its
// source. AddPendingEvent queues a copy, which is why a local event will do. No mouse position is
// filled in.
void ModelerListItem::PostMouse(wxEventType type) {
  wxMouseEvent mouse(type);
  mouse.SetId(GetId());
  mouse.SetEventObject(this);
  GetEventHandler()->AddPendingEvent(mouse);
}

void ModelerListItem::OnPreviewLeftUp(wxCommandEvent& event) {
  PostMouse(wxEVT_LEFT_UP);
  event.Skip();
}

void ModelerListItem::OnPreviewLeftDown(wxCommandEvent& event) {
  PostMouse(wxEVT_LEFT_DOWN);
  event.Skip();
}

void ModelerListItem::SetColour(const wxColour& colour) {
  if (!m_preview) return;
  m_preview->SetColour(colour.Red(), colour.Green(), colour.Blue());
}

void ModelerListItem::SetDimensions(double length, double apicalDiameter, double diameter) {
  if (!m_preview) return;
  ImplantModelValues& values = m_preview->Values();
  // The values are written straight into the preview, past the comparison in its SetModel, so the
  // change has to be found here before they are overwritten.
  const bool changed = values.length.IsUnset() || values.apicalDiameter.IsUnset() ||
                       values.diameter.IsUnset() || values.length.GetValue() != length ||
                       values.apicalDiameter.GetValue() != apicalDiameter ||
                       values.diameter.GetValue() != diameter;
  values.length = length;
  values.apicalDiameter = apicalDiameter;
  values.diameter = diameter;
  if (changed) m_preview->SetDimensionsChanged();
}

void ModelerListItem::SetTemplateName(const wxString& name) {
  if (m_preview) m_preview->SetTemplate(name);
}

void ModelerListItem::GetTemplateName(wxString& out) {
  if (m_preview) out = m_preview->GetTemplate();
}

void ModelerListItem::UpdatePreview() {
  if (m_preview) m_preview->UpdateModel();
}

void ModelerListItem::SetManager(ZenaraDental::InterfaceManager* manager) {
  if (m_preview) m_preview->SetManager(manager);
}

// --- the list ----------------------------------------------------------------------------------

ModelerList::ModelerList(wxWindowID id, wxWindow* parent, int orientation, const wxSize& size,
                         const wxString& name)
    : PanelList(parent, id, orientation, size, 0, name),
      m_rowSize(size),
      m_orientation(orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL) {}

ModelerList::~ModelerList() { m_names.Clear(); }

bool ModelerList::AddTemplate(const wxString& name, const wxColour& colour, double length,
                              double apicalDiameter, double diameter) {
  // Rows are square, with the side taken across the list: a vertical list of 120 by 600 gets rows
  // of 120 by 120.
  const int side = m_orientation == wxVERTICAL ? m_rowSize.x : m_rowSize.y;
  // Made in the list's inner panel, where the list keeps its rows (a GL canvas is never moved).
  auto* row = new ModelerListItem(GetInnerPanel(), wxSize(side, side), m_orientation == wxVERTICAL,
                                  "ListItem");
  row->SetColour(colour);
  row->SetTemplateName(name);
  row->SetDimensions(length, apicalDiameter, diameter);
  // Has to precede UpdatePreview, which builds through the manager.
  row->SetManager(m_manager);
  row->UpdatePreview();
  AddItem(row);
  // The index is read from the count, so AddItem has to come first: with four rows in the list the
  // new one is 3.
  m_names.Insert(name.ToStdWstring(), GetItemCount() - 1);
  return true;
}

bool ModelerList::AddTemplateWithDefaults(const wxString& name) {
  return AddTemplate(name, m_colour, m_defaultLength, m_defaultApicalDiameter, m_defaultDiameter);
}

// The output is emptied first, so it is empty whenever the result is false.
bool ModelerList::GetSelectedTemplate(wxString& out) {
  out.clear();
  const int row = GetSelection();
  if (row < 0) return false;
  std::wstring name;
  if (!m_names.FindKey(row, name)) return false;
  out = wxString(name);
  return true;
}

// A name added more than once selects the first row the map returns. For an unknown name -1 goes
// to SelectItem and the result is false.
bool ModelerList::SelectTemplate(const wxString& name) {
  int row = -1;
  const std::vector<int> rows = m_names.Values(name.ToStdWstring());
  const bool found = !rows.empty();
  if (found) row = rows.front();
  SelectItem(row);
  if (PanelListItem* item = GetItem(row)) EnsureVisible(item);
  return found;
}

// Rows with a surface are redrawn at once. m_colour is not touched, so rows added later with the
// defaults keep the old colour.
void ModelerList::SetRowsColour(const wxColour& colour) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (auto* row = dynamic_cast<ModelerListItem*>(GetItem(i))) row->SetColour(colour);
}

// Kept for rows added later as well as passed to the present ones; it does not redraw them.
void ModelerList::SetManager(ZenaraDental::InterfaceManager* manager) {
  m_manager = manager;
  for (int i = 0; i < GetItemCount(); ++i)
    if (auto* row = dynamic_cast<ModelerListItem*>(GetItem(i))) row->SetManager(manager);
}

// --- the validator -----------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wxModelerValidator, wxValidator);

bool wxModelerValidator::Validate(wxWindow*) {
  return dynamic_cast<ModelerList*>(GetWindow()) != nullptr;
}

// Fails only without a bound string or a list; a name the list does not hold still returns true.
bool wxModelerValidator::TransferToWindow() {
  auto* list = dynamic_cast<ModelerList*>(GetWindow());
  if (!m_value || !list) return false;
  list->SelectTemplate(*m_value);
  return true;
}

// With no row selected the bound string becomes empty.
bool wxModelerValidator::TransferFromWindow() {
  if (auto* list = dynamic_cast<ModelerList*>(GetWindow())) {
    wxString selected;
    list->GetSelectedTemplate(selected);
    if (m_value) *m_value = selected;
  }
  return true;
}
