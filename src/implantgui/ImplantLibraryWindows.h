// Opens the implant library dialog and the library management wizard for the views, and hands
// them to the views' actions so that the 3D view's implant command and the application manager
// reach them.
#pragma once

#include "gui/views/ViewActions.h"

class wxWindow;
namespace ZenaraDental {
class InterfaceManager;

// The dialog, modal on the parent: what it ended with and the implant chosen.
VoruzoViewActions::ImplantChoice ShowImplantLibraryDialog(wxWindow* parent,
                                                          InterfaceManager& manager);
// The wizard, modal on the parent; true when it ended with OK (or "Hide").
bool ShowImplantLibraryWizard(wxWindow* parent, InterfaceManager& manager);
// Both on the manager (which must outlive them, or call RemoveImplantLibraryWindows).
void InstallImplantLibraryWindows(InterfaceManager& manager);
void RemoveImplantLibraryWindows();

}  // namespace ZenaraDental
