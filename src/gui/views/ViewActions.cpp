#include "gui/views/ViewActions.h"

#include <wx/log.h>

namespace {
VoruzoViewActions* g_installed = nullptr;

void NotAvailable(const char* action) {
  wxLogMessage("VoruzoViewActions: %s is not available in this program", action);
}
}  // namespace

VoruzoViewActions* VoruzoViewActions::Get() {
  static VoruzoViewActions defaults;
  return g_installed ? g_installed : &defaults;
}

void VoruzoViewActions::Set(VoruzoViewActions* actions) { g_installed = actions; }

bool VoruzoViewActions::IsFilmComposerAvailable() { return false; }

void VoruzoViewActions::PrintAnImage(const ZenaraDental::VoruzoParamPrint&, VoruzoCanvas3D*) {
  NotAvailable("printing one view through the film composer");
}

bool VoruzoViewActions::PrintViews(const ZenaraDental::VoruzoParamPrint&, const wxString&,
                                   VoruzoCanvas3D*, bool) {
  NotAvailable("printing the layout through the film composer");
  return false;
}

void VoruzoViewActions::PrintOnPrinter(VoruzoView3D*, const ZenaraDental::VoruzoParamPrint&,
                                       VoruzoCanvas3D*, const double*) {
  NotAvailable("printing on the system printer");
}

VoruzoViewActions::ImplantChoice VoruzoViewActions::ShowImplantLibrary(wxWindow*) {
  NotAvailable("the implant library dialog");
  ImplantChoice cancelled;
  cancelled.result = wxID_CANCEL;
  return cancelled;
}

void VoruzoViewActions::ShowSlicingTool(const ZenaraDental::VoruzoParameters&,
                                        const ZenaraDental::VoruzoParamPrint*) {
  NotAvailable("the slicing tool");
}

void VoruzoViewActions::ShowColorSetManager(const ZenaraDental::VoruzoParameters&,
                                            const ZenaraDental::VoruzoParam3DAdjustment&) {
  NotAvailable("the colour-set manager");
}

void VoruzoViewActions::ReformatVolume(const ZenaraDental::VoruzoParamReformat&, VoruzoCanvas3D*) {
  NotAvailable("reformatting the volume");
}
