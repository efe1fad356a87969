// Settings and wizard dialogs, the black combo box, the colour picker, the sortable list and the
// numeric validator.
#include "WxTestEnvironment.h"

#include "widgets/advanced/SettingsDialog.h"
#include "widgets/advanced/WizardDialog.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/lists/wxNumericValidator.h"
#include "widgets/lists/wxSortableListCtrl.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/clrpicker.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <clocale>
#include <functional>

using namespace ZediduGUIFramework;
using namespace WidgetsTest;

namespace {


// Clicks the centre of the client area, so a 20 x 20 window is hit at (10, 10). Integer division
// keeps the point inside even for odd sizes.
void Click(wxWindow* window)
{
    ClickAt(window, wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
}

// Counts the calls to the dialog's protected hooks, so the test can tell a hook that ran from a
// dialog that closed. The counters are never reset and carry over from one ShowModal to the next.
class RecordingSettings : public Advanced::SettingsDialog
{
public:
    using Advanced::SettingsDialog::SettingsDialog;
    int ok = 0;
    int apply = 0;
    int cancel = 0;
    // One (current, clicked) pair for each page notification, in the order they arrived.
    std::vector<std::pair<int, int>> changes;

protected:
    void OnPageChanged(const int& current, const int& clicked) override { changes.emplace_back(current, clicked); }
    void OnOK() override { ++ok; }
    void OnApply() override { ++apply; }
    void OnCancel() override { ++cancel; }
};

// Refuses validation while `refuse` is set.
class Refusing : public wxValidator
{
public:
    // Keeps the pointer, not the value: the test flips its own flag later and the validator
    // already installed on the page sees the change. The flag must outlive its use by the
    // validator.
    explicit Refusing(bool* refuse) : m_refuse(refuse) {}
    // SetValidator stores a clone, so the copy has to share the same flag or the test would lose
    // control over it.
    wxObject* Clone() const override { return new Refusing(m_refuse); }
    bool Validate(wxWindow*) override { return !*m_refuse; }
    // There is no data to move, so both transfers report success; a false here would look like a
    // failure unrelated to `refuse`.
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }

private:
    bool* m_refuse;
};

// A two-column list row backed by fixed texts. It serves both as row data and, with empty texts,
// as the prototype that describes the columns.
class Row : public wxSortableListCtrlItemData
{
public:
    Row(const wxString& a, const wxString& b) : m_texts{a, b} {}
    int GetColumnCount() override { return 2; }
    bool GetColumnInfo(int column, wxString& heading, int& format, int& width) override
    {
        heading = column == 0 ? "Name" : "Size";
        format = wxLIST_FORMAT_LEFT;
        width = 80;
        return true;
    }
    // The index is not checked, so column must be 0 or 1, in line with GetColumnCount.
    wxString GetText(int column) override { return m_texts[column]; }

private:
    wxString m_texts[2];
};

// The closed combo box as it paints now: its background and its current item.
wxBitmap PaintClosed(Basics::BlackComboBox* combo)
{
    const wxSize size = combo->GetClientSize();
    // A bitmap needs a positive size, so an empty client area is raised to 1 x 1.
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), -1);
    wxMemoryDC dc(bitmap);
    // A memory DC does not take over the control's font, so it is set by hand to make the text
    // look as it does in the control.
    dc.SetFont(combo->GetFont());
    const wxRect rect(size);
    // Background first: painted after the item, it would cover the icon and the text.
    combo->OnDrawBackground(dc, rect, combo->GetSelection(), wxODCB_PAINTING_CONTROL);
    combo->OnDrawItem(dc, rect, combo->GetSelection(), wxODCB_PAINTING_CONTROL);
    // Releases the bitmap from the DC before it is returned, since a bitmap still selected into a
    // DC must not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The image a column header shows (-1 for none).
