/*
 * Registers a callback with the visualisation bridge that passes its model requests on to the
 * manager's CreateImplantModelFile, and ties that registration to the manager's start and
 * shutdown.
 */
#include "implants/manager/ImplantModelMakerHook.h"

#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "implants/manager/ImplantManager.h"

namespace ZenaraDental {

void InstallImplantModelMaker(CImplantManager& manager) {
  VoruzoVisuNotificationHandler::SetImplantModelMaker(
      [&manager](std::string* reference, double height, double topRadius, double bottomRadius,
                 std::string* file) {
        if (reference == nullptr || file == nullptr) return;
        manager.CreateImplantModelFile(*reference, height, topRadius, bottomRadius, *file);
      });
}

void RemoveImplantModelMaker() {
  VoruzoVisuNotificationHandler::SetImplantModelMaker(
      VoruzoVisuNotificationHandler::ImplantModelMaker());
}

void StartImplantCatalogue(CImplantManager& manager) {
  InstallImplantModelMaker(manager);
  manager.StartInitThread();
}

void StopImplantCatalogue(CImplantManager& manager) {
  // The callback goes first, so that the bridge no longer reaches a manager that is shutting down.
  RemoveImplantModelMaker();
  manager.Shutdown();
}

}  // namespace ZenaraDental
