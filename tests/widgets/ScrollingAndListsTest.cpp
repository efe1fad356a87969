// The scroll bar, scrolled window, panel list, multi-range slider, pop-up list and multi-mode
// button.
#include "WxTestEnvironment.h"

#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/PanelListItem.h"
#include "widgets/advanced/ScrolledWin.h"

#include <wx/textctrl.h>
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/MultiRangeSlider.h"
#include "widgets/basics/ScrollBar.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace ZediduGUIFramework;
using namespace WidgetsTest;

namespace {

class ScrollingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = MakeFrame(wxSize(500, 400));
        MoveMouseTo(frame, wxPoint(490, 390));
    }
    void TearDown() override
    {
        frame->Destroy();
        Pump(10);
    }
    wxFrame* frame = nullptr;
};

struct ScrollLog
{
    std::vector<wxEventType> types;
    std::vector<int> positions;
    std::vector<std::chrono::steady_clock::time_point> times;
    void Listen(wxWindow* window)
    {
        const wxEventTypeTag<wxScrollEvent> all[] = {
            wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
            wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
            wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
        for (const auto& t : all) {
            window->Bind(t, [this](wxScrollEvent& e) {
                types.push_back(e.GetEventType());
                positions.push_back(e.GetPosition());
                times.push_back(std::chrono::steady_clock::now());
                e.Skip();
            });
        }
    }
    int Count(wxEventType type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
};

struct ListLog
{
    std::vector<std::pair<wxEventType, int>> events;
    void Listen(wxWindow* window)
    {
        for (wxEventType t : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_DELETE_ITEM}) {
            window->Bind(wxEventTypeTag<wxListEvent>(t), [this](wxListEvent& e) {
                events.emplace_back(e.GetEventType(), e.GetInt());
                e.Skip();
            });
        }
    }
};

}  // namespace

TEST_F(ScrollingTest, ScrollBarArithmetic)
{
    auto* bar = new Basics::ScrollBar(frame, wxSB_VERTICAL);
    EXPECT_EQ(wxSize(9, 100), bar->GetBestSize());
    bar->SetSize(wxSize(9, 218));
    bar->SetScrollbar(0, 1, 10, 1, false);
    bar->UpdateLayout();
    EXPECT_EQ(wxRect(0, 0, 9, 9), bar->GetFirstArrowRect());
    EXPECT_EQ(wxRect(0, 209, 9, 9), bar->GetSecondArrowRect());
    EXPECT_EQ(20, bar->GetThumbRect().height);
    for (int pos = 0; pos < 10; ++pos) {
        EXPECT_EQ(9 + 20 * pos, bar->PositionToPixel(pos));
        EXPECT_EQ(pos, bar->PixelToPosition(9 + 20 * pos));
    }
    EXPECT_EQ(189, bar->ClampThumbPixel(500));
    EXPECT_EQ(9, bar->ClampThumbPixel(-4));
    bar->SetScrollbar(0, 1, 100, 1, false);
    EXPECT_EQ(17, bar->GetThumbRect().height);
    bar->SetScrollbar(0, 1, 0, 1, false);
    EXPECT_EQ(100, bar->GetRange());
    bar->SetScrollbar(0, 500, 100, 1, false);
    EXPECT_EQ(100, bar->GetThumbSize());
    EXPECT_EQ(9, bar->PositionToPixel(0));  // range equals the thumb: the track start
    bar->SetScrollbar(0, 10, 100, 1, false);
    bar->SetThumbPosition(105);
    EXPECT_EQ(90, bar->GetThumbPosition());
    bar->SetThumbPosition(-3);
    EXPECT_EQ(0, bar->GetThumbPosition());

    // Horizontal bars turn the arrow art to point left and right; disabled shows the D art.
    auto* horizontal = new Basics::ScrollBar(frame, wxSB_HORIZONTAL);
    EXPECT_EQ(wxSize(100, 9), horizontal->GetBestSize());
    horizontal->SetSize(wxRect(0, 300, 200, 9));
    horizontal->SetScrollbar(0, 2, 10, 1, false);
    const wxBitmap normal = horizontal->RenderBitmap();
    const wxBitmap arrowArt = wxArtProvider::GetBitmap("wxART_SCROLLARROWUPN", wxART_OTHER);
    const wxImage turned = arrowArt.ConvertToImage().Rotate90(false);
    EXPECT_EQ(wxColour(turned.GetRed(4, 4), turned.GetGreen(4, 4), turned.GetBlue(4, 4)),
              PixelAt(normal, 4, 4));
    horizontal->Enable(false);
    EXPECT_NE(PixelAt(normal, 3, 4), PixelAt(horizontal->RenderBitmap(), 3, 4));
}