int ColumnImage(wxSortableListCtrl* list, int column)
{
    wxListItem item;
    // The mask names the fields GetColumn has to fill; without the image bit GetImage could not be
    // relied on.
    item.SetMask(wxLIST_MASK_IMAGE);
    if (!list->GetColumn(column, item))
        return -1;
    return item.GetImage();
}

// A 16 x 16 image in XPM form, one colour.
const char* const kSquareXpm[] = {
    "16 16 1 1", ". c #3080C0",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................"};

std::vector<wxString> Column(wxSortableListCtrl* list, int column)
{
    std::vector<wxString> texts;
    for (long i = 0; i < list->GetItemCount(); ++i) {
        wxSortableListCtrlItemData* row = list->GetItemDataObject(i);
        texts.push_back(row ? row->GetText(column) : wxString("<none>"));
    }
    return texts;
}

}  // namespace

// Builds three pages, then drives the dialog through two modal runs: one closed by OK after a
// refused attempt, one closed by Escape.
TEST(SettingsDialog, PagesSelectorAndButtonProtocol)
{
    wxFrame* frame = MakeFrame(wxSize(700, 600));
    {
        RecordingSettings dialog(frame, "Preferences");
        EXPECT_EQ(0u, dialog.GetPageCount());
        // A null page is turned down with -1 and takes up no index: the first real page below
        // still gets 0.
        EXPECT_EQ(-1, dialog.AddPage("none", nullptr, "wxART_SETTINGS"));
        bool refuse = false;
        std::vector<wxPanel*> pages;
        const char* icons[3] = {"wxART_SETTINGS", "wxART_COLOURS", "wxART_TEMPLATE4VIEWS3DTOPLEFT"};
        for (int i = 0; i < 3; ++i) {
            auto* page = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 120));
            page->SetBackgroundColour(wxColour(30 * i, 30, 30));
            EXPECT_EQ(i, dialog.AddPage(wxString::Format("page %d", i), page, icons[i]));
            pages.push_back(page);
        }
        // The validator sits on page 0, yet OK is pressed later while page 2 is current. The
        // refusal therefore shows that a page not on display is validated too.
        pages[0]->SetValidator(Refusing(&refuse));
        EXPECT_EQ(3u, dialog.GetPageCount());
        EXPECT_EQ(0, dialog.GetCurrentPage());
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(nullptr, dialog.GetSelectorPanel()->FindWindow(i)) << i;
        // Selector buttons carry the page index as their window id, so id 0 and id 2 are the
        // buttons of the first and last page.
        auto* first = dynamic_cast<Basics::ToggleButton*>(dialog.GetSelectorPanel()->FindWindow(0));
        auto* third = dynamic_cast<Basics::ToggleButton*>(dialog.GetSelectorPanel()->FindWindow(2));
        ASSERT_TRUE(first && third);
        EXPECT_TRUE(first->GetValue());
        EXPECT_TRUE(pages[0]->IsShown());
        EXPECT_FALSE(pages[2]->IsShown());

        // Button order: Apply, Cancel, OK from left to right.
        wxWindow* apply = dialog.FindWindow(wxID_APPLY);
        wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        ASSERT_TRUE(apply && cancel && ok);
        EXPECT_LT(apply->GetPosition().x, cancel->GetPosition().x);
        EXPECT_LT(cancel->GetPosition().x, ok->GetPosition().x);

        int result = -1;
        // The steps are handed over before ShowModal, because that call blocks until the dialog
        // ends; they run while it is modal.
        WhenModal([&] {
            Click(third);
            EXPECT_EQ(2, dialog.GetCurrentPage());
            EXPECT_TRUE(third->GetValue());
            EXPECT_FALSE(first->GetValue());
            Click(third);  // the pressed one stays pressed
            EXPECT_TRUE(third->GetValue());
            Click(apply);
            EXPECT_EQ(1, dialog.apply);
            refuse = true;
            Click(ok);  // refused: stays open
            // OnOK has run although validation refused, so the hook comes with the click and not
            // with a successful close.
            EXPECT_EQ(1, dialog.ok);
            EXPECT_TRUE(dialog.IsModal());
            refuse = false;
            Click(ok);
        });
        result = dialog.ShowModal();
        EXPECT_EQ(wxID_OK, result);
        // One call for the refused click and one for the accepted click.
        EXPECT_EQ(2, dialog.ok);
        // Both clicks on the third button are reported, including the one on the already pressed
        // button. The first pair is (2, 2), so the current page is updated before the hook is
        // called.
        ASSERT_EQ(2u, dialog.changes.size());
        EXPECT_EQ(std::make_pair(2, 2), dialog.changes[0]);

        WhenModal([&] {
            // The key event goes straight to the dialog, so the result does not depend on keyboard
            // focus.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            dialog.HandleWindowEvent(escape);
        });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
        EXPECT_EQ(1, dialog.cancel);
    }
    frame->Destroy();
    // Destroying a frame is deferred, so pending events are processed here before the next test
    // begins.
    Pump();
}

