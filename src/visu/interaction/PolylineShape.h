// The straight polyline through a measure's points (2D and 3D): segment i joins control points
// i and i + 1, drawn from the line's own point and cell stores, rebuilt whenever a point is
// added, inserted or removed; a moved point changes only its own point of the line.
#pragma once

#include "visu/interaction/Line.h"

class CPolylineShape : public CLine {
 public:
  // Null when a part cannot be made.
  static CPolylineShape* New();

  CGraphicItem* AddPoint(const double position[3]) override;
  // The line is built once for all of them.
  bool AddPoints(const double* positions, int count) override;
  CGraphicItem* InsertPoint(int index, const double position[3]) override;
  void RemovePoint(CGraphicItem* item) override;
  // Moves nothing (false) when a point would leave (xmin, xmax, ymin, ymax, zmin, zmax).
  bool MoveWithinBounds(const double delta[3], const double bounds[6]) override;
  void Translate(const double delta[3]) override;
  void MovePoint(CGraphicItem* item, const double position[3]) override;
  // One polyline cell through the control points (no cell below two points).
  bool Update() override;

 private:
  CPolylineShape() = default;
};
