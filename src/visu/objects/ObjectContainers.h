// Exchange records through which graphic objects cross between the application and the
// visualisation library: one record per object, copied by value, with the kind's own fields.
#pragma once

#include <array>
#include <list>
#include <string>
#include <vector>

// A 3D point of an exchange record.
class CVisuPoint {
 public:
  CVisuPoint() = default;
  CVisuPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
  virtual ~CVisuPoint() = default;
  CVisuPoint(const CVisuPoint&) = default;
  CVisuPoint& operator=(const CVisuPoint&) = default;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

using CVisuPointList = std::vector<CVisuPoint>;

// Identity and appearance shared by every kind. Types are GraphicObjectType and PipelineType rows.
class CGraphicObjectContainer {
 public:
  CGraphicObjectContainer() = default;
  virtual ~CGraphicObjectContainer() = default;
  CGraphicObjectContainer(const CGraphicObjectContainer&) = default;
  CGraphicObjectContainer& operator=(const CGraphicObjectContainer&) = default;
  int id = 0;
  int objectType = 0;
  int pipelineType = 0;
  bool active = true;
  bool visible = true;
  double r = 1.0;
  double g = 1.0;
  double b = 1.0;
};

class CPointsBasedObjectContainer : public CGraphicObjectContainer {
 public:
  CVisuPointList points;
};

class CMeasureObjectContainer : public CPointsBasedObjectContainer {
 public:
  int viewIndex = 0;
};

// Panoramic curve: control points and the cross-section values of the path views.
class CResampleObjectContainer : public CPointsBasedObjectContainer {
 public:
  double width = -1.0;
  double height = -1.0;
  double heightPos = 0.0;
  double obliqueAngle = 0.0;
  int obliquePos = 0;
  int panoPos = 0;
};

// A surface placed in the volume: opacity, a 4x4 matrix row by row and the name under which the
// application stores its document.
class CGenericObject3DContainer : public CGraphicObjectContainer {
 public:
  CGenericObject3DContainer() {
    for (int i = 0; i < 4; ++i) matrix[static_cast<size_t>(i * 5)] = 1.0;
  }
  double opacity = 1.0;
  std::array<double, 16> matrix{};
  std::string name;
};

// The name holds the catalogue reference of the implant.
class CImplantObjectContainer : public CGenericObject3DContainer {
 public:
  double height = 1.0;
  double topRadius = 1.0;
  double bottomRadius = 1.0;
};

// Root canal: its centre line and the tube radius in millimetres.
class CTubeObjectContainer : public CPointsBasedObjectContainer {
 public:
  double radius = 1.0;
};

using CGraphicObjectContainerList = std::list<CGraphicObjectContainer>;
using CMeasureObjectContainerList = std::list<CMeasureObjectContainer>;
using CResampleObjectContainerList = std::list<CResampleObjectContainer>;
using CGenericObject3DContainerList = std::list<CGenericObject3DContainer>;
using CImplantObjectContainerList = std::list<CImplantObjectContainer>;
using CTubeObjectContainerList = std::list<CTubeObjectContainer>;