namespace {
// A wizard whose page advance can be vetoed and whose completion is counted.
class Wizard : public Advanced::WizardDialog
{
public:
    using Advanced::WizardDialog::WizardDialog;
    bool allowNext = true;
    int finished = 0;

protected:
    // Returning false keeps the wizard on its current page.
    bool OnNext() override { return allowNext; }
    void OnFinish() override { ++finished; }
};
}  // namespace

// Checks that the enabled buttons follow the page position: Previous is off on the first page,
// Next is off on the last, and OK is on only on the last.
TEST(WizardDialog, ButtonsFollowThePage)
{
    wxFrame* frame = MakeFrame(wxSize(700, 600));
    {
        Wizard wizard(frame, wxID_ANY, "Update", wxDefaultPosition, wxDefaultSize,
                      Advanced::MODALDIALOG_NO_COVER);
        EXPECT_EQ(-1, wizard.AddPage(nullptr));
        EXPECT_EQ(0, wizard.AddPage(new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(100, 80))));
        // A single page is first and last at once, so both navigation buttons are off and OK is
        // already available.
        EXPECT_FALSE(wizard.GetPreviousButton()->IsEnabled());
        EXPECT_FALSE(wizard.GetNextButton()->IsEnabled());
        EXPECT_TRUE(wizard.GetOkButton()->IsEnabled());
        wizard.AddPage(new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(100, 80)));
        wizard.AddPage(new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(260, 150)));
        EXPECT_EQ(0u, wizard.GetCurrentPage());
        EXPECT_FALSE(wizard.GetPreviousButton()->IsEnabled());
        EXPECT_TRUE(wizard.GetNextButton()->IsEnabled());
        EXPECT_FALSE(wizard.GetOkButton()->IsEnabled());
        // The larger page enlarges every page.
        EXPECT_GE(wizard.GetPage(0)->GetMinSize().x, 260);
        // Valid indexes are 0 to 2, so 3 is one past the end and gives null.
        EXPECT_EQ(nullptr, wizard.GetPage(3));

        WhenModal([&] {
            wizard.allowNext = false;
            Click(wizard.GetNextButton());
            EXPECT_EQ(0u, wizard.GetCurrentPage());
            wizard.allowNext = true;
            // Two accepted clicks lead from page 0 through 1 to 2; the vetoed click before them
            // did not count.
            Click(wizard.GetNextButton());
            Click(wizard.GetNextButton());
            EXPECT_EQ(2u, wizard.GetCurrentPage());
            EXPECT_TRUE(wizard.GetPreviousButton()->IsEnabled());
            EXPECT_FALSE(wizard.GetNextButton()->IsEnabled());
            EXPECT_TRUE(wizard.GetOkButton()->IsEnabled());
            Click(wizard.GetOkButton());
        });
        EXPECT_EQ(wxID_OK, wizard.ShowModal());
        EXPECT_EQ(1, wizard.finished);
    }
    EXPECT_EQ(42, Advanced::StringToInt("42", -1));
    EXPECT_EQ(-1, Advanced::StringToInt("", -1));
    EXPECT_EQ(-1, Advanced::StringToInt("abc", -1));
    // Leading digits are enough: the default of -1 comes back only when no number starts the text,
    // as with "" and "abc" above.
    EXPECT_EQ(12, Advanced::StringToInt("12abc", -1));
    frame->Destroy();
    Pump();
}

