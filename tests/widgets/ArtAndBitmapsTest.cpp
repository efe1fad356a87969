// The art provider, nine-part backgrounds and the bitmap functions.
#include "WxTestEnvironment.h"

#include "widgets/art/ArtData.h"

#include "widgets/managers/ArtProvider.h"
#include "widgets/utils/BackgroundImage.h"
#include "widgets/utils/BitmapUtils.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace ZediduGUIFramework;
using WidgetsTest::PixelAt;
using WidgetsTest::Solid;

namespace {

// The parameters are in the order the tests vary them, so the call below swaps size and client
// back to wxWidgets' order. With wxDefaultSize the art comes at its natural size, which the table
// test relies on.
wxBitmap Art(const wxString& id, const wxSize& size = wxDefaultSize, const wxString& client = wxART_OTHER)
{
    return wxArtProvider::GetBitmap(id, client, size);
}


// The parts run row by row, top left to bottom right, the order SetParts is given them in. Slot 4,
// the centre, has no art: its id is null and its bitmap stays invalid.
std::vector<wxBitmap> BlackPanelParts()
{
    const char* ids[9] = {"wxART_BLACKPANELTOPLEFT", "wxART_BLACKPANELTOPMIDDLE",
                          "wxART_BLACKPANELTOPRIGHT", "wxART_BLACKPANELMIDDLELEFT", nullptr,
                          "wxART_BLACKPANELMIDDLERIGHT", "wxART_BLACKPANELBOTTOMLEFT",
                          "wxART_BLACKPANELBOTTOMMIDDLE", "wxART_BLACKPANELBOTTOMRIGHT"};
    // Default-made bitmaps are invalid, so a slot the loop skips reads as missing, not as an empty
    // picture.
    std::vector<wxBitmap> parts(9);
    for (int i = 0; i < 9; ++i) {
        if (ids[i])
            parts[i] = Art(ids[i]);
    }
    return parts;
}

}  // namespace

TEST(ArtProvider, EveryIdAtItsNaturalSizeAndAt32)
{
    // Every id of the art table, at the natural size the table gives.
    size_t count = 0;
    const ArtData::Entry* entries = ArtData::Entries(&count);
    // The exact count is asserted first, so a table that grows or shrinks fails here and the
    // number at the end has to be changed with it.
    ASSERT_EQ(197u, count);
    std::set<wxString> ids;
    for (size_t i = 0; i < count; ++i) {
        const wxString id(entries[i].id);
        ids.insert(id);
        const wxBitmap natural = Art(id);
        // This has to be an assertion that stops the test, because the size of an invalid bitmap
        // must not be asked for in the next check.
        ASSERT_TRUE(natural.IsOk()) << id;
        EXPECT_EQ(wxSize(entries[i].width, entries[i].height), natural.GetSize()) << id;
        const wxBitmap scaled = Art(id, wxSize(32, 32));
        ASSERT_TRUE(scaled.IsOk()) << id;
        EXPECT_EQ(wxSize(32, 32), scaled.GetSize()) << id;
    }
    // A set drops duplicates, so two table entries with the same id would make this smaller than
    // 197 although the count above still held.
    EXPECT_EQ(197u, ids.size());
}

TEST(ArtProvider, SizesClientsAndUnknownIds)
{
    EXPECT_EQ(wxSize(11, 18), Art("wxART_BLACKPANELTOPLEFT").GetSize());
    // Twice the natural 11 x 18 in both directions, so the shape of the part is kept while it is
    // scaled.
    EXPECT_EQ(wxSize(22, 36), Art("wxART_BLACKPANELTOPLEFT", wxSize(22, 36)).GetSize());
    EXPECT_EQ(wxSize(14, 14), Art("wxART_FAVORITEH").GetSize());
    EXPECT_EQ(wxSize(16, 16), Art("wxART_FAVORITEN").GetSize());
    EXPECT_EQ(wxSize(32, 32), Art("wxART_CHECKBOXN", wxDefaultSize, wxART_TOOLBAR).GetSize());
    // A case-different id and an unknown id are not ours.
    Managers::ArtProvider provider;
    // The conversion compiles as long as ArtProvider derives publicly from wxArtProvider, so this
    // checks the inheritance at build time and does nothing when run.
    wxArtProvider* base = &provider;
    (void)base;
    EXPECT_FALSE(Art("wxART_VIEW1X3").IsOk());
    EXPECT_TRUE(Art("wxART_VIEW1x3").IsOk());
    EXPECT_FALSE(Art("wxART_NOSUCHIMAGE").IsOk());
}

