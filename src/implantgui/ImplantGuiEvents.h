// The command events the implant library's own controls post to one another: favourite and
// sort requests of the list, the applied filters, and the clicks on a 3D preview.
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_IMPLANT_FAVORITE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_IMPLANT_SORT_REQUESTED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_IMPLANT_FILTER_APPLIED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_EXTENDED_FILTER_APPLY, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SHORT_FILTER_APPLY, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_IMPLANT_PREVIEW_LEFT_UP, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_IMPLANT_PREVIEW_LEFT_DOWN, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_IMPLANT_PREVIEW_DCLICK, wxCommandEvent);

namespace ZenaraDental {
// Queues a plain command event (id 0) of the type on the window, with the int.
void PostImplantCommand(wxEvtHandler* target, wxEventType type, int value = 0);
}  // namespace ZenaraDental