// Paints the combo off screen and counts exact colours, which makes the hover effect measurable
// without reading the screen.
TEST(BlackComboBox, ColoursIconsAndPlaceholder)
{
    wxFrame* frame = MakeFrame(wxSize(400, 300));
    auto* combo = new Basics::BlackComboBox(frame, wxID_ANY, wxPoint(10, 10), wxSize(160, 24));
    // A solid 8 x 8 icon gives 64 pixels of one known grey, the number the counts below rely on.
    wxImage grey(8, 8);
    grey.SetRGB(wxRect(0, 0, 8, 8), 128, 128, 128);
    combo->Append("Bone", wxBitmap(grey));
    combo->Append("Soft tissue");
    combo->SetSelection(0);
    combo->SetSize(wxRect(10, 10, 160, 24));
    // The combo spans x 10 to 170 and y 10 to 34, so this point lies outside it and the first
    // painting shows the idle state.
    MoveMouseTo(frame, wxPoint(390, 290));
    Pump();
    // With no selection nothing is drawn over the background.
    {
        wxBitmap b(20, 20);
        wxMemoryDC dc(b);
        // Blue is a marker: if the item drew over the middle of the bitmap, the pixel read back
        // would differ.
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        combo->OnDrawItem(dc, wxRect(0, 0, 20, 20), -1, wxODCB_PAINTING_CONTROL);
        dc.SelectObject(wxNullBitmap);
        EXPECT_EQ(*wxBLUE, PixelAt(b, 10, 10));
    }
    auto countColour = [](const wxBitmap& b, const wxColour& c) {
        const wxImage img = b.ConvertToImage();
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y) {
            for (int x = 0; x < img.GetWidth(); ++x)
                n += (img.GetRed(x, y) == c.Red() && img.GetGreen(x, y) == c.Green() && img.GetBlue(x, y) == c.Blue());
        }
        return n;
    };
    const wxBitmap idle = PaintClosed(combo);
    // Exactly 8 x 8 = 64 means the icon is drawn unscaled and nothing else uses this grey.
    EXPECT_EQ(64, countColour(idle, wxColour(128, 128, 128)));
    MoveMouseTo(combo, wxPoint(40, 12));
    const wxBitmap hovered = PaintClosed(combo);
    EXPECT_LT(countColour(hovered, wxColour(128, 128, 128)), 4);  // the icon turned white
    // A lower bound, because other parts of the hovered combo may be white as well.
    EXPECT_GE(countColour(hovered, *wxWHITE), 64);

    // The disabled placeholder: int((w/2 - w("---")/2) / w(" ")) spaces before "---".
    wxBitmap scratch(10, 10);
    wxMemoryDC dc(scratch);
    dc.SetFont(combo->GetFont());
    bool coloured = false;
    // For example, with "---" 12 pixels wide and a space 4 pixels wide, p is 50 - 6 = 44, which
    // gives 11 spaces and a text of 14 characters.
    const wxString text = combo->DisabledPlaceholder(dc, 100, &coloured);
    const double p = 50.0 - dc.GetTextExtent("---").x * 0.5;
    EXPECT_EQ(static_cast<size_t>(p / dc.GetTextExtent(" ").x) + 3, text.length());
    EXPECT_TRUE(coloured);
    // A width of 4 leaves no room to centre the dashes, and the flag that was true comes back
    // false.
    combo->DisabledPlaceholder(dc, 4, &coloured);
    EXPECT_FALSE(coloured);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    Pump();
}

