// Records what the manager's end-of-interaction event raises while it is connected.
#pragma once

#include <vector>

#include "visu/core/VisuEvent.h"

namespace visutest {

// Subscribes to an event monitor for its own lifetime and appends each raised value to a list,
// which stays empty for a null monitor.
class EndEventRecorder {
 public:
  explicit EndEventRecorder(VisuUtils::EventMonitor* event) : m_event(event) {
    if (m_event) m_event->Connect(this, &EndEventRecorder::Record);
  }
  ~EndEventRecorder() {
    if (m_event) m_event->Disconnect(this);
  }
  // The connection is tied to this object's address, which a copy would not share.
  EndEventRecorder(const EndEventRecorder&) = delete;
  EndEventRecorder& operator=(const EndEventRecorder&) = delete;

  std::vector<int> events;

 private:
  static void Record(void* object, VisuUtils::EventMonitor&, VisuUtils::EventMonitorTypes value) {
    static_cast<EndEventRecorder*>(object)->events.push_back(value);
  }
  // Not owned; when non-null it must outlive the recorder, whose destructor calls it.
  VisuUtils::EventMonitor* m_event;
};

}  // namespace visutest
