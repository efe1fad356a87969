// Timing of the skin under a (virtual) display: the paint of a skinned 400 x 800 panel with 30
// controls, and a storm of resizes of a skinned dialog. With --showcase it shows a dialog with
// every control instead (for a look at the skin).
#include "widgets/advanced/ModalDialog.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/PanelListItem.h"
#include "widgets/advanced/ScrolledWin.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/MultiRangeSlider.h"
#include "widgets/basics/Panel.h"
#include "widgets/basics/RadioButton.h"
#include "widgets/basics/ScrollBar.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/StatusBar.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"
#include "widgets/managers/ArtProvider.h"
#include "widgets/managers/ToggleGroup.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include "../support/BenchOutput.h"

using namespace ZediduGUIFramework;

namespace {

// Lets the toolkit catch up between steps without entering its main loop. The cap of 20 dispatches
// keeps a window that goes on producing events from holding the caller for good. Pending and
// Dispatch work through the active event loop, so main has to activate one first.
void Pump()
{
    for (int i = 0; i < 20 && wxTheApp->Pending(); ++i)
        wxTheApp->Dispatch();
    // Events queued on handlers inside the program are not native ones, so the loop above does not
    // count them.
    wxTheApp->ProcessPendingEvents();
}

// The lookup goes through the chain of art providers, so the skin's provider must be pushed before
// the first call. An id that no provider knows gives an invalid bitmap.
wxBitmap Art(const char* id)
{
    return wxArtProvider::GetBitmap(id, wxART_OTHER, wxDefaultSize);
}

// Builds the nine-part frame both panel benchmarks and the showcase use. The parts run row by row
// from top left to bottom right, and this order has to match the ids below.
Utils::BackgroundImage GreyFrame()
{
    const char* ids[9] = {"wxART_GREYPANELTOPLEFT", "wxART_GREYPANELTOPMIDDLE", "wxART_GREYPANELTOPRIGHT",
                          "wxART_GREYPANELMIDDLELEFT", nullptr, "wxART_GREYPANELMIDDLERIGHT",
                          "wxART_GREYPANELBOTTOMLEFT", "wxART_GREYPANELBOTTOMMIDDLE",
                          "wxART_GREYPANELBOTTOMRIGHT"};
    std::vector<wxBitmap> parts(9);
    // The null id at index 4, the centre, is skipped, so that slot keeps its default, invalid
    // bitmap while the vector still has nine entries.
    for (int i = 0; i < 9; ++i)
        if (ids[i])
            parts[i] = Art(ids[i]);
    Utils::BackgroundImage image;
    image.SetParts(parts, *wxBLACK);
    return image;
}

// Fills a sizer of `parent` with a mix of the skin's controls (count of them).
std::vector<wxWindow*> AddControls(wxWindow* parent, wxSizer* sizer, int count)
{
    // These pointers are for access only: the parent window owns the controls and deletes them
    // with itself.
    std::vector<wxWindow*> controls;
    const char* icons[] = {"wxART_FUNCTIONSELECT", "wxART_FUNCTIONMEASURE", "wxART_FUNCTIONANGLE",
                           "wxART_FUNCTIONARCH", "wxART_FUNCTIONIMPLANT", "wxART_FUNCTIONNERVE"};
    // The kind of control follows i % 6, so the mix is even when count is a multiple of six: 30
    // gives five of each kind and 12 gives two.
    for (int i = 0; i < count; ++i) {
        wxWindow* w = nullptr;
        switch (i % 6) {
        case 0: {
            auto* t = new Basics::ToggleButton(parent, wxID_ANY, "t");
            // Toggles come at i = 0, 6, 12 and so on, so i / 6 numbers them: i = 12 takes
            // icons[2]. The outer % 6 wraps the index once count goes past 36.
            t->SetIcon(icons[(i / 6) % 6]);
            w = t;
            break;
        }
        case 1:
            w = new Basics::Button2(parent, wxID_ANY, wxString::Format("Button %d", i));
            break;
        case 2:
            w = new Basics::CheckBox(parent, wxID_ANY, wxString::Format("Check box %d", i));
            break;
        case 3: {
            auto* s = new Basics::StaticText(parent, wxID_ANY, wxString::Format("Label number %d", i));
            s->SetForegroundColour(*wxWHITE);
            w = s;
            break;
        }
        case 4:
            // The second argument differs from slider to slider: 34 for i = 4, 40 for i = 10.
            w = new Basics::Slider(parent, 30 + i);
            break;
        default:
            w = new Basics::RadioButton(parent, wxID_ANY, wxString::Format("Option %d", i));
            break;
        }
        // Proportion 0 keeps each control at its own height in a vertical sizer, while wxEXPAND
        // stretches it to the full width.
        sizer->Add(w, 0, wxALL | wxEXPAND, 3);
        controls.push_back(w);
    }
    return controls;
}

// The work of one paint of the panel and its children: the panel's frame and every control's
// off-screen picture.
void PaintAll(Basics::Panel* panel, const std::vector<wxWindow*>& controls)
{
    // Made anew on each call, so the cost of allocating the bitmap is part of the measured time.
    wxBitmap target(panel->GetClientSize().x, panel->GetClientSize().y);
    wxMemoryDC dc(target);
    // Has to come first, because the controls are drawn over it.
    panel->PaintBackground(dc);
    for (wxWindow* w : controls) {
        // Skinned controls hand over a finished picture that is placed here at their position,
        // while static texts draw themselves into the DC. A window that is neither is passed over.
        if (auto* skinned = dynamic_cast<Basics::SkinnedControl*>(w)) {
            const wxBitmap picture = skinned->RenderBitmap();
            if (picture.IsOk())
                dc.DrawBitmap(picture, w->GetPosition(), true);
        } else if (auto* text = dynamic_cast<Basics::StaticText*>(w)) {
            text->Render(dc);
        }
    }
    // Takes the bitmap out of the DC, which must be done before a bitmap is used elsewhere or
    // destroyed.
    dc.SelectObject(wxNullBitmap);
}

// Window creation, the first layout and the teardown stay outside the timed loop, so only PaintAll
// is measured. It draws into memory and does not depend on the display asking for a paint.
void BM_PaintSkinnedPanel30Controls(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(420, 840));
    auto* panel = new Basics::Panel(frame);
    panel->SetBackgroundColour(*wxBLACK);
    panel->SetBackgroundImage(GreyFrame());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const std::vector<wxWindow*> controls = AddControls(panel, sizer, 30);
    panel->SetSizer(sizer);
    // Sized after the sizer is set, so that the resize also lays out the controls; PaintAll relies
    // on their positions.
    panel->SetSize(wxSize(400, 800));
    frame->Show();
    // Works off the events of the first show now, so they do not count in the first iteration.
    Pump();
    for (auto _ : state)
        PaintAll(panel, controls);
    state.counters["controls"] = 30;
    // Destroy instead of delete, because a top-level window may still have events waiting. The
    // panel and its controls go with the frame.
    frame->Destroy();
    Pump();
}
BENCHMARK(BM_PaintSkinnedPanel30Controls)->Unit(benchmark::kMillisecond);

