/*
 * Runs the library dialog and the wizard modally and turns their outcome into plain results for
 * the views. InstallImplantLibraryWindows wraps both in callbacks that hold the manager by
 * reference, and RemoveImplantLibraryWindows replaces them with empty ones.
 */
#include "implantgui/ImplantLibraryWindows.h"

#include <wx/intl.h>

#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantLibraryWizard.h"

namespace ZenaraDental {

VoruzoViewActions::ImplantChoice ShowImplantLibraryDialog(wxWindow* parent,
                                                          InterfaceManager& manager) {
  VoruzoViewActions::ImplantChoice choice;
  wxImplantLibraryDlgParameters dialog(parent, wxID_ANY, _("Implant Library"));
  dialog.CentreOnParent();
  dialog.SetManager(&manager);
  choice.result = dialog.ShowModal();
  // `result` is set on every path, but the implant fields count only when hasImplant is true. A
  // request to manage the library comes back as OK with updateAsked set and no implant.
  if (choice.result != wxID_OK) return choice;
  if (dialog.IsManageLibraryRequested()) {
    choice.updateAsked = true;
    return choice;
  }
  SelectedImplant selected;
  if (!dialog.GetSelectedImplant(selected)) return choice;
  choice.hasImplant = true;
  choice.model = selected.templateName;
  choice.length = selected.length;
  // radius1 is the apical end and radius2 the body; swapping them would turn the implant's taper
  // round.
  choice.radius1 = selected.apicalRadius;
  choice.radius2 = selected.bodyRadius;
  choice.colour[0] = selected.red;
  choice.colour[1] = selected.green;
  choice.colour[2] = selected.blue;
  return choice;
}

bool ShowImplantLibraryWizard(wxWindow* parent, InterfaceManager& manager) {
  wxImplantLibraryWizardDialog wizard(parent, wxID_ANY, _("Implants Library Update"),
                                      wxDefaultPosition, wxDefaultSize, "WizardDialog");
  wizard.SetImplantManager(&manager);
  // The wizard is destroyed on return, and its destructor first waits for a server query still
  // running.
  return wizard.ShowModal() == wxID_OK;
}

void InstallImplantLibraryWindows(InterfaceManager& manager) {
  VoruzoViewActions::ImplantLibraryWindows windows;
  windows.showLibrary = [&manager](wxWindow* parent) {
    return ShowImplantLibraryDialog(parent, manager);
  };
  windows.showWizard = [&manager](wxWindow* parent) {
    return ShowImplantLibraryWizard(parent, manager);
  };
  VoruzoViewActions::SetImplantLibraryWindows(std::move(windows));
}

void RemoveImplantLibraryWindows() { VoruzoViewActions::SetImplantLibraryWindows({}); }

}  // namespace ZenaraDental
