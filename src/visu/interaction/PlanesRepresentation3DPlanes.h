// What the 3D drawings of the cut planes share: the making of a drawing, flat-coloured line
// actors, and the three image planes with the lines where they meet that the orthogonal and the
// oriented drawings both show.
#pragma once

#include <memory>

#include "visu/pipelines/PlanesRepresentation3D.h"

class CImagePlane;
class vtkActor;
class vtkAlgorithmOutput;
class vtkPolyData;

// A flat-coloured, non-pickable line actor on `output` (or on `data`); null when it cannot be
// made.
vtkActor* MakeFlatLineActor(vtkAlgorithmOutput* output);
vtkActor* MakeFlatLineActor(vtkPolyData* data);

// A drawing of kind T bound to `manager`; null when its Initialize fails.
template <class T>
std::unique_ptr<T> NewPlanesRepresentation(CVisuManager* manager) {
  std::unique_ptr<T> made(new T);
  made->SetVisuManager(manager);
  if (!made->Initialize()) return nullptr;
  return made;
}

// Three image planes (index 0, 1, 2) in the colours of three view kinds, with the three lines
// where they meet given by a cut plane: line i is where the two planes other than i meet.
class CPlanesRepresentation3DImagePlanes : public CPlanesRepresentation3D {
 public:
  ~CPlanesRepresentation3DImagePlanes() override;

  // 0 plain planes, 1 planes in their outline colour, 2 textured; the meeting lines are drawn in
  // modes 1 and 2. Other modes are ignored.
  void SetDisplayMode(int mode) override;
  // A plane turned visible again is first brought up to the cut plane.
  void SetVisibility(bool visible) override;
  void UpdateColors() override;
  void CollectPlaneIdentifiers(std::map<const void*, int>& identifiers) override;
  void SetRenderer(vtkRenderer* renderer) override;
  bool SetLookupTable(vtkScalarsToColors* table) override;
  // Turns every plane but `plane` by the transform.
  bool TransformPlane(int plane, vtkTransform* transform) override;

  CImagePlane* GetImagePlane(int i) const { return i >= 0 && i < 3 ? m_planes[i] : nullptr; }
  // Null when the cut plane had no line to give.
  vtkActor* GetLineActor(int i) const { return i >= 0 && i < 3 ? m_lines[i] : nullptr; }
  int GetDisplayMode() const { return m_mode; }

 protected:
  // `cutPlaneKind` gives the meeting lines, `firstRow` the view kind of plane 0's colour.
  CPlanesRepresentation3DImagePlanes(int cutPlaneKind, int firstRow)
      : m_cutPlaneKind(cutPlaneKind), m_firstRow(firstRow) {}
  // The planes and the lines; false without the manager's cut plane of the kind, or when a
  // toolkit object cannot be made.
  bool Initialize() override;
  // Plane i through `point`, its normal kept; the meeting lines are marked changed.
  void MovePlaneThrough(int i, const double* point);
  // Plane i where the cut plane now has it (after it was hidden).
  virtual void PlaceAgain(int i) = 0;

  CImagePlane* m_planes[3] = {nullptr, nullptr, nullptr};
  vtkActor* m_lines[3] = {nullptr, nullptr, nullptr};
  vtkImageData* m_input = nullptr;  // not referenced; the view holds it
  int m_mode = -1;

 private:
  void AddLines(vtkRenderer* renderer);
  void RemoveLines(vtkRenderer* renderer);

  int m_cutPlaneKind;
  int m_firstRow;
  bool m_linesShown = false;
};
