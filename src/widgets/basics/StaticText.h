// The label of the skin: paints its text over the parent's skin and shortens a label that does
// not fit its width to a prefix followed by "...", showing the full label as tool tip.
#pragma once

#include <wx/control.h>

namespace ZediduGUIFramework {
namespace Basics {

class StaticText : public wxControl
{
public:
    StaticText() = default;
    StaticText(wxWindow* parent, wxWindowID id, const wxString& label,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxString& name = "StaticText");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "StaticText");

    // Stores the full label and recomputes the displayed text.
    void SetLabel(const wxString& label) override;
    // The displayed text (shortened when the label did not fit).
    wxString GetLabel() const override;

    // The text shortened to the client width, and its pixel extent.
    virtual wxString EllipsizeText(const wxString& text, int* width, int* height);
    virtual void UpdateLabel();
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnEvent(wxEvent& event);
    virtual void OnPaint(wxPaintEvent& event);

    // Paints the label into dc as the paint handler does.
    void Render(wxDC& dc);

    bool AcceptsFocus() const override { return false; }
    bool HasTransparentBackground() override { return true; }

protected:
    wxSize DoGetBestSize() const override;

private:
    // The length of the first prefix measured when shortening: most labels are shorter and
    // are measured once whole.
    static constexpr size_t kFirstProbe = 64;

    wxString m_fullLabel;
    wxString m_displayed;

    wxDECLARE_DYNAMIC_CLASS(StaticText);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
