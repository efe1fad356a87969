// A dental implant placed in the volume: the catalogue's surface model under a rigid transform,
// a marker at its centre and its axis line with two end handles.
#pragma once

#include <cstdint>

#include "visu/objects/GraphicObject.h"

class vtkLineSource;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkProperty;
class vtkTransformPolyDataFilter;
class CImplantObjectContainer;

class CImplant : public CGraphicObject {
 public:
  ~CImplant() override;

  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override { return 5; }
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;
  bool IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                         vtkPolyDataMapper* mapper) override;

  // Sizes in millimetres; false (nothing kept) for a null model or a size not above 0.
  bool SetGeometry(vtkPolyData* model, double height, double topRadius, double bottomRadius);
  // Row-major; model points are divided by the spacing, then placed by the matrix.
  void SetMatrix(const double matrix[16]);
  void SetPosition(double x, double y, double z);
  // Degrees about a direction through the implant's own position.
  void Rotate(double angleDegrees, double ax, double ay, double az);
  // The same turn taken in millimetres (a direction of the scene, not of the voxel grid), so
  // that the implant stays rigid and turns by the angle the user sees on voxels that are not
  // cubes.
  void RotateInScene(double angleDegrees, const double axis[3]);
  void GetAxis(double out[3]) const;
  void UpdateAxis();
  void GetMatrixForContainer(double matrix[16]) const;
  void ToImplantContainer(CImplantObjectContainer& record) const;

  // Sections of the surface cut by a view's plane or curve since creation (the work a view's
  // update costs per implant).
  uint64_t GetSectionRunCount() const { return m_sectionRuns; }
  void SetPanoSectionLive(bool live) { m_panoSectionLive = live; }
  bool IsPanoSectionLive() const { return m_panoSectionLive; }
  double GetHeightVox() const { return m_heightVox; }
  double GetTopRadiusVox() const { return m_topRadiusVox; }
  double GetBottomRadiusVox() const { return m_bottomRadiusVox; }
  CGraphicItem* GetBodyItem() const { return m_bodyItem; }
  CGraphicItem* GetCentreItem() const { return m_centreItem; }
  CGraphicItem* GetAxisItem() const { return m_axisItem; }
  CGraphicItem* GetAxisEndItem(int i) const { return (i == 0 || i == 1) ? m_axisEndItems[i] : nullptr; }
  vtkPolyDataMapper* GetBodyMapper() const { return m_bodyMapper; }
  vtkPolyDataMapper* GetAxisMapper() const { return m_axisMapper; }
  vtkPolyDataMapper* GetMarkerMapper() const { return m_markerMapper; }
  vtkProperty* GetBodyProperty() const { return m_bodyProperty; }
  vtkLineSource* GetAxisLine() const { return m_axisLine; }

 private:
  friend CImplant* CreateImplantObject(int typeRow);
  CImplant() = default;
  bool Init(int typeRow);

  CGraphicItem* m_bodyItem = nullptr;
  vtkPolyData* m_model = nullptr;
  vtkTransformPolyDataFilter* m_transformFilter = nullptr;
  // The placed model in millimetres, for the intersectors.
  vtkTransformPolyDataFilter* m_worldFilter = nullptr;
  vtkPolyDataMapper* m_bodyMapper = nullptr;
  vtkProperty* m_bodyProperty = nullptr;
  CGraphicItem* m_centreItem = nullptr;
  CGraphicItem* m_axisEndItems[2] = {nullptr, nullptr};
  vtkPolyData* m_markerPolyData = nullptr;
  vtkPolyDataMapper* m_markerMapper = nullptr;
  CGraphicItem* m_axisItem = nullptr;
  vtkLineSource* m_axisLine = nullptr;
  vtkPolyDataMapper* m_axisMapper = nullptr;
  double m_heightVox = 0.0;
  double m_topRadiusVox = 0.0;
  double m_bottomRadiusVox = 0.0;
  bool m_panoSectionLive = true;
  uint64_t m_sectionRuns = 0;
};

// Only rows of the implant family; null otherwise or when the toolkit objects cannot be made.
CImplant* CreateImplantObject(int typeRow);