// Replaces the colour dialog by a hook, so cancel and accept can be played through without user
// input.
TEST(ColourPicker, ReportsTheChosenColourAlsoAfterCancel)
{
    wxFrame* frame = MakeFrame(wxSize(300, 200));
    auto* picker = new Basics::ColourPicker(frame, wxSize(20, 20), wxTAB_TRAVERSAL);
    picker->SetPosition(wxPoint(20, 20));
    std::vector<wxColour> reported;
    frame->Bind(wxEVT_COLOURPICKER_CHANGED, [&](wxColourPickerEvent& e) { reported.push_back(e.GetColour()); });
    picker->SetColour(wxColour(10, 20, 30));
    // Setting the colour from code raises no event; only the clicks below do.
    EXPECT_TRUE(reported.empty());
    // Static variables can be reached from the hook without a capture, which lets the test change
    // the answer between clicks.
    static wxColour answer;
    static bool accept = false;
    // Stands in for the dialog: true means accepted with the new colour written back, false means
    // cancelled with the colour left alone.
    Basics::ColourPicker::SetDialogHook([](wxWindow*, wxColour& colour) {
        if (accept)
            colour = answer;
        return accept;
    });
    Pump();
    accept = false;
    Click(picker);
    ASSERT_EQ(1u, reported.size());
    // Cancelling still sends an event, carrying the unchanged colour.
    EXPECT_EQ(wxColour(10, 20, 30), reported[0]);
    accept = true;
    answer = wxColour(200, 100, 0);
    Click(picker);
    ASSERT_EQ(2u, reported.size());
    EXPECT_EQ(answer, reported[1]);
    EXPECT_EQ(answer, picker->GetColour());
    picker->Enable(false);
    // The disabled state changes the colour that is painted, while the stored colour can still be
    // set and read back below.
    EXPECT_NE(answer, picker->GetPaintColour());
    picker->SetColour(*wxRED);
    EXPECT_EQ(*wxRED, picker->GetColour());
    // The hook belongs to the class, not to this picker, so it would stay active for later tests
    // if it were not cleared.
    Basics::ColourPicker::SetDialogHook(nullptr);
    frame->Destroy();
    Pump();
}

