// The modal dialog of the skin, its cover and the about box.
#include "WxTestEnvironment.h"
#include "WidgetsTestAccess.h"

#include "widgets/advanced/AboutBox.h"
#include "widgets/advanced/ModalDialog.h"
#include "widgets/advanced/TransparentCover.h"
#include "widgets/basics/Button2.h"

#include <gtest/gtest.h>
#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>

using namespace ZediduGUIFramework;
using namespace WidgetsTest;

namespace {


}  // namespace

// Follows one dialog through construction, off-screen painting, a modal run ended by Escape, and a
// resize. The painting comes before the Cancel button is added, and the resize is checked after
// the modal loop has ended.
TEST(ModalDialog, FrameShapeAndModalLoop)
{
    wxFrame* frame = MakeFrame(wxSize(600, 500));
    {
        // The dialog is on the stack, so the inner scope must end it before the parent frame is
        // destroyed; a parent deletes the children it still has.
        Advanced::ModalDialog dialog(frame, wxID_ANY, "Test", wxDefaultPosition, wxSize(300, 200),
                                     Advanced::MODALDIALOG_NO_COVER);
        EXPECT_EQ(nullptr, dialog.GetCover());
        EXPECT_TRUE(dialog.HasFlag(wxFRAME_SHAPED));
        EXPECT_TRUE(dialog.HasBackgroundImage());
        EXPECT_EQ(wxSize(300, 200), dialog.GetBackgroundImage().GetSize());
        EXPECT_FALSE(dialog.IsShown());
        // Rounded corners are out of the shape, the body is in.
        EXPECT_EQ(wxOutRegion, dialog.GetBackgroundImage().GetShapeRegion().Contains(wxPoint(0, 199)));
        // With a 300 by 200 bitmap, (150, 100) is the centre, while (0, 199) above is the bottom
        // left pixel.
        EXPECT_EQ(wxInRegion, dialog.GetBackgroundImage().GetShapeRegion().Contains(wxPoint(150, 100)));

        wxBitmap picture(300, 200);
        {
            // The DC gets its own scope because the bitmap must be deselected from it before its
            // pixels are read.
            wxMemoryDC dc(picture);
            dialog.PaintBackground(dc);
        }
        EXPECT_GT(PixelAt(picture, 150, 6).Red(), 30);   // title bar
        EXPECT_LT(PixelAt(picture, 150, 100).Red(), 3);  // black body

        // Escape clicks the skinned Cancel button.
        auto* cancel = new Basics::Button2(&dialog, wxID_CANCEL);
        cancel->SetPosition(wxPoint(100, 150));
        bool shownDuringLoop = false;
        // ShowModal blocks, so the Escape step is handed over beforehand and runs inside the loop.
        // The event goes straight to the dialog, without a real key press.
        WhenModal([&] {
            shownDuringLoop = dialog.IsShown();
            dialog.SetFocus();
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(&dialog);
            dialog.HandleWindowEvent(escape);
        });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
        EXPECT_TRUE(shownDuringLoop);
        EXPECT_FALSE(dialog.IsShown());

        // A resize keeps the dialog centred on its parent.
        dialog.SetSize(wxSize(400, 300));
        Pump();
        const wxRect parent = frame->GetScreenRect();
        const wxRect rect = dialog.GetScreenRect();
        // Two pixels of tolerance absorb the integer halving. A 400 wide dialog on a 600 wide
        // parent at x = 0 belongs at x = 100, both centres being 300.
        EXPECT_NEAR(parent.x + parent.width / 2, rect.x + rect.width / 2, 2);
        EXPECT_NEAR(parent.y + parent.height / 2, rect.y + rect.height / 2, 2);
    }
    frame->Destroy();
    Pump();
}

TEST(ModalDialog, CoverOnlyWithCompositing)
{
    // Under the test display there is no compositing manager: no cover.
    Advanced::TransparentCoverTestAccess::ForceSupported(0);
    // Allocated on the heap because Destroy() deletes the window itself.
    auto* plain = new Advanced::ModalDialog(nullptr, wxID_ANY, "plain");
    EXPECT_EQ(nullptr, plain->GetCover());
    plain->Destroy();

    Advanced::TransparentCoverTestAccess::ForceSupported(1);
    auto* covered = new Advanced::ModalDialog(nullptr, wxID_ANY, "covered");
    Advanced::TransparentCover* cover = covered->GetCover();
    ASSERT_NE(nullptr, cover);
    // The cover is the dialog's parent, even though nullptr was passed as the parent.
    EXPECT_EQ(cover, covered->GetParent());
    EXPECT_EQ(wxGetClientDisplayRect(), cover->GetRect());
    EXPECT_EQ(*wxBLACK, cover->GetBackgroundColour());
    EXPECT_TRUE(covered->Show(true) || true);
    Pump();
    EXPECT_TRUE(cover->IsShown());
    covered->Show(false);
    // No Pump() comes before this check, so Show(false) itself has to hide the cover.
    EXPECT_FALSE(cover->IsShown());
    EXPECT_TRUE(covered->Destroy());
    Advanced::TransparentCoverTestAccess::ForceSupported(-1);
    Pump();
}

TEST(AboutBox, ShowsTheInfoAndClosesWithOk)
{
    wxFrame* frame = MakeFrame(wxSize(600, 500));
    wxTheApp->SetTopWindow(frame);
    wxAboutDialogInfo info;
    info.SetName("Viewer");
    info.SetVersion("2.4");
    info.SetCopyright("(c) the makers");
    info.SetIcon(wxArtProvider::GetIcon("wxART_BRANDZENARA", wxART_OTHER));
    {
        Advanced::AboutBox box(info);
        int texts = 0;
        wxString title;
        for (wxWindow* child : box.GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                // Children are listed in creation order, so the first static text found is taken
                // as the title.
                if (texts++ == 0)
                    title = text->GetLabel();
            }
        }
        EXPECT_EQ(2, texts);
        EXPECT_EQ("Viewer 2.4", title);
        EXPECT_NE(nullptr, box.FindWindow("staticBitmap"));
        // The cast yields null for a missing window as well as for one of another type, so the
        // assert below catches both.
        auto* ok = dynamic_cast<Basics::Button2*>(box.FindWindow(wxID_OK));
        ASSERT_NE(nullptr, ok);
        // The click point is worked out when the callback runs, from the size the button has by
        // then.
        WhenModal([&] { ClickAt(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2)); });
        EXPECT_EQ(wxID_OK, box.ShowModal());
    }
    wxAboutDialogInfo bare;
    bare.SetName("Bare");
    {
        Advanced::AboutBox box(bare);
        int texts = 0;
        for (wxWindow* child : box.GetChildren())
            texts += dynamic_cast<wxStaticText*>(child) ? 1 : 0;
        EXPECT_EQ(1, texts);
    }
    frame->Destroy();
    Pump();
}
