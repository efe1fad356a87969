// What the implant tests set inside the implant manager: update transfers that give up sooner
// than the program's, so that a test of a silent server ends in seconds, and import limits
// small enough to reach with small archives.
#pragma once

#include "implants/manager/ImplantManager.h"

namespace ZenaraDental {

struct ImplantManagerTestAccess {
  // The connect and stall time-outs of the update transfers, in seconds.
  static void SetTransferTimeouts(CImplantManager& manager, long connect, long stall) {
    manager.m_connectTimeout = connect;
    manager.m_stallTimeout = stall;
  }
  // What one import of a folder reads at most.
  static void SetCatalogueLimits(CImplantManager& manager,
                                 const ImplantLibrary::CatalogueLimits& limits) {
    manager.m_catalogueLimits = limits;
  }
};

}  // namespace ZenaraDental
