// Hands the visualisation bridge the implant catalogue's maker of implant model files, so that a
// placed implant gets its Object3D surface from the manager.
#pragma once

namespace ZenaraDental {

class CImplantManager;

// The bridge then asks `manager` (which must outlive it, or call RemoveImplantModelMaker).
void InstallImplantModelMaker(CImplantManager& manager);
void RemoveImplantModelMaker();

// The catalogue's life with the program. Start: the bridge gets the manager's maker of implant
// models and the worker thread starts opening the library. Stop: the bridge forgets the maker,
// the worker and updater threads are stopped and joined, and the database is closed.
void StartImplantCatalogue(CImplantManager& manager);
void StopImplantCatalogue(CImplantManager& manager);

}  // namespace ZenaraDental
