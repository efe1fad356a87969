// The oriented cut planes inside the 3D view: three textured image planes standing where the
// three oriented views cut the volume, each as large as the volume's largest face diagonal and
// centred on the volume's centre seen in its plane.
#pragma once

#include <memory>

#include "visu/pipelines/PlanesRepresentation3D.h"

class CImagePlane;

class CPlanesRepresentation3DOriented : public CPlanesRepresentation3D {
 public:
  // Null without a manager or when a toolkit object cannot be made.
  static std::unique_ptr<CPlanesRepresentation3DOriented> New(CVisuManager* manager);
  ~CPlanesRepresentation3DOriented() override;

  // 0 plain, 1 outline colour, 2 textured; other modes are ignored.
  void SetDisplayMode(int mode) override;
  // Each plane where its oriented view cuts the volume; false without the views' geometry.
  bool UpdateFromCutPlanes() override;
  // Plane `plane` through `point`, its normal kept.
  void SetPlane(int plane, const double* point) override;
  // The oriented planes have no slice index: nothing to do.
  void SetPlanePosition(int, int) override {}
  void SetVisibility(bool visible) override;
  void UpdateColors() override;
  void CollectPlaneIdentifiers(std::map<const void*, int>& identifiers) override;
  void SetRenderer(vtkRenderer* renderer) override;
  bool SetInput(vtkImageData* image) override;
  bool SetLookupTable(vtkScalarsToColors* table) override;
  // Turns every plane but `plane` by the transform.
  bool TransformPlane(int plane, vtkTransform* transform) override;

  CImagePlane* GetImagePlane(int i) const { return i >= 0 && i < 3 ? m_planes[i] : nullptr; }

 private:
  CPlanesRepresentation3DOriented() = default;
  bool Init(CVisuManager* manager);
  bool PlacePlane(int i);

  CImagePlane* m_planes[3] = {nullptr, nullptr, nullptr};
  vtkImageData* m_input = nullptr;  // not referenced; the view holds it
};
