/*
 * Builds an about dialog from a wxAboutDialogInfo: the constructor creates the ModalDialog frame
 * over the program's top window, stacks logo, texts, a separator and the button in sizers, and
 * fits the window to them. Run makes such a box and blocks until its modal loop ends.
 */
#include "widgets/advanced/AboutBox.h"

#include "widgets/basics/Button2.h"

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace ZediduGUIFramework {
namespace Advanced {

wxIMPLEMENT_DYNAMIC_CLASS(AboutBox, ModalDialog);

namespace {

wxStaticText* MakeText(wxWindow* parent, const wxString& text, int points)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL, "staticText");
    // -1 turns wrapping off: a long line widens the box, and line breaks in the text are kept.
    label->Wrap(-1);
    label->SetFont(wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                          "Verdana"));
    label->SetForegroundColour(*wxWHITE);
    return label;
}

}  // namespace

AboutBox::AboutBox(const wxAboutDialogInfo& info)
{
    // With no application or top window the parent is null, and ModalDialog::Create sizes its
    // cover to the display area.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!Create(top, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "ModalDialog"))
        return;

    auto* outer = new wxBoxSizer(wxVERTICAL);
    SetSizer(outer);
    outer->AddSpacer(15);

    auto* inner = new wxBoxSizer(wxVERTICAL);
    const wxIcon icon = info.GetIcon();
    // Without a usable icon the logo is left out and the texts move up.
    if (icon.IsOk()) {
        inner->Add(new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0,
                                      "staticBitmap"),
                   0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    }
    wxString title = info.GetName();
    // Name "Viewer" with version "2.1" gives "Viewer 2.1"; without a version the name stands
    // alone.
    if (info.HasVersion())
        title << " " << info.GetVersion();
    inner->Add(MakeText(this, title, 13), 0, wxEXPAND | wxALL, 5);
    if (info.HasCopyright())
        inner->Add(MakeText(this, info.GetCopyright(), 8), 0, wxEXPAND | wxALL, 5);
    if (info.HasDescription())
        inner->Add(MakeText(this, info.GetDescription(), 8), 0, wxEXPAND | wxALL, 5);
    outer->Add(inner, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL, 15);
    outer->AddSpacer(15);

    // A panel one pixel high serves as the line; wxEXPAND gives it its width.
    auto* separator = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 1),
                                  wxTAB_TRAVERSAL, "panel");
    separator->SetBackgroundColour(wxColour(114, 114, 114));
    outer->Add(separator, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    outer->AddSpacer(4);

    outer->Add(new Basics::Button2(this, wxID_OK, wxString(), wxDefaultSize, "Button2"), 0,
               wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    outer->AddSpacer(15);
    // Must come after all items are added, since it takes the window's size and minimum from the
    // content. The size event then makes ModalDialog reshape and centre the frame.
    outer->SetSizeHints(this);
}

int AboutBox::Run(const wxAboutDialogInfo& info)
{
    AboutBox box(info);
    return box.ShowModal();
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
