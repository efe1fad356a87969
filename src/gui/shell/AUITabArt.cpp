/*
 * Paints the notebook's tabs and buttons and tells wxAUI how much room they take. The constructor
 * prepares the fonts, glyphs and skin bitmaps once, and the drawing methods only read them.
 * SetFlags and SetSizingInfo must have run before fixed-width tabs are measured, because
 * GetTabSize then returns the width computed there. DrawTab takes its geometry from GetTabSize, so
 * measuring and painting agree. Skin bitmaps are tested before use, and one that failed to load
 * counts as zero wide and is not drawn.
 */
#include "gui/shell/AUITabArt.h"

#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/renderer.h>

#include <algorithm>
#include <memory>

#include "gui/shell/Arts.h"

namespace VoruzoDesign {

namespace {

// One of the notebook's 16 x 16 button glyphs, drawn in `colour` on a masked background.
enum class Glyph { Close, Left, Right, List };
// Paints the glyph over a magenta background and then masks that colour out, so `colour` must not
// be magenta itself. The inner block ends the memory DC first: a bitmap has to be released by its
// DC before a mask is made from it.
wxBitmap MakeGlyph(Glyph glyph, const wxColour& colour) {
  const wxColour key(255, 0, 255);
  wxBitmap bitmap(16, 16, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(key));
    dc.Clear();
    dc.SetPen(wxPen(colour, 2));
    dc.SetBrush(wxBrush(colour));
    switch (glyph) {
      case Glyph::Close:
        dc.DrawLine(4, 4, 12, 12);
        dc.DrawLine(11, 4, 3, 12);
        break;
      case Glyph::Left: {
        const wxPoint p[3] = {{10, 3}, {10, 12}, {5, 7}};
        dc.SetPen(wxPen(colour, 1));
        dc.DrawPolygon(3, p);
        break;
      }
      case Glyph::Right: {
        const wxPoint p[3] = {{5, 3}, {5, 12}, {10, 7}};
        dc.SetPen(wxPen(colour, 1));
        dc.DrawPolygon(3, p);
        break;
      }
      case Glyph::List: {
        const wxPoint p[3] = {{4, 6}, {12, 6}, {8, 10}};
        dc.SetPen(wxPen(colour, 1));
        dc.DrawPolygon(3, p);
        break;
      }
    }
  }
  bitmap.SetMask(new wxMask(bitmap, key));
  return bitmap;
}

// Flips left to right. An invalid bitmap is handed back as it is, since it cannot be converted to
// an image.
wxBitmap Mirrored(const wxBitmap& bitmap) {
  return bitmap.IsOk() ? wxBitmap(bitmap.ConvertToImage().Mirror(true)) : bitmap;
}

// Catches the id of the menu item chosen in a pop-up menu.
class CommandCapture : public wxEvtHandler {
 public:
  int GetCommandId() const { return m_id; }
  bool ProcessEvent(wxEvent& event) override {
    // Returning true ends the handling here, so the window underneath does not receive the menu
    // command. Other events go on to the next handler, because this one sits in front of the
    // window while the menu is open.
    if (event.GetEventType() == wxEVT_MENU) {
      m_id = event.GetId();
      return true;
    }
    return GetNextHandler() ? GetNextHandler()->ProcessEvent(event) : false;
  }

 private:
  // Remains 0 when the menu is closed without a choice.
  int m_id = 0;
};

}  // namespace

AUITabArt::AUITabArt(int layoutDirection) : m_layoutDirection(layoutDirection) {
  const wxFont& font = Arts::GetInstance()->GetFont();
  m_normalFont = font;
  m_selectedFont = font.Bold();
  // Captions are measured in bold, so a tab keeps room for its text when it becomes the selected
  // one.
  m_measuringFont = m_selectedFont;
  const wxColour grey(128, 128, 128);
  m_closeBitmap = MakeGlyph(Glyph::Close, *wxBLACK);
  m_disabledCloseBitmap = MakeGlyph(Glyph::Close, grey);
  m_leftBitmap = MakeGlyph(Glyph::Left, *wxBLACK);
  m_disabledLeftBitmap = MakeGlyph(Glyph::Left, grey);
  m_rightBitmap = MakeGlyph(Glyph::Right, *wxBLACK);
  m_disabledRightBitmap = MakeGlyph(Glyph::Right, grey);
  m_listBitmap = MakeGlyph(Glyph::List, *wxBLACK);
  m_disabledListBitmap = MakeGlyph(Glyph::List, grey);
  m_selectedLeft = OtherArt("wxART_TABLEFTS");
  m_selectedRight = OtherArt("wxART_TABRIGHTS");
  m_selectedMiddle = OtherArt("wxART_TABMIDDLES");
  m_normalLeft = OtherArt("wxART_TABLEFTN");
  m_normalRight = OtherArt("wxART_TABRIGHTN");
  m_normalMiddle = OtherArt("wxART_TABMIDDLEN");
  // Only the ends have a direction; the middle pieces are used unmirrored.
  if (m_layoutDirection == wxLayout_RightToLeft) {
    for (wxBitmap* b : {&m_selectedLeft, &m_selectedRight, &m_normalLeft, &m_normalRight})
      *b = Mirrored(*b);
  }
}

