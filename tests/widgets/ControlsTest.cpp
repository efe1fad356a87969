// Buttons, toggle buttons and groups, check boxes, radio buttons, labels, the slider, panels and
// the status bar: driven by the mouse and keys, checked by their events, state and pixels.
#include "WxTestEnvironment.h"

#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/Panel.h"
#include "widgets/basics/RadioButton.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/StatusBar.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/managers/ToggleGroup.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

using namespace ZediduGUIFramework;
using namespace WidgetsTest;

namespace {


// A frame with a plain (non-skinned) panel in it, mouse parked away from the controls.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = MakeFrame(wxSize(420, 320));
        panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(420, 320));
        // The colour is set explicitly so that controls looking for a parent's background find it
        // here. Its three channels differ, so swapped channels would show up in the pixel checks.
        panel->SetBackgroundColour(wxColour(10, 20, 30));
        MoveMouseTo(frame, wxPoint(400, 300));
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroy() on a top-level window defers the deletion to idle time, so events are let
        // through here, before the next test makes its own frame.
        Pump(10);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

// Keeps one entry per event in three parallel vectors, so the same index in each describes the
// same event. Command events climb from a control to its parents, which is why the tests can
// listen on the panel.
struct Recorder
{
    std::vector<int> ints;
    std::vector<int> ids;
    std::vector<wxEventType> types;
    void Listen(wxWindow* window, wxEventType type)
    {
        // The tag gives an event type known only at run time the class Bind needs, so the type has
        // to be one sent as a wxCommandEvent. The handler holds a pointer to this recorder and is
        // not unbound: no such event may reach the window once the recorder has gone out of scope.
        window->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& e) {
            ints.push_back(e.GetInt());
            ids.push_back(e.GetId());
            types.push_back(e.GetEventType());
            // Recording must not swallow the event; other handlers still get it.
            e.Skip();
        });
    }
};

}  // namespace

TEST_F(ControlsTest, ButtonHoverDisabledAndClick)
{
    auto* button = new Basics::Button(panel, 42, "reset", wxPoint(10, 10));
    // Without art the button is a red block.
    EXPECT_EQ(*wxRED, PixelAt(button->RenderBitmap(), 15, 15));
    button->m_bitmapNormal = Solid(16, 16, wxColour(0, 200, 0));
    button->m_bitmapHover = Solid(16, 16, wxColour(0, 0, 200));
    // The bitmaps are plain members, so the button has to be told after they are changed.
    button->UpdateBitmaps();
    EXPECT_EQ(wxSize(16, 16), button->GetBestSize());
    button->SetSize(wxSize(30, 30));
    Pump();
    const wxBitmap normal = button->RenderBitmap();
    // The 16 x 16 bitmap is centred in the 30 x 30 button from (30 - 16) / 2 = 7 to 22. So (15,
    // 15) is in the bitmap and (1, 1) in the margin around it.
    EXPECT_EQ(wxColour(0, 200, 0), PixelAt(normal, 15, 15));
    // Not a background provider: the parent's colour fills around the bitmap.
    EXPECT_EQ(wxColour(10, 20, 30), PixelAt(normal, 1, 1));

    MoveMouseTo(button, wxPoint(15, 15));
    EXPECT_EQ(wxColour(0, 0, 200), PixelAt(button->RenderBitmap(), 15, 15));
    // Disabled without a disabled bitmap: still the hover bitmap under the pointer.
    button->Enable(false);
    EXPECT_EQ(wxColour(0, 0, 200), PixelAt(button->RenderBitmap(), 15, 15));
    button->m_bitmapDisabled = Solid(16, 16, wxColour(60, 60, 60));
    button->UpdateBitmaps();
    EXPECT_EQ(wxColour(60, 60, 60), PixelAt(button->RenderBitmap(), 15, 15));
    button->Enable(true);

    Recorder clicks;
    clicks.Listen(panel, wxEVT_BUTTON);
    ClickAt(button, wxPoint(15, 15));
    ASSERT_EQ(1u, clicks.ids.size());
    EXPECT_EQ(42, clicks.ids[0]);
    // The key goes to the focused window. Space must send the same event as a click, which brings
    // the count to two.
    button->SetFocus();
    Pump();
    PressKey(WXK_SPACE);
    EXPECT_EQ(2u, clicks.ids.size());
    // A disabled button sends nothing.
    button->Enable(false);
    ClickAt(button, wxPoint(15, 15));
    EXPECT_EQ(2u, clicks.ids.size());
}

TEST_F(ControlsTest, ButtonWithLabelUnderTheBitmap)
{
    auto* button = new Basics::Button(panel, wxID_ANY, "Ab", wxPoint(10, 10));
    button->m_bitmapNormal = Solid(16, 16, wxColour(0, 200, 0));
    button->SetShowLabel(true);
    button->UpdateBitmaps();
    const wxSize text = button->GetTextExtent("Ab");
    // The bitmap and the label are stacked: the wider of the two sets the width, and the heights
    // add up.
    EXPECT_EQ(wxSize(std::max(16, text.x), 16 + text.y), button->GetBestSize());
    button->SetSize(wxSize(40, 40));
    const wxBitmap picture = button->RenderBitmap();
    // The first row of the bitmap when bitmap and label are centred together: with a label 14
    // pixels high, (40 - 14 - 16) / 2 = 5. Across, the bitmap starts at (40 - 16) / 2 = 12, so x =
    // 12 is its left edge, and the row above it must still show the parent's colour.
    const int y = (40 - text.y - 16) / 2;
    EXPECT_EQ(wxColour(0, 200, 0), PixelAt(picture, 12, y));
    EXPECT_EQ(wxColour(10, 20, 30), PixelAt(picture, 12, y - 1));
}