// The paint the display asks for: refresh and update of the whole shown panel.
void BM_OnScreenPaintSkinnedPanel(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(420, 840));
    auto* panel = new Basics::Panel(frame);
    panel->SetBackgroundColour(*wxBLACK);
    panel->SetBackgroundImage(GreyFrame());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The returned list is not needed here, since the windows are painted through the toolkit and
    // not one by one.
    AddControls(panel, sizer, 30);
    panel->SetSizer(sizer);
    panel->SetSize(wxSize(400, 800));
    frame->Show();
    Pump();
    for (auto _ : state) {
        // Refresh only marks the panel as out of date and Update asks for the paint at once. The
        // Pump after them is inside the loop too, so handling the events that follow is part of
        // the time.
        panel->Refresh(true);
        panel->Update();
        Pump();
    }
    frame->Destroy();
    Pump();
}
BENCHMARK(BM_OnScreenPaintSkinnedPanel)->Unit(benchmark::kMillisecond);

// One iteration is a burst of 100 resizes followed by a single Pump, so the reported time is for
// the whole burst.
void BM_DialogResizeStorm(benchmark::State& state)
{
    auto* dialog = new Advanced::ModalDialog(nullptr, wxID_ANY, "storm", wxDefaultPosition,
                                             wxSize(400, 300), Advanced::MODALDIALOG_NO_COVER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddControls(dialog, sizer, 12);
    dialog->SetSizer(sizer);
    // Show, unlike ShowModal, returns at once, which lets the loop below drive the dialog.
    dialog->Show();
    Pump();
    // Lives outside the timed loop, so the sequence of sizes carries on from one iteration to the
    // next.
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k, ++i) {
            // Width runs from 400 to 596 in steps of 4 and height from 300 to 480 in steps of 5.
            // As 50 and 37 share no factor, a pair of sizes returns only after 1850 resizes: i =
            // 49 gives 596 x 360, i = 50 gives 400 x 365. Each call therefore changes both sides.
            dialog->SetSize(wxSize(400 + (i % 50) * 4, 300 + (i % 37) * 5));
            // Asked for directly, so that each step pays for a layout even if the size event
            // arrives later.
            dialog->Layout();
        }
        Pump();
    }
    // Divide the time of an iteration by this to get the cost of one resize.
    state.counters["resizes"] = 100;
    dialog->Destroy();
    Pump();
}
BENCHMARK(BM_DialogResizeStorm)->Unit(benchmark::kMillisecond);