TEST_F(ScrollingTest, ScrollBarArrowsRepeatAndThumbDrags)
{
    auto* bar = new Basics::ScrollBar(frame, wxSB_VERTICAL);
    bar->SetSize(wxRect(20, 20, 9, 218));
    bar->SetScrollbar(0, 1, 10, 1, true);
    Pump();
    ScrollLog log;
    log.Listen(frame);

    // A press on the bare track does nothing.
    ClickAt(bar, wxPoint(4, 120));
    EXPECT_TRUE(log.types.empty());

    // Holding the second arrow: one step at once, the next after 500 ms, then every 50 ms.
    MoveMouseTo(bar, wxPoint(4, 213));
    MouseDown();
    Pump(800);
    MouseUp();
    const int steps = log.Count(wxEVT_SCROLL_LINEDOWN);
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps, 9);
    ASSERT_GE(log.times.size(), 3u);
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(log.times[1] - log.times[0]);
    EXPECT_GE(gap.count(), 400);
    EXPECT_EQ(wxEVT_SCROLL_CHANGED, log.types.back());
    EXPECT_EQ(steps, bar->GetThumbPosition());

    // Dragging the thumb: thumb-track only on changed positions, then release and changed.
    log.types.clear();
    log.positions.clear();
    log.times.clear();
    bar->SetThumbPosition(0);
    Pump();
    DragFromTo(bar, wxPoint(4, 15), wxPoint(4, 15 + 60), 6);
    EXPECT_GE(log.Count(wxEVT_SCROLL_THUMBTRACK), 1);
    for (size_t i = 1; i < log.types.size(); ++i) {
        if (log.types[i] == wxEVT_SCROLL_THUMBTRACK && log.types[i - 1] == wxEVT_SCROLL_THUMBTRACK) {
            EXPECT_NE(log.positions[i], log.positions[i - 1]);
        }
    }
    ASSERT_GE(log.types.size(), 2u);
    EXPECT_EQ(wxEVT_SCROLL_THUMBRELEASE, log.types[log.types.size() - 2]);
    EXPECT_EQ(wxEVT_SCROLL_CHANGED, log.types.back());
    EXPECT_EQ(3, bar->GetThumbPosition());
}