// Runs the same steps on a plain report list and a virtual one, which must behave alike, then
// checks the comparison functions on their own.
TEST(SortableList, HeaderClicksSortBothWays)
{
    wxFrame* frame = MakeFrame(wxSize(400, 300));
    for (long style : {static_cast<long>(wxLC_REPORT), static_cast<long>(wxLC_REPORT | wxLC_VIRTUAL)}) {
        auto* list = new wxSortableListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200), style);
        // A new list already holds two images. The header checks below show their use: index 0
        // marks ascending order and index 1 descending.
        EXPECT_EQ(2, list->GetImageCount());
        Row prototype("", "");
        EXPECT_EQ(2, list->InsertColumns(&prototype));
        EXPECT_EQ(2, list->InsertColumns(&prototype));  // relabels, adds none
        EXPECT_FALSE(list->InsertItem(nullptr));
        long index = -1;
        for (const char* name : {"beta", "alpha", "Bravo", "al"}) {
            ASSERT_TRUE(list->InsertItem(new Row(name, "x"), &index));
        }
        EXPECT_EQ(3, index);
        list->SortItems(7, 0);  // out of range, no earlier sort: column 0 ascending
        EXPECT_EQ(0, list->GetSortColumn());
        // The comparison is case-sensitive by character code: 'B' (66) comes before 'a' (97), and
        // "al" comes before the longer "alpha".
        EXPECT_EQ((std::vector<wxString>{"Bravo", "al", "alpha", "beta"}), Column(list, 0));
        EXPECT_EQ(0, ColumnImage(list, 0));
        list->ToggleSortColumn(0);
        EXPECT_EQ((std::vector<wxString>{"beta", "alpha", "al", "Bravo"}), Column(list, 0));
        EXPECT_EQ(1, ColumnImage(list, 0));
        list->ToggleSortColumn(-1);  // the current column, reversed again
        // The direction went from 1 to -1 with the previous toggle and is now back at 1.
        EXPECT_EQ(1, list->GetSortDirection());
        // Another column starts ascending, and the arrow moves with it: column 0 loses its image.
        // Column 1 holds equal texts, so row order is not checked here.
        list->ToggleSortColumn(1);
        EXPECT_EQ(1, list->GetSortColumn());
        EXPECT_EQ(-1, ColumnImage(list, 0));
        EXPECT_EQ(0, ColumnImage(list, 1));

        // A new row stays at the end; deleting the last row selects the new last row.
        list->SortItems(0, 1);
        list->InsertItem(new Row("aaa", "y"));
        // Sorted ascending, "aaa" would follow "Bravo"; finding it last shows that inserting does
        // not sort again.
        EXPECT_EQ("aaa", Column(list, 0).back());
        EXPECT_TRUE(list->DeleteItem(list->GetItemCount() - 1));
        EXPECT_EQ(4, list->GetItemCount());
        // Five rows became four, so the new last row is index 3.
        EXPECT_TRUE(list->IsSelected(3));
        EXPECT_FALSE(list->DeleteItem(99));
        // The new image is placed after the two built-in ones, hence index 2.
        EXPECT_EQ(2, list->AddImage(wxArtProvider::GetBitmap("wxART_TYPEARCH", wxART_OTHER, wxSize(16, 16)), *wxBLACK));
        EXPECT_EQ(-1, list->AddImage(wxBitmap(), *wxBLACK));
        // The image and XPM forms add the same way.
        EXPECT_EQ(3, list->AddImage(wxImage(16, 16), *wxBLACK));
        EXPECT_EQ(4, list->AddImage(kSquareXpm, *wxBLACK));
        EXPECT_EQ(-1, list->AddImage(wxImage(), *wxBLACK));
        // The cast picks the XPM overload, since a bare nullptr would not say which form is meant.
        EXPECT_EQ(-1, list->AddImage(static_cast<const char* const*>(nullptr), *wxBLACK));
        // Two built-in images plus three accepted ones; the rejected images took up no index.
        EXPECT_EQ(5, list->GetImageCount());
        // Removes the rows along with their data objects, so the count drops to 0.
        EXPECT_TRUE(list->DeleteAllItemData());
        EXPECT_EQ(0, list->GetItemCount());
        list->Destroy();
    }
    // Rows without an object sort first ascending, last descending.
    wxSortableListCtrl::SortKey up{0, 1};
    wxSortableListCtrl::SortKey down{0, -1};
    Row a("a", "");
    // The missing object ranks lower, and the direction in the key then flips the sign: -1 for
    // `up`, 1 for `down`.
    EXPECT_EQ(-1, wxSortableListCtrl::CompareItems(nullptr, &a, &up));
    EXPECT_EQ(1, wxSortableListCtrl::CompareItems(nullptr, &a, &down));
    EXPECT_EQ(0, wxSortableListCtrl::CompareItems(&a, &a, nullptr));
    Row prefix("ab", "");
    Row longer("abc", "");
    EXPECT_EQ(-1, prefix.Compare(&longer, 0));
    Row capital("B", "");
    EXPECT_EQ(-1, capital.Compare(&a, 0));
    frame->Destroy();
    Pump();
}

