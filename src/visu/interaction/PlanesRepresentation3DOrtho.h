// The orthogonal cut planes inside the 3D view: three textured image planes (x, y and z) at the
// ortho cut plane's slice indices, and the three lines where they meet, each line moved along
// with the two planes it lies in.
#pragma once

#include <memory>

#include "visu/pipelines/PlanesRepresentation3D.h"

class CImagePlane;
class vtkActor;
class vtkAlgorithmOutput;
class vtkImageData;

class CPlanesRepresentation3DOrtho : public CPlanesRepresentation3D {
 public:
  // Null without a manager or its cut planes, or when a toolkit object cannot be made.
  static std::unique_ptr<CPlanesRepresentation3DOrtho> New(CVisuManager* manager);
  ~CPlanesRepresentation3DOrtho() override;

  // 0 plain planes, 1 planes in their outline colour, 2 textured; the meeting lines are drawn
  // in modes 1 and 2. Other modes are ignored.
  void SetDisplayMode(int mode) override;
  bool UpdateFromCutPlanes() override;
  // Plane `plane` through `point` (its normal kept); the meeting lines follow.
  void SetPlane(int plane, const double* point) override;
  // Plane `plane` (0 x, 1 y, 2 z) to slice `position` of the volume.
  void SetPlanePosition(int plane, int position) override;
  // A plane turned visible again is first brought to the current slice of its axis.
  void SetVisibility(bool visible) override;
  void UpdateColors() override;
  void CollectPlaneIdentifiers(std::map<const void*, int>& identifiers) override;
  void SetRenderer(vtkRenderer* renderer) override;
  bool SetInput(vtkImageData* image) override;
  bool SetLookupTable(vtkScalarsToColors* table) override;
  bool TransformPlane(int plane, vtkTransform* transform) override;

  CImagePlane* GetImagePlane(int i) const { return i >= 0 && i < 3 ? m_planes[i] : nullptr; }
  // The line where the two planes other than `i` meet (along axis i); null when the ortho cut
  // plane had no line to give.
  vtkActor* GetLineActor(int i) const { return i >= 0 && i < 3 ? m_lines[i] : nullptr; }
  int GetDisplayMode() const { return m_mode; }
  // The 3D scene position of slice `index` along `axis`.
  double SlicePosition(int axis, int index) const;

 private:
  CPlanesRepresentation3DOrtho() = default;
  bool Init(CVisuManager* manager);
  void AddLines(vtkRenderer* renderer);
  void RemoveLines(vtkRenderer* renderer);

  CImagePlane* m_planes[3] = {nullptr, nullptr, nullptr};
  vtkActor* m_lines[3] = {nullptr, nullptr, nullptr};
  vtkImageData* m_input = nullptr;  // not referenced; the view holds it
  int m_mode = -1;
  bool m_linesShown = false;
};

// A flat-coloured, non-pickable line actor on `output` (null when it cannot be made).
vtkActor* MakeFlatLineActor(vtkAlgorithmOutput* output);