TEST_F(ControlsTest, TextButtonStatesLabelsAndBestSize)
{
    // No label is given, so both buttons must take the stock text of their ids, with the mnemonic
    // ampersand where the platform has one.
    auto* apply = new Basics::Button2(panel, wxID_APPLY);
    auto* ok = new Basics::Button2(panel, wxID_OK);
    wxString okLabel = ok->GetLabel();
    // Whether the stock OK text carries an ampersand differs between platforms, so it is taken out
    // before the comparison.
    okLabel.Replace("&", "");
    EXPECT_EQ("OK", okLabel);
    EXPECT_TRUE(apply->GetLabel().Contains("&"));
    // The button is drawn as a left cap, a middle and a right cap. The best width is the two caps
    // plus the text, with no further padding.
    const int capWidth = wxArtProvider::GetBitmap("wxART_STDBTNLEFTN", wxART_OTHER).GetWidth() +
                         wxArtProvider::GetBitmap("wxART_STDBTNRIGHTN", wxART_OTHER).GetWidth();
    // Measured with the ampersand, drawn without it.
    EXPECT_EQ(capWidth + apply->GetTextExtent(apply->GetLabel()).x, apply->GetBestSize().x);
    EXPECT_EQ(wxColour(57, 57, 57), apply->m_textColour[Basics::Button2::STATE_DISABLED]);
    EXPECT_EQ(*wxWHITE, apply->m_textColour[Basics::Button2::STATE_HOVER]);

    apply->SetSize(wxRect(20, 20, 80, 23));
    Pump();
    EXPECT_EQ(Basics::Button2::STATE_NORMAL, apply->GetState());
    const wxColour middleNormal = PixelAt(apply->RenderBitmap(), 40, 12);
    MoveMouseTo(apply, wxPoint(40, 3));
    EXPECT_EQ(Basics::Button2::STATE_HOVER, apply->GetState());
    EXPECT_NE(middleNormal, PixelAt(apply->RenderBitmap(), 40, 3));
    apply->Enable(false);
    EXPECT_EQ(Basics::Button2::STATE_DISABLED, apply->GetState());

    Recorder clicks;
    clicks.Listen(panel, wxEVT_BUTTON);
    // A disabled button sends no click, so it has to be enabled again before the mouse is used on
    // it.
    apply->Enable(true);
    ClickAt(apply, wxPoint(40, 12));
    ASSERT_EQ(1u, clicks.ids.size());
    EXPECT_EQ(wxID_APPLY, clicks.ids[0]);
}

TEST_F(ControlsTest, ToggleButtonStatesAndEvents)
{
    auto* toggle = new Basics::ToggleButton(panel, 7, "t", wxPoint(10, 10));
    EXPECT_EQ(*wxRED, PixelAt(toggle->RenderBitmap(), 2, 2));
    // An id without art must leave the bitmaps invalid, and the next call with a known id must
    // then fill them.
    toggle->SetIcon("wxART_NOSUCHICON");
    EXPECT_FALSE(toggle->m_bitmapNormal.IsOk());
    toggle->SetIcon("wxART_FUNCTIONMEASURE");
    ASSERT_TRUE(toggle->m_bitmapSelected.IsOk());
    EXPECT_EQ(wxSize(45, 46), toggle->GetBestSize());
    toggle->SetSize(toggle->GetBestSize());

    Recorder events;
    events.Listen(panel, wxEVT_TOGGLEBUTTON);
    // Setting the value from code sends no event. It is set back to false so that the first click
    // below presses the button and the second releases it.
    toggle->SetValue(true);
    EXPECT_TRUE(events.ints.empty());
    toggle->SetValue(false);
    ClickAt(toggle, wxPoint(22, 23));
    ClickAt(toggle, wxPoint(22, 23));
    ASSERT_EQ(2u, events.ints.size());
    // The event's integer carries the new state: 1 for pressed, 0 for released.
    EXPECT_EQ(1, events.ints[0]);
    EXPECT_EQ(0, events.ints[1]);
    EXPECT_EQ(7, events.ids[0]);

    // Pointer over it: released shows hover, pressed keeps the selected look.
    EXPECT_TRUE(toggle->GetCurrentBitmap().IsSameAs(toggle->m_bitmapHover));
    toggle->SetValue(true);
    EXPECT_TRUE(toggle->GetCurrentBitmap().IsSameAs(toggle->m_bitmapSelected));
    toggle->Enable(false);
    // The order of choice: the disabled bitmap comes before the selected one, and if it is missing
    // a pressed button falls back to its selected look.
    EXPECT_TRUE(toggle->GetCurrentBitmap().IsSameAs(toggle->m_bitmapDisabled));
    toggle->m_bitmapDisabled = wxBitmap();
    EXPECT_TRUE(toggle->GetCurrentBitmap().IsSameAs(toggle->m_bitmapSelected));
    // The selected look is bluer than the normal one at the middle of the edge.
    const wxColour sel = PixelAt(toggle->m_bitmapSelected, 22, 40);
    const wxColour nor = PixelAt(toggle->m_bitmapNormal, 22, 40);
    EXPECT_GT(sel.Blue(), nor.Blue() + 40);
}