// A dialog with every control of the skin, for a screenshot.
void Showcase()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Skin", wxPoint(0, 0), wxSize(1100, 760));
    frame->SetBackgroundColour(wxColour(20, 20, 20));
    auto* bar = new Basics::StatusBar(frame);
    frame->SetStatusBar(bar);
    const int widths[2] = {-1, 200};
    bar->SetFlatFields(2, widths);
    bar->SetStatusText("Ready", 0);
    bar->SetStatusText("Voxel 0.30 mm", 1);
    frame->Show();

    // The frame is the parent, so the dialog is deleted along with it.
    auto* dialog = new Advanced::ModalDialog(frame, wxID_ANY, "Every control", wxDefaultPosition,
                                             wxDefaultSize, Advanced::MODALDIALOG_NO_COVER);
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* title = new Basics::StaticText(dialog, wxID_ANY, "Every control of the skin",
                                         wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    title->SetForegroundColour(*wxWHITE);
    title->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    main->Add(title, 0, wxEXPAND | wxALL, 5);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    // Left: a framed tool panel.
    auto* panel = new Basics::Panel(dialog);
    panel->SetBackgroundColour(*wxBLACK);
    panel->SetBackgroundImage(GreyFrame());
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    std::vector<Basics::ToggleButton*> toggles;
    for (const char* id : {"wxART_FUNCTIONSELECT", "wxART_FUNCTIONMEASURE", "wxART_FUNCTIONANGLE",
                           "wxART_FUNCTIONARCH"}) {
        auto* t = new Basics::ToggleButton(panel, wxID_ANY, id);
        t->SetIcon(id);
        tools->Add(t, 0, wxALL, 2);
        toggles.push_back(t);
    }
    // One toggle is set so that the pressed look can be compared with the others.
    toggles[1]->SetValue(true);
    auto* multi = new Advanced::ToggleButtonMultiMode(panel, Art("wxART_FUNCTIONPRINT"), "Print");
    multi->m_modes->AddItem(Art("wxART_FUNCTIONPRINTTRUESIZE"), "True size");
    tools->Add(multi, 0, wxALL, 2);
    left->Add(tools, 0, wxALL, 8);
    auto* disabledToggle = new Basics::ToggleButton(panel, wxID_ANY, "d");
    disabledToggle->SetIcon("wxART_FUNCTIONIMPLANT");
    disabledToggle->Enable(false);
    left->Add(disabledToggle, 0, wxLEFT, 10);
    for (const char* label : {"Show nerve canal", "Show implants"}) {
        auto* c = new Basics::CheckBox(panel, wxID_ANY, label);
        left->Add(c, 0, wxLEFT | wxTOP, 10);
    }
    // Picks up the last check box of the loop above, "Show implants". This must stay directly
    // after that loop: with another kind of item added last, the cast would give null.
    auto* checked = dynamic_cast<Basics::CheckBox*>(left->GetItem(left->GetItemCount() - 1)->GetWindow());
    checked->SetValue(true);
    auto* disabledCheck = new Basics::CheckBox(panel, wxID_ANY, "Disabled and checked");
    disabledCheck->SetValue(true);
    disabledCheck->Enable(false);
    left->Add(disabledCheck, 0, wxLEFT | wxTOP, 10);
    // By the toolkit's convention wxRB_GROUP starts a group, and r2, created next without it,
    // joins the group of r1.
    auto* r1 = new Basics::RadioButton(panel, wxID_ANY, "Axial", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* r2 = new Basics::RadioButton(panel, wxID_ANY, "Coronal");
    left->Add(r1, 0, wxLEFT | wxTOP, 10);
    left->Add(r2, 0, wxLEFT | wxTOP, 10);
    auto* caption = new Basics::StaticText(panel, wxID_ANY, "A rather long caption that will not fit");
    caption->SetForegroundColour(wxColour(127, 127, 127));
    // Without a fixed minimum width the sizer would use the width of the whole text and widen the
    // panel. The -1 leaves the height to the control.
    caption->SetMinSize(wxSize(150, -1));
    left->Add(caption, 0, wxLEFT | wxTOP, 10);
    auto* slider = new Basics::Slider(panel, 40);
    left->Add(slider, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    auto* ranges = new Basics::MultiRangeSlider(panel, 0, 100);
    ranges->SetRanges({{wxColour(40, 40, 40), "air"}, {wxColour(200, 120, 90), "soft"},
                       {wxColour(230, 230, 210), "bone"}});
    // Two limits part the span 0 to 100 into the three ranges above: up to 30, 30 to 70, and from
    // 70 on.
    ranges->SetValues({30, 70});
    left->Add(ranges, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    auto* combo = new Basics::BlackComboBox(panel, wxID_ANY);
    combo->Append("Bone", Art("wxART_TYPEARCH"));
    combo->Append("Soft tissue", Art("wxART_TYPECANAL"));
    combo->SetSelection(0);
    left->Add(combo, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (const char* ids : {"wxART_RESET", "wxART_PROPERTIES"}) {
        auto* b = new Basics::Button(panel, wxID_ANY);
        // The last letter of the id selects the state: "wxART_RESET" becomes "wxART_RESETN" here,
        // then "wxART_RESETH" and "wxART_RESETD".
        b->m_bitmapNormal = Art((std::string(ids) + "N").c_str());
        b->m_bitmapHover = Art((std::string(ids) + "H").c_str());
        b->m_bitmapDisabled = Art((std::string(ids) + "D").c_str());
        // The bitmaps are plain fields set from outside, so the button has to be told once they
        // are all in place.
        b->UpdateBitmaps();
        buttons->Add(b, 0, wxALL, 4);
    }
    auto* swatch = new Basics::ColourPicker(panel, wxSize(16, 16), wxTAB_TRAVERSAL);
    swatch->SetColour(wxColour(230, 200, 90));
    buttons->Add(swatch, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    left->Add(buttons, 0, wxALL, 8);
    panel->SetSizer(left);
    columns->Add(panel, 0, wxEXPAND | wxALL, 6);

    // Right: a panel list with a scroll bar, a scrolled window and a horizontal bar.
    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* list = new Advanced::PanelList(dialog, wxID_ANY, wxVERTICAL, wxSize(260, 200));
    list->SetBackgroundColour(*wxBLACK);
    // Nine rows of 32 pixels need 288, more than the list's height of 200, so there is something
    // to scroll.
    for (int i = 0; i < 9; ++i) {
        auto* row = new Advanced::PanelListItem(dialog, wxSize(240, 32));
        auto* label = new Basics::StaticText(row, wxID_ANY, wxString::Format("Measure %d", i + 1),
                                             wxPoint(28, 8));
        label->SetForegroundColour(*wxWHITE);
        auto* icon = new Basics::Button(row, wxID_ANY, wxString(), wxPoint(6, 8));
        icon->m_bitmapNormal = Art("wxART_TYPEMEASURE");
        icon->UpdateBitmaps();
        // The row has no sizer, so the icon is sized by hand, after its bitmap is known.
        icon->SetSize(icon->GetBestSize());
        row->AttachChild(label);
        list->AddItem(row);
    }
    list->SelectItem(1);
    right->Add(list, 0, wxALL, 6);
    auto* scrolled = new Advanced::ScrolledWin(dialog);
    scrolled->SetMinSize(wxSize(260, 150));
    auto* content = new wxBoxSizer(wxVERTICAL);
    // Larger than the 260 x 150 window around it in both directions, so both need scrolling.
    auto* picture = new wxPanel(scrolled->GetInner(), wxID_ANY, wxDefaultPosition, wxSize(420, 380));
    picture->SetBackgroundColour(wxColour(60, 64, 70));
    content->Add(picture, 0, 0, 0);
    scrolled->GetInner()->SetSizer(content);
    scrolled->GetInner()->SetScrollRate(10, 10);
    right->Add(scrolled, 0, wxALL, 6);
    auto* hbar = new Basics::ScrollBar(dialog, wxSB_HORIZONTAL);
    hbar->SetMinSize(wxSize(260, 9));
    // Position 3, thumb 2, range 10 and page 1, in the toolkit's usual order of arguments.
    hbar->SetScrollbar(3, 2, 10, 1);
    right->Add(hbar, 0, wxALL, 6);
    columns->Add(right, 0, wxALL, 6);
    main->Add(columns, 1, wxEXPAND);
    auto* line = new wxPanel(dialog, wxID_ANY, wxDefaultPosition, wxSize(-1, 1));
    line->SetBackgroundColour(wxColour(114, 114, 114));
    main->Add(line, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new Basics::Button2(dialog, wxID_APPLY), 0, wxALL, 5);
    auto* disabled = new Basics::Button2(dialog, wxID_CANCEL);
    disabled->Enable(false);
    row->Add(disabled, 0, wxALL, 5);
    row->Add(new Basics::Button2(dialog, wxID_OK), 0, wxALL, 5);
    main->Add(row, 0, wxALIGN_CENTRE | wxALL, 5);
    main->AddSpacer(12);
    dialog->SetSizerAndFit(main);
    dialog->Centre();
    dialog->Show();
    scrolled->FitInside();
    wxTheApp->SetTopWindow(frame);
    // Runs the application's own main loop and returns when that ends, so main can clean up
    // afterwards. Until then the shown windows stay in use.
    wxTheApp->OnRun();
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::PrintFiguresAsTheyCome();
    // No application macro is used here, so the instance must exist before wxEntryStart looks for
    // it.
    wxApp::SetInstance(new wxApp());
    // A failed check of the toolkit is printed, never shown in a box that waits for a click.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& msg) {
        fprintf(stderr, "wx assertion %s at %s:%d: %s\n", static_cast<const char*>(cond.utf8_str()),
                static_cast<const char*>(file.utf8_str()), line, static_cast<const char*>(msg.utf8_str()));
    });
    // The toolkit is shown only the program name, so it does not stumble over the benchmark's own
    // flags.
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv))
        return 1;
    // wxEntry would normally make this call; with wxEntryStart it has to be made by hand.
    wxTheApp->CallOnInit();
    // Needed before any art in a compressed image format can be decoded.
    wxInitAllImageHandlers();
    // The toolkit takes ownership of the provider and asks the one pushed last first.
    wxArtProvider::Push(new Managers::ArtProvider());
    // Checked only as the first argument and before the benchmark library parses the command line.
    if (argc > 1 && std::strcmp(argv[1], "--showcase") == 0) {
        Showcase();
        wxEntryCleanup();
        return 0;
    }
    // This loop is never run. It is made active so that Pending and Dispatch in Pump have a loop
    // to work on.
    wxGUIEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Withdrawn before the cleanup, so the toolkit no longer refers to this local object.
    wxEventLoopBase::SetActive(nullptr);
    wxEntryCleanup();
    return 0;
}
