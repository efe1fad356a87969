// The view notebook's tab art: fixed tab widths for a notebook width and page count, tab heights
// from the skin bitmaps, captions shortened to fit.
#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "GuiTestSupport.h"
#include "gui/shell/AUITabArt.h"

using VoruzoDesign::AUITabArt;

TEST(TabArt, FixedTabWidthFollowsTheNotebookWidthAndPageCount) {
  ZD_REQUIRE_DISPLAY();
  struct Case {
    int width;
    size_t pages;
    unsigned flags;
    int expected;
  } cases[] = {
      {1000, 3, 0, 220},  // 996 / 3 = 332, at most 220
      {300, 3, 0, 100},   // 296 / 3 = 98, raised to 100; half of 296 leaves 100
      {150, 3, 0, 73},    // half of 146 wins over the minimum
      {1000, 0, 0, 100},  // no pages: the minimum
      {600, 2, wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_WINDOWLIST_BUTTON, 220},  // (596 - 32) / 2 = 282
      {300, 1, wxAUI_NB_CLOSE_BUTTON, 140},  // (296 - 16) / 1, at most half of 280
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    AUITabArt art;
    art.SetFlags(c.flags);
    art.SetSizingInfo(wxSize(c.width, 30), c.pages);
    EXPECT_EQ(art.GetFixedTabWidth(), c.expected);
  }
}

TEST(TabArt, TabsTakeTheSkinsHeightAndFixedWidth) {
  ZD_REQUIRE_DISPLAY();
  const wxBitmap left = wxArtProvider::GetBitmap("wxART_TABLEFTS", "wxART_OTHER_C");
  ASSERT_TRUE(left.IsOk());
  wxBitmap canvas(400, 60);
  wxMemoryDC dc(canvas);
  AUITabArt art;
  int extent = 0;
  const wxSize free = art.GetTabSize(dc, nullptr, "Oblique Slicing", wxBitmapBundle(), true,
                                     wxAUI_BUTTON_STATE_HIDDEN, &extent);
  EXPECT_EQ(free.y, left.GetHeight());
  EXPECT_GT(free.x, left.GetWidth());
  EXPECT_EQ(extent, free.x + 5);
  art.SetFlags(wxAUI_NB_TAB_FIXED_WIDTH);
  art.SetSizingInfo(wxSize(1000, 30), 3);
  const wxSize fixed = art.GetTabSize(dc, nullptr, "Oblique Slicing", wxBitmapBundle(), false,
                                      wxAUI_BUTTON_STATE_NORMAL, &extent);
  EXPECT_EQ(fixed.x, 220);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "tabs");
  EXPECT_EQ(art.GetBestTabCtrlSize(frame, wxAuiNotebookPageArray(), wxSize()), left.GetHeight() + 3);
  frame->Destroy();
  guitest::Pump();

  // Captions too long for their tab end in "..." and fit.
  dc.SetFont(*wxNORMAL_FONT);
  const wxString chopped = AUITabArt::ChopText(dc, "A caption far too long for its tab", 80);
  EXPECT_TRUE(chopped.EndsWith("..."));
  EXPECT_LE(dc.GetTextExtent(chopped).x, 80);
  EXPECT_EQ(AUITabArt::ChopText(dc, "3D", 80), "3D");
}