TEST_F(ScrollingTest, ScrolledWindowShowsTheBarsItNeeds)
{
    auto* scrolled = new Advanced::ScrolledWin(frame);
    scrolled->SetSize(wxSize(300, 300));
    ScrolledWindow* inner = scrolled->GetInner();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* tall = new wxPanel(inner, wxID_ANY, wxDefaultPosition, wxSize(100, 900));
    tall->SetBackgroundColour(*wxBLUE);
    sizer->Add(tall, 0, 0, 0);
    inner->SetSizer(sizer);
    inner->SetScrollRate(10, 10);
    scrolled->Layout();
    scrolled->FitInside();
    Pump();
    EXPECT_TRUE(scrolled->GetVerticalBar()->IsShown());
    EXPECT_FALSE(scrolled->GetHorizontalBar()->IsShown());
    EXPECT_FALSE(scrolled->GetCorner()->IsShown());

    // A thumb drag scrolls the content and the bar's thumb follows the engine.
    auto* bar = scrolled->GetVerticalBar();
    const wxPoint before = tall->GetPosition();
    DragFromTo(bar, wxPoint(4, 14), wxPoint(4, 114), 5);
    Pump();
    EXPECT_LT(tall->GetPosition().y, before.y);
    EXPECT_EQ(inner->GetScrollPos(wxVERTICAL), bar->GetThumbPosition());
    EXPECT_EQ(-inner->GetScrollPos(wxVERTICAL) * 10, tall->GetPosition().y);

    // The keys: a line, a page, the end and the start.
    inner->Scroll(-1, 0);
    auto key = [&](int code) {
        wxKeyEvent press(wxEVT_CHAR);
        press.m_keyCode = code;
        press.SetEventObject(inner);
        inner->HandleWindowEvent(press);
    };
    key(WXK_DOWN);
    EXPECT_EQ(1, inner->GetScrollPos(wxVERTICAL));
    key(WXK_PAGEDOWN);
    EXPECT_EQ(1 + inner->GetScrollThumb(wxVERTICAL), inner->GetScrollPos(wxVERTICAL));
    key(WXK_END);
    EXPECT_EQ(inner->GetScrollRange(wxVERTICAL) - inner->GetScrollThumb(wxVERTICAL),
              inner->GetScrollPos(wxVERTICAL));
    EXPECT_EQ(bar->GetThumbPosition(), inner->GetScrollPos(wxVERTICAL));
    key(WXK_HOME);
    EXPECT_EQ(0, inner->GetScrollPos(wxVERTICAL));

    // A control below the shown part that takes the focus is scrolled into view.
    auto* field = new wxTextCtrl(tall, wxID_ANY, "", wxPoint(10, 700), wxSize(80, 24));
    Pump();
    field->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return inner->GetScrollPos(wxVERTICAL) > 0; }));
    const wxRect place(field->GetPosition() + tall->GetPosition(), field->GetSize());
    EXPECT_GE(place.y, 0);
    EXPECT_LE(place.GetBottom(), inner->GetClientSize().y);
    EXPECT_EQ(bar->GetThumbPosition(), inner->GetScrollPos(wxVERTICAL));
    inner->Scroll(-1, 0);

    // Wider too: both bars and the corner.
    tall->SetMinSize(wxSize(900, 900));
    inner->Layout();
    scrolled->FitInside();
    Pump();
    EXPECT_TRUE(scrolled->GetHorizontalBar()->IsShown());
    EXPECT_TRUE(scrolled->GetCorner()->IsShown());
    EXPECT_EQ(wxSize(scrolled->GetVerticalBar()->GetSize().x, scrolled->GetHorizontalBar()->GetSize().y),
              scrolled->GetCorner()->GetSize());

    scrolled->SetBackgroundColour(wxColour(5, 6, 7));
    EXPECT_EQ(wxColour(5, 6, 7), inner->GetBackgroundColour());
    EXPECT_EQ(wxColour(5, 6, 7), scrolled->GetCorner()->GetBackgroundColour());
    EXPECT_NE(wxColour(5, 6, 7), scrolled->GetBackgroundColour());
}

