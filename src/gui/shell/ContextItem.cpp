/*
 * Shows one saved analysis as a list row and deletes its file on request. The constructor builds
 * the child windows with empty texts, and the setters then fill them, keeping the plain values
 * beside the labels for the getters. A click on the remove button only queues OnRemove, which
 * deletes the file set by SetFile and then has the list destroy the row. SetFile must therefore
 * have been called before the button can be used.
 */
#include "gui/shell/ContextItem.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/medical/context/ContextIO.h"
#include "appcore/messages/MessageBoxHook.h"
#include "gui/shell/Arts.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/Button.h"

namespace Voruzo {

namespace {
wxStaticText* RowText(wxWindow* parent, const wxColour& colour) {
  auto* text = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                0, "staticText");
  text->SetFont(VoruzoDesign::Arts::GetInstance()->GetFont());
  text->SetForegroundColour(colour);
  return text;
}
}  // namespace

// During construction the virtual call runs this class's CreateLayout, even when a derived class
// overrides it.
ContextItem::ContextItem(wxWindow* list) : PanelListItem(list, wxDefaultSize, "ContextItem") {
  CreateLayout();
}

void ContextItem::CreateLayout() {
  m_isDefault = false;
  SetBackgroundColour(wxColour(38, 38, 38));
  const wxColour textColour = VoruzoDesign::Arts::GetInstance()->GetTextColour();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  m_titleText = RowText(this, textColour);
  m_dateText = RowText(this, wxColour(128, 128, 128));
  line->Add(m_titleText, 0, wxALL, 0);
  line->AddSpacer(8);
  line->Add(m_dateText, 0, wxALL, 0);
  texts->Add(line, 0, wxALL, 0);
  m_commentText = RowText(this, textColour);
  m_commentText->SetMinSize(wxSize(-1, 45));
  texts->Add(m_commentText, 1, wxEXPAND | wxALL, 0);
  row->Add(texts, 1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 5);

  auto* remove = new ZediduGUIFramework::Basics::Button(this, wxID_ANY, _("Remove"), wxDefaultPosition,
                                                        wxSize(16, 16), 0, wxDefaultValidator, "Button");
  const wxBitmap icon = wxArtProvider::GetBitmap("wxART_REMOVEN", "wxART_OTHER_C");
  remove->m_bitmapNormal = remove->m_bitmapHover = remove->m_bitmapDisabled = icon;
  remove->UpdateBitmaps();
  remove->SetToolTip(_("Remove"));
  m_remove = remove;
  row->Add(remove, 0, wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, 5);
  SetSizer(row);

  // A click on the texts selects the row.
  AttachChild(m_titleText);
  AttachChild(m_commentText);
  AttachChild(m_dateText);
  // After the click: removing destroys the row and the button that was clicked.
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter(&ContextItem::OnRemove); });
}

// Layout is needed because a sizer gives no room to a hidden window: the texts take over the
// button's space, or give it back.
void ContextItem::SetDefault(bool isDefault) {
  m_isDefault = isDefault;
  m_remove->Show(!isDefault);
  Layout();
}

void ContextItem::SetTitle(const wxString& title) {
  m_title = title;
  m_titleText->SetLabel(title);
}

// Wrap puts line breaks into the label itself, so it must follow SetLabel. m_comment keeps the
// unwrapped text, which GetComment returns.
void ContextItem::SetComment(const wxString& comment) {
  m_comment = comment;
  m_commentText->SetLabel(comment);
  m_commentText->Wrap(390);
}

// An invalid date cannot be formatted, so it gives an empty label.
void ContextItem::SetDate(const wxDateTime& date) {
  m_date = date;
  m_dateText->SetLabel(date.IsValid() ? date.Format("%c", wxDateTime::Local) : wxString());
}

// The row's parent is an inner window of the list, so the list is two levels up. The file goes
// first, so that a failed deletion can still leave the row in place.
void ContextItem::OnRemove() {
  wxWindow* inner = GetParent();
  auto* list = inner ? dynamic_cast<ZediduGUIFramework::Advanced::PanelList*>(inner->GetParent())
                     : nullptr;
  wxString why;
  if (!ContextIO::DeleteContext(m_file, &why)) {
    // The row stays with its file, which is still there.
    ZenaraDental::ShowMessageBox(
        _("The analysis cannot be removed.") + (why.empty() ? wxString() : "\n" + why),
        _("Warning"), wxOK | wxICON_WARNING);
    return;
  }
  // The list destroys the row; nothing of it may be touched after this.
  if (list) list->DeleteItem(this);
}

}  // namespace Voruzo
