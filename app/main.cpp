// The program's entry point: the toolkit creates and runs the application object, which starts
// the implant catalogue once the main window shows and stops it first at exit.
#include "gui/shell/Application.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"

namespace {

class MorvantisApplication : public Voruzo::Application {
 public:
  MorvantisApplication() {
    SetProgramService(
        {[] { ZenaraDental::StartImplantCatalogue(ZenaraDental::CImplantManager::GetInstance()); },
         [] { ZenaraDental::StopImplantCatalogue(ZenaraDental::CImplantManager::GetInstance()); }});
  }
};

}  // namespace

wxIMPLEMENT_APP(MorvantisApplication);
