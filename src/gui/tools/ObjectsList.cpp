/*
 * Builds the header of one family's list and sends its requests for the family as a whole. The
 * remove and visibility buttons pass id -1 with m_objectType, where a ListItem passes the id of
 * its single object. The chooser offers all the families, but a choice there does not change this
 * list: the event travels on to the parents and the chooser returns to its own entry.
 */
#include "gui/tools/ObjectsList.h"

#include <wx/artprov.h>

#include <algorithm>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "appcore/mediator/VoruzoMediator.h"
#include "gui/shell/Arts.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"

namespace VoruzoDesign {

ObjectsList::ObjectsList(ZenaraDental::VoruzoNotificationHandler* sender, int objectType,
                         wxWindow* parent, const std::vector<wxString>& names,
                         const std::vector<int>& groups, int chosen, const wxSize& size,
                         const wxString& name)
    : m_sender(sender), m_objectType(objectType) {
  using namespace ZediduGUIFramework::Basics;
  Create(parent, wxVERTICAL, size, name);
  SetBackgroundColour(*wxBLACK);
  wxPanel* header = GetHeader();
  header->SetBackgroundColour(*wxBLACK);
  wxSizer* row = header->GetSizer();
  const int flags = wxALIGN_CENTER_VERTICAL | wxALL;

  m_remove = new Button(header, wxID_ANY, "Visibility", wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "Button");
  m_remove->m_bitmapNormal = OtherArt("wxART_REMOVEN");
  m_remove->UpdateBitmaps();
  row->Add(m_remove, 0, flags, 1);
  row->AddStretchSpacer(1);

  m_chooser = new BlackComboBox(header, wxID_ANY);
  m_chooser->SetColours(*wxWHITE, *wxWHITE, wxColour(64, 64, 64), wxColour(127, 127, 127));
  m_chooser->SetCursor(wxCursor(wxCURSOR_HAND));
  const Arts* arts = Arts::GetInstance();
  m_chooser->SetFont(arts->GetFont());
  m_chooser->SetForegroundColour(arts->GetTextColour());
  for (size_t i = 0; i < names.size(); ++i) {
    const int index = m_chooser->Append(names[i]);
    // A name without a matching group gets 0: with three names and two groups, the third entry
    // carries 0.
    const int group = i < groups.size() ? groups[i] : 0;
    // The number itself is stored in the pointer, so it must be cast back to an integer and never
    // dereferenced or freed.
    m_chooser->SetClientData(static_cast<unsigned>(index), reinterpret_cast<void*>(static_cast<intptr_t>(group)));
  }
  // Wide enough for the longest family name beside the drop-down arrow.
  int widest = 0;
  // The texts are measured after SetFont, since the extent depends on the font; a widest name of
  // 80 pixels gives a minimum width of 116.
  for (const wxString& text : names) widest = std::max(widest, m_chooser->GetTextExtent(text).x);
  m_chooser->SetMinSize(wxSize(widest + 36, -1));
  // With three names a chosen value of 2 is kept, while 3 or -1 becomes 0. An empty list also
  // gives 0, and then nothing is selected.
  m_chosen = chosen >= 0 && chosen < static_cast<int>(names.size()) ? chosen : 0;
  if (!names.empty()) m_chooser->SetSelection(m_chosen);
  row->Add(m_chooser, 0, flags, 1);
  row->AddStretchSpacer(1);

  m_visibility = new ToggleButton(header, wxID_ANY, "Visibility", wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "check");
  m_visibility->m_bitmapNormal = OtherArt("wxART_VISIBILITYHIDE");
  m_visibility->UpdateBitmaps();
  m_visibility->m_bitmapSelected = OtherArt("wxART_VISIBILITYSHOW");
  m_visibility->UpdateBitmaps();
  m_visibility->SetValue(true);
  row->Add(m_visibility, 0, flags, 1);
  Layout();

  // Bound to the button itself and not to the list, because the rows skip their own toggle events,
  // which then climb through the parent windows and must not switch the whole family.
  m_visibility->Bind(wxEVT_TOGGLEBUTTON, &ObjectsList::OnVisibility, this);
  m_remove->Bind(wxEVT_BUTTON, &ObjectsList::OnRemove, this);
  Bind(wxEVT_COMBOBOX, &ObjectsList::OnComboSelection, this);
}

ObjectsList::~ObjectsList() {
  if (m_visibility) m_visibility->Unbind(wxEVT_TOGGLEBUTTON, &ObjectsList::OnVisibility, this);
  if (m_remove) m_remove->Unbind(wxEVT_BUTTON, &ObjectsList::OnRemove, this);
  Unbind(wxEVT_COMBOBOX, &ObjectsList::OnComboSelection, this);
}

void ObjectsList::OnVisibility(wxCommandEvent& event) {
  ZenaraDental::RequestGraphicObjectVisibility(m_sender, event.GetInt() != 0, -1, m_objectType);
}

void ObjectsList::OnRemove(wxCommandEvent&) {
  ZenaraDental::RequestGraphicObjectDeletion(m_sender, -1, m_objectType);
}

void ObjectsList::OnComboSelection(wxCommandEvent& event) {
  // Skipping lets the event go on to the parent windows, where the switch to another list can take
  // place.
  event.Skip();
  // The chooser always names this list's own family; the panel above switches lists.
  if (auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(event.GetEventObject()))
    combo->SetSelection(m_chosen);
}

}  // namespace VoruzoDesign