TEST_F(ScrollingTest, PanelListRowsRangeAndScrolling)
{
    auto* holder = new wxPanel(frame);
    auto* list = new Advanced::PanelList(holder, wxID_ANY, wxVERTICAL, wxSize(200, 200));
    list->SetSize(wxSize(200, 200));
    Pump();
    std::vector<Advanced::PanelListItem*> rows;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(new Advanced::PanelListItem(frame, wxSize(150, 40)));
        list->AddItem(rows.back());
    }
    Pump();
    EXPECT_EQ(44, list->GetRowPitch());
    EXPECT_EQ(0, list->ScrollRange());
    EXPECT_FALSE(list->GetScrollBar()->IsShown());
    for (int i = 4; i < 10; ++i) {
        rows.push_back(new Advanced::PanelListItem(frame, wxSize(150, 40)));
        list->AddItem(rows.back());
    }
    Pump();
    bool allFit = true;
    const int view = list->GetInnerPanel()->GetSize().y;
    EXPECT_EQ(view / 44, list->VisibleRowCount(&allFit));
    EXPECT_FALSE(allFit);
    EXPECT_EQ(10 - view / 44 + 1, list->ScrollRange());
    EXPECT_TRUE(list->GetScrollBar()->IsShown());

    // Wheel: one row a step, never beyond the content.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    list->HandleWindowEvent(wheel);
    EXPECT_EQ(-44, list->GetScrollOffset());
    EXPECT_EQ(1, list->GetFirstVisible());
    for (int i = 0; i < 20; ++i)
        list->HandleWindowEvent(wheel);
    EXPECT_GE(list->GetScrollOffset(), -(440 - view));
    wheel.m_wheelRotation = 120;
    for (int i = 0; i < 20; ++i)
        list->HandleWindowEvent(wheel);
    EXPECT_EQ(0, list->GetScrollOffset());

    // EnsureVisible of a row cut at the bottom scrolls it towards the start.
    list->EnsureVisible(rows[6]);
    EXPECT_TRUE(list->IsItemVisible(rows[6]));
    EXPECT_EQ(nullptr, list->GetItem(-1));
    EXPECT_EQ(nullptr, list->GetItem(10));
}

TEST_F(ScrollingTest, PanelListSelectionRulesAndEvents)
{
    auto* list = new Advanced::PanelList(frame, wxID_ANY, wxVERTICAL, wxSize(200, 300));
    list->SetSize(wxSize(200, 300));
    std::vector<Advanced::PanelListItem*> rows;
    for (int i = 0; i < 7; ++i) {
        rows.push_back(new Advanced::PanelListItem(frame, wxSize(150, 30)));
        list->AddItem(rows.back());
    }
    Pump();
    ListLog log;
    log.Listen(frame);
    auto press = [&](int row, bool ctrl = false, bool shift = false) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetControlDown(ctrl);
        down.SetShiftDown(shift);
        down.SetEventObject(row >= 0 ? static_cast<wxObject*>(rows[row]) : list->GetInnerPanel());
        list->OnLeftDown(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetControlDown(ctrl);
        up.SetEventObject(down.GetEventObject());
        list->OnLeftUp(up);
        Pump(10);
    };

    // Plain click on row 3 of 7 with row 1 selected, single selection: 7 + 7 deselections, then
    // the selection, all with the index in the event's integer.
    list->SelectItem(1);
    Pump(10);
    log.events.clear();
    press(3);
    ASSERT_EQ(15u, log.events.size());
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(wxEVT_LIST_ITEM_DESELECTED, log.events[i].first);
        EXPECT_EQ(static_cast<int>(i % 7), log.events[i].second);
    }
    EXPECT_EQ(std::make_pair(static_cast<wxEventType>(wxEVT_LIST_ITEM_SELECTED), 3), log.events.back());
    EXPECT_EQ(3, list->GetSelection());
    // A second click on the only selected row unselects it at the release.
    press(3);
    EXPECT_EQ(-1, list->GetSelection());

    // Shift-click with multiple selection: a range in ascending order.
    list->SetMultipleSelection(true);
    press(2);
    press(6, false, true);
    EXPECT_EQ(5, list->GetSelectedCount());
    // Ctrl-click adds, a plain click on the empty area clears.
    press(0, true);
    EXPECT_EQ(6, list->GetSelectedCount());
    press(-1);
    EXPECT_EQ(0, list->GetSelectedCount());

    // Delete events carry the index; deleting all posts none.
    log.events.clear();
    list->DeleteItem(rows[2]);
    Pump(10);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(std::make_pair(static_cast<wxEventType>(wxEVT_LIST_DELETE_ITEM), 2), log.events.back());
    log.events.clear();
    list->DeleteAllItems();
    Pump(10);
    for (const auto& e : log.events)
        EXPECT_NE(wxEVT_LIST_DELETE_ITEM, e.first);
    EXPECT_EQ(0, list->GetItemCount());
}

