/*
 * Builds and paints the toolbar strip above a view, and makes the bitmap buttons and drop-down
 * lists that go on it. The bar's sizer starts with one stretch spacer, and each added control is
 * inserted beside it, so controls gather at the left edge, or at the right edge when the
 * application runs right to left. That direction is read once, at construction, and also decides
 * which corner gets the coloured triangle. Paint and erase events share one drawing routine, which
 * uses the colours last set.
 */
#include "gui/views/ViewContainerToolBar.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"

namespace {

const char kArtClient[] = "wxART_OTHER_C";

bool TopWindowIsLeftToRight() {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  // Without a top window the toolkit's own direction holds, which is left to right here.
  return !top || top->GetLayoutDirection() != wxLayout_RightToLeft;
}

// An invalid bitmap is returned unchanged, because it cannot be converted to an image; optional
// state bitmaps can therefore be passed through.
wxBitmap Mirrored(const wxBitmap& bitmap) {
  return bitmap.IsOk() ? wxBitmap(bitmap.ConvertToImage().Mirror(true)) : bitmap;
}

}  // namespace

wxBEGIN_EVENT_TABLE(VoruzoViewContainerToolBar, wxPanel)
  EVT_ERASE_BACKGROUND(VoruzoViewContainerToolBar::OnEraseBackground)
wxEND_EVENT_TABLE()

VoruzoViewContainerToolBar::VoruzoViewContainerToolBar(wxWindow* parent, wxWindowID id,
                                                       const wxPoint& pos, const wxSize& size,
                                                       long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style | wxCLIP_CHILDREN, name),
      m_frameColour(*wxBLACK),
      m_backgroundColour(*wxBLACK),
      m_leftToRight(TopWindowIsLeftToRight()) {
  // GTK 3 paints through the paint event only: the bar is drawn there as the erase step would.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &VoruzoViewContainerToolBar::OnPaint, this);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  // AddControl counts on this spacer being present: with an empty sizer its n - 1 would wrap
  // around.
  sizer->AddStretchSpacer(1);
  SetSizer(sizer);
}

// Left to right, controls keep the order of the calls: gap, first, gap, second, spacer. Right to
// left, each goes directly after the spacer, giving spacer, second, gap, first, gap, so the first
// one added stays outermost.
void VoruzoViewContainerToolBar::AddControl(wxWindow* control, int gap) {
  wxSizer* sizer = GetSizer();
  const int flags = wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL;
  if (m_leftToRight) {
    // The count is taken before the gap goes in, so n is afterwards the index between the gap and
    // the spacer. With only the spacer, n is 1: the gap lands at 0 and the control at 1.
    const size_t n = sizer->GetItemCount();
    sizer->Insert(n - 1, gap, gap);
    sizer->Insert(n, control, 0, flags, 2);
  } else {
    // The gap goes in first; the control then takes index 1 and pushes the gap to its right.
    sizer->Insert(1, gap, gap);
    sizer->Insert(1, control, 0, flags, 2);
  }
  Layout();
}

void VoruzoViewContainerToolBar::SetColours(const wxColour& frame, const wxColour& background) {
  m_frameColour = frame;
  m_backgroundColour = background;
  SetBackgroundColour(background);
  Refresh();
}

void VoruzoViewContainerToolBar::PaintBar(wxDC& dc) {
  dc.Clear();
  const wxSize size = GetClientSize();
  const int x = 0, y = 0, w = size.x, h = size.y;
  // A zero-width pen still draws a thin line, so without a frame it takes the background colour
  // and the outline disappears into the fill.
  if (m_frameWidth != 0)
    dc.SetPen(wxPen(m_frameColour, m_frameWidth, wxPENSTYLE_SOLID));
  else
    dc.SetPen(wxPen(m_backgroundColour, 0, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(m_backgroundColour, wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(x, y, w, h);
  if (!m_corner) return;
  dc.SetBrush(wxBrush(m_frameColour, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(m_frameColour, m_frameWidth, wxPENSTYLE_SOLID));
  wxPoint triangle[3];
  // The triangle's legs are as long as the bar is high. For a 300 by 24 bar the points are
  // (299,0), (299,23) and (276,0); right to left they are (0,0), (0,23) and (23,0).
  if (m_leftToRight) {
    triangle[0] = wxPoint(x + w - 1, y);
    triangle[1] = wxPoint(x + w - 1, y + h - 1);
    triangle[2] = wxPoint(x + w - h, y);
  } else {
    triangle[0] = wxPoint(x, y);
    triangle[1] = wxPoint(x, y + h - 1);
    triangle[2] = wxPoint(x + h - 1, y);
  }
  dc.DrawPolygon(3, triangle, 0, 0, wxWINDING_RULE);
}

void VoruzoViewContainerToolBar::OnEraseBackground(wxEraseEvent& event) {
  if (wxDC* dc = event.GetDC()) PaintBar(*dc);
}

void VoruzoViewContainerToolBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PrepareDC(dc);
  PaintBar(dc);
}

ZediduGUIFramework::Basics::Button* CreateToolBarButton(wxWindow* parent, wxWindowID id,
                                                        const wxString& normalArt,
                                                        const wxString& hoverArt,
                                                        const wxString& disabledArt,
                                                        const wxString& toolTip) {
  auto* button = new ZediduGUIFramework::Basics::Button(parent, id, wxString(), wxDefaultPosition,
                                                        wxDefaultSize, 0, wxDefaultValidator,
                                                        "Button");
  button->m_bitmapNormal = wxArtProvider::GetBitmap(normalArt, kArtClient);
  button->UpdateBitmaps();
  button->m_bitmapHover = wxArtProvider::GetBitmap(hoverArt, kArtClient);
  button->UpdateBitmaps();
  button->m_bitmapDisabled = wxArtProvider::GetBitmap(disabledArt, kArtClient);
  button->UpdateBitmaps();
  button->SetToolTip(toolTip);
  return button;
}

// Given bitmaps count only when the normal one is valid; otherwise the stock arrow art replaces
// the whole set. They are mirrored by the parent's layout direction, not the bar's stored one.
ZediduGUIFramework::Basics::BlackComboBox* CreateToolBarCombo(
    wxWindow* parent, wxWindowID id, bool button, bool left, const wxBitmap& normal,
    const wxBitmap& pressed, const wxBitmap& hover, const wxBitmap& disabled) {
  auto* combo = new ZediduGUIFramework::Basics::BlackComboBox(parent, id);
  combo->m_showText = true;
  if (button && normal.IsOk()) {
    const bool mirror = parent && parent->GetLayoutDirection() == wxLayout_RightToLeft;
    if (mirror)
      combo->SetButtonBitmaps(Mirrored(normal), false, Mirrored(pressed), Mirrored(hover),
                              Mirrored(disabled));
    else
      combo->SetButtonBitmaps(normal, false, pressed, hover, disabled);
  } else if (button) {
    combo->SetButtonBitmaps(wxArtProvider::GetBitmap("wxART_COMBODROPDOWNN", kArtClient), false,
                            wxArtProvider::GetBitmap("wxART_COMBODROPDOWNS", kArtClient),
                            wxArtProvider::GetBitmap("wxART_COMBODROPDOWNH", kArtClient),
                            wxArtProvider::GetBitmap("wxART_COMBODROPDOWND", kArtClient));
  } else {
    // Without a drop button, a single-pixel bitmap takes the place of the arrow.
    combo->SetButtonBitmaps(wxBitmap(1, 1), false, wxNullBitmap, wxNullBitmap, wxNullBitmap);
  }
  if (button && left) combo->SetButtonPosition(-1, -1, wxLEFT, 2);
  return combo;
}