// Only the layout direction carries over. Flags, fonts and tab width set on this object start from
// their defaults in the clone and have to be set on it again.
wxAuiTabArt* AUITabArt::Clone() { return new AUITabArt(m_layoutDirection); }

// Shares the free width among the tabs. The limits apply in order: at least 100, then at most half
// the room, then at most 220, so in a narrow control the half wins over the minimum. With no
// button flags, 800 pixels and 4 tabs give 796 / 4 = 199; 164 pixels and 5 tabs give 160 / 5 = 32,
// raised to 100 and cut to 80.
void AUITabArt::SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow*) {
  m_fixedTabWidth = 100;
  int total = tabCtrlSize.x - GetIndentSize() - 4;
  if (m_flags & wxAUI_NB_CLOSE_BUTTON) total -= m_closeBitmap.GetWidth();
  if (m_flags & wxAUI_NB_WINDOWLIST_BUTTON) total -= m_listBitmap.GetWidth();
  // The guard avoids dividing by zero; without tabs the width starts from 100.
  if (tabCount > 0) m_fixedTabWidth = total / static_cast<int>(tabCount);
  m_fixedTabWidth = std::max(m_fixedTabWidth, 100);
  m_fixedTabWidth = std::min(m_fixedTabWidth, total / 2);
  m_fixedTabWidth = std::min(m_fixedTabWidth, 220);
}

void AUITabArt::DrawBorder(wxDC& dc, wxWindow*, const wxRect& rect) {
  dc.SetPen(wxPen(m_borderColour));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(rect);
}

void AUITabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
  dc.SetLayoutDirection(static_cast<wxLayoutDirection>(m_layoutDirection));
  dc.SetBrush(wxBrush(m_backgroundColour));
  dc.SetPen(wxPen(m_borderColour, 1));
  // One pixel larger on every side, so the outline falls outside the area and only the bottom line
  // drawn next shows as a border.
  dc.DrawRectangle(-1, -1, rect.width + 2, rect.height + 2);
  dc.DrawLine(0, rect.height - 1, rect.width, rect.height - 1);
}

// The page bitmap is ignored. Ends of 8 pixels each and a 60-pixel caption give 76, or 79 with a
// close button, and an extent 5 larger for the gap to the next tab. The fixed-width flag replaces
// the whole sum. The height is the left bitmap's, whatever the font.
wxSize AUITabArt::GetTabSize(wxDC& dc, wxWindow*, const wxString& caption, const wxBitmapBundle&,
                             bool active, int closeButtonState, int* xExtent) {
  dc.SetFont(m_measuringFont);
  wxCoord textWidth = 0, textHeight = 0;
  dc.GetTextExtent(caption, &textWidth, &textHeight);
  const wxBitmap& left = active ? m_selectedLeft : m_normalLeft;
  const wxBitmap& right = active ? m_selectedRight : m_normalRight;
  const int leftWidth = left.IsOk() ? left.GetWidth() : 0;
  const int rightWidth = right.IsOk() ? right.GetWidth() : 0;
  const int height = left.IsOk() ? left.GetHeight() : 0;
  int width = leftWidth + rightWidth + textWidth;
  if (closeButtonState != wxAUI_BUTTON_STATE_HIDDEN) width += 3;
  if (m_flags & wxAUI_NB_TAB_FIXED_WIDTH) width = m_fixedTabWidth;
  if (xExtent) *xExtent = width + m_extentMargin;
  return wxSize(width, height);
}

