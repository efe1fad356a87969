// A length measured in the volume along points stored in world (voxel) coordinates, so that it
// shows in every view: a straight polyline, or a smooth curve for the curved kind. Keeps its
// value and a text label with the value in the current length unit.
#pragma once

#include <string>

#include "visu/objects/GraphicObject.h"

class CLine;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkTubeFilter;
class vtkVectorText;

class CMeasure3D : public CGraphicObject {
 public:
  // Only rows of the 3D measure family; null otherwise or when a part cannot be made.
  static CMeasure3D* New(int typeRow);
  ~CMeasure3D() override;

  // The point line's items (line, then the point handles), then the label item.
  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  // A given spacing turns the value into millimetres.
  const double* SetSpacing(const double spacing[3]) override;
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;

  // The new point's handle item (hidden until the edit handles show), or null when refused.
  CGraphicItem* AddPoint(const double point[3]);
  void RemovePoint(CGraphicItem* item);
  // Inserts a point at `index` (after segment index - 1); null when refused.
  CGraphicItem* InsertPoint(int index, const double point[3]);
  void MovePoint(CGraphicItem* item, const double point[3]);
  // Point `index` of the drawn line; (0, 0, 0) without one.
  void GetPoint(int index, double out[3]) const;
  int GetPointCount() const;
  // Null without label text.
  const char* GetLabelText() const;
  double GetValue() const { return m_value; }

  // The length along the drawn line (millimetres with a spacing, voxels without).
  double UpdateValue();
  // The value in the current unit with its precision and suffix ("12.3mm", "12.3pxl").
  void UpdateLabel();
  std::string FormatValue(double value) const;

  bool IsPhysicalUnits() const { return m_physicalUnits; }
  void SetPhysicalUnits(bool on) { m_physicalUnits = on; }

  CLine* GetLine() const { return m_line; }
  CGraphicItem* GetLabelItem() const { return m_labelItem; }
  vtkPolyDataMapper* GetMarkerMapper() const { return m_markerMapper; }
  vtkPolyDataMapper* GetMarker3DMapper() const { return m_marker3DMapper; }
  vtkPolyDataMapper* GetLineMapper() const { return m_lineMapper; }
  vtkPolyDataMapper* GetTubeMapper() const { return m_tubeMapper; }
  vtkPolyDataMapper* GetLabelMapper() const { return m_labelMapper; }

 private:
  CMeasure3D() = default;
  bool Init(int typeRow);

  CLine* m_line = nullptr;
  double m_value = 0.0;
  bool m_physicalUnits = false;
  vtkPolyData* m_markerData = nullptr;
  vtkPolyDataMapper* m_markerMapper = nullptr;
  vtkPolyData* m_marker3DData = nullptr;
  vtkPolyDataMapper* m_marker3DMapper = nullptr;
  vtkPolyDataMapper* m_lineMapper = nullptr;
  vtkTubeFilter* m_tube = nullptr;
  vtkPolyDataMapper* m_tubeMapper = nullptr;
  CGraphicItem* m_labelItem = nullptr;
  vtkVectorText* m_labelText = nullptr;
  vtkPolyDataMapper* m_labelMapper = nullptr;
};
