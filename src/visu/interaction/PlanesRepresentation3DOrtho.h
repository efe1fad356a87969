// The orthogonal cut planes inside the 3D view: three textured image planes (x, y and z) at the
// ortho cut plane's slice indices, and the three lines where they meet, each line moved along
// with the two planes it lies in.
#pragma once

#include "visu/interaction/PlanesRepresentation3DPlanes.h"

class CPlanesRepresentation3DOrtho : public CPlanesRepresentation3DImagePlanes {
 public:
  // Null without a manager or its cut planes, or when a toolkit object cannot be made.
  static std::unique_ptr<CPlanesRepresentation3DOrtho> New(CVisuManager* manager) {
    return NewPlanesRepresentation<CPlanesRepresentation3DOrtho>(manager);
  }

  bool UpdateFromCutPlanes() override;
  // Plane `plane` through `point` (its normal kept); the meeting lines follow.
  void SetPlane(int plane, const double* point) override { MovePlaneThrough(plane, point); }
  // Plane `plane` (0 x, 1 y, 2 z) to slice `position` of the volume.
  void SetPlanePosition(int plane, int position) override;
  bool SetInput(vtkImageData* image) override;

  // The 3D scene position of slice `index` along `axis`.
  double SlicePosition(int axis, int index) const;

 private:
  friend std::unique_ptr<CPlanesRepresentation3DOrtho>
  NewPlanesRepresentation<CPlanesRepresentation3DOrtho>(CVisuManager*);
  CPlanesRepresentation3DOrtho();
  void PlaceAgain(int i) override;
};
