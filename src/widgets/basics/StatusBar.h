// The base of the main window's status bar: tiles the "wxART_STATUSBAR" strip over its area and
// draws its field texts itself in white bold type.
#pragma once

#include "widgets/interfaces/IBackgoundProvider.h"

#include <wx/statusbr.h>

#include <map>

namespace ZediduGUIFramework {
namespace Basics {

class StatusBar : public wxStatusBar, public Interfaces::IBackgoundProvider
{
public:
    StatusBar() = default;
    StatusBar(wxWindow* parent, const wxString& name = "StatusBar");
    ~StatusBar() override;

    bool Create(wxWindow* parent, const wxString& name = "StatusBar");

    // Stores the text; repaints only the field, and only when the text changed.
    void SetStatusText(const wxString& text, int number = 0);
    wxString GetStatusText(int number = 0) const;

    virtual void SetFlatFields(int count, const int* widths);
    // The least width of a field that shows `sample` whole in the bar's type.
    int FieldWidthHolding(const wxString& sample) const;

    void DrawBackground(wxDC& dc, const wxRect& screenRect) override;

    // Paints the bar as its paint handler does (background and texts).
    void Render(wxDC& dc);
    const wxBitmap& GetComposedBackground() const { return m_background; }

protected:
    bool UpdateBackground(const wxSize& size);
    // Texts set through the toolkit's own calls (a frame's SetStatusText) land here too.
    void DoUpdateStatusText(int number) override;
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    static wxFont TextFont();
    // The width a field's text may take, or -1 for a number that is no field.
    int TextRoom(int number) const;
    // The field's text as it fits its field, cut with an ellipsis where it is longer.
    wxString FittedText(wxDC& dc, int number) const;
    void UpdateToolTip();

    wxBitmap m_background;
    wxBitmap m_strip;
    std::map<int, wxString> m_texts;

    wxDECLARE_DYNAMIC_CLASS(StatusBar);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