wxString AUITabArt::ChopText(wxDC& dc, const wxString& text, int width) {
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(text, &w, &h);
  if (w <= width) return text;
  // Drops one more character per round: "Axial" is tried as "Axia...", then "Axi...", down to
  // "..." alone. If not even the dots fit, the result is empty.
  for (size_t keep = text.length(); keep > 0; --keep) {
    const wxString candidate = text.Left(keep - 1) + "...";
    dc.GetTextExtent(candidate, &w, &h);
    if (w <= width) return candidate;
  }
  return wxString();
}

void AUITabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page,
                        const wxRect& inRect, int closeButtonState, wxRect* outTabRect,
                        wxRect* outButtonRect, int* xExtent) {
  // The placeholder only gives an empty caption a text height; it is not drawn, as the text shown
  // comes from page.caption.
  const wxString caption = page.caption.empty() ? wxString("Xj") : page.caption;
  wxCoord selectedWidth = 0, selectedHeight = 0, normalWidth = 0, normalHeight = 0;
  dc.SetFont(m_selectedFont);
  dc.GetTextExtent(caption, &selectedWidth, &selectedHeight);
  dc.SetFont(m_normalFont);
  dc.GetTextExtent(caption, &normalWidth, &normalHeight);

  // Leaves the measuring font selected in dc, so both branches below set their own font again
  // before the caption is chopped and drawn.
  const wxSize size = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active,
                                 closeButtonState, xExtent);
  // The tab stands on the bottom edge of inRect.
  const int tabX = inRect.x, tabHeight = size.y, tabY = inRect.y + inRect.height - tabHeight;
  const int tabWidth = size.x;
  dc.SetTextForeground(*wxWHITE);
  int textHeight;
  const wxBitmap* left;
  const wxBitmap* middle;
  const wxBitmap* right;
  if (page.active) {
    dc.SetFont(m_selectedFont);
    textHeight = selectedHeight;
    left = &m_selectedLeft;
    middle = &m_selectedMiddle;
    right = &m_selectedRight;
  } else {
    dc.SetFont(m_normalFont);
    textHeight = normalHeight;
    left = &m_normalLeft;
    middle = &m_normalMiddle;
    right = &m_normalRight;
  }
  const int leftWidth = left->IsOk() ? left->GetWidth() : 0;
  const int rightWidth = right->IsOk() ? right->GetWidth() : 0;

  dc.SetClippingRegion(inRect);
  if (left->IsOk()) dc.DrawBitmap(*left, tabX, tabY, true);
  // A zero-width bitmap would keep the tiling loop from advancing.
  if (middle->IsOk() && middle->GetWidth() > 0) {
    const int from = tabX + leftWidth, to = tabX + tabWidth - rightWidth;
    // The last tile may run past `to`; the right end is drawn afterwards, over the excess. From 10
    // to 95 with 30-pixel tiles, the last starts at 70 and overshoots by 5.
    for (int x = from; x < to; x += middle->GetWidth()) dc.DrawBitmap(*middle, x, tabY, true);
  }
  if (right->IsOk()) dc.DrawBitmap(*right, tabX + tabWidth - rightWidth, tabY, true);

  const bool closeShown = closeButtonState != wxAUI_BUTTON_STATE_HIDDEN;
  const int closeWidth = closeShown ? m_closeBitmap.GetWidth() : 0;
  const int textX = tabX + leftWidth;
  const int textY = (tabY + tabHeight) / 2 - textHeight / 2 + 1;
  const wxString shown = ChopText(dc, page.caption, tabWidth - leftWidth - closeWidth);
  dc.DrawText(shown, textX, textY);

  if (page.active && wnd && wxWindow::FindFocus() == wnd) {
    wxRect focus(textX, textY, selectedWidth, selectedHeight);
    focus.Inflate(2, 2);
    wxRendererNative::Get().DrawFocusRect(wnd, dc, focus, 0);
  }

  if (closeShown) {
    const wxBitmap& bitmap = page.active ? m_closeBitmap : m_disabledCloseBitmap;
    const wxRect button(tabX + tabWidth - closeWidth - 5,
                        tabHeight / 2 + tabY - bitmap.GetHeight() / 2 + 1, closeWidth, tabHeight);
    DrawButtonState(dc, closeButtonState, button, bitmap);
    // Written only when the button is shown; a hidden one leaves the caller's rectangle untouched.
    if (outButtonRect) *outButtonRect = button;
  }
  if (outTabRect) *outTabRect = wxRect(tabX, tabY, tabWidth, tabHeight);
  // The caller's dc would otherwise stay clipped to this tab for whatever is drawn next.
  dc.DestroyClippingRegion();
}

