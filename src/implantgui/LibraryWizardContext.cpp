/*
 * Derives the wizard's lists from what the manager reports: which installed manufacturers hold
 * user-made implants, and which server offers can still be added.
 */
#include "implantgui/LibraryWizardContext.h"

#include "implantgui/ImplantLibraryRules.h"

namespace ZenaraDental {

void LibraryWizardContext::SetServerList(const Offer& offer) {
  serverList = offer;
  serverListPending = false;
}

void LibraryWizardContext::Refresh() {
  if (!manager) return;
  if (serverListPending) {
    serverList.clear();
    manager->GetAvailableUpdates(serverList);
    serverListPending = false;
  }
  installedManufacturers.clear();
  manager->GetManufacturers(installedManufacturers);
  ownManufacturers.clear();
  for (const auto& installed : installedManufacturers) {
    // Matches the exact manufacturer name and only implants that are not system ones; a single
    // match puts the name in the set.
    sImplantFilter own(true);
    own.ignoreManufacturer = false;
    own.exactManufacturer = true;
    own.manufacturerName = installed.first;
    own.ignoreIsSystem = false;
    own.isSystem = false;
    if (manager->CountImplants(own) > 0) ownManufacturers.insert(installed.first);
  }
  addableManufacturers.clear();
  for (const auto& [name, offer] : serverList) {
    // The first string of an offer is its version. An installed manufacturer stays addable only if
    // that version is newer; an equal one is skipped.
    auto installed = installedManufacturers.find(name);
    if (installed != installedManufacturers.end() &&
        !ImplantLibraryRules::IsNewerVersion(offer.first, installed->second))
      continue;
    addableManufacturers.emplace(name, offer);
  }
}

void LibraryWizardContext::ClearChoices() {
  removeList.clear();
  installList.clear();
  updateList.clear();
  importFolder.clear();
  exportFile.clear();
}

}  // namespace ZenaraDental
