// The main frame's status bar: progress messages in its fields and gauge, and the implant
// library's update notices, queued from any thread and handled on the GUI thread.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/gauge.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/bridge/VoruzoVisuNotifier.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/program/ImplantObserver.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/StatusBar.h"
#include "visu/core/VisuNotification.h"
#include "widgets/basics/Button.h"

namespace {

class StatusBarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    m_frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(600, 200));
    m_bar = new Voruzo::StatusBar(m_frame);
    m_frame->SetStatusBar(m_bar);
    m_frame->Show();
    guitest::Pump();
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
    guitest::Pump();
  }
  void Notice(const wxEventType& type, int value = 0) {
    wxCommandEvent event(type, 0);
    event.SetInt(value);
    m_bar->OnImplantEvent(event);
  }
  wxFrame* m_frame = nullptr;
  Voruzo::StatusBar* m_bar = nullptr;
};

TEST_F(StatusBarFixture, MessagesFillTheirFieldAndTheGauge) {
  using Voruzo::StatusBar;
  m_bar->OnMessage(StatusBar::kMainText, "Loading", 0.5);
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Loading...");
  EXPECT_TRUE(m_bar->GetGauge()->IsShown());
  EXPECT_EQ(m_bar->GetGauge()->GetValue(), 50);
  m_bar->OnMessage(StatusBar::kMainText, "Loading", 0.999);
  EXPECT_EQ(m_bar->GetGauge()->GetValue(), 100);
  for (double done : {1.0, -1.0}) {
    m_bar->OnMessage(StatusBar::kMainText, "Ready", done);
    EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Ready");
    EXPECT_FALSE(m_bar->GetGauge()->IsShown());
  }
  // The bar listens to the dispatcher's messages of both kinds.
  ZenaraDental::VoruzoMessage pixel(StatusBar::kSmallText, "12%", -1.0);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(pixel);
  guitest::Pump();
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kSmallField), "12%");
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Ready");
}

// The grey value under the pointer reads whole in its field, however many digits and a sign it
// has: "-1000" (air) ended in "..." there, its whole text only in the bar's tool tip.
TEST_F(StatusBarFixture, TheValueUnderThePointerReadsWholeInItsField) {
  using Voruzo::StatusBar;
  for (const char* value : {"-994", "-1000", "-3024", "31743", "-32768"}) {
    m_bar->OnMessage(StatusBar::kSmallText, value, -1.0);
    guitest::Pump();
    EXPECT_EQ(m_bar->GetStatusText(StatusBar::kSmallField), value);
    EXPECT_EQ(m_bar->GetToolTip(), nullptr) << value << " is cut: " << m_bar->GetToolTipText();
  }
}

// While a tool waits for the user, "Ready" gives way to how the tool is used; progress and other
// texts show as they are, and the small field keeps its own.
TEST_F(StatusBarFixture, AtRestTheWaitingToolSaysHowItIsUsed) {
  using Voruzo::StatusBar;
  StatusBar::SetIdleText("Canal: click its points");
  const struct {
    int kind;
    const char* text;
    double value;
    int field;
    const char* shown;
  } cases[] = {
      {StatusBar::kMainText, "Ready", -1.0, StatusBar::kTextField, "Canal: click its points"},
      {StatusBar::kMainText, "Processing rendering", 0.5, StatusBar::kTextField, "Processing rendering..."},
      {StatusBar::kMainText, "Ready", 1.0, StatusBar::kTextField, "Canal: click its points"},
      {StatusBar::kMainText, "Creation Mode: double click to terminate.", -1.0, StatusBar::kTextField,
       "Creation Mode: double click to terminate."},
      {StatusBar::kSmallText, "Ready", -1.0, StatusBar::kSmallField, "Ready"},
  };
  for (const auto& c : cases) {
    m_bar->OnMessage(c.kind, c.text, c.value);
    EXPECT_EQ(m_bar->GetStatusText(c.field), c.shown) << c.text;
  }
  StatusBar::SetIdleText(wxString());
  m_bar->OnMessage(StatusBar::kMainText, "Ready", -1.0);
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Ready");
}

// While an object is being drawn the bar says so through the "Ready" the views send at the end
// of their frames meanwhile (the 3D view's refresh once its image is built came after the first
// point on a busy machine, and the bar went back to the tool's usage); once the creation ends,
// "Ready" gives the tool's usage again.
TEST_F(StatusBarFixture, ACreationUnderWaySaysSoThroughTheViewsReady) {
  using Voruzo::StatusBar;
  Voruzo::InstallCoreHooks();
  StatusBar::SetIdleText("Canal: click its points");
  // What the visualisation library tells the application, as it tells it.
  auto* library = ZenaraDental::VoruzoVisuNotifier::GetInstance();
  ZenaraDental::VoruzoVisuNotificationHandler::GetInstance();  // the application's listener
  const std::string creating = "Creation Mode: double click to terminate.";
  const auto shown = [this] { return std::string(m_bar->GetStatusText(StatusBar::kTextField).utf8_str()); };
  library->OnObjectCreation(0, nullptr, 0);
  EXPECT_EQ(shown(), creating);
  library->OnProgress(0.5, kVisuProcessRendering3D);
  EXPECT_EQ(shown(), "Processing rendering...");
  library->OnProgress(1.0, kVisuProcessRendering3D);
  EXPECT_EQ(shown(), creating) << "a view's frame ended the creation's text";
  library->OnObjectCreation(1, nullptr, 0);
  EXPECT_EQ(shown(), "Canal: click its points");
  library->OnProgress(1.0, kVisuProcessRendering3D);
  EXPECT_EQ(shown(), "Canal: click its points");
  ZenaraDental::VoruzoVisuNotificationHandler::Release();
  Voruzo::RemoveCoreHooks();
  StatusBar::SetIdleText(wxString());
}

