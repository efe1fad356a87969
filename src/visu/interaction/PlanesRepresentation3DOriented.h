// The oriented cut planes inside the 3D view: three textured image planes standing where the
// three oriented views cut the volume, each as large as the volume's largest face diagonal and
// centred on the volume's centre seen in its plane, and the lines where the planes meet.
#pragma once

#include "visu/interaction/PlanesRepresentation3DPlanes.h"

class CPlanesRepresentation3DOriented : public CPlanesRepresentation3DImagePlanes {
 public:
  // Null without a manager or its cut planes, or when a toolkit object cannot be made.
  static std::unique_ptr<CPlanesRepresentation3DOriented> New(CVisuManager* manager) {
    return NewPlanesRepresentation<CPlanesRepresentation3DOriented>(manager);
  }

  // Each plane where its oriented view cuts the volume; false without the views' geometry.
  bool UpdateFromCutPlanes() override;
  // Plane `plane` through `point`, its normal kept.
  void SetPlane(int plane, const double* point) override { MovePlaneThrough(plane, point); }
  // The oriented planes have no slice index: nothing to do.
  void SetPlanePosition(int, int) override {}
  bool SetInput(vtkImageData* image) override;

 private:
  friend std::unique_ptr<CPlanesRepresentation3DOriented>
  NewPlanesRepresentation<CPlanesRepresentation3DOriented>(CVisuManager*);
  CPlanesRepresentation3DOriented();
  void PlaceAgain(int i) override { PlacePlane(i); }
  bool PlacePlane(int i);
};
