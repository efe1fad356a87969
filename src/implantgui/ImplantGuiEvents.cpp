/*
 * Defines the event types and posts them through the queue, so the sender's handler finishes
 * before a receiver runs.
 */
#include "implantgui/ImplantGuiEvents.h"

wxDEFINE_EVENT(wxEVT_IMPLANT_FAVORITE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_IMPLANT_SORT_REQUESTED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_IMPLANT_FILTER_APPLIED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_EXTENDED_FILTER_APPLY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SHORT_FILTER_APPLY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_IMPLANT_PREVIEW_LEFT_UP, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_IMPLANT_PREVIEW_LEFT_DOWN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_IMPLANT_PREVIEW_DCLICK, wxCommandEvent);

namespace ZenaraDental {

void PostImplantCommand(wxEvtHandler* target, wxEventType type, int value) {
  // A null target is ignored, so callers need no check.
  if (!target) return;
  wxCommandEvent event(type, 0);
  event.SetInt(value);
  // wxPostEvent queues a copy, so the local event may go out of scope.
  wxPostEvent(target, event);
}

}  // namespace ZenaraDental
