// The panoramic cut planes inside the 3D view: the axial image plane at the shared axial level,
// the panoramic surface (the arch ribbon at its present offset, over the volume's height) and
// the path section across the arch, both textured with the images the panoramic and path views
// show, with their outlines and the lines where they meet the axial plane.
#pragma once

#include <memory>

#include "visu/interaction/PlanesRepresentation3DPlanes.h"

class CImagePlane;
class vtkActor;
class vtkFeatureEdges;
class vtkImageMapToColors;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkProperty;
class vtkTexture;

class CPlanesRepresentation3DCurved : public CPlanesRepresentation3D {
 public:
  enum Surface { kPath = 0, kPano = 1 };
  // Null without a manager or when a toolkit object cannot be made.
  static std::unique_ptr<CPlanesRepresentation3DCurved> New(CVisuManager* manager) {
    return NewPlanesRepresentation<CPlanesRepresentation3DCurved>(manager);
  }
  ~CPlanesRepresentation3DCurved() override;

  // 0 plain surfaces, 1 surfaces hidden (outlines, meeting lines and the axial plane kept),
  // 2 textured. Other modes are ignored.
  void SetDisplayMode(int mode) override;
  bool UpdateFromCutPlanes() override;
  // 2 the axial plane to slice `position`; 0 and 1 the path and panoramic surfaces taken again
  // from the views' images (the position is theirs). The meeting lines follow.
  void SetPlanePosition(int plane, int position) override;
  void SetVisibility(bool visible) override;
  void UpdateColors() override;
  // Path surface 0, panoramic surface 1, axial plane 2.
  void CollectPlaneIdentifiers(std::map<const void*, int>& identifiers) override;
  void SetRenderer(vtkRenderer* renderer) override;
  bool SetInput(vtkImageData* image) override;
  bool SetLookupTable(vtkScalarsToColors* table) override;
  // A turn of the path sections: the meeting lines are placed again.
  bool TransformPlane(int plane, vtkTransform* transform) override;

  CImagePlane* GetAxialPlane() const { return m_axial; }
  vtkActor* GetSurfaceActor(int s) const { return s == 0 || s == 1 ? m_surface[s] : nullptr; }
  vtkActor* GetOutlineActor(int s) const { return s == 0 || s == 1 ? m_outline[s] : nullptr; }
  vtkPolyData* GetSurface(int s) const { return s == 0 || s == 1 ? m_surfaceData[s] : nullptr; }
  // 0 the panoramic curve at the axial level, 1 the path section's trace on the axial plane.
  vtkPolyData* GetIntersection(int i) const { return i == 0 || i == 1 ? m_lines[i] : nullptr; }
  vtkActor* GetIntersectionActor(int i) const { return i == 0 || i == 1 ? m_lineActors[i] : nullptr; }
  int GetDisplayMode() const { return m_mode; }

 private:
  friend std::unique_ptr<CPlanesRepresentation3DCurved>
  NewPlanesRepresentation<CPlanesRepresentation3DCurved>(CVisuManager*);
  CPlanesRepresentation3DCurved() = default;
  bool Initialize() override;
  // Builds surface `s` from its view's image; empties it when the curved plane is not ready.
  void RefreshSurface(int s);
  void UpdateIntersections();
  void ApplyMode();

  CImagePlane* m_axial = nullptr;
  vtkActor* m_surface[2] = {nullptr, nullptr};
  vtkPolyDataMapper* m_mapper[2] = {nullptr, nullptr};
  vtkTexture* m_texture[2] = {nullptr, nullptr};
  vtkImageMapToColors* m_colors[2] = {nullptr, nullptr};
  vtkProperty* m_property[2] = {nullptr, nullptr};
  vtkProperty* m_texturedProperty = nullptr;
  vtkFeatureEdges* m_edges[2] = {nullptr, nullptr};
  vtkActor* m_outline[2] = {nullptr, nullptr};
  vtkPolyData* m_surfaceData[2] = {nullptr, nullptr};
  vtkPolyData* m_lines[2] = {nullptr, nullptr};
  vtkActor* m_lineActors[2] = {nullptr, nullptr};
  vtkImageData* m_input = nullptr;  // not referenced; the view holds it
  int m_mode = -1;
};
