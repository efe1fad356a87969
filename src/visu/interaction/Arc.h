// The circular arc between two points that an angle measure draws between its legs: radius the
// signed factor times the chord, bulging to the side the factor's sign chooses, about one segment
// per four units of arc length, in the plane z = 0.
#pragma once

#include "visu/objects/GraphicObject.h"

class CGraphicItem;
class CPoints;
class vtkCellArray;
class vtkPolyData;

class CArc : public CGraphicObject {
 public:
  // Null when a part cannot be made.
  static CArc* New();
  ~CArc() override;

  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override { return 1; }
  void SetParent(CGraphicObject* parent) override;
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;

  void SetPoints(const double p1[3], const double p2[3]);
  void SetRadiusFactor(double k) { m_factor = k; }
  // Rebuilds the arc; it stays empty for coincident points or |factor| <= 0.5.
  void Compute();
  void Clear();
  double GetAngle() const { return m_angle; }
  CGraphicItem* GetItem() const { return m_item; }
  vtkPolyData* GetPolyData() const { return m_polyData; }

 private:
  CArc() = default;
  bool Init();

  CGraphicItem* m_item = nullptr;
  CPoints* m_points = nullptr;
  vtkCellArray* m_cells = nullptr;
  vtkPolyData* m_polyData = nullptr;  // the item's
  double m_p1[3] = {0, 0, 0};
  double m_p2[3] = {0, 0, 0};
  double m_factor = 0.0;
  double m_angle = 0.0;
};
