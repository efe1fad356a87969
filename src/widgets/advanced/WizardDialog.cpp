/*
 * Shows one page at a time out of a vertical sizer and moves between pages with buttons. The order
 * of the items in that sizer is the page numbering, so m_currentPage is simply an index into it. A
 * click goes first to the overridable hook, then, for Next and Previous, to SetPage, which swaps
 * the visible page and sets the buttons' states. Create has to succeed before SetPage is called,
 * since it makes the sizer and the buttons.
 */
#include "widgets/advanced/WizardDialog.h"

#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <sstream>

namespace ZediduGUIFramework {
namespace Advanced {

wxIMPLEMENT_DYNAMIC_CLASS(WizardDialog, ModalDialog);

// Whatever follows the number is ignored: "12px" gives 12, while "px", an empty text or a number
// too large for int gives the default.
int StringToInt(const std::string& text, int defaultValue)
{
    std::istringstream stream(text);
    int value = 0;
    if (stream >> value)
        return value;
    return defaultValue;
}

namespace {

wxPanel* Separator(wxWindow* parent)
{
    // The height is fixed at one pixel; the width is left to the sizer, which stretches the line.
    auto* line = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL,
                             "panel");
    line->SetBackgroundColour(wxColour(114, 114, 114));
    return line;
}

}  // namespace

WizardDialog::WizardDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, title, pos, size, style, name);
}

WizardDialog::~WizardDialog()
{
    Unbind(wxEVT_BUTTON, &WizardDialog::OnOkButton, this, wxID_OK);
    Unbind(wxEVT_BUTTON, &WizardDialog::OnNextButton, this, wxID_FORWARD);
    Unbind(wxEVT_BUTTON, &WizardDialog::OnPreviousButton, this, wxID_BACKWARD);
    Unbind(wxEVT_BUTTON, &WizardDialog::OnCancelButton, this, wxID_CANCEL);
}