TEST(ArtProvider, TwoColourIconsFollowTheirState)
{
    // Same pixel rows, ink colour by state.
    const wxImage n = Art("wxART_SNAPSHOTN").ConvertToImage();
    const wxImage h = Art("wxART_SNAPSHOTH").ConvertToImage();
    const wxImage d = Art("wxART_SNAPSHOTD").ConvertToImage();
    int inked = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The normal image decides where ink is, and the other two must agree at each pixel.
            // IsTransparent takes alpha below half as transparent, so faint edge pixels count as
            // no ink and their colour is not compared.
            const bool ink = !n.IsTransparent(x, y);
            ASSERT_EQ(ink, !h.IsTransparent(x, y));
            ASSERT_EQ(ink, !d.IsTransparent(x, y));
            if (!ink)
                continue;
            ++inked;
            EXPECT_EQ(0x7F, n.GetRed(x, y));
            EXPECT_EQ(0xFF, h.GetRed(x, y));
            EXPECT_EQ(0x40, d.GetRed(x, y));
        }
    }
    // Three blank images would pass the loop without one colour being compared. The minimum makes
    // sure that real ink was seen.
    EXPECT_GT(inked, 20);
    const wxImage view = Art("wxART_VIEW3x3").ConvertToImage();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (!view.IsTransparent(x, y)) {
                EXPECT_EQ(0x80, view.GetGreen(x, y));
            }
        }
    }
}

// The Reset buttons' art reads as an arrow turning back, not as a ring: alone on a settings
// page a closed ring showed as a stray circle. Its turn stays open over a good part of it.
TEST(ArtProvider, TheResetArtIsAnOpenTurn)
{
    for (const char* id : {"wxART_RESETN", "wxART_RESETH", "wxART_RESETD"}) {
        const wxImage image = Art(id).ConvertToImage();
        ASSERT_TRUE(image.IsOk()) << id;
        ASSERT_TRUE(image.HasAlpha()) << id;
        // The middle is half a pixel further left than down: for a 16 x 16 image it is (7.5, 8).
        const double cx = image.GetWidth() / 2.0 - 0.5, cy = image.GetHeight() / 2.0;
        // The widest run of directions from the middle in which the band the turn runs in is
        // clear, in steps of 5 degrees, going round twice for a run across 0.
        int run = 0, widest = 0, inked = 0;
        // Two rounds of 72 steps. A gap from step 70 to step 3 is cut in two by the first round,
        // but in the second it continues from 70 and 71 into 72 to 75 and is counted as one run of
        // six.
        for (int step = 0; step < 2 * 72; ++step) {
            const double a = (step % 72) * 5.0 * M_PI / 180.0;
            bool clear = true;
            // A direction is clear if all three radii are. For a 16 x 16 image, step 0 looks at x
            // = 12, 13 and 14 on row 8, since lround takes halves away from zero.
            for (const double r : {4.0, 5.0, 6.0}) {
                const int x = static_cast<int>(std::lround(cx + r * std::cos(a)));
                // Rows grow downwards, so the sine is subtracted to make the angles run
                // anticlockwise.
                const int y = static_cast<int>(std::lround(cy - r * std::sin(a)));
                if (image.GetAlpha(x, y) >= 64)
                    clear = false;
            }
            // Ink is counted in the first round alone, or each direction would count twice.
            inked += step < 72 && !clear;
            run = clear ? run + 1 : 0;
            // Without the cap a blank image would reach a run of 144 steps, two full circles.
            widest = std::max(widest, std::min(run, 72));
        }
        // The two limits work against each other: at least 8 clear steps in a row refuse a closed
        // ring, and at least 36 inked steps out of 72 refuse a blank or nearly blank picture.
        EXPECT_GE(widest * 5, 40) << id << ": the turn is closed";
        EXPECT_GE(inked * 5, 180) << id << ": too little of a turn";
    }
}

TEST(ArtProvider, BitmapFromMemoryRefusesGarbage)
{
    const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Bytes in no image format, and no bytes at all, must both give an invalid bitmap that the
    // caller can test with IsOk().
    EXPECT_FALSE(BitmapFromMemory(junk, sizeof(junk)).IsOk());
    EXPECT_FALSE(BitmapFromMemory(nullptr, 0).IsOk());
}

