#include "vtkext/RayCastMapperOrtho.h"

#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <algorithm>

#include "vtkext/SlabAverageHelpers.h"

namespace {

// The element offset of a start's coordinate on one axis across the normal (the fixed-point
// position as the ray set-up makes it, shifted to a voxel index), -1 outside the voxel box.
inline int64_t AcrossPart(double c, double lo, double hi, int64_t increment) {
  if (!(c >= lo && c <= hi)) return -1;
  return static_cast<int64_t>(static_cast<unsigned int>((c + 0.5) * 32767.0 + 0.5) >> 15) *
         increment;
}

}  // namespace

vtkStandardNewMacro(CRayCastMapperOrtho);

CRayCastMapperOrtho::CRayCastMapperOrtho() {
  AverageHelper = CRayCastAverageHelperOrtho::New();
  SourceName = "RayCastMapperOrtho";
  vtkMatrix4x4::Identity(ViewToVoxelsMatrix);
}

CRayCastMapperOrtho::~CRayCastMapperOrtho() {
  AverageHelper->Delete();
  if (ResliceAxes) ResliceAxes->UnRegister(this);
}

void CRayCastMapperOrtho::PrintSelf(ostream& os, vtkIndent indent) {
  CSlabRayCastMapper::PrintSelf(os, indent);
  os << indent << "AverageHelper: " << AverageHelper << "\n";
}

void CRayCastMapperOrtho::SetResliceAxes(vtkMatrix4x4* axes) {
  if (ResliceAxes) ResliceAxes->UnRegister(this);
  ResliceAxes = axes;
  if (axes) {
    axes->Register(this);
    AxesChanged = true;
  }
  Modified();
}

bool CRayCastMapperOrtho::PrepareGeometry(int width, int height) {
  int inUse[2];
  RayCastImage->GetImageInUseSize(inUse);
  const bool sizeChanged = inUse[0] != width || inUse[1] != height;
  if (!AxesChanged && !sizeChanged) return true;
  vtkImageData* input = GetImageInput();
  if (!input) return !AxesChanged && RowBounds;
  double spacing[3], origin[3];
  int extent[6];
  input->GetSpacing(spacing);
  input->GetOrigin(origin);
  input->GetExtent(extent);
  // V: voxel indices to world; S: world to slab. ViewToVoxels = (S V)^-1 = V^-1 ResliceAxes.
  auto voxelsToWorld = vtkSmartPointer<vtkMatrix4x4>::New();
  for (int a = 0; a < 3; ++a) {
    voxelsToWorld->SetElement(a, a, spacing[a]);
    voxelsToWorld->SetElement(a, 3, origin[a] + extent[2 * a] * spacing[a]);
  }
  auto worldToVoxels = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Invert(voxelsToWorld, worldToVoxels);
  auto viewToVoxels = vtkSmartPointer<vtkMatrix4x4>::New();
  if (ResliceAxes)
    vtkMatrix4x4::Multiply4x4(worldToVoxels, ResliceAxes, viewToVoxels);
  else
    viewToVoxels->DeepCopy(worldToVoxels);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ViewToVoxelsMatrix[4 * r + c] = viewToVoxels->GetElement(r, c);
  if (!ComputeRowBounds(width, height)) return false;
  ComputeVoxelBounds(false);
  AxesChanged = false;
  return true;
}

void CRayCastMapperOrtho::ComputeRayInfo(int x, int y, unsigned int pos[3], unsigned int dir[3],
                                         unsigned int* numSteps) {
  *numSteps = 0;
  const unsigned int h = static_cast<unsigned int>(SlabThickness - 1) / 2u;
  if (SlabThickness < 1 || h == 0) return;
  const double* m = ViewToVoxelsMatrix;
  double a[3], b[3];
  const double hv = static_cast<double>(h);
  for (int sign = -1; sign <= 1; sign += 2) {
    const double in[4] = {static_cast<double>(x), static_cast<double>(y), sign * hv, 1.0};
    double out[4];
    for (int r = 0; r < 4; ++r)
      out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + m[4 * r + 3];
    if (out[3] != 1.0 && out[3] != 0.0) {
      out[0] /= out[3];
      out[1] /= out[3];
      out[2] /= out[3];
    }
    double* target = sign < 0 ? a : b;
    target[0] = out[0], target[1] = out[1], target[2] = out[2];
  }
  if (!ClipToVoxelBounds(a, b)) return;
  ToFixedPointRay(a, b, pos, dir, numSteps);
}