TEST_F(ScrollingTest, PanelListPressedRowIsKeptPerList)
{
    // A press on a selected row in one list and a release in another leave the other alone.
    auto* a = new Advanced::PanelList(frame, wxID_ANY, wxVERTICAL, wxSize(200, 150));
    auto* b = new Advanced::PanelList(frame, wxID_ANY, wxVERTICAL, wxSize(200, 150));
    auto* rowA = new Advanced::PanelListItem(frame, wxSize(150, 30));
    auto* rowB = new Advanced::PanelListItem(frame, wxSize(150, 30));
    a->AddItem(rowA);
    b->AddItem(rowB);
    a->SelectItem(0);
    b->SelectItem(0);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(rowA);
    a->OnLeftDown(down);
    EXPECT_EQ(0, a->GetPressedRow());
    EXPECT_EQ(-1, b->GetPressedRow());
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(b->GetInnerPanel());
    b->OnLeftUp(up);
    EXPECT_EQ(0, b->GetSelection());
    EXPECT_EQ(-1, b->GetItemIndex(rowA));
}

// Entries of the caller's, each shown through a row with its name and a button that records the
// name of the entry its row shows when pressed.
class NamedEntries : public Advanced::PanelListRowSource
{
public:
    std::vector<wxString> names;
    std::vector<wxString> pressed;
    int made = 0;

    Advanced::PanelListItem* MakeRow(wxWindow* parent) override
    {
        ++made;
        auto* row = new Advanced::PanelListItem(parent, wxSize(150, 30));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        auto* label = new wxStaticText(row, wxID_ANY, "", wxDefaultPosition, wxSize(80, 20), 0, "label");
        auto* button = new wxButton(row, wxID_ANY, "act", wxDefaultPosition, wxSize(50, 26));
        row->AttachChild(label);
        sizer->Add(label, 0, wxALL, 2);
        sizer->Add(button, 0, wxALL, 2);
        row->SetSizer(sizer);
        button->Bind(wxEVT_BUTTON, [this, label](wxCommandEvent&) { pressed.push_back(label->GetLabel()); });
        return row;
    }
    void ShowEntry(Advanced::PanelListItem* row, int index) override
    {
        Label(row)->SetLabel(names[static_cast<size_t>(index)]);
    }
    void EraseEntries(int first, int count) override
    {
        names.erase(names.begin() + first, names.begin() + first + count);
    }
    static wxStaticText* Label(wxWindow* row)
    {
        return static_cast<wxStaticText*>(row->FindWindow("label"));
    }
    static wxButton* Button(wxWindow* row)
    {
        for (wxWindow* child : row->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child))
                return button;
        return nullptr;
    }
};

