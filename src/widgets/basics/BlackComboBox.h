// The read-only drop-down list of the dark skin: black background, grey text, white text and
// white-recoloured icons for the item under the pointer, an art arrow as drop button and a
// centred "---" while disabled.
#pragma once

#include <wx/bitmap.h>
#include <wx/odcombo.h>

#include "widgets/basics/EscapeCloser.h"

#include <vector>

namespace ZediduGUIFramework {
namespace Basics {

class BlackComboBox : public wxOwnerDrawnComboBox
{
public:
    BlackComboBox() = default;
    BlackComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    void SetColours(const wxColour& controlText, const wxColour& highlight,
                    const wxColour& disabled, const wxColour& item);

    // Items with an optional icon.
    int Append(const wxString& text, const wxBitmap& bitmap = wxNullBitmap);
    wxBitmap GetItemBitmap(unsigned index) const;

    // What the closed control shows while disabled: spaces to centre "---" in `width` pixels.
    wxString DisabledPlaceholder(wxDC& dc, int width, bool* coloured) const;

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    void OnThemeChange() override;

    wxColour m_controlText;
    wxColour m_highlight;
    wxColour m_current;
    wxColour m_disabledColour;
    wxColour m_item;
    wxColour m_background = *wxBLACK;
    bool m_showText = true;
    bool m_centreInControl = true;
    bool m_imageInControl = true;

protected:
    wxSize DoGetBestSize() const override;
    void DoShowPopup(const wxRect& rect, int flags) override;

private:
    int ImageAreaWidth() const;

    std::vector<wxBitmap> m_bitmaps;
    static wxColour s_nextItemColour;
    // Escape closes the open list alone (it closed the dialog beneath and left the list on the
    // screen).
    EscapeCloser m_escape{[this] { return IsPopupShown(); },
                          [this] {
                              HidePopup(true);
                              m_escape.Stop();
                          }};
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
