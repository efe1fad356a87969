/*
 * Shows one colour as a filled panel and lets a left click change it through a modal dialog.
 * OnMouse runs the dialog through g_dialog, a function pointer shared by all pickers, stores the
 * result and sends a wxColourPickerEvent. Painting reads the colour through GetPaintColour, so
 * disabling the control leaves m_colour as it was.
 */
#include "widgets/basics/ColourPicker.h"

#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(ColourPicker, wxPanel);

namespace {

bool RunColourDialog(wxWindow* parent, wxColour& colour)
{
    wxColourData data;
    data.SetColour(colour);
    data.SetChooseFull(true);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The parameter is both the start value and the result, and stays untouched on a cancel.
    colour = dialog.GetColourData().GetColour();
    return true;
}

bool (*g_dialog)(wxWindow*, wxColour&) = RunColourDialog;

}  // namespace

ColourPicker::ColourPicker(wxWindow* parent, const wxSize& size, long style, const wxString& name)
{
    Create(parent, size, style, name);
}

ColourPicker::~ColourPicker()
{
    Unbind(wxEVT_PAINT, &ColourPicker::OnPaint, this);
}

bool ColourPicker::Create(wxWindow* parent, const wxSize& size, long style, const wxString& name)
{
    // OnPaint fills the whole client area, so the system need not erase it first, which avoids
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, size, style, name))
        return false;
    m_colour = *wxBLACK;
    Bind(wxEVT_PAINT, &ColourPicker::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &ColourPicker::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &ColourPicker::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &ColourPicker::OnMouse, this);
    return true;
}

void ColourPicker::SetDialogHook(bool (*hook)(wxWindow*, wxColour&))
{
    // Null brings back the real dialog, so g_dialog can be called without a test.
    g_dialog = hook ? hook : RunColourDialog;
}

void ColourPicker::SetColour(const wxColour& colour)
{
    m_colour = colour;
    Refresh();
}

wxColour ColourPicker::GetPaintColour() const
{
    return IsEnabled() ? m_colour : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

bool ColourPicker::Enable(bool enable)
{
    const bool result = wxPanel::Enable(enable);
    // The painted colour depends on the enabled state, so the swatch has to be redrawn.
    Refresh();
    return result;
}

bool ColourPicker::SetBackgroundColour(const wxColour& colour)
{
    const bool result = wxPanel::SetBackgroundColour(colour);
    Refresh();
    return result;
}

void ColourPicker::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    const wxColour colour = GetPaintColour();
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    // The pen matches the brush; DrawRectangle would otherwise outline the swatch in the default
    // pen's colour.
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(GetClientRect());
}

void ColourPicker::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else if (type == wxEVT_LEAVE_WINDOW) {
        SetCursor(wxNullCursor);
    } else if (type == wxEVT_LEFT_UP && IsEnabled()) {
        // A copy goes to the dialog, so a hook that writes to it and then answers false leaves
        // m_colour alone.
        wxColour chosen = m_colour;
        if (g_dialog(this, chosen)) {
            m_colour = chosen;
            Refresh();
        }
        // Raised after a cancel too, carrying the unchanged colour.
        wxColourPickerEvent changed(this, GetId(), m_colour);
        GetEventHandler()->ProcessEvent(changed);
    }
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
