// The common base of the owner-drawn controls of the skin: the toolkit's native widgets draw
// themselves, so every skinned control is a plain control that paints itself through one
// off-screen bitmap (parent's skin behind it) and raises the toolkit's own events.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

namespace ZediduGUIFramework {
namespace Basics {

class SkinnedControl : public wxControl
{
public:
    SkinnedControl() = default;
    ~SkinnedControl() override;

    // The picture a paint copies to the screen: the client area drawn off screen. It is kept
    // until the control is refreshed, moved, resized, hovered, focused or enabled otherwise, so
    // that a repaint of an unchanged control is one blit.
    wxBitmap RenderBitmap();

    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    bool SetFont(const wxFont& font) override;

    bool AcceptsFocusFromKeyboard() const override { return IsEnabled(); }
    bool HasTransparentBackground() override { return true; }

protected:
    // Creates the window with its own painting (no native background erase) and connects the
    // paint, hover, focus and capture handlers.
    bool CreateSkinned(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name);

    // Draws the whole client area into dc (a memory DC on a bitmap of the client size).
    virtual void Render(wxDC& dc, const wxSize& size) = 0;

    // CreateSkinned for the clickable controls: the label, the hand cursor and the click
    // handling as well.
    bool CreateClickable(wxWindow* parent, wxWindowID id, const wxString& label,
                         const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name);

    // Label and state changes repainted at once, frozen so that they do not flicker. A label
    // that can change the control's size also drops its cached best size.
    void SetLabelAndRepaint(const wxString& label, bool sizeFollowsLabel);
    bool EnableAndRepaint(bool enable);

    // Mouse press state shared by the push-like controls.
    bool IsPressedInside() const { return m_pressed && m_pressInside; }

    // Clicks: a left press and a release inside the control call OnClick; Space and Return
    // call it too. Controls that handle the mouse themselves leave the click handling off.
    void EnableClickHandling();
    virtual void OnClick() {}

    // Sends a command event of the given type with this control's id and object.
    bool SendCommand(wxEventType type, int intValue);

    // The mouse pointer is over the control now.
    bool IsHovered() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnHoverChange(wxMouseEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    wxBitmap m_cache;
    bool m_cacheDirty = true;
    wxRect m_cacheRect;
    bool m_cacheHover = false;
    bool m_cacheFocus = false;
    bool m_cacheEnabled = true;
    bool m_clicks = false;
    bool m_pressed = false;
    bool m_pressInside = false;
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
