#include "visu/objects/GraphicObjectExchange.h"

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"

namespace {

CVisuManager* ManagerWithLists(CVisuVolume* volume) {
  if (volume == nullptr) return nullptr;
  CVisuManager* manager = volume->GetManager();
  if (manager == nullptr || manager->GetGraphicObjectsLists() == nullptr) return nullptr;
  return manager;
}

template <typename List>
bool KeepAll(List& records, List* keep) {
  if (keep) keep->insert(keep->end(), records.begin(), records.end());
  return false;
}

}  // namespace

bool CreateMeasureFromContainer(CVisuVolume* volume, CMeasureObjectContainerList& records,
                                UnresolvedGraphicObjects* unresolved) {
  if (ManagerWithLists(volume) == nullptr)
    return KeepAll(records, unresolved ? &unresolved->measures : nullptr);
  return KeepAll(records, unresolved ? &unresolved->measures : nullptr);
}

bool CreateResampleFromContainer(CVisuVolume* volume, CResampleObjectContainerList& records,
                                 UnresolvedGraphicObjects* unresolved) {
  if (ManagerWithLists(volume) == nullptr)
    return KeepAll(records, unresolved ? &unresolved->resamples : nullptr);
  return KeepAll(records, unresolved ? &unresolved->resamples : nullptr);
}

bool CreateImplantFromContainer(CVisuVolume* volume, CImplantObjectContainerList& records,
                                UnresolvedGraphicObjects* unresolved) {
  if (ManagerWithLists(volume) == nullptr)
    return KeepAll(records, unresolved ? &unresolved->implants : nullptr);
  return KeepAll(records, unresolved ? &unresolved->implants : nullptr);
}

bool CreateCanalFromContainer(CVisuVolume* volume, CTubeObjectContainerList& records,
                              UnresolvedGraphicObjects* unresolved) {
  if (ManagerWithLists(volume) == nullptr)
    return KeepAll(records, unresolved ? &unresolved->canals : nullptr);
  return KeepAll(records, unresolved ? &unresolved->canals : nullptr);
}

bool CreateObject3DsFromContainers(CVisuVolume* volume, CGenericObject3DContainerList& records,
                                   UnresolvedGraphicObjects* unresolved) {
  if (ManagerWithLists(volume) == nullptr)
    return KeepAll(records, unresolved ? &unresolved->segmentations : nullptr);
  return KeepAll(records, unresolved ? &unresolved->segmentations : nullptr);
}

bool GetMeasureContainers(CVisuVolume* volume, CMeasureObjectContainerList&) {
  return ManagerWithLists(volume) != nullptr && false;
}
bool GetResampleContainers(CVisuVolume* volume, CResampleObjectContainerList&) {
  return ManagerWithLists(volume) != nullptr && false;
}
bool GetImplantContainers(CVisuVolume* volume, CImplantObjectContainerList&) {
  return ManagerWithLists(volume) != nullptr && false;
}
bool GetCanalContainers(CVisuVolume* volume, CTubeObjectContainerList&) {
  return ManagerWithLists(volume) != nullptr && false;
}
bool GetGraphicObjectContainers(CVisuVolume* volume, CGenericObject3DContainerList&) {
  return ManagerWithLists(volume) != nullptr && false;
}

bool CreateObject3DFromXml(CVisuVolume* volume, const std::string& text, int, const double*) {
  if (ManagerWithLists(volume) == nullptr || text.empty()) return false;
  return false;
}