// Thousands of entries: windows only for the rows in view, which show the entries the list has
// scrolled to, and a click on a row or its button acts on that row's entry.
TEST_F(ScrollingTest, PanelListOfEntriesMakesRowsOnlyForTheRowsInView)
{
    auto* list = new Advanced::PanelList(frame, wxID_ANY, wxVERTICAL, wxSize(220, 200));
    list->SetSize(wxSize(220, 200));
    NamedEntries entries;
    list->SetRowSource(&entries);
    list->BeginBatch();
    for (int i = 0; i < 5000; ++i) {
        entries.names.push_back(wxString::Format("entry %d", i));
        list->AppendEntries(1);
    }
    list->EndBatch();
    Pump();
    ListLog log;
    log.Listen(frame);

    const int view = list->GetInnerPanel()->GetSize().y;
    ASSERT_GT(view, 100);
    EXPECT_EQ(5000, list->GetItemCount());
    EXPECT_EQ(34, list->GetRowPitch());
    EXPECT_LE(entries.made, view / 34 + 2);
    EXPECT_EQ(static_cast<size_t>(entries.made), list->GetInnerPanel()->GetChildren().size());
    EXPECT_EQ(5000 - view / 34 + 1, list->ScrollRange());
    EXPECT_TRUE(list->GetScrollBar()->IsShown());
    // The rows shown hold the first entries, one under the other; an entry out of view has none.
    auto shownInOrder = [&](int first) {
        for (int i = first; i < first + view / 34; ++i) {
            Advanced::PanelListItem* row = list->GetItem(i);
            if (!row || !row->IsShown() || NamedEntries::Label(row)->GetLabel() != entries.names[i] ||
                row->GetPosition().y != (i - first) * 34 + list->GetScrollOffset() + first * 34)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(shownInOrder(0));
    EXPECT_EQ(nullptr, list->GetItem(100));
    EXPECT_EQ(nullptr, list->GetItem(5000));

    // Ten wheel steps down: the rows show entries 10 on, made no more windows.
    const int made = entries.made;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    for (int i = 0; i < 10; ++i)
        list->HandleWindowEvent(wheel);
    EXPECT_EQ(-340, list->GetScrollOffset());
    EXPECT_EQ(10, list->GetFirstVisible());
    EXPECT_TRUE(shownInOrder(10));
    EXPECT_EQ(nullptr, list->GetItem(0));

    // The last entry brought into view; the user clicks its row, then its button.
    list->EnsureEntryVisible(4999);
    Advanced::PanelListItem* last = list->GetItem(4999);
    ASSERT_NE(nullptr, last);
    EXPECT_TRUE(list->IsItemVisible(last));
    EXPECT_EQ("entry 4999", NamedEntries::Label(last)->GetLabel());
    EXPECT_EQ(made, entries.made);
    log.events.clear();
    ClickAt(last, wxPoint(last->GetSize().x - 10, 15));
    Pump(50);
    EXPECT_EQ(4999, list->GetSelection());
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(std::make_pair(static_cast<wxEventType>(wxEVT_LIST_ITEM_SELECTED), 4999), log.events.back());
    Advanced::PanelListItem* before = list->GetItem(4998);
    ASSERT_NE(nullptr, before);
    ClickAt(NamedEntries::Button(before), wxPoint(10, 10));
    Pump(50);
    EXPECT_EQ(std::vector<wxString>{"entry 4998"}, entries.pressed);

    // Erasing an entry erases the caller's data and moves the next one into its row.
    log.events.clear();
    list->DeleteEntry(4998);
    Pump(10);
    EXPECT_EQ(4999, list->GetItemCount());
    EXPECT_EQ(4999u, entries.names.size());
    ASSERT_NE(nullptr, list->GetItem(4998));
    EXPECT_EQ("entry 4999", NamedEntries::Label(list->GetItem(4998))->GetLabel());
    EXPECT_EQ(4998, list->GetSelection());
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(std::make_pair(static_cast<wxEventType>(wxEVT_LIST_DELETE_ITEM), 4998), log.events.back());

    // All gone: no entries, no rows shown, the bar hidden.
    list->DeleteAllItems();
    Pump(10);
    EXPECT_EQ(0, list->GetItemCount());
    EXPECT_TRUE(entries.names.empty());
    for (wxWindow* child : list->GetInnerPanel()->GetChildren())
        EXPECT_FALSE(child->IsShown());
    EXPECT_FALSE(list->GetScrollBar()->IsShown());
    list->SetRowSource(nullptr);
}

TEST_F(ScrollingTest, MultiRangeSliderValuesAndThumbs)
{
    auto* slider = new Basics::MultiRangeSlider(frame, 0, 100);
    slider->SetSize(wxSize(205, 34));
    Pump();
    EXPECT_EQ(4, slider->GetLeftEnd());
    EXPECT_EQ(200, slider->GetRightEnd());
    slider->SetValues({70, 10, 40});
    EXPECT_EQ((std::vector<int>{10, 40, 70}), slider->GetValues());
    slider->SetValues({-5, 250});
    EXPECT_EQ((std::vector<int>{0, 100}), slider->GetValues());
    slider->SetValues({});
    EXPECT_EQ((std::vector<int>{0, 100}), slider->GetValues());

    // Equal distance: the left thumb is taken.
    slider->SetValues({25, 75});
    std::vector<std::vector<int>> tracks;
    int releases = 0;
    frame->Bind(Basics::wxEVT_MULTIRANGE_THUMBTRACK,
                [&](Basics::MultiRangeEvent& e) { tracks.push_back(e.GetValues()); });
    frame->Bind(Basics::wxEVT_MULTIRANGE_THUMBRELEASE, [&](Basics::MultiRangeEvent&) { ++releases; });
    slider->MoveThumbTo(slider->FractionToPixel(0.5));
    ASSERT_EQ(1u, tracks.size());
    EXPECT_EQ((std::vector<int>{50, 75}), tracks.back());

    // A drag past the neighbour stops at it; a release sends one release event.
    slider->SetValues({25, 75});
    DragFromTo(slider, wxPoint(slider->FractionToPixel(0.25), 10), wxPoint(190, 10), 4);
    EXPECT_EQ((std::vector<int>{75, 75}), slider->GetValues());
    EXPECT_EQ(1, releases);
    EXPECT_EQ(-1, slider->GetCurrentThumb());

    // Crowded thumbs at the left: a press just right of them takes the last one.
    slider->SetValues({0, 1, 2, 3, 4, 5, 6});
    slider->MoveThumbTo(slider->FractionToPixel(0.09));
    EXPECT_EQ(6, slider->GetCurrentThumb());

    // Fewer values arriving while a thumb is held (the owner's limits changed during the drag):
    // the held thumb is let go, and the next move takes the thumb under the pointer.
    slider->SetValues({50});
    EXPECT_EQ(-1, slider->GetCurrentThumb());
    slider->MoveThumbTo(slider->FractionToPixel(0.6));
    EXPECT_EQ((std::vector<int>{60}), slider->GetValues());

    // Right of the right end or at the left end: nothing taken.
    auto* other = new Basics::MultiRangeSlider(frame, 0, 100);
    other->SetSize(wxSize(205, 34));
    Pump();
    other->SetValues({50});
    other->MoveThumbTo(203);
    EXPECT_EQ(-1, other->GetCurrentThumb());
    other->MoveThumbTo(4);
    EXPECT_EQ(-1, other->GetCurrentThumb());

    // Minimum equal to maximum: every thumb reads the minimum.
    auto* flat = new Basics::MultiRangeSlider(frame, 7, 7);
    flat->SetValues({1, 50});
    EXPECT_EQ((std::vector<int>{7, 7}), flat->GetValues());
    // Narrow: every fraction at x = 4.
    flat->SetSize(wxSize(9, 34));
    Pump();
    EXPECT_EQ(4, flat->FractionToPixel(1.0));

    // Segments in their range colours.
    Basics::MultiRangeSlider::Range red{*wxRED, "a"};
    Basics::MultiRangeSlider::Range green{wxColour(0, 200, 0), "b"};
    slider->SetValues({50});
    slider->SetRanges({red, green});
    const wxBitmap picture = slider->RenderBitmap();
    EXPECT_EQ(*wxRED, PixelAt(picture, 50, 10));
    EXPECT_EQ(wxColour(0, 200, 0), PixelAt(picture, 150, 10));
}

TEST_F(ScrollingTest, PopupListItemsAndMultiModeButton)
{
    auto* multi = new Advanced::ToggleButtonMultiMode(
        frame, wxArtProvider::GetBitmap("wxART_FUNCTIONPRINT", wxART_OTHER), "Print");
    Pump();
    EXPECT_EQ(wxSize(45, 56), multi->GetBestSize());
    EXPECT_EQ(1u, multi->m_modes->GetItemCount());
    const int second = multi->m_modes->AddItem(
        wxArtProvider::GetBitmap("wxART_FUNCTIONPRINTTRUESIZE", wxART_OTHER), "True size");
    EXPECT_EQ(1, second);
    EXPECT_EQ(-1, multi->SelectMode(5));
    const wxBitmap before = multi->m_toggle->m_bitmapNormal;
    EXPECT_EQ(1, multi->SelectMode(1));
    EXPECT_FALSE(before.IsSameAs(multi->m_toggle->m_bitmapNormal));
    EXPECT_EQ(1, multi->m_modes->GetSelection());

    // Disabled with the drop-down left usable.
    multi->m_dropDownEnable = false;
    multi->Enable(false);
    EXPECT_FALSE(multi->m_toggle->IsEnabled());
    EXPECT_TRUE(multi->m_dropDown->IsEnabled());
    multi->Enable(true);

    // Toggle clicks come out with the control's id and object.
    int toggles = 0;
    wxObject* object = nullptr;
    frame->Bind(wxEVT_TOGGLEBUTTON, [&](wxCommandEvent& e) {
        ++toggles;
        object = e.GetEventObject();
        EXPECT_EQ(multi->GetId(), e.GetId());
    });
    multi->SetSize(multi->GetBestSize());
    Pump();
    ClickAt(multi->m_toggle, wxPoint(20, 20));
    // Under load the toggle's event can come after the release has been seen.
    EXPECT_TRUE(PumpUntil([&] { return toggles > 0; }));
    EXPECT_EQ(1, toggles);
    EXPECT_EQ(multi, object);

    // The drop-down opens the list under it; choosing a row re-sends the list event.
    int chosen = -1;
    frame->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) {
        if (e.GetEventObject() == multi)
            chosen = e.GetInt();
    });
    ClickAt(multi->m_dropDown, wxPoint(20, 5));
    EXPECT_TRUE(PumpUntil([&] { return multi->m_modes->GetParent()->IsShown(); }));
    multi->m_modes->SetSelection(0);
    wxCommandEvent select(wxEVT_LISTBOX, multi->m_modes->GetId());
    select.SetEventObject(multi->m_modes);
    select.SetInt(0);
    multi->m_modes->HandleWindowEvent(select);
    Pump(50);
    EXPECT_EQ(0, chosen);
    EXPECT_FALSE(multi->m_modes->GetParent()->IsShown());

    // The drop-down's own click closes an open list, which stays closed; the next click opens it.
    ClickAt(multi->m_dropDown, wxPoint(20, 5));
    ASSERT_TRUE(PumpUntil([&] { return multi->m_modes->GetParent()->IsShown(); }));
    ClickAt(multi->m_dropDown, wxPoint(20, 5));
    EXPECT_TRUE(PumpUntil([&] { return !multi->m_modes->GetParent()->IsShown(); }));
    Pump(50);
    EXPECT_FALSE(multi->m_modes->GetParent()->IsShown()) << "the list opened again on the release";
    ClickAt(multi->m_dropDown, wxPoint(20, 5));
    EXPECT_TRUE(PumpUntil([&] { return multi->m_modes->GetParent()->IsShown(); }));
    multi->m_modes->GetParent()->Hide();
}

