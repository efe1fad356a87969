/*
 * Builds one row of an objects list and turns clicks on its controls into requests about the
 * object named by m_id and m_type. The requests go to m_requestHandler through free functions;
 * after a change of visibility or colour the row also calls m_changedByUser, so that its owner can
 * keep the new state. SetColour and UpdateTypeIcon work the other way and bring the controls in
 * line with the object. Derived rows put a control of their own where the stretch spacer stands.
 */
#include "gui/tools/ListItem.h"

#include <wx/artprov.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/tglbtn.h>

#include "appcore/mediator/VoruzoMediator.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"
#include "gui/shell/Arts.h"

namespace Voruzo {

namespace {

struct TypeIconRow {
  int type;
  const char* artId;
};
// Types are compared as whole numbers, not as bit flags, so each type needs an entry of its own.
const TypeIconRow kTypeIcons[] = {
    {257, "wxART_TYPEMEASURE"}, {258, "wxART_TYPEPOLYLINE"}, {260, "wxART_TYPEANGLE"},
    {1024, "wxART_TYPEARCH"},   {2049, "wxART_TYPEIMPLANT"}, {4096, "wxART_TYPECANAL"},
    {8192, "wxART_TYPESEGMENTATION"},
};
}  // namespace

const char* ListItem::TypeIconArtId(int type) {
  for (const TypeIconRow& row : kTypeIcons)
    if (row.type == type) return row.artId;
  // A type without an entry gets the measure icon: the initial m_type of 8193 is not 8192, so it
  // ends here.
  return "wxART_TYPEMEASURE";
}

ListItem::ListItem(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* requestHandler,
                   const wxString& name)
    : PanelListItem(parent, wxDefaultSize, name), m_requestHandler(requestHandler) {
  // The private builder is called directly because a virtual call from a constructor does not
  // reach a derived class.
  BuildListItemRow();
}

ListItem::~ListItem() {
  // The controls still exist at this point, as wxWidgets deletes child windows in the base
  // window's destructor, after this body.
  if (m_remove) m_remove->Unbind(wxEVT_BUTTON, &ListItem::OnRemove, this);
  if (m_visibility) m_visibility->Unbind(wxEVT_TOGGLEBUTTON, &ListItem::OnVisibility, this);
  if (m_colour) m_colour->Unbind(wxEVT_COLOURPICKER_CHANGED, &ListItem::OnColourChanged, this);
}

bool ListItem::BuildRow() { return BuildListItemRow(); }

bool ListItem::BuildListItemRow() {
  using namespace ZediduGUIFramework::Basics;
  // The header of ObjectsList sends the same -1 to mean its whole family, so a row needs its real
  // id before its controls are used.
  m_id = -1;
  SetBackgroundColour(wxColour(38, 38, 38));
  m_visibility = new ToggleButton(this, wxID_ANY, "Visibility", wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "check");
  m_visibility->SetValue(true);
  m_visibility->m_bitmapNormal = VoruzoDesign::OtherArt("wxART_VISIBILITYHIDE");
  m_visibility->UpdateBitmaps();
  m_visibility->m_bitmapSelected = VoruzoDesign::OtherArt("wxART_VISIBILITYSHOW");
  m_visibility->UpdateBitmaps();
  m_colour = new ColourPicker(this, wxSize(10, 10), wxTAB_TRAVERSAL, "ColourPicker");
  m_typeIcon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0,
                                  "staticBitmap");
  m_remove = new Button(this, wxID_ANY, "Remove", wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "Button");
  m_remove->m_bitmapNormal = VoruzoDesign::OtherArt("wxART_REMOVEN");
  m_remove->UpdateBitmaps();
  for (wxWindow* child : {static_cast<wxWindow*>(m_visibility), static_cast<wxWindow*>(m_colour),
                          static_cast<wxWindow*>(m_typeIcon), static_cast<wxWindow*>(m_remove)})
    AttachChild(child);

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
  sizer->Add(m_visibility, 0, flags, 5);
  sizer->Add(m_colour, 0, flags, 5);
  sizer->Add(m_typeIcon, 0, flags, 5);
  // This spacer is item 3 and pushes the remove button to the right edge. ReplaceSpacer counts on
  // that index, so an item added before it would move the place.
  sizer->AddStretchSpacer(1);
  sizer->Add(m_remove, 0, flags, 5);
  SetSizer(sizer);

  m_remove->Bind(wxEVT_BUTTON, &ListItem::OnRemove, this);
  m_visibility->Bind(wxEVT_TOGGLEBUTTON, &ListItem::OnVisibility, this);
  m_colour->Bind(wxEVT_COLOURPICKER_CHANGED, &ListItem::OnColourChanged, this);
  return true;
}

void ListItem::ReplaceSpacer(wxWindow* control, int flags) {
  wxSizer* sizer = GetSizer();
  if (!sizer || sizer->GetItemCount() < 4) return;
  sizer->Remove(3);
  // Proportion 1 gives the control the spare width the spacer had, so the remove button stays at
  // the right.
  sizer->Insert(3, control, 1, flags, 5);
}

void ListItem::SetColour(const wxColour& colour) {
  if (!m_colour) return;
  m_colour->SetColour(colour);
  m_colour->Refresh();
}

void ListItem::UpdateTypeIcon() {
  // Nothing calls this when m_type is assigned, so whoever changes the type has to call it
  // afterwards.
  if (m_typeIcon) m_typeIcon->SetBitmap(VoruzoDesign::OtherArt(TypeIconArtId(m_type)));
}

void ListItem::OnRemove(wxCommandEvent&) {
  // This only asks for the deletion; the row itself stays until its owner takes it away.
  ZenaraDental::RequestGraphicObjectDeletion(m_requestHandler, m_id, m_type);
}

void ListItem::OnVisibility(wxCommandEvent& event) {
  ZenaraDental::RequestGraphicObjectVisibility(m_requestHandler, event.GetInt() != 0, m_id, m_type);
  event.Skip();
  // The callback comes after the request and gets the row, from which the owner can read the
  // object's id and the new state.
  if (m_changedByUser) m_changedByUser(*this);
}

void ListItem::OnColourChanged(wxColourPickerEvent& event) {
  ZenaraDental::RequestGraphicObjectColor(m_requestHandler, event.GetColour(), m_id, m_type);
  event.Skip();
  if (m_changedByUser) m_changedByUser(*this);
}

}  // namespace Voruzo