bool WizardDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    m_currentPage = 0;
    if (!ModalDialog::Create(parent, id, title, pos, size, style, name))
        return false;
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* caption = new Basics::StaticText(this, -1, title, wxDefaultPosition, wxDefaultSize,
                                           wxALIGN_CENTRE, "StaticText");
    caption->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                            wxString()));
    caption->SetForegroundColour(*wxWHITE);
    main->Add(caption, 0, wxEXPAND | wxALL, 5);
    main->Add(Separator(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    // Proportion 1 gives the pages all the spare height, while the title, lines and buttons keep
    // theirs.
    m_pagesSizer = new wxBoxSizer(wxVERTICAL);
    main->Add(m_pagesSizer, 1, wxEXPAND | wxALL, 0);
    main->Add(Separator(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_previous = new Basics::Button2(this, wxID_BACKWARD, _("< Previous"), wxDefaultSize, "Button2");
    m_next = new Basics::Button2(this, wxID_FORWARD, _("Next >"), wxDefaultSize, "Button2");
    m_cancel = new Basics::Button2(this, wxID_CANCEL, wxString(), wxDefaultSize, "Button2");
    m_ok = new Basics::Button2(this, wxID_OK, wxString(), wxDefaultSize, "Button2");
    for (Basics::Button2* button : {m_previous, m_next, m_cancel, m_ok})
        row->Add(button, 0, wxALL, 5);
    main->Add(row, 0, wxALIGN_CENTRE | wxALL, 5);
    main->Add(15, 15, 0, 0, 0);
    SetSizer(main, true);
    Layout();
    // Button events climb from the buttons to the dialog, where the id picks the handler. These
    // four bindings must match the Unbind calls in the destructor.
    Bind(wxEVT_BUTTON, &WizardDialog::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &WizardDialog::OnNextButton, this, wxID_FORWARD);
    Bind(wxEVT_BUTTON, &WizardDialog::OnPreviousButton, this, wxID_BACKWARD);
    Bind(wxEVT_BUTTON, &WizardDialog::OnCancelButton, this, wxID_CANCEL);
    return true;
}

unsigned WizardDialog::GetPageCount() const
{
    return m_pagesSizer ? static_cast<unsigned>(m_pagesSizer->GetItemCount()) : 0;
}

wxPanel* WizardDialog::GetPage(unsigned index) const
{
    if (!m_pagesSizer || index >= m_pagesSizer->GetItemCount())
        return nullptr;
    // AddPage takes any window, so a page that is not a wxPanel gives null here even though it
    // exists.
    return dynamic_cast<wxPanel*>(m_pagesSizer->GetItem(index)->GetWindow());
}

int WizardDialog::AddPage(wxWindow* page)
{
    if (!page || !m_pagesSizer)
        return -1;
    // A sizer may only manage children of the window it lays out.
    page->Reparent(this);
    m_pagesSizer->Add(page, 1, wxEXPAND | wxALL, 5);
    const int index = static_cast<int>(m_pagesSizer->GetItemCount()) - 1;
    // Each call ends on page 0, so unless another page was chosen since, that is the one showing.
    // Hiding it leaves the new page alone for Fit.
    if (m_pagesSizer->GetItemCount() >= 2)
        m_pagesSizer->Hide(static_cast<size_t>(0));
    Fit();
    Layout();
    if (m_pagesSizer->GetItemCount() >= 2) {
        wxWindow* first = m_pagesSizer->GetItem(static_cast<size_t>(0))->GetWindow();
        const wxSize a = first->GetSize();
        const wxSize b = page->GetBestSize();
        // The larger value on each axis: 300x200 and 250x260 give 300x260. As the minimum of every
        // page, it keeps the dialog from changing size when pages turn.
        const wxSize common(std::max(a.x, b.x), std::max(a.y, b.y));
        for (size_t i = 0; i < m_pagesSizer->GetItemCount(); ++i) {
            wxWindow* w = m_pagesSizer->GetItem(i)->GetWindow();
            w->SetMinSize(common);
            w->SetSize(w->GetBestSize());
        }
        Fit();
        Layout();
    }
    page->Hide();
    m_pagesSizer->Hide(page);
    // Returns the wizard to the first page, whichever was current, and refreshes the buttons for
    // the new count.
    SetPage(0);
    return index;
}

void WizardDialog::SetPage(unsigned index)
{
    // Only a freeze made here is undone here, so a caller that froze the dialog around several
    // changes keeps it frozen.
    const bool froze = !IsFrozen();
    if (froze)
        Freeze();
    const unsigned count = GetPageCount();
    if (m_currentPage < count)
        m_pagesSizer->Hide(static_cast<size_t>(m_currentPage));
    m_currentPage = index;
    if (index < count)
        m_pagesSizer->Show(static_cast<size_t>(index));
    m_pagesSizer->Layout();
    Layout();
    // With three pages, page 0 enables Next, page 1 both directions, page 2 Previous and OK; a
    // lone page enables OK only. Writing index + 1 avoids count - 1, which would wrap at zero
    // pages.
    m_next->Enable(index + 1 < count);
    m_previous->Enable(index > 0);
    m_ok->Enable(index + 1 == count);
    if (froze)
        Thaw();
}

void WizardDialog::OnFinish()
{
}

// An override that returns false keeps the wizard on its page; OnPrevious works the same way.
bool WizardDialog::OnNext()
{
    return true;
}

bool WizardDialog::OnPrevious()
{
    return true;
}

void WizardDialog::OnCancel()
{
}

void WizardDialog::OnOkButton(wxCommandEvent& event)
{
    OnFinish();
    event.Skip();
}

void WizardDialog::OnNextButton(wxCommandEvent& event)
{
    // The hook runs before the range test and before the change, so an override still sees the
    // page being left.
    if (OnNext() && m_currentPage + 1 < GetPageCount())
        SetPage(m_currentPage + 1);
    event.Skip();
}

void WizardDialog::OnPreviousButton(wxCommandEvent& event)
{
    // The test against 0 also keeps the unsigned subtraction from wrapping.
    if (OnPrevious() && m_currentPage > 0)
        SetPage(m_currentPage - 1);
    event.Skip();
}

void WizardDialog::OnCancelButton(wxCommandEvent& event)
{
    OnCancel();
    event.Skip();
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