TEST_F(ControlsTest, ToggleGroupKeepsOnePressed)
{
    std::vector<Basics::ToggleButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* b = new Basics::ToggleButton(panel, 100 + i, "b", wxPoint(10 + 50 * i, 10));
        b->SetIcon("wxART_FUNCTIONSELECT");
        b->SetSize(b->GetBestSize());
        buttons.push_back(b);
    }
    Recorder seen;
    seen.Listen(panel, wxEVT_TOGGLEBUTTON);
    {
        // The group lives in a scope of its own so that its destructor runs before the handler
        // chain is looked at below.
        Managers::ToggleGroup group(buttons);
        // Indexes just outside both ends of 0 to 2 are refused with false.
        EXPECT_FALSE(group.SelectByIndex(-1));
        EXPECT_FALSE(group.SelectByIndex(3));
        EXPECT_TRUE(group.SelectByIndex(0));
        EXPECT_TRUE(buttons[0]->GetValue());

        ClickAt(buttons[2], wxPoint(20, 20));
        EXPECT_FALSE(buttons[0]->GetValue());
        EXPECT_TRUE(buttons[2]->GetValue());
        // A count of one also shows that neither SelectByIndex(0) nor the release of button 0 by
        // the group sent an event.
        EXPECT_EQ(1u, seen.ints.size());  // the event goes on to the parent
        // Release allowed: clicking the pressed one releases it.
        ClickAt(buttons[2], wxPoint(20, 20));
        EXPECT_FALSE(buttons[2]->GetValue());
        // Strict radio behaviour.
        group.m_release = false;
        ClickAt(buttons[1], wxPoint(20, 20));
        // With m_release off, the second click finds the button pressed and must leave it so,
        // where the same click released buttons[2] above.
        ClickAt(buttons[1], wxPoint(20, 20));
        EXPECT_TRUE(buttons[1]->GetValue());
        EXPECT_FALSE(group.Select(nullptr, true));
    }
    // The group left the panel's handler chain.
    EXPECT_EQ(panel, panel->GetEventHandler());

    // Two buttons sharing an id: selecting one keeps the other.
    auto* twin = new Basics::ToggleButton(panel, 100, "twin", wxPoint(200, 100));
    // Declared at the level of the test body, so it is destroyed before TearDown destroys the
    // panel it is attached to.
    Managers::ToggleGroup group2(std::vector<Basics::ToggleButton*>{buttons[0], twin});
    twin->SetValue(true);
    group2.Select(buttons[0], true);
    EXPECT_TRUE(twin->GetValue());
}

TEST_F(ControlsTest, CheckBoxStatesSizeAndEvents)
{
    auto* box = new Basics::CheckBox(panel, 5, "Label", wxPoint(10, 10));
    const wxSize text = box->GetTextExtent("Label");
    // The box is 21 x 21, followed by a gap of 2, the text and 1 more pixel. A text of 30 x 15
    // gives 54 x 21; the text sets the height once it is more than 19 high.
    EXPECT_EQ(wxSize(21 + 2 + text.x + 1, std::max(text.y + 2, 21)), box->GetBestSize());
    box->SetSize(box->GetBestSize());
    Recorder events;
    events.Listen(panel, wxEVT_CHECKBOX);
    ClickAt(box, wxPoint(10, 10));
    EXPECT_TRUE(box->GetValue());
    ASSERT_EQ(1u, events.ints.size());
    EXPECT_EQ(1, events.ints[0]);
    box->SetFocus();
    Pump();
    PressKey(WXK_SPACE);
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(2u, events.ints.size());

    // The focused box frames its label with dots; without the focus the label has no frame.
    {
        // The comparison depends on the focus really being on the box now and really leaving it
        // below, so both are asserted. The value stays the same between the two pictures, which
        // leaves the focus frame as the difference.
        ASSERT_EQ(wxWindow::FindFocus(), box);
        const wxBitmap focused = box->RenderBitmap();
        auto* other = new Basics::CheckBox(panel, 6, "Other", wxPoint(10, 60));
        other->SetFocus();
        Pump();
        ASSERT_NE(wxWindow::FindFocus(), box);
        const wxBitmap unfocused = box->RenderBitmap();
        const wxImage a = focused.ConvertToImage(), b = unfocused.ConvertToImage();
        int differing = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                differing += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y);
        // A frame has two edges about as long as the label, so even with gaps between the dots it
        // changes more pixels than half the text's width.
        EXPECT_GT(differing, text.x / 2) << "no focus frame";
        box->SetFocus();
        Pump();
    }

    // Enabled unchecked vs. checked box pixels, disabled checked: grey box.
    const wxColour unchecked = PixelAt(box->RenderBitmap(), 10, box->GetClientSize().y / 2);
    box->SetValue(true);
    const wxColour checked = PixelAt(box->RenderBitmap(), 8, box->GetClientSize().y / 2);
    EXPECT_NE(unchecked, checked);
    EXPECT_GT(checked.Blue(), 150);
    box->Enable(false);
    const wxColour disabled = PixelAt(box->RenderBitmap(), 8, box->GetClientSize().y / 2);
    EXPECT_LT(disabled.Blue(), 100);
}