TEST(BackgroundImage, LayoutOfTheBlackPanelFrame)
{
    Utils::BackgroundImage image;
    image.SetParts(BlackPanelParts(), *wxBLACK);
    ASSERT_TRUE(image.IsComplete());
    image.SetSize(wxSize(200, 100));
    const std::vector<wxRect>& rects = image.GetPartRects();
    ASSERT_EQ(9u, rects.size());
    // The corners are 11 wide, so 200 - 11 - 11 leaves 178 for the top and bottom middles. The top
    // row is 18 high and the bottom row 12, so the bottom starts at 88 and the centre gets 88 - 18
    // = 70 rows. The centre begins at x = 1 because the side parts are 1 pixel wide, not as wide
    // as the corners.
    EXPECT_EQ(wxRect(11, 0, 178, 18), rects[1]);
    EXPECT_EQ(wxRect(1, 18, 198, 70), rects[4]);
    EXPECT_EQ(wxRect(11, 88, 178, 12), rects[7]);
    // The reverse of the layout: the content size plus the frame, 100 + 1 + 1 by 50 + 18 + 12.
    EXPECT_EQ(wxSize(102, 80), image.GetWindowSize(wxSize(100, 50)));
    ASSERT_TRUE(image.GetBitmap().IsOk());
    EXPECT_EQ(wxSize(200, 100), image.GetBitmap().GetSize());
    // The title bar is lighter than the black body.
    EXPECT_GT(PixelAt(image.GetBitmap(), 100, 5).Red(), 30);
    EXPECT_EQ(0, PixelAt(image.GetBitmap(), 100, 50).Red());
    // Rounded bottom corners are cut out of the shape; the frame middle is in.
    EXPECT_FALSE(image.GetShapeRegion().Contains(0, 99) == wxInRegion);
    EXPECT_TRUE(image.GetShapeRegion().Contains(100, 50) == wxInRegion);
    EXPECT_TRUE(image.GetShapeRegion().Contains(5, 95) == wxInRegion);
    // After a second layout the repaint region leaves out the top-left corner.
    image.SetSize(wxSize(210, 120));
    // (3, 3) lies in the 11 x 18 top-left part, while (150, 60) lies in the centre, which at this
    // size covers rows 18 to 107.
    EXPECT_EQ(wxOutRegion, image.GetRepaintRegion().Contains(wxPoint(3, 3)));
    EXPECT_EQ(wxInRegion, image.GetRepaintRegion().Contains(wxPoint(150, 60)));
}

TEST(BackgroundImage, IncompletePartsAreRefused)
{
    Utils::BackgroundImage image;
    std::vector<wxBitmap> parts = BlackPanelParts();
    // Slot 4 is invalid in the complete set too, so it is the missing corner that makes this set
    // incomplete.
    parts[0] = wxBitmap();
    image.SetParts(parts, *wxBLACK);
    EXPECT_FALSE(image.IsComplete());
    image.SetSize(wxSize(50, 40));
    // With no usable parts the object stays harmless: no bitmap, no frame added to the window
    // size, and a shape that still contains the corner pixel.
    EXPECT_FALSE(image.GetBitmap().IsOk());
    EXPECT_EQ(wxSize(100, 50), image.GetWindowSize(wxSize(100, 50)));
    EXPECT_EQ(wxInRegion, image.GetShapeRegion().Contains(wxPoint(0, 0)));

    // A complete set first, then an incomplete one: the first stays in force.
    image.SetParts(BlackPanelParts(), *wxBLACK);
    image.SetParts(parts, *wxBLACK);
    EXPECT_TRUE(image.IsComplete());
}

TEST(BackgroundImage, BlackCornersLeaveTheShape)
{
    std::vector<wxBitmap> parts(9);
    for (int i = 0; i < 9; ++i) {
        if (i != 4)
            parts[i] = Solid(4, 4, wxColour(90, 90, 90));
    }
    // One black corner among grey ones shows that the cut is made corner by corner. At 20 x 20,
    // (1, 1) is in the black part and (18, 1) in the grey top-right part, which covers columns 16
    // to 19.
    parts[0] = Solid(4, 4, *wxBLACK);
    Utils::BackgroundImage image;
    image.SetParts(parts, *wxBLACK);
    image.SetSize(wxSize(20, 20));
    EXPECT_EQ(wxOutRegion, image.GetShapeRegion().Contains(wxPoint(1, 1)));
    EXPECT_EQ(wxInRegion, image.GetShapeRegion().Contains(wxPoint(18, 1)));
}

TEST(BackgroundImage, RightToLeftMirrorsTheBitmapNotTheShape)
{
    std::vector<wxBitmap> parts(9);
    for (int i = 0; i < 9; ++i) {
        if (i != 4)
            parts[i] = Solid(4, 4, wxColour(90, 90, 90));
    }
    parts[0] = Solid(4, 4, wxColour(200, 10, 10));
    Utils::BackgroundImage ltr;
    ltr.SetParts(parts, *wxBLACK);
    ltr.SetSize(wxSize(20, 20));
    EXPECT_EQ(200, PixelAt(ltr.GetBitmap(), 1, 1).Red());
    // The layout direction outlives this test, so it is switched for just the construction and
    // layout of the second image and put back before the checks.
    WidgetsTest::SetLayoutDirection(wxLayout_RightToLeft);
    Utils::BackgroundImage rtl;
    rtl.SetParts(parts, *wxBLACK);
    rtl.SetSize(wxSize(20, 20));
    WidgetsTest::SetLayoutDirection(wxLayout_LeftToRight);
    // Mirroring a 20 pixel wide bitmap moves column x to 19 - x, so the red corner goes from
    // columns 0 to 3 to columns 16 to 19.
    EXPECT_EQ(90, PixelAt(rtl.GetBitmap(), 1, 1).Red());
    EXPECT_EQ(200, PixelAt(rtl.GetBitmap(), 18, 1).Red());
}

