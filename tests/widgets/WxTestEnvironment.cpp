/*
 * Starts one wx application for the whole test run and feeds it simulated mouse and keyboard
 * input. A press, release or key goes out through a shared simulator, comes back from the display
 * as an event and is counted by a filter ahead of normal handling; the helper pumps events until
 * that count rises or its time runs out. Since the helpers rely on the application, its active
 * loop and the counter, they work only between SetUp and TearDown.
 */
#include "WxTestEnvironment.h"

#include "widgets/managers/ArtProvider.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace WidgetsTest {

namespace {

wxUIActionSimulator& Sim()
{
    // Built on first use rather than at program start, so that wx is already running by then.
    static wxUIActionSimulator* sim = new wxUIActionSimulator();
    return *sim;
}

// Shared by all tests: a direction set by one stays in force until it is set again.
wxLayoutDirection g_direction = wxLayout_LeftToRight;

class TestApp : public wxApp
{
public:
    wxLayoutDirection GetLayoutDirection() const override { return g_direction; }
};

// Counts the input events the application receives, so that the helpers can wait for the
// display to deliver what they simulated.
class InputCounter : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& e) override
    {
        const wxEventType t = e.GetEventType();
        // The second press of two quick clicks arrives as a double click instead of a plain press.
        // Without counting it, MouseDown would wait out its full time.
        if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK)
            ++downs;
        else if (t == wxEVT_LEFT_UP)
            ++ups;
        else if (t == wxEVT_KEY_UP)
            ++keyUps;
        // Counting must not consume the event; the controls still receive it.
        return Event_Skip;
    }
    int downs = 0;
    int ups = 0;
    int keyUps = 0;
};

InputCounter* g_counter = nullptr;

class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static char name[] = "test_widgets";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        // These tests move the pointer and type: where the test command gives them a display
        // of their own, no other test's window can come up under their clicks.
        if (const char* input = std::getenv("ZD_INPUT_DISPLAY"); input && *input)
            setenv("DISPLAY", input, 1);
        // Set before wxEntryStart, which creates an application itself only when none exists.
        wxApp::SetInstance(new TestApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // An active event loop, so that pumping dispatches the display's events and timers.
        m_loop = new wxGUIEventLoop();
        wxEventLoopBase::SetActive(m_loop);
        // A failed check of the toolkit fails the test instead of opening a message box.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                              const wxString& cond, const wxString& msg) {
            ADD_FAILURE() << "wx assertion " << cond << " in " << func << " at " << file << ":"
                          << line << ": " << msg;
        });
        wxInitAllImageHandlers();
        g_counter = new InputCounter();
        wxEvtHandler::AddFilter(g_counter);
        // wx takes ownership of the provider and asks the last one pushed first.
        wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
    }

    void TearDown() override
    {
        Pump(10);
        wxTheApp->OnExit();
        // The loop is deactivated before its deletion so that wx holds no dangling pointer to it;
        // wxEntryCleanup comes last because it destroys the application.
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
    }

private:
    wxGUIEventLoop* m_loop = nullptr;
};

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment());

}  // namespace

void Pump(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Runs at least one pass, even for 0 ms. The time is checked only between passes, so a slow
    // handler can stretch the wait.
    do {
        wxTheApp->ProcessPendingEvents();
        // Both calls go to the active event loop set in SetUp.
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A condition that already holds returns at once, without running any events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump(5);
    }
    return true;
}

wxFrame* MakeFrame(const wxSize& size)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "widgets test", wxPoint(20, 20), size);
    frame->SetBackgroundColour(*wxBLACK);
    frame->Show();
    Pump(60);
    return frame;
}

void MoveMouseTo(wxWindow* window, const wxPoint& clientPoint)
{
    wxUIActionSimulator& sim = Sim();
    const wxPoint target = window->ClientToScreen(clientPoint);
    sim.MouseMove(target);
    PumpUntil([&] { return wxGetMousePosition() == target; }, 500);
    Pump(20);
}

void MouseDown()
{
    wxUIActionSimulator& sim = Sim();
    // Taken before the press, so that only a newly delivered event ends the wait.
    const int downs = g_counter->downs;
    sim.MouseDown();
    // The simulator leaves a press in its connection's buffer; a move sends it on.
    sim.MouseMove(wxGetMousePosition());
    PumpUntil([&] { return g_counter->downs > downs; }, 3000);
}

void MouseUp()
{
    wxUIActionSimulator& sim = Sim();
    const int ups = g_counter->ups;
    sim.MouseUp();
    sim.MouseMove(wxGetMousePosition());
    PumpUntil([&] { return g_counter->ups > ups; }, 3000);
    Pump(20);
}

void ClickAt(wxWindow* window, const wxPoint& clientPoint)
{
    MoveMouseTo(window, clientPoint);
    MouseDown();
    MouseUp();
}

void DragFromTo(wxWindow* window, const wxPoint& from, const wxPoint& to, int steps)
{
    MoveMouseTo(window, from);
    MouseDown();
    // Multiplying before dividing keeps the steps even: a 40 pixel drag in 4 steps stops at 10,
    // 20, 30 and 40, the last exactly on `to`.
    for (int i = 1; i <= steps; ++i)
        MoveMouseTo(window, from + (to - from) * i / steps);
    MouseUp();
}

void PressKey(int keyCode, int modifiers)
{
    wxUIActionSimulator& sim = Sim();
    const int keyUps = g_counter->keyUps;
    sim.Char(keyCode, modifiers);
    sim.MouseMove(wxGetMousePosition());
    PumpUntil([&] { return g_counter->keyUps > keyUps; }, 3000);
    Pump(20);
}

void SetLayoutDirection(wxLayoutDirection direction)
{
    g_direction = direction;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxBitmap Solid(int w, int h, const wxColour& colour, int alpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    // A negative alpha leaves the bitmap without an alpha channel, whereas 0 makes it fully
    // transparent.
    if (alpha >= 0) {
        image.InitAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
    return wxBitmap(image, -1);
}

void WhenModal(const std::function<void()>& action, int ms)
{
    auto* timer = new wxTimer();
    // The timer lives on the heap because it must outlast this call, and the action is copied for
    // the same reason. Deletion is deferred through CallAfter, as the timer is still in use while
    // its own handler runs.
    timer->Bind(wxEVT_TIMER, [timer, action](wxTimerEvent&) {
        action();
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(ms);
}

}  // namespace WidgetsTest
