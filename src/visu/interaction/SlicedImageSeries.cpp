#include "visu/interaction/SlicedImageSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkPlane.h>
#include <vtkRenderer.h>

#include "processing/FilterProgress.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A one-component image of `type`, width x height, zero-filled unless `clear` is false; null
// when allocation fails.
vtkSmartPointer<vtkImageData> NewImage(int type, int width, int height, bool clear = true) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(width, height, 1);
  try {
    image->AllocateScalars(type, 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!image->GetScalarPointer()) return nullptr;
  if (clear)
    std::memset(image->GetScalarPointer(), 0,
              size_t(width) * size_t(height) * size_t(image->GetScalarSize()));
  return image;
}

// Copies rows [y0, y0 + h) of columns [x0, x0 + w) of `from` (extent-relative) into `to` at
// (tx, ty).
void CopyRect(vtkImageData* from, int x0, int y0, int w, int h, vtkImageData* to, int tx,
              int ty) {
  int fd[3], td[3];
  from->GetDimensions(fd);
  to->GetDimensions(td);
  const size_t px = size_t(from->GetScalarSize());
  const auto* src = static_cast<const unsigned char*>(from->GetScalarPointer());
  auto* dst = static_cast<unsigned char*>(to->GetScalarPointer());
  for (int y = 0; y < h; ++y)
    std::memcpy(dst + (size_t(ty + y) * td[0] + tx) * px, src + (size_t(y0 + y) * fd[0] + x0) * px,
                size_t(w) * px);
}

}  // namespace

int CSlicedImageSeries::CreateSlicingPipeline(std::unique_ptr<CPipelineData>& out, int row,
                                              CPipelineData* source,
                                              const CVisuPositions positions[2], double step,
                                              double thickness, const double spacing[3]) {
  out.reset();
  if (!source || !positions) return 0;
  if (row >= PL_X && row <= PL_Z)
    out = CPipelineBase2D::New(1);
  else if (row == PL_PANO)
    out = CPipelinePano::New();
  else if (row == PL_PATH)
    out = CPipelinePath::New(1);
  else if (row >= PL_O1 && row <= PL_O3)
    out = CPipelineOriented::New(1);
  else
    return 0;
  if (!out || !out->CopyFrom(source)) {
    out.reset();
    return 0;
  }
  if (row == PL_PANO || row == PL_PATH)
    return out->SetSliceRange(positions[0].position, positions[1].position, step, spacing,
                              thickness);
  return out->SetSliceLine(positions[0].point, positions[1].point, step, spacing, thickness);
}

bool CSlicedImageSeries::FillSliceGeometry(CSliceGeometry* record, CPipelineData* pipeline,
                                           CPipelineWnd* view, vtkImageData* image,
                                           const int offset[2], const int size[2]) {
  if (!record || !view) return false;
  record->view = view;
  if (view->GetPipelineType() == PL_PANO) {
    auto* pano = dynamic_cast<CPipelinePano*>(pipeline);
    if (!pano) return false;
    record->intersector =
        std::make_unique<CIntersectorInfo_Points>(pano->GetCurve(), pano->GetOffsetNormals());
  } else {
    vtkMatrix4x4* M = pipeline ? pipeline->GetSliceAxes() : nullptr;
    if (!M) return false;
    record->inverse = vtkSmartPointer<vtkMatrix4x4>::New();
    vtkMatrix4x4::Invert(M, record->inverse);
    vtkPlane* plane = vtkPlane::New();
    plane->SetOrigin(M->GetElement(0, 3), M->GetElement(1, 3), M->GetElement(2, 3));
    plane->SetNormal(M->GetElement(0, 2), M->GetElement(1, 2), M->GetElement(2, 2));
    record->intersector = std::make_unique<CIntersectorInfo_Plane>(plane, true);
  }
  if (image) {
    record->originX = static_cast<int>(image->GetOrigin()[0]);
    record->originY = static_cast<int>(image->GetOrigin()[1]);
    record->secondDimension = image->GetDimensions()[1];
  }
  if (offset) std::copy(offset, offset + 2, record->offset);
  if (size) std::copy(size, size + 2, record->size);
  return true;
}

