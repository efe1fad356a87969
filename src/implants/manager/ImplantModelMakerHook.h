// Hands the visualisation bridge the implant catalogue's maker of implant model files, so that a
// placed implant gets its Object3D surface from the manager.
#pragma once

namespace ZenaraDental {

class CImplantManager;

// The bridge then asks `manager` (which must outlive it, or call RemoveImplantModelMaker).
void InstallImplantModelMaker(CImplantManager& manager);
void RemoveImplantModelMaker();

}  // namespace ZenaraDental
