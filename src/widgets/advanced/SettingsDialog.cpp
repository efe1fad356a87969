/*
 * Builds a dialog with a caption, a row of toggle buttons that choose a page, the pages themselves
 * and the Apply, Cancel and OK buttons. Create makes the frame and must succeed before AddPage can
 * add anything. A page's index is at once its place in the page sizer, its button's place in the
 * row and that button's window id, so a press leads straight to SelectPage. The three lower
 * buttons call hooks that do nothing here, then let their events go on.
 */
#include "widgets/advanced/SettingsDialog.h"

#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/ToggleButton.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

namespace ZediduGUIFramework {
namespace Advanced {

wxIMPLEMENT_DYNAMIC_CLASS(SettingsDialog, ModalDialog);

namespace {

// A line one pixel high; its width is left at the default and comes from the wxEXPAND it is added
// with.
wxPanel* Separator(wxWindow* parent)
{
    auto* line = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL,
                             "panel");
    line->SetBackgroundColour(wxColour(114, 114, 114));
    return line;
}

}  // namespace

SettingsDialog::SettingsDialog()
{
    m_pageGroup.m_release = false;
}

SettingsDialog::SettingsDialog(wxWindow* parent, const wxString& title, const wxString& name)
{
    m_pageGroup.m_release = false;
    Create(parent, title, name);
}

// Unbinding a handler that was never bound only returns false, so this also holds for a dialog
// whose Create was not called or failed.
SettingsDialog::~SettingsDialog()
{
    Unbind(wxEVT_BUTTON, &SettingsDialog::OnOkButton, this, wxID_OK);
    Unbind(wxEVT_BUTTON, &SettingsDialog::OnApplyButton, this, wxID_APPLY);
    Unbind(wxEVT_BUTTON, &SettingsDialog::OnCancelButton, this, wxID_CANCEL);
}

bool SettingsDialog::Create(wxWindow* parent, const wxString& title, const wxString& name)
{
    // -1 stands for no page yet. Without it the first SelectPage(0) could take page 0 as already
    // shown and return early.
    m_currentPage = -1;
    m_pageGroup.m_release = false;
    if (!ModalDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, name))
        return false;

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* caption = new Basics::StaticText(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                           wxALIGN_CENTRE, "StaticText");
    caption->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                            wxString()));
    caption->SetForegroundColour(*wxWHITE);
    main->Add(caption, 0, wxEXPAND | wxALL, 5);

    m_selectorPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_selectorPanel->SetBackgroundColour(*wxBLACK);
    m_selectorSizer = new wxBoxSizer(wxHORIZONTAL);
    m_selectorPanel->SetSizer(m_selectorSizer);
    main->Add(m_selectorPanel, 0, wxEXPAND | wxALL, 5);
    main->Add(Separator(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    // Takes the pages and nothing else, as its item positions are the page indexes. With
    // proportion 1 it gets the height the fixed parts leave.
    m_pagesSizer = new wxBoxSizer(wxVERTICAL);
    main->Add(m_pagesSizer, 1, wxEXPAND | wxALL, 0);
    main->Add(Separator(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const int ids[3] = {wxID_APPLY, wxID_CANCEL, wxID_OK};
    for (int id : ids)
        buttons->Add(new Basics::Button2(this, id, wxString(), wxDefaultSize, "Button2"), 0, wxALL, 5);
    main->Add(buttons, 0, wxALIGN_CENTRE | wxALL, 5);
    main->Add(15, 15, 0, 0, 0);

    SetSizer(main, true);
    Layout();
    Bind(wxEVT_BUTTON, &SettingsDialog::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnApplyButton, this, wxID_APPLY);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnCancelButton, this, wxID_CANCEL);
    return true;
}

// Returns the new page's index, or -1 for a null page or before the sizers exist. The page becomes
// a child of the dialog, whatever parent it was made with, and is destroyed with it.
int SettingsDialog::AddPage(const wxString& label, wxWindow* page, const wxString& artId)
{
    if (!page || !m_pagesSizer || !m_selectorSizer)
        return -1;
    page->Reparent(this);
    m_pagesSizer->Add(page, 1, wxEXPAND | wxALL, 5);
    m_pagesSizer->Layout();

    // Counted before the button is added, so the third page gets 2. This holds only while the
    // selector sizer contains nothing but page buttons.
    const int index = static_cast<int>(m_selectorSizer->GetItemCount());
    auto* button = new Basics::ToggleButton(m_selectorPanel, index, label, wxDefaultPosition,
                                            wxDefaultSize, 0, wxDefaultValidator, "check");
    button->SetIcon(artId);
    button->SetToolTip(label);
    m_selectorSizer->Add(button, 0, wxALL, 5);
    m_selectorSizer->Layout();

    // Sizers leave hidden windows out, so the dialog is fitted before the new page is hidden
    // below; otherwise that page's size would not count.
    GetSizer()->Fit(this);
    Centre(wxBOTH);

    m_pageGroup.AddButton(button);
    // The button's event rises from the selector panel to the dialog, where the id picks it out.
    Bind(wxEVT_TOGGLEBUTTON, &SettingsDialog::OnPageButton, this, index);
    if (index != 0)
        page->Hide();
    else
        SelectPage(0);
    return index;
}

// Choosing the current page again does nothing and returns true.
bool SettingsDialog::SelectPage(const int& index)
{
    if (index == m_currentPage)
        return true;
    // Freezes only when nobody else has, so that the Thaw below matches this Freeze. The hiding,
    // showing and layout then appear as one repaint.
    const bool froze = !IsFrozen();
    if (froze)
        Freeze();
    m_pageGroup.SelectByIndex(index);
    const int count = static_cast<int>(m_pagesSizer->GetItemCount());
    // Before the first selection the current page is -1, and there is nothing to hide.
    if (m_currentPage >= 0 && m_currentPage < count)
        m_pagesSizer->Hide(static_cast<size_t>(m_currentPage));
    if (index >= 0 && index < count)
        m_pagesSizer->Show(static_cast<size_t>(index));
    m_pagesSizer->Layout();
    m_currentPage = index;
    if (froze)
        Thaw();
    return true;
}

unsigned SettingsDialog::GetPageCount() const
{
    return m_pagesSizer ? static_cast<unsigned>(m_pagesSizer->GetItemCount()) : 0;
}

void SettingsDialog::OnPageChanged(const int&, const int&)
{
}

void SettingsDialog::OnOK()
{
}

void SettingsDialog::OnApply()
{
}

void SettingsDialog::OnCancel()
{
}

// The hook runs first, and Skip then passes the event on to further handlers, those of the base
// classes included. The Apply and Cancel handlers work the same way.
void SettingsDialog::OnOkButton(wxCommandEvent& event)
{
    OnOK();
    event.Skip();
}

void SettingsDialog::OnApplyButton(wxCommandEvent& event)
{
    OnApply();
    event.Skip();
}

void SettingsDialog::OnCancelButton(wxCommandEvent& event)
{
    OnCancel();
    event.Skip();
}

// The sender's window id is the page index that AddPage gave it, so no lookup is needed. An event
// whose object is not a window changes no page.
void SettingsDialog::OnPageButton(wxCommandEvent& event)
{
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) {
        SelectPage(window->GetId());
        OnPageChanged(m_currentPage, window->GetId());
    }
    event.Skip();
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