bool CSlicedImageSeries::MakeSlicedImages(CPipeline2D* view, const CVisuPositions positions[2],
                                          double step, double thickness,
                                          std::vector<CSlicedImageRecord>& list,
                                          FilterProgress* progress) {
  vtkRenderer* renderer = view ? view->GetRenderer() : nullptr;
  vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
  IViewVolume* volume = view ? view->GetInputVolume() : nullptr;
  vtkImageData* voxels = volume ? volume->GetImage2D() : nullptr;
  if (!camera || !voxels || !positions) return false;
  const double visibleHeight = 2.0 * camera->GetParallelScale();
  const double visibleWidth = renderer->GetTiledAspectRatio() * visibleHeight;
  double focal[3];
  camera->GetFocalPoint(focal);
  focal[2] = 0;
  double pixelSpacing[2] = {1, 1};
  view->GetPixelSpacing(pixelSpacing);
  const int row = view->GetPipelineType();
  double w0 = 0;
  if (row == PL_PANO && view->GetInput()) w0 = view->GetInput()->GetDimensions()[0];
  // The focal point in the world: each slice crops around its own projection of it.
  double focalWorld[3] = {focal[0], focal[1], focal[2]};
  if (CTransform* t = view->GetViewTransform()) t->ViewToWorld(focal, focalWorld);

  // The planar geometries take world points and a step in world units; their images already
  // carry the voxel spacing, so the step is not divided by it again (the slab thickness still
  // counts voxels along x). The curved ones count curve and offset indices.
  const double* voxelSpacing = voxels->GetSpacing();
  const bool curved = row == PL_PANO || row == PL_PATH;
  const double unit[3] = {1, 1, 1};
  const double slab = !curved && voxelSpacing[0] > 0 ? thickness / voxelSpacing[0] : thickness;
  std::unique_ptr<CPipelineData> pipeline;
  const int n = CreateSlicingPipeline(pipeline, row, view->GetPipelineData(), positions, step,
                                      slab, curved ? voxelSpacing : unit);
  CVisuManager* manager = m_controller ? m_controller->GetVisuManager() : nullptr;
  CLut2D* lut = manager ? manager->GetLut2D() : nullptr;
  for (int i = 0; i < n; ++i) {
    vtkImageData* slice = pipeline->GetSliceOutput(i);
    if (!slice || slice->GetNumberOfPoints() == 0) continue;
    double o[3], s[3];
    int e[6];
    slice->GetOrigin(o);
    slice->GetSpacing(s);
    slice->GetExtent(e);
    vtkMatrix4x4* M = pipeline->GetSliceAxes();
    // The visible rectangle around the focal point, in the slice's pixels.
    double centre[2] = {focal[0], focal[1]};
    if (row == PL_PANO) {
      if (w0 > 0) centre[0] *= (e[1] - e[0] + 1) / w0;
    } else if (M) {
      vtkNew<vtkMatrix4x4> inverse;
      vtkMatrix4x4::Invert(M, inverse);
      const double p[4] = {focalWorld[0], focalWorld[1], focalWorld[2], 1};
      double q[4];
      inverse->MultiplyPoint(p, q);
      centre[0] = q[0];
      centre[1] = q[1];
    }
    int x0 = e[0], x1 = e[1], y0 = e[2], y1 = e[3];
    if (s[0] > 0 && s[1] > 0 && visibleWidth > 0 && visibleHeight > 0) {
      x0 = std::max(e[0], static_cast<int>(std::ceil((centre[0] - visibleWidth / 2 - o[0]) / s[0] - 1e-9)));
      x1 = std::min(e[1], static_cast<int>(std::floor((centre[0] + visibleWidth / 2 - o[0]) / s[0] + 1e-9)));
      y0 = std::max(e[2], static_cast<int>(std::ceil((centre[1] - visibleHeight / 2 - o[1]) / s[1] - 1e-9)));
      y1 = std::min(e[3], static_cast<int>(std::floor((centre[1] + visibleHeight / 2 - o[1]) / s[1] + 1e-9)));
    }
    if (x1 < x0 || y1 < y0) continue;
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    CSlicedImageRecord c;
    c.image = NewImage(slice->GetScalarType(), width, height, false);
    if (!c.image) return false;
    CopyRect(slice, x0 - e[0], y0 - e[2], width, height, c.image, 0, 0);
    c.image->SetSpacing(s[0], s[1], 1);
    c.spacing[0] = pixelSpacing[0];
    c.spacing[1] = pixelSpacing[1];
    c.pipelineType = row;
    c.sliceNumber = i;
    if (lut) {
      c.windowWidth = lut->GetWidth();
      c.windowLevel = lut->GetLevel();
    }
    if (M) {
      const double p[4] = {o[0] + x0 * s[0], o[1] + y0 * s[1], o[2], 1};
      double q[4];
      M->MultiplyPoint(p, q);
      for (int k = 0; k < 3; ++k) {
        c.origin[k] = q[k];
        c.xAxis[k] = M->GetElement(k, 0);
        c.yAxis[k] = M->GetElement(k, 1);
      }
    }
    const int offset[2] = {x0 - e[0], y0 - e[2]}, size[2] = {width, height};
    CSliceGeometry geometry;
    if (FillSliceGeometry(&geometry, pipeline.get(), view, slice, offset, size) && n > 1) {
      geometry.numbered = true;
      geometry.number = i + 1;
    }
    list.push_back(std::move(c));
    double fraction = double(i + 1) / n;
    bool cancel = false;
    if (progress) progress->Notify(&fraction, &cancel);
  }
  return true;
}

