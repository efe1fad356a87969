/*
 * Casts a slab along a voxel-space curve: an image column is a curve point, a row is a slice.
 * PrepareGeometry copies the curve and derives its normals when the curve or image size changes.
 * PrepareCast then builds one ray per column from them, and ComputeRowRays copies those rays into
 * a row, changing just the slice coordinate. ColumnRays must therefore be rebuilt after a geometry
 * change and before rows are asked for.
 */
#include "vtkext/RayCastMapperPano.h"

#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cmath>

#include "vtkext/SlabAverageHelpers.h"

vtkStandardNewMacro(CRayCastMapperPano);

CRayCastMapperPano::CRayCastMapperPano() {
  AverageHelper = CRayCastAverageHelperPano::New();
  SourceName = "RayCastMapperPano";
}

CRayCastMapperPano::~CRayCastMapperPano() {
  AverageHelper->Delete();
  if (Curve) Curve->UnRegister(this);
}

void CRayCastMapperPano::PrintSelf(ostream& os, vtkIndent indent) {
  CSlabRayCastMapper::PrintSelf(os, indent);
  os << indent << "AverageHelper: " << AverageHelper << "\n";
}

void CRayCastMapperPano::SetCurve(vtkPoints* curve) {
  if (Curve) Curve->UnRegister(this);
  Curve = curve;
  if (curve) {
    curve->Register(this);
    CurveChanged = true;
  }
  Modified();
}

// Reuses the stored points and normals while neither the curve nor the image size has changed.
// Without an image input it succeeds only if the curve is unchanged and row bounds exist.
// CurveChanged is cleared last, so a failed attempt is repeated on the next call.
bool CRayCastMapperPano::PrepareGeometry(int width, int height) {
  int inUse[2];
  RayCastImage->GetImageInUseSize(inUse);
  const bool sizeChanged = inUse[0] != width || inUse[1] != height;
  if (!CurveChanged && !sizeChanged) return true;
  if (!GetImageInput()) return !CurveChanged && RowBounds;
  if (!ComputeRowBounds(width, height)) return false;
  const int n = Curve ? static_cast<int>(Curve->GetNumberOfPoints()) : 0;
  CurvePoints.assign(static_cast<size_t>(n) * 3, 0.0);
  CurveNormals.assign(static_cast<size_t>(n) * 3, 0.f);
  for (int i = 0; i < n; ++i) Curve->GetPoint(i, &CurvePoints[3 * static_cast<size_t>(i)]);
  if (n >= 2) {
    for (int i = 0; i < n; ++i) {
      // The tangent spans both neighbours, or the single neighbour at either end. A quarter turn
      // in x and y makes it the normal: for (0,0), (1,0), (2,0) the middle tangent (2,0) is scaled
      // to (1,0) and gives (0,1).
      const int prev = i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1);
      const int next = i == 0 ? 1 : (i == n - 1 ? n - 1 : i + 1);
      float t[3];
      for (int a = 0; a < 3; ++a)
        t[a] = static_cast<float>(CurvePoints[3 * next + a] - CurvePoints[3 * prev + a]);
      const float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
      if (length > 0.f) {
        t[0] /= length;
        t[1] /= length;
      }
      CurveNormals[3 * i] = -t[1];
      CurveNormals[3 * i + 1] = t[0];
      CurveNormals[3 * i + 2] = 0.f;
    }
  }
  ComputeVoxelBounds(true);
  CurveChanged = false;
  return true;
}

void CRayCastMapperPano::ComputeColumnRay(int x, double z, Ray& ray) {
  // Zero steps means no ray, so each early return below leaves a valid empty result.
  ray.numSteps = 0;
  const int n = static_cast<int>(CurveNormals.size() / 3);
  // Whole voxels on either side of the curve: thickness 5 or 6 gives 2, while 1 or 2 gives 0 and
  // so no ray.
  const unsigned int h = static_cast<unsigned int>(SlabThickness - 1) / 2u;
  if (SlabThickness < 1 || h == 0 || n < 2 || x < 0 || x >= n) return;
  const double* p = &CurvePoints[3 * static_cast<size_t>(x)];
  const float* normal = &CurveNormals[3 * static_cast<size_t>(x)];
  const double hv = static_cast<double>(h);
  double a[3] = {p[0] - hv * normal[0], p[1] - hv * normal[1], z};
  double b[3] = {p[0] + hv * normal[0], p[1] + hv * normal[1], z};
  if (!ClipToVoxelBounds(a, b)) return;
  ToFixedPointRay(a, b, ray.pos, ray.dir, &ray.numSteps);
}

void CRayCastMapperPano::ComputeRayInfo(int x, int y, unsigned int pos[3], unsigned int dir[3],
                                        unsigned int* numSteps) {
  Ray ray{};
  ComputeColumnRay(x, static_cast<double>(y), ray);
  *numSteps = ray.numSteps;
  // On a miss pos and dir are left untouched; callers must test numSteps first.
  if (!ray.numSteps) return;
  std::copy(ray.pos, ray.pos + 3, pos);
  std::copy(ray.dir, ray.dir + 3, dir);
}

void CRayCastMapperPano::PrepareCast() {
  CommonStepsReady = false;
  const int n = static_cast<int>(CurveNormals.size() / 3);
  ColumnRays.assign(static_cast<size_t>(n), Ray{});
  // Any slice inside the box gives the same clipping, step and count: the segment does not
  // move across slices.
  for (int x = 0; x < n; ++x) ComputeColumnRay(x, VoxelBounds[4], ColumnRays[x]);
}

void CRayCastMapperPano::ComputeRowRays(int y, int first, int count, Ray* rays) {
  const double z = static_cast<double>(y);
  const bool inside = z >= VoxelBounds[4] && z <= VoxelBounds[5];
  // The slice coordinate as the ray set-up makes it (kept half a voxel up).
  const unsigned int slice = static_cast<unsigned int>((z + 0.5) * 32767.0 + 0.5);
  const int n = static_cast<int>(ColumnRays.size());
  for (int i = 0; i < count; ++i) {
    const int x = first + i;
    if (!inside || x < 0 || x >= n || ColumnRays[x].numSteps == 0) {
      rays[i].numSteps = 0;
      continue;
    }
    rays[i] = ColumnRays[x];
    // Replaces the slice the ray was set up in: for y = 2, 2.5 * 32767 + 0.5 gives 81918.
    rays[i].pos[2] = slice;
  }
}

void CRayCastMapperPano::GenerateImageOnThread(int threadID, int threadCount) {
  AverageHelper->GenerateImage(threadID, threadCount, Volume, this);
}
