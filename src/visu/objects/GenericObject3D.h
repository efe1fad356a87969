// A surface given by the application (a segmentation, typically), placed by a 4x4 matrix and
// drawn with its own opacity; one item, the body.
#pragma once

#include "visu/objects/GraphicObject.h"

class vtkPolyData;
class vtkPolyDataMapper;
class vtkProperty;
class vtkTransformPolyDataFilter;
class CGenericObject3DContainer;

class CGenericObject3D : public CGraphicObject {
 public:
  // Null when the toolkit objects cannot be made.
  static CGenericObject3D* New(int typeRow);
  ~CGenericObject3D() override;

  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override { return 1; }
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;
  bool IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                         vtkPolyDataMapper* mapper) override;

  bool SetPolyData(vtkPolyData* polydata);
  // Row-major, millimetres; the diagonal and the translation are divided by the spacing.
  void SetMatrix(const double matrix[16]);
  void GetMatrixForContainer(double matrix[16]) const;
  void ToObject3DContainer(CGenericObject3DContainer& record) const;
  void SetOpacity(double opacity);

  CGraphicItem* GetBodyItem() const { return m_bodyItem; }
  vtkPolyData* GetPolyData() const { return m_polyData; }
  vtkPolyDataMapper* GetMapper() const { return m_mapper; }
  vtkProperty* GetProperty() const { return m_property; }
  vtkTransformPolyDataFilter* GetTransformFilter() const { return m_transformFilter; }

 private:
  CGenericObject3D() = default;
  bool Init(int typeRow);

  CGraphicItem* m_bodyItem = nullptr;
  vtkPolyData* m_polyData = nullptr;
  vtkTransformPolyDataFilter* m_transformFilter = nullptr;
  vtkTransformPolyDataFilter* m_worldFilter = nullptr;  // the placed surface in millimetres
  vtkPolyDataMapper* m_mapper = nullptr;
  vtkProperty* m_property = nullptr;
};
