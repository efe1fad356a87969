// What the library management wizard reads from the implant manager (installed manufacturers,
// the update server's offer) and the one task it builds from the user's choices.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "implants/manager/InterfaceManager.h"

namespace ZenaraDental {

struct LibraryWizardContext {
  using Offer = std::map<std::string, std::pair<std::string, std::string>>;

  // Reads the server's offer once (unless already given), the installed manufacturers and
  // which of them hold implants the user made at every call, and rebuilds what can be added:
  // not installed, or offered in a newer version.
  void Refresh();
  // The server's offer, read elsewhere (the wizard fetches it off the GUI thread).
  void SetServerList(const Offer& offer);
  void ClearChoices();

  std::vector<std::string> removeList;
  LibraryRequests installList;
  LibraryRequests updateList;
  std::map<std::string, std::string> installedManufacturers;
  // The installed manufacturers under which the user made implants: removing one of them
  // loses those for good, where a catalogue's implants come back with their catalogue.
  std::set<std::string> ownManufacturers;
  Offer addableManufacturers;
  Offer serverList;
  std::string importFolder;
  std::string exportFile;
  InterfaceManager* manager = nullptr;
  bool serverListPending = true;
};

}  // namespace ZenaraDental
