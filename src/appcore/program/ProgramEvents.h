// The program's own event types of the implant catalogue's background work, declared below both
// the catalogue (which raises them from its worker threads) and the windows that show its
// progress (which connect them): progress, started, finished, update available. Each is a
// process-wide value given by the toolkit's event-type counter; receivers get them through the
// toolkit's queue, so their handlers run on the GUI thread.
#pragma once

#include <wx/event.h>

namespace ZenaraDental {

wxDECLARE_EXPORTED_EVENT(, zdEVT_IMPLANT_WORK_PROGRESS, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(, zdEVT_IMPLANT_WORK_STARTED, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(, zdEVT_IMPLANT_WORK_FINISHED, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(, zdEVT_IMPLANT_UPDATE_AVAILABLE, wxCommandEvent);

// The integer of a progress event: the fraction as a rounded percentage.
int ProgressPercent(double fraction);

// A progress event (id 0) carrying the percentage and the status text.
wxCommandEvent MakeImplantProgressEvent(double fraction, const wxString& status);

}  // namespace ZenaraDental
