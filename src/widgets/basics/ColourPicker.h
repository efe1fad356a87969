// A colour swatch that opens the colour dialog on a click and reports the colour chosen.
#pragma once

#include <wx/colour.h>
#include <wx/panel.h>

namespace ZediduGUIFramework {
namespace Basics {

class ColourPicker : public wxPanel
{
public:
    ColourPicker() = default;
    ColourPicker(wxWindow* parent, const wxSize& size = wxDefaultSize, long style = 0,
                 const wxString& name = "ColourPicker");
    ~ColourPicker() override;

    bool Create(wxWindow* parent, const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = "ColourPicker");

    // Stores and repaints; raises nothing.
    void SetColour(const wxColour& colour);
    const wxColour& GetColour() const { return m_colour; }
    // The colour the swatch paints: grey-text while disabled.
    wxColour GetPaintColour() const;

    bool Enable(bool enable = true) override;
    bool SetBackgroundColour(const wxColour& colour) override;

    // The colour dialog's run (replaceable for tests): answers whether a colour was chosen.
    static void SetDialogHook(bool (*hook)(wxWindow* parent, wxColour& colour));

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    wxColour m_colour = *wxBLACK;

    wxDECLARE_DYNAMIC_CLASS(ColourPicker);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
