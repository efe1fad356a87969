// The tab art of the main window's view notebook: tabs drawn from the skin's left, middle and
// right bitmaps (selected and normal), white captions, fixed-width tabs, and the notebook's
// buttons drawn from small glyphs.
#pragma once

#include <wx/aui/tabart.h>
#include <wx/intl.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

namespace VoruzoDesign {

class AUITabArt : public wxAuiTabArt {
 public:
  // layoutDirection: the application's (wxLayout_LeftToRight or wxLayout_RightToLeft); the left
  // and right tab ends are mirrored for right-to-left.
  explicit AUITabArt(int layoutDirection = wxLayout_LeftToRight);

  wxAuiTabArt* Clone() override;
  void SetFlags(unsigned int flags) override { m_flags = flags; }
  void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* wnd = nullptr) override;
  void SetNormalFont(const wxFont& font) override { m_normalFont = font; }
  void SetSelectedFont(const wxFont& font) override { m_selectedFont = font; }
  void SetMeasuringFont(const wxFont& font) override { m_measuringFont = font; }
  void SetColour(const wxColour&) override {}
  void SetActiveColour(const wxColour&) override {}
  void DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
  void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
  void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
               int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect,
               int* xExtent) override;
  void DrawButton(wxDC& dc, wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState,
                  int orientation, wxRect* outRect) override;
  wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption,
                    const wxBitmapBundle& bitmap, bool active, int closeButtonState,
                    int* xExtent) override;
  int ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) override;
  int GetIndentSize() override { return 0; }
  int GetBorderWidth(wxWindow*) override { return 0; }
  int GetAdditionalBorderSpace(wxWindow*) override { return 0; }
  int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages,
                         const wxSize& requiredBmpSize) override;

  int GetFixedTabWidth() const { return m_fixedTabWidth; }
  // The caption shortened with "..." to fit `width` pixels in the device context's font.
  static wxString ChopText(wxDC& dc, const wxString& text, int width);

 private:
  void DrawButtonState(wxDC& dc, int state, const wxRect& rect, const wxBitmap& bitmap) const;

  wxFont m_normalFont, m_selectedFont, m_measuringFont;
  wxColour m_borderColour{114, 114, 114};
  wxColour m_backgroundColour{*wxBLACK};
  wxBitmap m_closeBitmap, m_disabledCloseBitmap;
  wxBitmap m_leftBitmap, m_disabledLeftBitmap;
  wxBitmap m_rightBitmap, m_disabledRightBitmap;
  wxBitmap m_listBitmap, m_disabledListBitmap;
  wxBitmap m_selectedLeft, m_selectedRight, m_selectedMiddle;
  wxBitmap m_normalLeft, m_normalRight, m_normalMiddle;
  int m_extentMargin = 5;
  int m_layoutDirection;
  int m_fixedTabWidth = 100;
  unsigned int m_flags = 0;
};

}  // namespace VoruzoDesign
