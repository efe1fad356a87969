// Distance in the axial plane of a point to a polyline, minus a half width of 0.5 (negative
// within half a unit of the line): the tube around the panoramic curve.
#pragma once

#include <vtkImplicitFunction.h>

#include "vtkext/Geometry.h"

class vtkPointLocator;

class ZTubeImpliciteFunction : public vtkImplicitFunction {
 public:
  static ZTubeImpliciteFunction* New();
  vtkTypeMacro(ZTubeImpliciteFunction, vtkImplicitFunction);

  using vtkImplicitFunction::EvaluateFunction;
  double EvaluateFunction(double x[3]) override;
  void EvaluateGradient(double[3], double[3]) override {}

  void SetPoints(const ::Geometry::PointCollection& polyline);

  static constexpr double kLargeValue = 9.999999680285692e37;

 protected:
  ZTubeImpliciteFunction();
  ~ZTubeImpliciteFunction() override;

  ::Geometry::PointCollection Midpoints{10000};
  ::Geometry::PointCollection Points{10000};
  vtkPointLocator* Locator = nullptr;

 private:
  ZTubeImpliciteFunction(const ZTubeImpliciteFunction&) = delete;
  void operator=(const ZTubeImpliciteFunction&) = delete;
};