TEST_F(ScrollingTest, VListBoxWidthsAndColours)
{
    auto* popup = new wxPanel(frame);
    auto* list = new Basics::VListBox(popup);
    const wxBitmap icon = wxArtProvider::GetBitmap("wxART_TYPEARCH", wxART_OTHER);
    for (int i = 0; i < 29; ++i)
        list->AddItem(icon, i == 25 ? wxString("a much longer label than the others") : wxString("x"));
    const int wide = list->GetItemWidth(25);
    EXPECT_EQ(icon.GetWidth() + list->GetTextExtent("a much longer label than the others").x + 9, wide);
    EXPECT_EQ(wide, list->EstimateWidestItem());
    list->AddItem(icon, "x");
    // 30 items: only 0-9, 10-19 and 20-29 are measured; 25 is among them.
    EXPECT_EQ(wide, list->EstimateWidestItem());
    list->AddItem(wxBitmap(), "no bitmap");
    EXPECT_EQ(list->GetCharHeight() + 6, list->OnMeasureItem(30));
    EXPECT_EQ(icon.GetHeight() + 6, list->OnMeasureItem(0));
    list->SetItemBitmap(99, icon);
    EXPECT_FALSE(list->GetItemBitmap(99).IsOk());
    EXPECT_EQ(wxColour(100, 102, 103), list->GetItemTextColour(2));
    list->SetSelection(2);
    EXPECT_EQ(wxColour(56, 165, 242), list->GetItemTextColour(2));
}
