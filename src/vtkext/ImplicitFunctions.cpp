/*
 * Evaluates two implicit functions, both by letting a point locator choose the nearby geometry and
 * then measuring against that piece alone. The surface function triangulates its input, finds the
 * nearest vertex and measures along the normals of the cells that meet there. The tube function
 * works in x and y on a polyline and finds a segment through its midpoint. Each needs its setter
 * called first, since that builds the locator; until then evaluation answers a fallback value.
 */
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkMergePoints.h>
#include <vtkObjectFactory.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolygon.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>

#include <cmath>

#include "vtkext/ImplicitPolyData.h"
#include "vtkext/ZTubeImpliciteFunction.h"

vtkStandardNewMacro(vtkImplicitPolyData);
vtkStandardNewMacro(ZTubeImpliciteFunction);

vtkImplicitPolyData::vtkImplicitPolyData() = default;

// Objects made here with New are deleted, while the caller's polydata gives back the reference
// taken in SetInput. Input is not released, as it belongs to the triangle filter.
vtkImplicitPolyData::~vtkImplicitPolyData() {
  if (Triangles) Triangles->Delete();
  if (Source) Source->UnRegister(this);
  if (Locator) Locator->Delete();
  if (Polygon) Polygon->Delete();
  if (Cells) Cells->Delete();
}

void vtkImplicitPolyData::PrintSelf(ostream& os, vtkIndent indent) {
  vtkImplicitFunction::PrintSelf(os, indent);
  os << indent << "NoValue: " << NoValue << "\n";
  os << indent << "NoGradient: (" << NoGradient[0] << ", " << NoGradient[1] << ", "
     << NoGradient[2] << ")\n";
}

void vtkImplicitPolyData::SetNoValue(double value) {
  if (NoValue != value) {
    NoValue = value;
    Modified();
  }
}

void vtkImplicitPolyData::SetNoGradient(double x, double y, double z) {
  if (NoGradient[0] != x || NoGradient[1] != y || NoGradient[2] != z) {
    NoGradient[0] = x, NoGradient[1] = y, NoGradient[2] = z;
    Modified();
  }
}

void vtkImplicitPolyData::GetNoGradient(double g[3]) {
  g[0] = NoGradient[0], g[1] = NoGradient[1], g[2] = NoGradient[2];
}

// The filter is brought up to date before its output's time is read, so the answer is the later of
// this object's own time and that of the current triangles.
vtkMTimeType vtkImplicitPolyData::GetMTime() {
  vtkMTimeType time = vtkImplicitFunction::GetMTime();
  if (Input) {
    Triangles->Update();
    time = std::max(time, Input->GetMTime());
  }
  return time;
}

void vtkImplicitPolyData::SetInput(vtkPolyData* input) {
  // The same polydata again is taken anew when it changed since it was prepared: the locator
  // and the triangles would still describe its old shape.
  if (!input || (input == Source && input->GetMTime() <= SourceTime)) return;
  if (!Triangles) {
    Triangles = vtkTriangleFilter::New();
    // Without vertices and lines the output holds triangles only, so NearestCell can compute a
    // normal from the points of any cell it meets.
    Triangles->PassVertsOff();
    Triangles->PassLinesOff();
  }
  if (Source != input) {
    if (Source) Source->UnRegister(this);
    Source = input;
    Source->Register(this);
  }
  SourceTime = input->GetMTime();
  Triangles->SetInputData(input);
  Triangles->Update();
  Input = Triangles->GetOutput();
  // GetPointCells in NearestCell needs these links from points to cells.
  Input->BuildLinks();
  // The fallback becomes the diagonal of the bounding box, for example 13 for a 3 x 4 x 12 box.
  // This replaces an earlier SetNoValue, so a caller's own value must be set after the input.
  NoValue = Input->GetLength();
  if (Locator) Locator->Delete();
  Locator = vtkMergePoints::New();
  Locator->SetDataSet(Input);
  Locator->BuildLocator();
  if (Cells) Cells->Delete();
  Cells = vtkIdList::New();
  Cells->Allocate(Input->GetNumberOfCells());
  if (!Polygon) Polygon = vtkPolygon::New();
  Modified();
}

