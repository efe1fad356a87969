// Status messages: registration by kind bits, delivery by exact kind, time stamps, and messages
// from worker threads arriving in order on the GUI thread.
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/thread.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace ZenaraDental;

namespace {

// Texts are copied inside the call because a message may be gone by the time a test compares them;
// the stored pointers serve only for counting and identity checks. `onGuiThread` latches: one call
// off the main thread leaves it false for good.
struct Receiver : VoruzoMessageHandler {
  void OnMessage(VoruzoMessage* message) override {
    received.push_back(message);
    texts.push_back(message->GetText().ToStdString());
    onGuiThread = onGuiThread && wxThread::IsMain();
  }
  std::vector<VoruzoMessage*> received;
  std::vector<std::string> texts;
  bool onGuiThread = true;
};

class MessagesTest : public ::testing::Test {
 protected:
  // Tests leave receivers registered that live on their own stack, so the dispatcher is dropped
  // after each test rather than carried into the next with dangling handlers.
  void TearDown() override { VoruzoMessageDispatcher::DeleteInstance(); }
  VoruzoMessageDispatcher* Dispatcher() { return VoruzoMessageDispatcher::GetInstance(); }
};

TEST_F(MessagesTest, RegistrationByKindBitsAndDeliveryByExactKind) {
  Receiver h;
  // The mask 17 is 16 + 1, so it takes kinds 16 and 1. Kind 3 shares bit 1 with the mask but still
  // isn't delivered, since the kind must match one registered bit exactly.
  ASSERT_TRUE(Dispatcher()->Register(&h, 17));
  VoruzoMessage pixel(16, "127", -1.0), status(1, "Ready", -1.0), other(2, "x", -1.0),
      both(3, "y", -1.0);
  for (VoruzoMessage* m : {&pixel, &status, &other, &both}) Dispatcher()->Dispatch(*m);
  EXPECT_EQ(h.texts, (std::vector<std::string>{"127", "Ready"}));

  Receiver none;
  // A mask of 0, or one whose bit no message here carries, is accepted and simply receives
  // nothing; only a null handler is refused.
  EXPECT_TRUE(Dispatcher()->Register(&none, 0));
  EXPECT_TRUE(Dispatcher()->Register(&none, 32));
  EXPECT_FALSE(Dispatcher()->Register(nullptr, 1));
  // These two also reach `h`, still registered, and take its texts from two to four.
  Dispatcher()->Dispatch(status);
  Dispatcher()->Dispatch(pixel);
  EXPECT_TRUE(none.received.empty());

  EXPECT_TRUE(Dispatcher()->Unregister(&h));
  EXPECT_TRUE(Dispatcher()->Unregister(&none));
  Dispatcher()->Dispatch(status);
  EXPECT_EQ(h.texts.size(), 4u);  // the two before unregistering, nothing after
}

TEST_F(MessagesTest, HandlersShareTheStampedMessage) {
  Receiver a, b;
  Dispatcher()->Register(&a, 1);
  Dispatcher()->Register(&b, 1);
  VoruzoMessage message(1, "Reading dicom frames", 0.25);
  Dispatcher()->Dispatch(message);
  ASSERT_EQ(a.received.size(), 1u);
  ASSERT_EQ(b.received.size(), 1u);
  // On the main thread each handler gets the caller's own object, before `Dispatch` returns, so
  // the stamp can be read from `message` afterwards.
  EXPECT_EQ(a.received[0], &message);
  EXPECT_EQ(b.received[0], &message);
  EXPECT_FALSE(message.GetTimeStamp().empty());
  // Date and time, a point, three digits of milliseconds.
  EXPECT_TRUE(std::regex_match(message.GetTimeStamp().ToStdString(),
                               std::regex(R"(.*\d.*\.\d{3})")))
      << message.GetTimeStamp();
  // Kind 0 is dropped without a stamp.
  VoruzoMessage nothing(0, "x", -1.0);
  Dispatcher()->Dispatch(nothing);
  EXPECT_TRUE(nothing.GetTimeStamp().empty());
  EXPECT_EQ(a.received.size(), 1u);
}

TEST_F(MessagesTest, WorkerMessagesArriveInOrderOnTheGuiThread) {
  // Provides the application object whose pending events are pumped below; it must outlive that
  // loop.
  wxInitializer wx;
  ASSERT_TRUE(wx.IsOk());
  Receiver status;
  Dispatcher()->Register(&status, 1);
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) expected.push_back("step " + std::to_string(i));
  std::thread worker([] {
    for (int i = 0; i < 50; ++i) {
      // Each message dies at the end of its iteration, long before delivery, so this test compares
      // texts and not addresses.
      VoruzoMessage message(1, wxString::Format("step %d", i), i / 50.0);
      VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
    }
  });
  // Joining first means all 50 dispatches have returned and `status` can be read without a lock.
  worker.join();
  // Nothing was delivered on the worker.
  EXPECT_TRUE(status.received.empty());
  const auto start = std::chrono::steady_clock::now();
  // No event loop runs here, so events are pumped by hand; the deadline turns a lost message into
  // a failure instead of a hang.
  while (status.texts.size() < expected.size() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(status.texts, expected);
  EXPECT_TRUE(status.onGuiThread);
  // Each message came once: nothing is left to deliver.
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  EXPECT_EQ(status.texts.size(), expected.size());
}

TEST_F(MessagesTest, MessageBoxGoesThroughTheHook) {
  wxString seen;
  MessageBoxHook previous = SetMessageBoxHook([&](const wxString& text, const wxString& caption,
                                                  long) {
    seen = caption + ":" + text;
    return wxOK;
  });
  EXPECT_EQ(ShowMessageBox("Creation fails", "Warning", wxOK), wxOK);
  EXPECT_EQ(seen, "Warning:Creation fails");
  // The lambda holds `seen` by reference, so it must not stay installed past this test.
  SetMessageBoxHook(previous);
  // Without a hook nothing blocks.
  EXPECT_EQ(ShowMessageBox("text", "caption", wxYES_NO), wxNO);
}

}  // namespace
