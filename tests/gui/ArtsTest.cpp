// The application's art checked by pixels: icons composed over the four button backgrounds by
// their alpha, and the splitter sash drawn as a grey gradient from left to right.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "GuiTestSupport.h"
#include "gui/shell/Arts.h"
#include "widgets/utils/BitmapUtils.h"
#include "gui/shell/Renderer.h"

namespace {

using VoruzoDesign::Arts;
using VoruzoDesign::StateBitmaps;

// Builds a square of pure red with one alpha throughout. With red at 255 and green at 0, a mix
// over a background pulls red up and green down by the same share, which the tests below compute.
wxBitmap Icon(int size, unsigned char alpha) {
  wxImage image(size, size);
  image.SetRGB(wxRect(0, 0, size, size), 255, 0, 0);
  // The image needs an alpha channel before SetAlpha may write to it.
  image.InitAlpha();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.SetAlpha(x, y, alpha);
  return wxBitmap(image);
}

// Goes through wxImage because a wxBitmap offers no direct pixel reads; only the colour is
// returned, any alpha is dropped.
wxColour Centre(const wxBitmap& bitmap) {
  const wxImage image = bitmap.ConvertToImage();
  const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(Arts, IconsAreMixedOverEachButtonBackgroundByTheirAlpha) {
  ZD_REQUIRE_DISPLAY();
  const Arts* arts = Arts::GetInstance();
  const StateBitmaps& backgrounds = arts->GetButtonBackgrounds();
  ASSERT_TRUE(backgrounds.normal.IsOk()) << "the skin's button backgrounds";

  StateBitmaps out;
  ASSERT_TRUE(Arts::ComposeStateBitmaps(Icon(8, 255), *arts, out));
  // The result takes the background's size, not the 8 x 8 of the icon.
  for (const wxBitmap* b : {&out.normal, &out.hover, &out.selected, &out.disabled})
    EXPECT_EQ(b->GetSize(), backgrounds.normal.GetSize());
  for (const wxBitmap* b : {&out.normal, &out.hover, &out.selected}) EXPECT_EQ(Centre(*b), wxColour(255, 0, 0));
  // A disabled button shows its icon faint over its background, so that it does not look pressable.
  const wxColour off = Centre(backgrounds.disabled), faint = Centre(out.disabled);
  const double opacity = ZediduGUIFramework::kDisabledIconOpacity;
  // The tolerance of 1.5 leaves room for rounding to whole channel values.
  EXPECT_NEAR(faint.Red(), off.Red() + (255 - off.Red()) * opacity, 1.5);
  EXPECT_NEAR(faint.Green(), off.Green() * (1 - opacity), 1.5);
  // A fully transparent icon leaves the background; half alpha lands half way.
  ASSERT_TRUE(Arts::ComposeStateBitmaps(Icon(8, 0), *arts, out));
  EXPECT_EQ(Centre(out.hover), Centre(backgrounds.hover));
  ASSERT_TRUE(Arts::ComposeStateBitmaps(Icon(8, 128), *arts, out));
  const wxColour under = Centre(backgrounds.normal), mixed = Centre(out.normal);
  // For example, a background red of 100 should give 100 + 155 * 128 / 255, about 177.8.
  EXPECT_NEAR(mixed.Red(), under.Red() + (255 - under.Red()) * 128 / 255.0, 1.5);
  EXPECT_NEAR(mixed.Green(), under.Green() * (1 - 128 / 255.0), 1.5);

  // A null icon is refused with false.
  EXPECT_FALSE(Arts::ComposeStateBitmaps(wxNullBitmap, *arts, out));
}

TEST(Arts, SplitterSashIsAGreyGradientFromLeftToRight) {
  ZD_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "sash");
  VoruzoDesign::Renderer renderer;
  const int width = renderer.GetSplitterParams(frame).widthSash;
  ASSERT_GT(width, 2);
  wxBitmap bitmap(120, 40, 24);
  {
    // The DC has to be gone before the bitmap is converted, since it holds the bitmap selected
    // while it lives.
    wxMemoryDC dc(bitmap);
    // Blue cannot be mistaken for a grey, so pixels the renderer leaves alone stay recognisable.
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    renderer.DrawSplitterSash(frame, dc, wxSize(120, 40), 50, wxVERTICAL);
  }
  const wxImage image = bitmap.ConvertToImage();
  auto grey = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
  EXPECT_EQ(grey(10, 20), *wxBLUE) << "nothing drawn beside the sash";
  // The sash covers columns 50 to 50 + width - 1, so this is the first column to its right.
  EXPECT_EQ(grey(50 + width, 20), *wxBLUE);
  const wxColour left = grey(50, 20), right = grey(50 + width - 1, 20);
  EXPECT_NEAR(left.Red(), 54, 12);
  EXPECT_GT(right.Red(), left.Red());
  EXPECT_EQ(left.Red(), left.Blue()) << "grey";
  EXPECT_EQ(grey(50, 0), grey(50, 39)) << "the same from top to bottom";
  frame->Destroy();
}

}  // namespace
