// Graphic objects to and from exchange records: the application and the visual context re-create
// objects from records, and the context writer turns the objects back into records.
#pragma once

#include <array>
#include <string>

#include "visu/objects/ObjectContainers.h"

class CVisuVolume;

// Records that did not become objects: they are kept by the caller (the visual context writes
// them back on its next save) so that an object whose model or document is missing today is not
// lost from the case.
struct UnresolvedGraphicObjects {
  CMeasureObjectContainerList measures;
  CResampleObjectContainerList resamples;
  CTubeObjectContainerList canals;
  CImplantObjectContainerList implants;
  CGenericObject3DContainerList segmentations;
  bool Empty() const {
    return measures.empty() && resamples.empty() && canals.empty() && implants.empty() &&
           segmentations.empty();
  }
  void Clear() { *this = UnresolvedGraphicObjects(); }
};

// Each replaces the family's objects by those of the records (the record's id is updated to the
// new object's). A malformed record (fewer than two points) is skipped and the rest read; the
// result is then false. Records that could not become objects go to `unresolved` when given.
bool CreateMeasureFromContainer(CVisuVolume* volume, CMeasureObjectContainerList& records,
                                UnresolvedGraphicObjects* unresolved = nullptr);
bool CreateResampleFromContainer(CVisuVolume* volume, CResampleObjectContainerList& records,
                                 UnresolvedGraphicObjects* unresolved = nullptr);
bool CreateImplantFromContainer(CVisuVolume* volume, CImplantObjectContainerList& records,
                                UnresolvedGraphicObjects* unresolved = nullptr);
bool CreateCanalFromContainer(CVisuVolume* volume, CTubeObjectContainerList& records,
                              UnresolvedGraphicObjects* unresolved = nullptr);
bool CreateObject3DsFromContainers(CVisuVolume* volume, CGenericObject3DContainerList& records,
                                   UnresolvedGraphicObjects* unresolved = nullptr);

// Each fills `records` with the family's objects, in the lists' order; false (records untouched)
// when the family has none.
bool GetMeasureContainers(CVisuVolume* volume, CMeasureObjectContainerList& records);
bool GetResampleContainers(CVisuVolume* volume, CResampleObjectContainerList& records);
bool GetImplantContainers(CVisuVolume* volume, CImplantObjectContainerList& records);
bool GetCanalContainers(CVisuVolume* volume, CTubeObjectContainerList& records);
bool GetGraphicObjectContainers(CVisuVolume* volume, CGenericObject3DContainerList& records);

// A new panoramic curve through `points` (voxel units of the axial plane) made the curve of the
// views; the curves already there become inactive. False for fewer than two points.
// With a level (an axial slice, -1 for none) the curve's section band is centred on it.
bool CreatePanoramicCurveFromContainer(CVisuVolume* volume, const CVisuPointList& points,
                                       double level = -1.0);

// A 3D surface object of a family from an Object3D document.
bool CreateObject3DFromXml(CVisuVolume* volume, const std::string& object3DText, int typeRow,
                           const double color[3]);

namespace CGraphicObjectSerializer {
// A new implant of the catalogue: its model is asked of the application by reference and
// dimensions (millimetres); it stands at the current point of the panoramic path (the ortho
// planes' crossing without a curve), turned with the path's section. False when the model
// cannot be had.
bool ImportImplant(CVisuVolume* volume, const std::string& reference, double height,
                   double topRadius, double bottomRadius, const double colour[3], bool render);
}  // namespace CGraphicObjectSerializer