TEST_F(ControlsTest, CheckBoxBackgroundWithoutExplicitColourIsRed)
{
    // No window above these check boxes has an explicit colour, so the search for one ends at the
    // red fallback. The frame is on the stack and deletes the panel and the boxes with it at the
    // end of the test.
    wxFrame bare(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(100, 60));
    auto* plain = new wxPanel(&bare);
    auto* box = new Basics::CheckBox(plain, wxID_ANY, "", wxPoint(0, 0), wxSize(60, 30));
    // The label is empty and the box 21 pixels wide, so x = 50 is plain background.
    EXPECT_EQ(*wxRED, PixelAt(box->RenderBitmap(), 50, 5));
    auto* tri = new Basics::CheckBox(plain, wxID_ANY, "", wxPoint(0, 0), wxSize(30, 30),
                                     wxCHK_3STATE);
    tri->Set3StateValue(wxCHK_UNDETERMINED);
    // The undetermined state counts as true and, at the pixel compared below, looks the same as
    // checked.
    EXPECT_TRUE(tri->GetValue());
    const wxBitmap undetermined = tri->RenderBitmap();
    tri->Set3StateValue(wxCHK_CHECKED);
    EXPECT_EQ(PixelAt(tri->RenderBitmap(), 10, 15), PixelAt(undetermined, 10, 15));
}

TEST_F(ControlsTest, RadioButtonsFormGroups)
{
    // wxRB_GROUP starts a group that runs over the following siblings up to the next wxRB_GROUP,
    // so the order of creation matters: a, b and c belong together and d is alone.
    auto* a = new Basics::RadioButton(panel, 1, "a", wxPoint(10, 10), wxDefaultSize, wxRB_GROUP);
    auto* b = new Basics::RadioButton(panel, 2, "b", wxPoint(10, 40));
    auto* c = new Basics::RadioButton(panel, 3, "c", wxPoint(10, 70));
    auto* d = new Basics::RadioButton(panel, 4, "d", wxPoint(10, 100), wxDefaultSize, wxRB_GROUP);
    // The first button of each group is selected from the start, without a call to SetValue.
    EXPECT_TRUE(a->GetValue());
    EXPECT_TRUE(d->GetValue());
    EXPECT_EQ(3u, a->GetGroup().size());
    const wxSize text = b->GetTextExtent("b");
    // As for the check box, but with a 17 pixel circle: a text of 8 x 15 gives 17 + 2 + 8 + 1 = 28
    // by 17.
    EXPECT_EQ(wxSize(17 + 2 + text.x + 1, std::max(text.y + 2, 17)), b->GetBestSize());
    Recorder events;
    events.Listen(panel, wxEVT_RADIOBUTTON);
    ClickAt(b, wxPoint(8, 8));
    EXPECT_FALSE(a->GetValue());
    EXPECT_TRUE(b->GetValue());
    EXPECT_TRUE(d->GetValue());
    // One event, from the button clicked. The release of a sends none, and neither does the
    // SetValue call below, where the count stays at one.
    ASSERT_EQ(1u, events.ids.size());
    EXPECT_EQ(2, events.ids[0]);
    c->SetValue(true);
    EXPECT_FALSE(b->GetValue());
    EXPECT_EQ(1u, events.ids.size());
}

TEST_F(ControlsTest, SingleRadioButtonBelongsToNoGroup)
{
    // A single button between two groups: the buttons after it start a group of their own,
    // and selecting one of them leaves the single button as it was.
    auto* a = new Basics::RadioButton(panel, 1, "a", wxPoint(10, 10), wxDefaultSize, wxRB_GROUP);
    auto* single =
        new Basics::RadioButton(panel, 2, "s", wxPoint(10, 40), wxDefaultSize, wxRB_SINGLE);
    // b has no wxRB_GROUP flag, yet it cannot join a across the single button. It therefore begins
    // a new group and, as its first member, starts out selected.
    auto* b = new Basics::RadioButton(panel, 3, "b", wxPoint(10, 70));
    auto* c = new Basics::RadioButton(panel, 4, "c", wxPoint(10, 100));
    EXPECT_EQ(std::vector<Basics::RadioButton*>({a}), a->GetGroup());
    EXPECT_EQ(std::vector<Basics::RadioButton*>({single}), single->GetGroup());
    EXPECT_EQ(std::vector<Basics::RadioButton*>({b, c}), c->GetGroup());
    EXPECT_TRUE(single->GetValue());
    EXPECT_TRUE(b->GetValue());
    c->SetValue(true);
    EXPECT_TRUE(a->GetValue());
    EXPECT_TRUE(single->GetValue());
    EXPECT_FALSE(b->GetValue());
    EXPECT_TRUE(c->GetValue());
}