bool CSlicedImageSeries::PadSliceImage(CSlicedImageRecord& c, int width, int height) {
  if (!c.image) return false;
  int d[3];
  c.image->GetDimensions(d);
  if (width < d[0] || height < d[1]) return false;
  const int ox = (width - d[0]) / 2, oy = (height - d[1]) / 2;
  vtkSmartPointer<vtkImageData> padded = NewImage(c.image->GetScalarType(), width, height);
  if (!padded) return false;
  padded->SetSpacing(c.image->GetSpacing());
  CopyRect(c.image, 0, 0, d[0], d[1], padded, ox, oy);
  c.image = padded;
  if (c.pipelineType != PL_PANO) {
    for (int k = 0; k < 3; ++k)
      c.origin[k] -= ox * c.spacing[0] * c.xAxis[k] + oy * c.spacing[1] * c.yAxis[k];
  }
  return true;
}

bool CSlicedImageSeries::EqualiseSliceImages(std::vector<CSlicedImageRecord>& list) {
  int W = 0, H = 0;
  for (const CSlicedImageRecord& c : list) {
    if (!c.image) continue;
    W = std::max(W, c.image->GetDimensions()[0]);
    H = std::max(H, c.image->GetDimensions()[1]);
  }
  const bool panoramic = !list.empty() && list.front().pipelineType == PL_PANO;
  bool ok = true;
  for (CSlicedImageRecord& c : list) {
    if (!c.image) continue;
    const int* d = c.image->GetDimensions();
    if (d[0] >= W && d[1] >= H) continue;
    if (!panoramic) {
      ok = PadSliceImage(c, W, H) && ok;
      continue;
    }
    // Panoramic images line up at the top left.
    vtkSmartPointer<vtkImageData> copy = NewImage(c.image->GetScalarType(), W, H);
    if (!copy) {
      ok = false;
      continue;
    }
    copy->SetSpacing(c.image->GetSpacing());
    CopyRect(c.image, 0, 0, d[0], d[1], copy, 0, H - d[1]);
    c.image = copy;
  }
  return ok;
}
