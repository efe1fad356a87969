// Program event types and the exit order of the application core's process-wide objects.
#include "../mediator/RecordingHandler.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/bridge/VoruzoVisuNotifier.h"
#include "appcore/lang/VoruzoLocalisation.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/program/ProgramEvents.h"
#include "ShutdownSequence.h"
#include "visu/core/VisuObserver.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <set>

using namespace ZenaraDental;

namespace {

// Each type is bound or sent separately, so the test shows that an event arrives at the handler
// bound to its own type and at no other one.
TEST(ProgramEvents, DistinctTypesReachOnlyTheirHandlers) {
  // A set merges equal values, so the size of 4 proves that no two of the types share an id.
  const std::set<wxEventType> types = {zdEVT_IMPLANT_WORK_PROGRESS, zdEVT_IMPLANT_WORK_STARTED,
                                       zdEVT_IMPLANT_WORK_FINISHED,
                                       zdEVT_IMPLANT_UPDATE_AVAILABLE};
  EXPECT_EQ(types.size(), 4u);
  for (wxEventType type : types) {
    EXPECT_NE(type, wxEVT_BUTTON);
    EXPECT_NE(type, wxEVT_NULL);
  }
  wxEvtHandler receiver;
  int progress = -1;
  int finished = 0;
  wxString status;
  receiver.Bind(zdEVT_IMPLANT_WORK_PROGRESS, [&](wxCommandEvent& event) {
    progress = event.GetInt();
    status = event.GetString();
  });
  receiver.Bind(zdEVT_IMPLANT_WORK_FINISHED, [&](wxCommandEvent&) { ++finished; });
  // The fraction travels as a whole percent in the event's int: 0.425 is 42.5 percent and is
  // expected as 43, so a half rounds up, while 0.994 gives 99 and not a premature 100.
  wxCommandEvent event = MakeImplantProgressEvent(0.425, "Downloading");
  receiver.ProcessEvent(event);
  EXPECT_EQ(progress, 43);
  EXPECT_EQ(status, "Downloading");
  // Nothing is bound to the started type, so sending it must leave the finished count at 0.
  wxCommandEvent started(zdEVT_IMPLANT_WORK_STARTED, 0);
  receiver.ProcessEvent(started);
  EXPECT_EQ(finished, 0);
  wxCommandEvent done(zdEVT_IMPLANT_WORK_FINISHED, 0);
  receiver.ProcessEvent(done);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(ProgressPercent(0.0), 0);
  EXPECT_EQ(ProgressPercent(0.994), 99);
  EXPECT_EQ(ProgressPercent(1.0), 100);
}

TEST(ProgramShutdown, ApplicationCoreObjectsGoInTheirOrder) {
  // Keeps wxWidgets initialised for the whole test, as the objects below are created and released
  // inside this scope.
  wxInitializer wx;
  ShutdownSequence sequence = ShutdownSequence::ApplicationCoreSteps();
  EXPECT_EQ(sequence.Names(),
            (std::vector<std::string>{"medical objects", "configuration", "rendering manager",
                                      "visualisation notifier", "visualisation bridge",
                                      "device resolver", "access controller",
                                      "message dispatcher", "localisation"}));
  // The shell puts its own singletons at their places.
  std::vector<std::string> ran;
  // "configuration" is at index 1, so the new step lands at 2 and moves the later ones down.
  // "access controller" goes from 6 to 7, which puts "layout manager" at 8.
  EXPECT_TRUE(sequence.InsertAfter("configuration", "window manager",
                                   [&] { ran.push_back("window manager"); }));
  EXPECT_TRUE(sequence.InsertAfter("access controller", "layout manager",
                                   [&] { ran.push_back("layout manager"); }));
  // The false result reports the unknown anchor and does not mean the step was refused: it is
  // appended and still runs, last of all.
  EXPECT_FALSE(sequence.InsertBefore("no such step", "implant manager",
                                     [&] { ran.push_back("implant manager"); }));
  const std::vector<std::string> names = sequence.Names();
  EXPECT_EQ(names[2], "window manager");
  EXPECT_EQ(names[8], "layout manager");
  EXPECT_EQ(names.back(), "implant manager");

  // Objects that exist at exit are gone afterwards; the bridge's context left the bus.
  VoruzoVisuNotificationHandler::GetInstance();
  // Brings the controller to life with a state of its own, so that the run has something to
  // release.
  VoruzoCore::AccessController::GetInstance()->SetMode(1);
  VoruzoMessageDispatcher::GetInstance();
  GetOrCreateMedicalObject("/tmp/none.vol");
  sequence.Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"window manager", "layout manager",
                                           "implant manager"}));
  EXPECT_EQ(VoruzoVisuNotifier::GetExistingInstance(), nullptr);
  EXPECT_EQ(VoruzoVisuNotificationHandler::GetExistingInstance(), nullptr);
  EXPECT_EQ(VoruzoMediator::GetExistingInstance(), nullptr);
  EXPECT_EQ(FindMedicalObject("/tmp/none.vol"), nullptr);
  EXPECT_FALSE(VoruzoCore::AccessController::GetInstance()->HasPage(0));  // a fresh one
  // The check above created a new controller after the run. The sequence is already done and would
  // not release it, so the test deletes it itself.
  VoruzoCore::AccessController::DeleteInstance();
  // Running again changes nothing.
  sequence.Run();
  // Still three entries, so the second run called none of the inserted releases again.
  EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
