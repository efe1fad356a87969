// The hand-over of work from a worker thread to the GUI thread: through the GUI toolkit while an
// application object exists (CallAfter, one-shot timer), through the queue without one.
#include <gtest/gtest.h>

#include "TestData.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "visu/core/VisuGuiThread.h"

TEST(VisuGuiThread, QueueRunsTasksOnTheCallingThreadWhenDue) {
  ASSERT_EQ(wxTheApp, nullptr);
  std::thread::id ranOn;
  int order = 0, first = 0, second = 0;
  std::thread worker([&] { PostToGuiThread([&] { ranOn = std::this_thread::get_id(); first = ++order; }); });
  worker.join();
  PostToGuiThreadLater(60000, [&] { second = ++order; });
  EXPECT_EQ(RunPendingVisuTasks(), 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);  // not due yet
  EXPECT_EQ(PendingVisuTaskCount(), 1);
  EXPECT_EQ(RunPendingVisuTasks(true), 1);
  EXPECT_EQ(second, 2);
}

TEST(VisuGuiThread, GuiToolkitCarriesTasksToItsThread) {
  if (std::getenv("DISPLAY") == nullptr) ZD_WITHOUT_DISPLAY("no display for wxWidgets");
  static char name[] = "test_visu";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  wxApp::SetInstance(new wxApp);
  {
    wxInitializer wx(argc, argv);
    ASSERT_TRUE(wx.IsOk());
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id postedOn, delayedOn;
    const auto start = std::chrono::steady_clock::now();
    double delayedAfterMs = 0;
    std::thread worker([&] {
      PostToGuiThread([&] {
        postedOn = std::this_thread::get_id();
        // Timers are armed on the GUI thread.
        PostToGuiThreadLater(200, [&] {
          delayedOn = std::this_thread::get_id();
          delayedAfterMs = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start)
                               .count();
          loop.ScheduleExit();
        });
      });
    });
    worker.join();
    wxTimer guard;  // never hang the test
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.ScheduleExit(); });
    guard.StartOnce(10000);
    loop.Run();
    // The spent one-shot timer deletes itself from the queue the loop left behind.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(postedOn, gui);
    EXPECT_EQ(delayedOn, gui);
    EXPECT_GE(delayedAfterMs, 190.0);
    EXPECT_EQ(PendingVisuTaskCount(), 0);
  }
  EXPECT_EQ(wxTheApp, nullptr);
}