void CRayCastMapperOrtho::ComputeRowRays(int y, int first, int count, Ray* rays) {
  const double* m = ViewToVoxelsMatrix;
  const unsigned int h = static_cast<unsigned int>(SlabThickness - 1) / 2u;
  const bool affine = m[12] == 0.0 && m[13] == 0.0 && m[14] == 0.0 && m[15] == 1.0;
  if (SlabThickness < 1 || h == 0 || !affine) {
    CSlabRayCastMapper::ComputeRowRays(y, first, count, rays);
    return;
  }
  // The same sums as ComputeRayInfo (the last row of an affine matrix gives w = 1), with the
  // parts that do not change along the row computed once. Rays of a row are parallel: their
  // common step is worked out once.
  const double yd = static_cast<double>(y), hv = static_cast<double>(h);
  double rowA[3], rowB[3], mx[3];
  for (int r = 0; r < 3; ++r) {
    mx[r] = m[4 * r];
    rowA[r] = m[4 * r + 1] * yd;
    rowB[r] = m[4 * r + 2] * -hv;
  }
  double rowC[3];
  for (int r = 0; r < 3; ++r) rowC[r] = m[4 * r + 2] * hv;
  StepMemo memo;
  // A slab across a plane of the volume's axes: the normal runs along one voxel axis and the
  // pixels do not move along it. Every ray of the row then has the same coordinates on that
  // axis, the same step and, once its other coordinates lie in the box, the same clipping and
  // count: the first such ray is set up in full and the others copy it, taking only their own
  // fixed-point coordinates across the slab. The sums are the same as the full set-up's.
  const int moving = AxisAlongNormal();
  if (moving >= 0) {
    const int s0 = moving == 0 ? 1 : 0, s1 = moving == 2 ? 1 : 2;
    const int across[2] = {s0, s1};
    bool haveFirst = false;
    Ray firstRay{};
    for (int i = 0; i < count; ++i) {
      Ray& ray = rays[i];
      const double x = static_cast<double>(first + i);
      double c[2];
      bool inside = true;
      for (int k = 0; k < 2; ++k) {
        const int r = across[k];
        const double xy = mx[r] * x + rowA[r];
        c[k] = xy + rowB[r] + m[4 * r + 3];
        inside = inside && c[k] >= VoxelBounds[2 * r] && c[k] <= VoxelBounds[2 * r + 1];
      }
      if (!inside) {
        ray.numSteps = 0;
        continue;
      }
      if (!haveFirst) {
        double a[3], b[3];
        for (int r = 0; r < 3; ++r) {
          const double xy = mx[r] * x + rowA[r];
          a[r] = xy + rowB[r] + m[4 * r + 3];
          b[r] = xy + rowC[r] + m[4 * r + 3];
        }
        ray.numSteps = 0;
        if (ClipToVoxelBoundsQuick(a, b)) ToFixedPointRay(a, b, ray.pos, ray.dir, &ray.numSteps, memo);
        firstRay = ray;
        haveFirst = true;
        continue;
      }
      ray = firstRay;
      for (int k = 0; k < 2; ++k)
        ray.pos[across[k]] = static_cast<unsigned int>((c[k] + 0.5) * 32767.0 + 0.5);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    Ray& ray = rays[i];
    ray.numSteps = 0;
    const double x = static_cast<double>(first + i);
    double a[3], b[3];
    for (int r = 0; r < 3; ++r) {
      const double xy = mx[r] * x + rowA[r];
      a[r] = xy + rowB[r] + m[4 * r + 3];
      b[r] = xy + rowC[r] + m[4 * r + 3];
    }
    if (!ClipToVoxelBoundsQuick(a, b)) continue;
    ToFixedPointRay(a, b, ray.pos, ray.dir, &ray.numSteps, memo);
  }
}

int CRayCastMapperOrtho::AxisAlongNormal() const {
  const double* m = ViewToVoxelsMatrix;
  int moving = -1;
  for (int r = 0; r < 3; ++r) {
    if (m[4 * r + 2] == 0.0) continue;
    if (moving >= 0) return -1;
    moving = r;
  }
  if (moving < 0 || m[4 * moving] != 0.0 || m[4 * moving + 1] != 0.0) return -1;
  return moving;
}

void CRayCastMapperOrtho::PrepareCast() {
  CommonStepsReady = false;
  CommonStepOffsets.clear();
  vtkImageData* input = GetImageInput();
  const double* m = ViewToVoxelsMatrix;
  const unsigned int h = static_cast<unsigned int>(SlabThickness - 1) / 2u;
  const bool affine = m[12] == 0.0 && m[13] == 0.0 && m[14] == 0.0 && m[15] == 1.0;
  const int moving = AxisAlongNormal();
  if (!input || SlabThickness < 1 || h == 0 || !affine || moving < 0) return;
  int dims[3];
  input->GetDimensions(dims);
  const int64_t increments[3] = {1, dims[0], static_cast<int64_t>(dims[0]) * dims[1]};
  AcrossAxes[0] = moving == 0 ? 1 : 0;
  AcrossAxes[1] = moving == 2 ? 1 : 2;
  for (int k = 0; k < 2; ++k) AcrossIncrements[k] = increments[AcrossAxes[k]];
  // The ray of any pixel inside the box across the normal: its coordinate along the normal does
  // not depend on the pixel (the pixel's terms along that axis are zero), so its clipping, step
  // and count are those of every such ray (as the row set-up finds them).
  const double hv = static_cast<double>(h);
  double a[3], b[3];
  for (int r = 0; r < 3; ++r) {
    if (r == moving) {
      a[r] = m[4 * r + 2] * -hv + m[4 * r + 3];
      b[r] = m[4 * r + 2] * hv + m[4 * r + 3];
    } else {
      a[r] = b[r] = VoxelBounds[2 * r];
    }
  }
  Ray ray{};
  if (ClipToVoxelBoundsQuick(a, b)) {
    StepMemo memo;
    ToFixedPointRay(a, b, ray.pos, ray.dir, &ray.numSteps, memo);
  }
  CommonStepOffsets.resize(ray.numSteps);
  const unsigned int dir = ray.dir[moving];
  const uint32_t addend = (dir & 0x80000000u) ? (dir & 0x7fffffffu) : 0u - dir;
  uint32_t q = ray.pos[moving];
  for (unsigned int k = 0; k < ray.numSteps; ++k, q += addend)
    CommonStepOffsets[k] = static_cast<int64_t>(q >> 15) * increments[moving];
  // Axes whose coordinate does not move with the row: their parts for every column, with the
  // row's terms zero (as they are for any row).
  int inUse[2];
  RayCastImage->GetImageInUseSize(inUse);
  for (int k = 0; k < 2; ++k) {
    const int r = AcrossAxes[k];
    ColumnOnly[k] = m[4 * r + 1] == 0.0 && m[4 * r] != 0.0;
    ColumnParts[k].clear();
    if (!ColumnOnly[k]) continue;
    ColumnParts[k].resize(static_cast<size_t>(std::max(inUse[0], 0)));
    const double rowA = m[4 * r + 1] * 0.0, rowB = m[4 * r + 2] * -hv;
    for (int x = 0; x < inUse[0]; ++x)
      ColumnParts[k][static_cast<size_t>(x)] =
          AcrossPart(m[4 * r] * static_cast<double>(x) + rowA + rowB + m[4 * r + 3],
                     VoxelBounds[2 * r], VoxelBounds[2 * r + 1], increments[r]);
  }
  CommonStepsReady = true;
}


void CRayCastMapperOrtho::ComputeRowStarts(int y, int first, int count, int64_t* starts) {
  if (!CommonStepsReady || CommonStepOffsets.empty()) {
    for (int i = 0; i < count; ++i) starts[i] = -1;
    return;
  }
  // The same sums as the row set-up for the two axes across the normal. An axis whose
  // coordinate does not move with the row takes its part from the column table, one that does
  // not move with the column is worked out once for the row.
  const double* m = ViewToVoxelsMatrix;
  const double yd = static_cast<double>(y);
  const double hv = static_cast<double>(static_cast<unsigned int>(SlabThickness - 1) / 2u);
  double mx[2], rowA[2], rowB[2], shift[2], lo[2], hi[2];
  int64_t rowPart[2] = {0, 0};
  bool rowOnly[2], fromTable[2];
  for (int k = 0; k < 2; ++k) {
    const int r = AcrossAxes[k];
    mx[k] = m[4 * r];
    rowA[k] = m[4 * r + 1] * yd;
    rowB[k] = m[4 * r + 2] * -hv;
    shift[k] = m[4 * r + 3];
    lo[k] = VoxelBounds[2 * r];
    hi[k] = VoxelBounds[2 * r + 1];
    fromTable[k] = ColumnOnly[k] && first + count <= static_cast<int>(ColumnParts[k].size());
    rowOnly[k] = !fromTable[k] && mx[k] == 0.0;
    if (rowOnly[k])
      rowPart[k] = AcrossPart(mx[k] * static_cast<double>(first) + rowA[k] + rowB[k] + shift[k],
                              lo[k], hi[k], AcrossIncrements[k]);
  }
  if ((rowOnly[0] && rowPart[0] < 0) || (rowOnly[1] && rowPart[1] < 0)) {
    for (int i = 0; i < count; ++i) starts[i] = -1;
    return;
  }
  // The usual slabs: one axis from the column table, the other the same for the whole row (or
  // from its table too). No test a pixel but the sign of the parts.
  const int64_t* __restrict column0 = fromTable[0] ? ColumnParts[0].data() + first : nullptr;
  const int64_t* __restrict column1 = fromTable[1] ? ColumnParts[1].data() + first : nullptr;
  int64_t* __restrict out = starts;
  if (column0 && column1) {
    for (int i = 0; i < count; ++i)
      out[i] = (column0[i] | column1[i]) < 0 ? -1 : column0[i] + column1[i];
    return;
  }
  if ((column0 && rowOnly[1]) || (column1 && rowOnly[0])) {
    const int64_t* __restrict column = column0 ? column0 : column1;
    const int64_t fixed = column0 ? rowPart[1] : rowPart[0];
    for (int i = 0; i < count; ++i) out[i] = column[i] < 0 ? -1 : column[i] + fixed;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const double x = static_cast<double>(first + i);
    int64_t part[2];
    for (int k = 0; k < 2; ++k) {
      if (fromTable[k])
        part[k] = ColumnParts[k][static_cast<size_t>(first + i)];
      else if (rowOnly[k])
        part[k] = rowPart[k];
      else
        part[k] = AcrossPart(mx[k] * x + rowA[k] + rowB[k] + shift[k], lo[k], hi[k],
                             AcrossIncrements[k]);
    }
    starts[i] = part[0] < 0 || part[1] < 0 ? -1 : part[0] + part[1];
  }
}

void CRayCastMapperOrtho::GenerateImageOnThread(int threadID, int threadCount) {
  AverageHelper->GenerateImage(threadID, threadCount, Volume, this);
}
