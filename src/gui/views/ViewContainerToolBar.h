// The 24-pixel strip above each view: a plain panel that paints its background (with the view's
// colour as a corner triangle on 2D views) and lines its small skinned buttons and drop-down
// lists up in one row, from the left in a left-to-right window, from the right otherwise. The
// two factories make its buttons and lists.
#pragma once

#include <wx/colour.h>
#include <wx/panel.h>

class wxDC;
class wxEraseEvent;
class wxPaintEvent;
namespace ZediduGUIFramework {
namespace Basics {
class BlackComboBox;
class Button;
}  // namespace Basics
}  // namespace ZediduGUIFramework

class VoruzoViewContainerToolBar : public wxPanel {
 public:
  VoruzoViewContainerToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name);

  // Lines the control up after (left to right) or before (right to left) the ones already
  // there, with a gap-by-gap spacer.
  void AddControl(wxWindow* control, int gap);
  void SetColours(const wxColour& frame, const wxColour& background);
  void SetCorner(bool corner) { m_corner = corner; }
  bool HasCorner() const { return m_corner; }
  bool IsLeftToRight() const { return m_leftToRight; }
  const wxColour& GetFrameColour() const { return m_frameColour; }
  const wxColour& GetBackgroundColourOfBar() const { return m_backgroundColour; }

  // Paints the bar on the given context (the erase and paint handlers, and tests).
  void PaintBar(wxDC& dc);

 private:
  void OnEraseBackground(wxEraseEvent& event);
  void OnPaint(wxPaintEvent& event);

  int m_frameWidth = 0;
  wxColour m_frameColour;
  wxColour m_backgroundColour;
  bool m_corner = true;
  bool m_leftToRight = true;

  wxDECLARE_EVENT_TABLE();
};

// A skinned icon button of the toolbar, its three bitmaps taken from the art provider.
ZediduGUIFramework::Basics::Button* CreateToolBarButton(wxWindow* parent, wxWindowID id,
                                                        const wxString& normalArt,
                                                        const wxString& hoverArt,
                                                        const wxString& disabledArt,
                                                        const wxString& toolTip);
// A dark drop-down list of the toolbar. With `button` its drop button shows the given bitmaps
// (mirrored under a right-to-left parent), or the skin's drop arrow when `normal` is not valid,
// on its left side when `left`; without it no drop button shows.
ZediduGUIFramework::Basics::BlackComboBox* CreateToolBarCombo(
    wxWindow* parent, wxWindowID id, bool button, bool left, const wxBitmap& normal,
    const wxBitmap& pressed, const wxBitmap& hover, const wxBitmap& disabled);