// Covers a validator with a range and one without, then number parsing under two locales and the
// key filter.
TEST(NumericValidator, ReadsChecksAndFiltersNumbers)
{
    wxFrame* frame = MakeFrame(wxSize(300, 200));
    double value = 5;
    auto* text = new wxTextCtrl(frame, wxID_ANY);
    text->SetValidator(wxNumericValidator(&value, 2, 100));
    // The control keeps its own clone of the temporary, so the installed copy has to be fetched;
    // it still writes to `value`.
    auto* validator = dynamic_cast<wxNumericValidator*>(text->GetValidator());
    ASSERT_NE(nullptr, validator);
    EXPECT_TRUE(validator->TransferToWindow());
    EXPECT_EQ("5.000000", text->GetValue());

    // ChangeValue sets the text without sending a text event, unlike SetValue.
    text->ChangeValue("");
    EXPECT_FALSE(validator->Validate(frame));
    EXPECT_TRUE(validator->GetErrorMessage().Contains("must be comprise within the range"));
    text->ChangeValue("abc");
    EXPECT_FALSE(validator->Validate(frame));
    // With a range set, text that is no number gets the range message too; the numeric message
    // belongs to the validator without a range below.
    EXPECT_TRUE(validator->GetErrorMessage().Contains("must be comprise"));
    // Both ends of the range are allowed values.
    for (const char* bound : {"2", "100"}) {
        text->ChangeValue(bound);
        EXPECT_TRUE(validator->Validate(frame)) << bound;
    }
    text->ChangeValue("12abc");
    EXPECT_TRUE(validator->TransferFromWindow());
    // The leading 12 is read and the trailing letters are dropped; 12 lies within 2 to 100.
    EXPECT_EQ(12, value);
    value = 150;
    // A variable outside the range, here 150 against a maximum of 100, makes the transfer to the
    // control fail.
    EXPECT_FALSE(validator->TransferToWindow());
    text->Enable(false);
    text->ChangeValue("zzz");
    // A disabled control passes validation whatever it contains.
    EXPECT_TRUE(validator->Validate(frame));
    text->Enable(true);

    // No range: letters fail with the numeric message.
    double free = 0;
    auto* plain = new wxTextCtrl(frame, wxID_ANY);
    // Equal limits of 0 and 0 switch the range check off.
    plain->SetValidator(wxNumericValidator(&free, 0, 0));
    auto* plainValidator = dynamic_cast<wxNumericValidator*>(plain->GetValidator());
    plain->ChangeValue("abc");
    EXPECT_FALSE(plainValidator->Validate(frame));
    EXPECT_TRUE(plainValidator->GetErrorMessage().Contains("should be numeric"));
    auto* clone = static_cast<wxNumericValidator*>(plainValidator->Clone());
    // The error text left by the failed validation is not copied into a clone.
    EXPECT_TRUE(clone->GetErrorMessage().empty());
    // Clone returns a new object that no window has taken over here, so the test deletes it.
    delete clone;

    // Decimal separators under the C locale and a comma locale.
    double read = 0;
    plain->ChangeValue("1,5");
    EXPECT_TRUE(plainValidator->ReadValue(&read));
    EXPECT_DOUBLE_EQ(1.5, read);
    // Copied into a string, because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        plain->ChangeValue("1.5");
        EXPECT_TRUE(plainValidator->ReadValue(&read));
        EXPECT_DOUBLE_EQ(1.5, read);
        // The locale applies to the whole process, so it is put back before other code parses or
        // formats numbers.
        std::setlocale(LC_NUMERIC, saved.c_str());
    } else {
        ADD_FAILURE() << "de_DE.UTF-8 locale missing (locales-all)";
    }

    // Key filter: letters other than E refused, control and wide characters pass.
    wxValidator::SuppressBellOnError(true);
    // Skip(false) gives a known start, so a skipped event afterwards means OnChar let the key
    // through to the control. The lambda returns true for a key that was held back.
    auto filtered = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_uniChar = code;
        key.Skip(false);
        plainValidator->OnChar(key);
        return !key.GetSkipped();
    };
    EXPECT_TRUE(filtered('a'));
    // The letter e is needed for exponents such as 1e5, and the lower-case form passes too.
    EXPECT_FALSE(filtered('e'));
    EXPECT_FALSE(filtered('7'));
    EXPECT_FALSE(filtered(WXK_BACK));
    EXPECT_FALSE(filtered(WXK_DELETE));
    EXPECT_FALSE(filtered(WXK_LEFT));
    EXPECT_FALSE(filtered(0x3B1));  // Greek alpha
    // The bell setting is shared by all validators, so it is switched back for the tests that
    // follow.
    wxValidator::SuppressBellOnError(false);
    frame->Destroy();
    Pump();
}
