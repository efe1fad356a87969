// A root canal or nerve canal: a tube of a given radius around a smooth curve through the points
// the user clicks; its section shows in the 2D views and its tube in the 3D views.
#pragma once

#include <vector>

#include "visu/objects/GraphicObject.h"
#include "visu/objects/ObjectContainers.h"

class CSpline;
class CTubeObjectContainer;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkTubeFilter;

class CRootCanal : public CGraphicObject {
 public:
  // Orange, radius 1.25 mm; null when a part cannot be made.
  static CRootCanal* New();
  ~CRootCanal() override;

  // The control-point items of the curve (not its drawn line), then the tube.
  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  // Also sets the tube radius in scene units (radius / spacing z).
  const double* SetSpacing(const double spacing[3]) override;
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;
  bool IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                         vtkPolyDataMapper* mapper) override;

  // Millimetres; false (radius kept) for a value not above 0.
  bool SetRadius(double radius);
  double GetRadius() const { return m_radius; }
  // Scene units.
  double GetTubeRadius() const;
  // The new control-point item (hidden until the edit handles show), or null.
  CGraphicItem* AddPoint(const double point[3]);
  // The points appended as AddPoint does, the curve built once (CSpline::AddPoints).
  bool AddPoints(const CVisuPointList& points);
  bool ReconnectTube();
  void MarkTubeModified();
  bool ToTubeContainer(CTubeObjectContainer& record) const;

  CSpline* GetSpline() const { return m_spline; }
  CGraphicItem* GetBodyItem() const { return m_bodyItem; }
  vtkPolyDataMapper* GetTubeMapper() const { return m_tubeMapper; }
  vtkPolyDataMapper* GetMarkerMapper() const { return m_markerMapper; }
  vtkTubeFilter* GetTubeFilter() const { return m_tubeFilter; }

  // The default radius of canals drawn by the user, in millimetres (1.25 at start).
  static double GetDefaultRadius();
  static void SetDefaultRadius(double radius);

 private:
  CRootCanal();
  bool Init();
  // The canal's section in the panoramic view, in the view's coordinates (position along the
  // curve, height).
  bool CutAlongPanoramicView(CPipelineWnd* view, vtkPolyDataMapper* mapper);

  CSpline* m_spline = nullptr;
  vtkTubeFilter* m_tubeFilter = nullptr;
  double m_radius = 1.25;
  vtkPolyData* m_markerPolyData = nullptr;
  vtkPolyDataMapper* m_markerMapper = nullptr;
  CGraphicItem* m_bodyItem = nullptr;
  vtkPolyDataMapper* m_tubeMapper = nullptr;
};

// Control points of the curve of a resample or a canal; 0 without curve.
int GetSplinePointCount(CGraphicObject* object);
