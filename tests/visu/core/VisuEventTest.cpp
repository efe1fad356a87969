// The event with its ordered slots: a slot may stop the raise, slots changed during a raise
// count from the next one, and empty slots are passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visu/core/VisuEvent.h"

namespace {

struct EventSlotProbe {
  std::string name;
  std::vector<std::string>* log = nullptr;
  bool stop = false;
  EventSlotProbe* disconnect = nullptr;  // taken off the event during its call

  static void Called(void* object, VisuUtils::EventMonitor& event,
                     VisuUtils::EventMonitorTypes value) {
    auto* self = static_cast<EventSlotProbe*>(object);
    self->log->push_back(self->name + std::to_string(value));
    if (self->disconnect) event.Disconnect(self->disconnect);
    if (self->stop) event.Stop();
  }
};

}  // namespace

TEST(VisuEvent, SlotsRunInOrderUntilOneStopsAndChangesCountFromTheNextRaise) {
  std::vector<std::string> log;
  EventSlotProbe a{"a", &log}, b{"b", &log}, c{"c", &log};
  VisuUtils::EventMonitor event;
  event.Connect(&a, &EventSlotProbe::Called);
  event.Connect(nullptr, &EventSlotProbe::Called);  // no object: passed over
  event.Connect(&b, nullptr);                         // no function: passed over
  event.Connect(&b, &EventSlotProbe::Called);
  event.Connect(&c, &EventSlotProbe::Called);
  event.Raise(VisuUtils::kEventMonitorInteractionEnded);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1"}));
  EXPECT_FALSE(event.IsStopped());

  // b stops the raise: c is not called; the next raise starts with the flag cleared.
  log.clear();
  b.stop = true;
  event.Raise(VisuUtils::kEventMonitorInteractionEnded);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
  EXPECT_TRUE(event.IsStopped());
  b.stop = false;
  log.clear();
  event.Raise(VisuUtils::kEventMonitorNone);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "c0"}));

  // a takes c off during a raise: c is still called this time, not the next.
  a.disconnect = &c;
  log.clear();
  event.Raise(VisuUtils::kEventMonitorInteractionEnded);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1"}));
  a.disconnect = nullptr;
  log.clear();
  event.Raise(VisuUtils::kEventMonitorInteractionEnded);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
  event.Disconnect(&b);
  EXPECT_EQ(event.GetSlotCount(), 2u);  // a and the slot without object
}
