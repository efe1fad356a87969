// A graphic object drawn as a line through an ordered list of control points, each a pickable
// point handle; the base of the spline (panoramic curve, root canals, curved measures) and of
// the polyline measures. Always a part of another object, to which its handles report.
#pragma once

#include <list>
#include <memory>

#include "visu/objects/GraphicObject.h"

class CGraphicItem;
class vtkCellArray;
class vtkLineSource;
class vtkPoints;
class vtkPolyData;

class CLine : public CGraphicObject {
 public:
  ~CLine() override;

  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  void SetParent(CGraphicObject* parent) override;
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;

  virtual CGraphicItem* AddPoint(const double position[3]);
  // The points (x, y, z after one another, `count` of them) appended as AddPoint appends each;
  // the shapes build their line once for all of them. False at the first that cannot be (those
  // before it kept).
  virtual bool AddPoints(const double* positions, int count);
  virtual CGraphicItem* InsertPoint(int index, const double position[3]);
  virtual void RemovePoint(CGraphicItem* item);
  virtual bool MoveWithinBounds(const double delta[3], const double bounds[6]) = 0;
  virtual void Translate(const double delta[3]) = 0;
  virtual void MovePoint(CGraphicItem* item, const double position[3]) = 0;
  // Re-derives the drawn line from the control points.
  virtual bool Update() = 0;

  // Position of control point i; null past the end.
  const double* GetControlPoint(int i) const;
  CGraphicItem* GetControlItem(int i) const;
  int GetControlPointCount() const { return m_count; }
  // Length of the drawn line through points first .. first + count - 1, in scaled units.
  double GetLength(int first, int count) const;
  double GetTotalLength() const;
  double ScaledDistance(const double a[3], const double b[3]) const;
  void SetRubberBandEnd(const double position[3]);
  void Refresh();

  CGraphicItem* GetLineItem() const { return m_lineItem; }
  CGraphicItem* GetRubberBandItem() const { return m_rubberBandItem; }
  // The rubber band from the last point added, made at the first call: only a line drawn by
  // hand shows one. Null when it cannot be made.
  vtkLineSource* GetRubberBandSource() const;
  vtkPolyData* GetLinePolyData() const { return m_linePolyData; }

 protected:
  CLine() = default;
  bool Init();
  // Applies `delta` to every control point (geometry and stored position).
  void ShiftControlPoints(const double delta[3]);

  CGraphicItem* m_lineItem = nullptr;
  vtkPoints* m_pointStore = nullptr;
  vtkCellArray* m_cellStore = nullptr;
  vtkPolyData* m_linePolyData = nullptr;  // the line item's geometry
  CGraphicItem* m_rubberBandItem = nullptr;
  mutable vtkLineSource* m_rubberBand = nullptr;  // made on demand
  double m_rubberBandStart[3] = {0.0, 0.0, 0.0};  // the last point added
  bool m_hasRubberBandStart = false;
  std::list<CGraphicItem*> m_controls;  // owned, in index order
  int m_count = 0;
};

// Plain Euclidean distance of two points.
double Distance3D(const double a[3], const double b[3]);