void AUITabArt::DrawButtonState(wxDC& dc, int state, const wxRect& rect,
                                const wxBitmap& bitmap) const {
  wxRect r = rect;
  // Shifts plate and glyph together by one pixel, so the button appears pushed in. The shift is
  // made on a copy; the rectangle reported to the caller does not move.
  if (state == wxAUI_BUTTON_STATE_PRESSED) r.Offset(1, 1);
  if (state == wxAUI_BUTTON_STATE_PRESSED || state == wxAUI_BUTTON_STATE_HOVER) {
    const wxColour white(*wxWHITE);
    dc.SetBrush(wxBrush(white.ChangeLightness(120)));
    dc.SetPen(wxPen(white.ChangeLightness(75)));
    dc.DrawRectangle(r.x, r.y, 15, 15);
  }
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, r.x, r.y, true);
}

void AUITabArt::DrawButton(wxDC& dc, wxWindow*, const wxRect& inRect, int bitmapId,
                           int buttonState, int orientation, wxRect* outRect) {
  const bool disabled = (buttonState & wxAUI_BUTTON_STATE_DISABLED) != 0;
  const wxBitmap* bitmap = nullptr;
  switch (bitmapId) {
    case wxAUI_BUTTON_CLOSE: bitmap = disabled ? &m_disabledCloseBitmap : &m_closeBitmap; break;
    case wxAUI_BUTTON_WINDOWLIST: bitmap = disabled ? &m_disabledListBitmap : &m_listBitmap; break;
    case wxAUI_BUTTON_LEFT: bitmap = disabled ? &m_disabledLeftBitmap : &m_leftBitmap; break;
    case wxAUI_BUTTON_RIGHT: bitmap = disabled ? &m_disabledRightBitmap : &m_rightBitmap; break;
    // An unknown button, like an invalid bitmap below, returns without touching outRect.
    default: return;
  }
  if (!bitmap->IsOk()) return;
  const int y = (inRect.y + inRect.height) / 2 - bitmap->GetHeight() / 2;
  // Flush left for wxLEFT, otherwise flush right: in a rectangle 300 wide starting at 0, a
  // 16-pixel glyph starts at 284.
  const wxRect rect(orientation == wxLEFT ? inRect.x : inRect.x + inRect.width - bitmap->GetWidth(),
                    y, bitmap->GetWidth(), bitmap->GetHeight());
  DrawButtonState(dc, buttonState, rect, *bitmap);
  if (outRect) *outRect = rect;
}

// Returns the index of the chosen page, or -1 if none was chosen. Ids start at 1000 so that page 0
// differs from the capture's initial 0: page 2 is item 1002 and comes back as 2.
int AUITabArt::ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& pages, int activeIdx) {
  wxMenu menu;
  for (size_t i = 0; i < pages.GetCount(); ++i) {
    menu.AppendCheckItem(1000 + static_cast<int>(i), pages.Item(i).caption, wxString());
    if (static_cast<int>(i) == activeIdx) menu.Check(1000 + static_cast<int>(i), true);
  }
  wxPoint at = wnd->ScreenToClient(wxGetMousePosition());
  // Opens the menu 100 pixels left of the mouse, but not beyond the window's left edge.
  at.x = at.x < 100 ? 0 : at.x - 100;
  at.y = wnd->GetClientRect().GetBottom();
  auto* capture = new CommandCapture();
  wnd->PushEventHandler(capture);
  // Blocks until the menu closes, so the id is known on the next line. It must be read before
  // PopEventHandler(true), which deletes the capture.
  wnd->PopupMenu(&menu, at);
  const int id = capture->GetCommandId();
  wnd->PopEventHandler(true);
  return id >= 1000 ? id - 1000 : -1;
}

int AUITabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray&, const wxSize&) {
  wxClientDC dc(wnd);
  dc.SetFont(m_measuringFont);
  int extent = 0;
  // Any caption would do, since the height comes from the selected left bitmap; one 24 pixels high
  // gives a control height of 27.
  const wxSize size = GetTabSize(dc, wnd, "ABCDEFGHIj", wxBitmapBundle(), true,
                                 wxAUI_BUTTON_STATE_HIDDEN, &extent);
  return size.y + 3;
}

}  // namespace VoruzoDesign