namespace {
// A control whose focus frame is its own: counts the frames asked for.
template <class Base>
class OwnFocusFrame : public Base
{
public:
    using Base::Base;
    // The control draws its focus frame through this virtual function, so the override sees each
    // request with its rectangle. It draws nothing itself.
    void DrawFocusRect(wxDC&, const wxRect& rect) override
    {
        ++frames;
        last = rect;
    }
    int frames = 0;
    wxRect last;
};

// Puts the focus on a fresh control, draws it and checks that the frame was asked for and where,
// then moves the focus to the other window and checks that no frame is asked for. The control's
// class must offer m_checked and m_labelGap.
template <class Control>
void ExpectOwnFocusFrame(wxWindow* parent, wxWindow* elsewhere)
{
    auto* control = new OwnFocusFrame<Control>(parent, wxID_ANY, "Label", wxPoint(10, 150));
    control->SetSize(control->GetBestSize());
    control->SetFocus();
    Pump();
    // An assertion inside a helper ends the helper alone; the test that called it goes on.
    ASSERT_EQ(wxWindow::FindFocus(), control);
    control->RenderBitmap();
    // At least one, not exactly one, because paint events handled in Pump() may already have asked
    // for a frame.
    EXPECT_GE(control->frames, 1);
    const wxSize text = control->GetTextExtent("Label");
    // The frame stands one pixel off the label on each side. With a 21 pixel box and a gap of 2
    // the label starts at 23, so the frame starts at 22 and is 2 wider than the text.
    EXPECT_EQ(text.x + 2, control->last.width);
    EXPECT_EQ(control->m_checked.GetWidth() + control->m_labelGap - 1, control->last.x);
    elsewhere->SetFocus();
    Pump();
    // Reset after Pump(), so that requests made while the focus was moving are not counted.
    control->frames = 0;
    control->RenderBitmap();
    EXPECT_EQ(0, control->frames);
}
}  // namespace

TEST_F(ControlsTest, SubclassesDrawTheirOwnFocusFrame)
{
    // A plain wxButton to take the focus away; each of the two calls below gives it the focus
    // once.
    auto* elsewhere = new wxButton(panel, wxID_ANY, "x", wxPoint(300, 10));
    ExpectOwnFocusFrame<Basics::CheckBox>(panel, elsewhere);
    ExpectOwnFocusFrame<Basics::RadioButton>(panel, elsewhere);
}

TEST_F(ControlsTest, StaticTextShortensWithEllipsis)
{
    const wxString label = "Patient name and study description";
    auto* text = new Basics::StaticText(panel, wxID_ANY, label, wxPoint(10, 10));
    text->SetForegroundColour(*wxWHITE);
    EXPECT_EQ(label, text->GetLabel());
    EXPECT_EQ(nullptr, text->GetToolTip());
    const int full = text->GetTextExtent(label).x;
    // Ten pixels too narrow for the whole label, with -1 leaving the height to the control.
    text->SetSize(wxSize(full - 10, -1));
    Pump();
    // GetLabel() returns the text as shown, not as set, so the whole label has to be read from the
    // tool tip while it is shortened.
    const wxString shown = text->GetLabel();
    ASSERT_TRUE(shown.EndsWith("..."));
    const wxString prefix = shown.Left(shown.length() - 3);
    EXPECT_TRUE(label.StartsWith(prefix));
    // Together with the check after it this pins down the longest prefix that fits: this one fits
    // and the next longer one does not.
    EXPECT_LE(text->GetTextExtent(shown).x, full - 10);
    // One more character would not fit.
    EXPECT_GT(text->GetTextExtent(label.Left(prefix.length() + 1) + "...").x, full - 10);
    ASSERT_NE(nullptr, text->GetToolTip());
    EXPECT_EQ(label, text->GetToolTip()->GetTip());
    text->SetSize(wxSize(full + 20, -1));
    Pump();
    // Getting the whole text back after widening shows that the control keeps it apart from the
    // shortened one.
    EXPECT_EQ(label, text->GetLabel());
    EXPECT_EQ(nullptr, text->GetToolTip());

    // Painted text: white pixels on the parent's colour.
    wxBitmap picture(text->GetClientSize().x, text->GetClientSize().y);
    {
        // The inner scope ends the DC and so releases the bitmap before it is converted to an
        // image.
        wxMemoryDC dc(picture);
        text->Render(dc);
    }
    const wxImage image = picture.ConvertToImage();
    int bright = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x)
            bright += image.GetRed(x, y) > 200 ? 1 : 0;
    }
    EXPECT_GT(bright, 20);
    // The label is 20 pixels wider than its text, so the top right corner has no glyph in it and
    // shows the panel's (10, 20, 30).
    const wxColour corner = PixelAt(picture, image.GetWidth() - 1, 0);
    EXPECT_NEAR(30, corner.Blue(), 3);
    EXPECT_NEAR(20, corner.Green(), 3);
}