TEST(BitmapFunctions, TilingScreenBlendMirrorAndReplace)
{
    // Tiling: 10 x 10 over (0, 0, 25, 5): columns at 0, 10 and 20, overhanging the rectangle.
    wxBitmap target(30, 12, -1);
    {
        wxMemoryDC dc(target);
        // A new bitmap's pixels are undefined. Clearing to black gives the last tiling check a
        // known value where no tile was drawn.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        DrawBitmapTiled(dc, wxRect(0, 0, 25, 5), Solid(10, 10, wxColour(0, 200, 0)));
        dc.SelectObject(wxNullBitmap);
    }
    EXPECT_EQ(200, PixelAt(target, 0, 0).Green());
    // Tiles are drawn whole: (29, 9) is outside the rectangle but inside the third tile, which
    // covers columns 20 to 29 and rows 0 to 9. Row 11 is below the single row of tiles.
    EXPECT_EQ(200, PixelAt(target, 29, 9).Green());
    EXPECT_EQ(0, PixelAt(target, 5, 11).Green());

    // Screen blend: opaque white makes white, transparent leaves, smaller overlay leaves the rest.
    wxBitmap base = Solid(4, 4, wxColour(40, 80, 120));
    ScreenBlend(base, Solid(2, 2, *wxWHITE, 255));
    EXPECT_EQ(*wxWHITE, PixelAt(base, 1, 1));
    EXPECT_EQ(wxColour(40, 80, 120), PixelAt(base, 3, 3));
    wxBitmap base2 = Solid(2, 2, wxColour(40, 80, 120));
    ScreenBlend(base2, Solid(2, 2, *wxWHITE, 0));
    EXPECT_EQ(wxColour(40, 80, 120), PixelAt(base2, 0, 0));
    // Half-transparent grey: 255 - (255 - 40) * (255 - 128 * a) / 255, truncated.
    wxBitmap base3 = Solid(1, 1, wxColour(40, 40, 40));
    ScreenBlend(base3, Solid(1, 1, wxColour(128, 128, 128), 128));
    // Worked out: a is about 0.502, so 128 * a is 64.25, 215 * 190.75 / 255 is 160.83, and 255
    // less that is 94.17, truncated to 94.
    const double a = 128 / 255.0f;
    EXPECT_EQ(static_cast<int>(255.0 - 215.0 * (255.0 - 128 * static_cast<float>(a)) / 255.0),
              PixelAt(base3, 0, 0).Red());

    // A new wxImage starts out black, so the red pixel at x = 0 is the only one and must move to x
    // = 3.
    wxImage half(4, 1);
    half.SetRGB(0, 0, 255, 0, 0);
    wxBitmap mirrored(half, -1);
    MirrorBitmap(mirrored);
    EXPECT_EQ(255, PixelAt(mirrored, 3, 0).Red());
    EXPECT_EQ(0, PixelAt(mirrored, 0, 0).Red());

    wxBitmap grey = Solid(3, 3, wxColour(128, 128, 128), 200);
    // The new colour comes first and the colour to be replaced last. The alpha of 200 has to
    // survive the change.
    ReplaceColour(*wxWHITE, grey, wxColour(128, 128, 128));
    EXPECT_EQ(*wxWHITE, PixelAt(grey, 2, 2));
    EXPECT_EQ(200, grey.ConvertToImage().GetAlpha(1, 1));
}

TEST(BitmapFunctions, ParentBackgroundColourFallsBackToRed)
{
    wxFrame* frame = WidgetsTest::MakeFrame();
    auto* outer = new wxPanel(frame);
    auto* inner = new wxPanel(outer);
    // The frame's colour was set explicitly by the fixture.
    EXPECT_EQ(*wxBLACK, FindParentBackgroundColour(inner));
    outer->SetBackgroundColour(wxColour(1, 2, 3));
    EXPECT_EQ(wxColour(1, 2, 3), FindParentBackgroundColour(inner));
    frame->Destroy();
    wxFrame bare(nullptr, wxID_ANY, "bare");
    // Both windows are on the stack. The child is declared after its parent, so it is destroyed
    // first and takes itself out of the frame's children before the frame deletes those that are
    // left.
    wxPanel child(&bare);
    EXPECT_EQ(wxColour(255, 0, 0), FindParentBackgroundColour(&child));
}