// What a finished task tells (the file a screen shot was written to) stays through the "Ready"
// the views send at the end of their frames (on a busy machine the frame drawn after the shot
// came once the file was named, and the name was gone at once), until the user next presses a
// button in the window; then "Ready" says the bar is at rest again.
TEST_F(StatusBarFixture, WhatAFinishedTaskTellsStaysThroughTheViewsReadyUntilTheUserActs) {
  using Voruzo::StatusBar;
  StatusBar::Tell("Screen shot saved to /tmp/head.tif");
  guitest::Pump();
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Screen shot saved to /tmp/head.tif");
  m_bar->OnMessage(StatusBar::kMainText, "Processing rendering", 0.5);
  m_bar->OnMessage(StatusBar::kMainText, "Ready", 1.0);
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Screen shot saved to /tmp/head.tif");
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  press.SetEventObject(m_bar);
  m_bar->GetEventHandler()->ProcessEvent(press);
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Ready");
  m_bar->OnMessage(StatusBar::kMainText, "Ready", -1.0);
  EXPECT_EQ(m_bar->GetStatusText(StatusBar::kTextField), "Ready");
}

// Progress told while the GUI thread is busy (a tooth's segmentation runs there) shows at once,
// text and bar, without a turn of the event loop: the toolkit paints only then, and the bar said
// "Ready" throughout.
TEST_F(StatusBarFixture, ProgressShowsWhileTheGuiThreadIsBusy) {
  using Voruzo::StatusBar;
  m_bar->OnMessage(StatusBar::kMainText, "Ready", -1.0);
  ASSERT_TRUE(guitest::WaitUntil([this] { return m_bar->IsShownOnScreen(); }, 10));
  guitest::Sleep(0.3);
  const auto grab = [this](int field) {
    wxRect r;
    m_bar->GetFieldRect(field, r);
    const wxPoint at = m_bar->ClientToScreen(r.GetTopLeft());
    const int rect[4] = {at.x, at.y, r.width, r.height};
    return guitest::GrabScreen(rect, std::string());
  };
  const std::string text = grab(StatusBar::kTextField), gauge = grab(StatusBar::kGaugeField);
  ASSERT_FALSE(text.empty());
  m_bar->OnMessage(StatusBar::kMainText, "Processing Segmentation", 0.6);
  const auto differing = [](const std::string& a, const std::string& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
  };
  EXPECT_GT(differing(text, grab(StatusBar::kTextField)), 30u) << "the text is not drawn";
  EXPECT_GT(differing(gauge, grab(StatusBar::kGaugeField)), 30u) << "the progress is not drawn";
}

TEST_F(StatusBarFixture, ImplantNoticesDriveTheUpdateButton) {
  auto* button = m_bar->GetUpdateButton();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->IsShown());
  // Finished without a start: nothing changes.
  Notice(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED);
  guitest::Pump();
  EXPECT_FALSE(button->IsShown());
  // Notices from another thread are handled on the GUI thread.
  std::thread worker([this] { Notice(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE); });
  worker.join();
  EXPECT_FALSE(button->IsShown());
  guitest::Pump();
  EXPECT_TRUE(button->IsShown());
  EXPECT_TRUE(m_bar->IsUpdateButtonConnected());
  EXPECT_EQ(button->GetToolTipText(), "Update Available");
  Notice(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, 42);
  guitest::Pump();
  EXPECT_EQ(button->GetToolTipText(), "Processing implant libray update: 42%");
  // Started (without a click): shown, not clickable; finished hides it, clickable again.
  Notice(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED);
  guitest::Pump();
  EXPECT_TRUE(button->IsShown());
  EXPECT_FALSE(m_bar->IsUpdateButtonConnected());
  EXPECT_TRUE(m_bar->IsUpdateStarted());
  Notice(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED);
  guitest::Pump();
  EXPECT_FALSE(button->IsShown());
  EXPECT_TRUE(m_bar->IsUpdateButtonConnected());
  EXPECT_FALSE(m_bar->IsUpdateStarted());
  // Connecting twice leaves one connection.
  m_bar->ConnectUpdateButton(true);
  EXPECT_TRUE(m_bar->IsUpdateButtonConnected());
}

// The bar observes the implant catalogue for its whole life: registered at construction (the
// catalogue answers with its progress at once), removed at destruction.
TEST(StatusBarObserver, RegisteredWithTheCatalogueForItsLife) {
  ZD_REQUIRE_DISPLAY();
  std::vector<ZenaraDental::ImplantObserver*> observers;
  ZenaraDental::SetImplantObserverRegistry(
      {[&observers](ZenaraDental::ImplantObserver* o) {
         observers.push_back(o);
         wxCommandEvent progress(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, 0);
         progress.SetInt(40);
         o->OnImplantEvent(progress);
       },
       [&observers](ZenaraDental::ImplantObserver* o) {
         observers.erase(std::remove(observers.begin(), observers.end(), o), observers.end());
       }});
  auto* frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(600, 200));
  auto* bar = new Voruzo::StatusBar(frame);
  frame->SetStatusBar(bar);
  ASSERT_EQ(observers.size(), 1u);
  EXPECT_EQ(observers[0], static_cast<ZenaraDental::ImplantObserver*>(bar));
  guitest::Pump();
  EXPECT_EQ(bar->GetUpdateButton()->GetToolTipText(), "Processing implant libray update: 40%");
  frame->Destroy();
  guitest::Pump();
  EXPECT_TRUE(observers.empty());
  ZenaraDental::SetImplantObserverRegistry({});
}

}  // namespace