namespace {
// The shortening as it was first written: one trailing character off at a time, the whole
// prefix measured again each time, until it fits with "..." after it.
wxString ShortenedOneAtATime(const wxWindow& window, const wxString& text, int room)
{
    // Text that fits is returned unchanged, and so is any text when there is no room at all.
    if (text.empty() || room <= 0 || window.GetTextExtent(text).x <= room)
        return text;
    wxString result = text;
    // At least one character goes before the first measure. "ill" is tried as "il...", "i..." and
    // "...". If not even the dots fit, the loop runs out of characters and the dots are returned
    // all the same.
    while (!result.empty()) {
        result.RemoveLast();
        if (window.GetTextExtent(result + "...").x <= room)
            break;
    }
    return result + "...";
}

// A label that counts what it measures.
class CountingStaticText : public Basics::StaticText
{
public:
    // Mutable because the measuring function that counts is const.
    mutable int measures = 0;
    mutable size_t characters = 0;

protected:
    // The window's public GetTextExtent calls end up in this virtual function, so overriding it
    // here counts them wherever they are made. The characters are added up as well, since a few
    // measures of very long strings would be just as slow as many short ones.
    void DoGetTextExtent(const wxString& string, int* x, int* y, int* descent,
                         int* externalLeading, const wxFont* font) const override
    {
        ++measures;
        characters += string.length();
        Basics::StaticText::DoGetTextExtent(string, x, y, descent, externalLeading, font);
    }
};
}  // namespace

// Every width from nothing to more than the label, for labels of narrow and wide letters,
// spaces, accents and other scripts: the shown text is the one the one-at-a-time search gives.
TEST_F(ControlsTest, StaticTextShortensAsTheOneAtATimeSearchDoes)
{
    const wxString labels[] = {
        "W",
        "ill",
        "Patient name and study description",
        wxString::FromUTF8("Müller-Lüdenscheidt^Zoë Ångström"),
        "WWWWWWWWWWiiiiiiiiii..........MMMMMMMMMM",
        wxString::FromUTF8("山田^太郎 — Ελένη Παπαδοπούλου"),
        wxString(wxT('x'), 150) + " " + wxString(wxT('W'), 80),
    };
    auto* text = new Basics::StaticText(panel, wxID_ANY, "", wxPoint(0, 10), wxSize(10, 20));
    for (const wxString& label : labels) {
        text->SetLabel(label);
        const int full = text->GetTextExtent(label).x;
        // The widths where the result changes its kind: barely nothing, one pixel less than the
        // dots need and exactly that, and one pixel on either side of the full text.
        std::vector<int> widths = {1, 2, text->GetTextExtent("...").x - 1,
                                   text->GetTextExtent("...").x, full - 1, full, full + 1};
        // The step keeps long labels affordable: at 2000 pixels it is 50, which gives 40 widths,
        // while short labels are stepped through by 7.
        for (int w = 3; w < full; w += std::max(7, full / 40))
            widths.push_back(w);
        for (int w : widths) {
            if (w <= 0)
                continue;
            text->SetSize(wxSize(w, 20));
            // The reference search is given w as its room, so the comparison holds only if the
            // control's client area is exactly as wide.
            ASSERT_EQ(w, text->GetClientSize().x);
            EXPECT_EQ(ShortenedOneAtATime(*text, label, w), text->GetLabel())
                << label << " in " << w << " pixels";
        }
    }
}

// A label of thousands of characters is shortened in a few measures of short prefixes at each
// new width, never of the whole label (it took as many measures as it had characters, each of a
// prefix about as long as the label: a size event of a 10,000-character name kept the window
// for seconds).
TEST_F(ControlsTest, StaticTextShortensAVeryLongLabelInAFewShortMeasures)
{
    // The piece is 30 characters long, so 100 copies make exactly 3000. Truncate keeps the length
    // right if the piece is ever changed.
    wxString label;
    while (label.length() < 3000)
        label += "ABRAHAMSEN-WILLIAMSON^JOHANNA ";
    label.Truncate(3000);
    // Made in two steps: a virtual call made inside the base class constructor would not reach the
    // counting override. The panel owns the label after Create.
    auto* text = new CountingStaticText;
    ASSERT_TRUE(text->Create(panel, wxID_ANY, "", wxPoint(0, 10), wxSize(200, 20)));
    text->SetLabel(label);
    for (int width : {200, 120, 380, 7}) {
        // Reset just before the resize, so that what is counted is the work of one new width and
        // not that of SetLabel or of the checks below.
        text->measures = 0;
        text->characters = 0;
        text->SetSize(wxSize(width, 20));
        const wxString shown = text->GetLabel();
        SCOPED_TRACE(width);
        // The limits are read before this test measures anything itself. At most 2000 characters
        // in total means that not even one measure of the whole 3000 character label can have been
        // made.
        EXPECT_LE(text->measures, 20);
        EXPECT_LE(text->characters, 2000u);
        ASSERT_TRUE(shown.EndsWith("..."));
        const wxString prefix = shown.Left(shown.length() - 3);
        EXPECT_TRUE(label.StartsWith(prefix));
        // At 7 pixels the dots alone may be wider than the label. Then the prefix is empty and the
        // shown text is allowed not to fit.
        if (!prefix.empty()) {
            EXPECT_LE(text->GetTextExtent(shown).x, width);
        }
        EXPECT_GT(text->GetTextExtent(label.Left(prefix.length() + 1) + "...").x, width);
    }
    ASSERT_NE(nullptr, text->GetToolTip());
    EXPECT_EQ(label, text->GetToolTip()->GetTip());
}

