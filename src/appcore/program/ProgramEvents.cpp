/*
 * Defines the event types and builds progress events ready for posting.
 */
#include "appcore/program/ProgramEvents.h"

namespace ZenaraDental {

wxDEFINE_EVENT(zdEVT_IMPLANT_WORK_PROGRESS, wxCommandEvent);
wxDEFINE_EVENT(zdEVT_IMPLANT_WORK_STARTED, wxCommandEvent);
wxDEFINE_EVENT(zdEVT_IMPLANT_WORK_FINISHED, wxCommandEvent);
wxDEFINE_EVENT(zdEVT_IMPLANT_UPDATE_AVAILABLE, wxCommandEvent);

int ProgressPercent(double fraction) {
  // The cast truncates, so adding 0.5 first rounds to nearest for fractions from 0 up: 0.126
  // becomes 13.1, then 13.
  return static_cast<int>(fraction * 100.0 + 0.5);
}

wxCommandEvent MakeImplantProgressEvent(double fraction, const wxString& status) {
  wxCommandEvent event(zdEVT_IMPLANT_WORK_PROGRESS, 0);
  event.SetInt(ProgressPercent(fraction));
  event.SetString(status);
  return event;
}

}  // namespace ZenaraDental