// Measures x against the plane of each cell at the nearest vertex p and keeps the largest signed
// distance with its normal. With p at the origin, normals (0, 0, 1) and (1, 0, 0) and x = (1, 0,
// 3), the distances are 3 and 1, so the first cell wins. On a tie the earlier cell stays. False
// means no vertex was found or no cell uses it.
bool vtkImplicitPolyData::NearestCell(double x[3], double* best, double normal[3]) {
  const vtkIdType point = Locator->FindClosestPoint(x);
  if (point < 0) return false;
  double p[3];
  Input->GetPoint(point, p);
  Input->GetPointCells(point, Cells);
  bool found = false;
  *best = -kLargeValue;
  for (vtkIdType i = 0; i < Cells->GetNumberOfIds(); ++i) {
    vtkIdType count;
    const vtkIdType* ids;
    Input->GetCellPoints(Cells->GetId(i), count, ids);
    double n[3];
    vtkPolygon::ComputeNormal(Input->GetPoints(), static_cast<int>(count), ids, n);
    const double d = (x[0] - p[0]) * n[0] + (x[1] - p[1]) * n[1] + (x[2] - p[2]) * n[2];
    if (!found || d > *best) {
      *best = d;
      normal[0] = n[0], normal[1] = n[1], normal[2] = n[2];
      found = true;
    }
  }
  return found;
}

double vtkImplicitPolyData::EvaluateFunction(double x[3]) {
  if (!Input || Input->GetNumberOfCells() == 0) {
    vtkErrorMacro(<< "No polygons to evaluate function!");
    return NoValue;
  }
  double best, normal[3];
  return NearestCell(x, &best, normal) ? best : NoValue;
}

void vtkImplicitPolyData::EvaluateGradient(double x[3], double g[3]) {
  // The fallback goes in first, so g is filled on both failing paths below.
  GetNoGradient(g);
  if (!Input || Input->GetNumberOfCells() == 0) {
    vtkErrorMacro(<< "No polygons to evaluate gradient!");
    return;
  }
  double best, normal[3];
  if (NearestCell(x, &best, normal)) g[0] = normal[0], g[1] = normal[1], g[2] = normal[2];
}

// ---------------------------------------------------------------------------------------------

ZTubeImpliciteFunction::ZTubeImpliciteFunction() = default;

ZTubeImpliciteFunction::~ZTubeImpliciteFunction() {
  if (Locator) Locator->Delete();
}

void ZTubeImpliciteFunction::SetPoints(const Geometry::PointCollection& polyline) {
  if (Locator) Locator->Delete();
  Locator = vtkPointLocator::New();
  if (!Locator) return;
  Points.assign(polyline.begin(), polyline.end());
  Midpoints.clear();
  // Midpoint i belongs to the segment from point i to point i + 1, and EvaluateFunction relies on
  // that numbering. Points (0, 0), (4, 0), (4, 2) give midpoints (2, 0) and (4, 1); fewer than two
  // points give none.
  for (size_t i = 1; i < Points.size(); ++i)
    Midpoints.AddPoint((Points[i - 1].x + Points[i].x) / 2, (Points[i - 1].y + Points[i].y) / 2, 0);
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const auto& m : Midpoints) points->InsertNextPoint(m.x, m.y, 0.0);
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(points);
  Locator->SetDataSet(data);
  if (!Midpoints.empty()) Locator->BuildLocator();
  Modified();
}

// Distance in x and y to the segment whose midpoint is nearest, less the radius 0.5: negative
// inside the tube, with z ignored. For s = (0, 0), e = (4, 0) and x = (1, 2), t is 12 / 16 = 0.75,
// the foot is (1, 0) and the result is 2 - 0.5 = 1.5.
double ZTubeImpliciteFunction::EvaluateFunction(double x[3]) {
  if (!Locator || Midpoints.empty()) return kLargeValue;
  const double q[3] = {x[0], x[1], 0.0};
  const vtkIdType a = Locator->FindClosestPoint(q);
  if (a < 0 || a + 1 >= static_cast<vtkIdType>(Points.size())) return kLargeValue;
  const Geometry::_Point& s = Points[a];
  const Geometry::_Point& e = Points[a + 1];
  const double sx = s.x - e.x, sy = s.y - e.y;
  const double length2 = sx * sx + sy * sy;
  // Two equal neighbouring points would make the next line divide by zero.
  if (length2 <= 0.0) return kLargeValue;
  const double t = ((x[0] - e.x) * sx + (x[1] - e.y) * sy) / length2;
  // t runs from 0 at e to 1 at s. A foot beyond either end counts as far away, so the tube has no
  // rounded caps.
  if (t < 0.0 || t > 1.0) return kLargeValue;
  const double fx = e.x + t * sx, fy = e.y + t * sy;
  return std::hypot(x[0] - fx, x[1] - fy) - 0.5;
}