TEST_F(ControlsTest, SliderGeometryKeysAndDrag)
{
    auto* slider = new Basics::Slider(panel, 0);
    slider->SetSize(wxRect(10, 100, 127, 29));
    Pump();
    // Pairs of a value and the thumb offset plus 8. At a width of 127 the thumb travels 100 pixels
    // for the values 0 to 100, so the offset equals the value.
    const int thumbRight[3][2] = {{0, 8}, {50, 58}, {100, 108}};
    for (const auto& row : thumbRight) {
        slider->SetValue(row[0]);
        EXPECT_EQ(row[1], slider->GetThumbOffset() + 8);
        // The thumb's light face is drawn there.
        EXPECT_GT(PixelAt(slider->RenderBitmap(), row[1] + 5, 12).Red(), 120);
    }
    EXPECT_EQ(*wxBLACK, PixelAt(slider->RenderBitmap(), 2, 2));
    slider->SetSize(wxSize(28, 29));
    slider->SetValue(50);
    // Taking 99 pixels off the width leaves 1 pixel of the travel of 100. Half of that has to be
    // rounded up to 1, not cut to 0.
    EXPECT_EQ(1, slider->GetThumbOffset());
    slider->SetSize(wxSize(127, 29));
    slider->SetValue(0);

    Recorder updates;
    updates.Listen(panel, wxEVT_SLIDER);
    std::vector<wxEventType> scrolls;
    // All three handlers write to one list, which keeps the order in which the different scroll
    // events arrive.
    panel->Bind(wxEVT_SCROLL_THUMBTRACK, [&](wxScrollEvent& e) { scrolls.push_back(e.GetEventType()); });
    panel->Bind(wxEVT_SCROLL_CHANGED, [&](wxScrollEvent& e) { scrolls.push_back(e.GetEventType()); });
    panel->Bind(wxEVT_SCROLL_LINEDOWN, [&](wxScrollEvent& e) { scrolls.push_back(e.GetEventType()); });
    slider->SetFocus();
    Pump();
    PressKey(WXK_RIGHT);
    EXPECT_EQ(1, slider->GetValue());
    ASSERT_EQ(1u, updates.ints.size());
    EXPECT_EQ(1, updates.ints[0]);

    // Drag the thumb from value 1 towards the right end.
    DragFromTo(slider, wxPoint(slider->GetThumbOffset() + 13, 14), wxPoint(100, 14));
    EXPECT_GT(slider->GetValue(), 70);
    EXPECT_NE(scrolls.end(), std::find(scrolls.begin(), scrolls.end(), wxEVT_SCROLL_THUMBTRACK));
    // The change is reported after the tracking events, so it has to be the last entry in the
    // list.
    EXPECT_EQ(wxEVT_SCROLL_CHANGED, scrolls.back());
}

TEST_F(ControlsTest, PanelLendsItsSkinToControls)
{
    auto* skinned = new Basics::Panel(panel);
    skinned->SetSize(wxRect(0, 0, 200, 150));
    skinned->SetBackgroundColour(wxColour(0, 0, 90));
    // Without a skin: a cleared DC in the panel's colour.
    wxBitmap behind(20, 20);
    {
        wxMemoryDC dc(behind);
        // The area wanted is given in screen coordinates, which lets a control at any depth ask
        // for the piece of skin behind it.
        skinned->DrawBackground(dc, skinned->GetScreenRect());
    }
    EXPECT_EQ(wxColour(0, 0, 90), PixelAt(behind, 5, 5));

    skinned->SetTileBitmap(wxArtProvider::GetBitmap("wxART_STATUSBAR", wxART_OTHER));
    // One pixel wider than before, because setting an unchanged size brings no size event.
    skinned->SetSize(wxSize(201, 150));
    Pump();
    auto* text = new Basics::Button2(skinned, wxID_ANY, "x", wxSize(60, 23));
    // The y of 10 makes the button's row 0 fall on row 10 of the strip. The check reads column 0
    // of the strip for a button at x = 20, so it needs a strip whose colour is even along that
    // row.
    text->SetPosition(wxPoint(20, 10));
    Pump();
    // The button's corner shows the strip's row at y = 10 behind it.
    const wxBitmap strip = wxArtProvider::GetBitmap("wxART_STATUSBAR", wxART_OTHER);
    EXPECT_EQ(PixelAt(strip, 0, 10), PixelAt(text->RenderBitmap(), 0, 0));
}

namespace {
// The bar as its paint handler draws it.
wxBitmap RenderedBar(Basics::StatusBar& bar)
{
    wxBitmap picture(bar.GetClientSize().x, bar.GetClientSize().y);
    wxMemoryDC dc(picture);
    bar.Render(dc);
    // The bitmap is taken out of the DC before it is returned, since it must not be read while
    // still selected.
    dc.SelectObject(wxNullBitmap);
    return picture;
}
}  // namespace

