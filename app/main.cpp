// The program's entry point: the toolkit creates and runs the application object, which starts
// the implant catalogue once the main window shows and stops it first at exit; the implant
// library's windows open on that catalogue.
#include "gui/shell/Application.h"
#include "implantgui/ImplantLibraryWindows.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"

namespace {

class MorvantisApplication : public Voruzo::Application {
 public:
  MorvantisApplication() {
    // The status bar observes the catalogue, whose library the windows do not link.
    ZenaraDental::SetImplantObserverRegistry(
        {[](ZenaraDental::ImplantObserver* o) {
           ZenaraDental::CImplantManager::GetInstance().GetObservable()->AddObserver(o);
         },
         [](ZenaraDental::ImplantObserver* o) {
           ZenaraDental::CImplantManager::GetInstance().GetObservable()->RemoveObserver(o);
         }});
    SetProgramService(
        {[] {
           ZenaraDental::CImplantManager& manager = ZenaraDental::CImplantManager::GetInstance();
           ZenaraDental::StartImplantCatalogue(manager);
           ZenaraDental::InstallImplantLibraryWindows(manager);
         },
         [] {
           ZenaraDental::RemoveImplantLibraryWindows();
           ZenaraDental::StopImplantCatalogue(ZenaraDental::CImplantManager::GetInstance());
         }});
  }
};

}  // namespace

wxIMPLEMENT_APP(MorvantisApplication);