TEST_F(ControlsTest, StatusBarKeepsItsTexts)
{
    auto* bar = new Basics::StatusBar(frame);
    // The frame has to know the bar, or its own SetStatusText further down would not reach it.
    frame->SetStatusBar(bar);
    // A width of -1 takes whatever the two fixed fields of 100 pixels leave.
    const int widths[3] = {-1, 100, 100};
    bar->SetFlatFields(3, widths);
    frame->SendSizeEvent();
    Pump();
    EXPECT_EQ(3, bar->GetFieldsCount());
    // Reading a field past the count gives an empty string, and a text set there below is kept
    // like the others.
    EXPECT_EQ("", bar->GetStatusText(5));
    bar->SetStatusText("Ready", 0);
    EXPECT_EQ("Ready", bar->GetStatusText(0));
    frame->SetStatusText("Loading", 1);
    EXPECT_EQ("Loading", bar->GetStatusText(1));
    const auto render = [bar] { return RenderedBar(*bar); };
    // Taken after "Ready" and "Loading" are set, so that the later picture differs from it by the
    // one text added in between.
    const wxImage without = render().ConvertToImage();
    bar->SetStatusText("beyond", 7);
    EXPECT_EQ("beyond", bar->GetStatusText(7));

    const wxBitmap picture = render();
    const wxBitmap strip = wxArtProvider::GetBitmap("wxART_STATUSBAR", wxART_OTHER);
    // The smaller of the two heights, so that the last row exists in both the bar and the strip.
    const int lastRow = std::min(picture.GetHeight(), strip.GetHeight()) - 1;
    EXPECT_EQ(PixelAt(strip, 0, lastRow), PixelAt(picture, picture.GetWidth() - 2, lastRow));
    // A field past the bar's count has its text drawn at the bar's top left, from (3, 0).
    wxMemoryDC measure;
    // This has to be the font the bar draws with, or the rectangle expected for the text below
    // would be wrong.
    measure.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    const wxSize extent = measure.GetTextExtent("beyond");
    const wxImage with = picture.ConvertToImage();
    int changed = 0, outside = 0;
    for (int y = 0; y < with.GetHeight(); ++y)
        for (int x = 0; x < with.GetWidth(); ++x) {
            if (with.GetRed(x, y) == without.GetRed(x, y) &&
                with.GetGreen(x, y) == without.GetGreen(x, y) &&
                with.GetBlue(x, y) == without.GetBlue(x, y))
                continue;
            ++changed;
            // One pixel of tolerance is left for soft glyph edges: columns 2 to 3 + width and rows
            // 0 to height may change. The count above makes sure that a text was drawn at all.
            outside += x < 2 || x >= 3 + extent.x + 1 || y >= extent.y + 1;
        }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(outside, 0);
}

// A text longer than its field stays inside it, cut with an ellipsis, and reads whole in the
// bar's tool tip; a short one leaves no tool tip.
TEST_F(ControlsTest, StatusBarKeepsALongTextInItsFieldAndWholeInItsToolTip)
{
    auto* bar = new Basics::StatusBar(frame);
    frame->SetStatusBar(bar);
    // The second field is fixed at 120 pixels and lies right after the first, where a text running
    // too far would show.
    const int widths[2] = {-1, 120};
    bar->SetFlatFields(2, widths);
    frame->SetSize(wxSize(400, 200));
    frame->SendSizeEvent();
    Pump();
    const auto render = [bar] { return RenderedBar(*bar); };
    wxRect second;
    ASSERT_TRUE(bar->GetFieldRect(1, second));
    const wxBitmap empty = render();
    wxString longText;
    // 20 times 24 characters, 480 in all, is far more than the first field of a 400 pixel wide
    // frame can hold.
    for (int i = 0; i < 20; ++i) longText += "The slices are sheared. ";
    bar->SetStatusText(longText, 0);
    Pump();
    const wxBitmap drawn = render();
    const wxImage before = empty.ConvertToImage(), after = drawn.ConvertToImage();
    int changedInSecond = 0, changedInFirst = 0;
    for (int y = 0; y < after.GetHeight(); ++y)
        for (int x = 0; x < after.GetWidth(); ++x) {
            const bool changed = before.GetRed(x, y) != after.GetRed(x, y) ||
                                 before.GetGreen(x, y) != after.GetGreen(x, y) ||
                                 before.GetBlue(x, y) != after.GetBlue(x, y);
            if (!changed) continue;
            (second.Contains(x, y) ? changedInSecond : changedInFirst)++;
        }
    // Some change in the first field is required, or a bar that drew nothing would pass the check
    // on the second.
    EXPECT_GT(changedInFirst, 0);
    EXPECT_EQ(changedInSecond, 0);
    ASSERT_NE(bar->GetToolTip(), nullptr);
    EXPECT_EQ(bar->GetToolTip()->GetTip(), longText);
    bar->SetStatusText("Ready", 0);
    // Setting a text that fits has to remove the tool tip as well, or it would go on showing the
    // old message.
    EXPECT_EQ(bar->GetToolTip(), nullptr);
}
