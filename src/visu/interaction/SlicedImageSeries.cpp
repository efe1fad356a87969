#include "visu/interaction/SlicedImageSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkPlane.h>
#include <vtkRenderer.h>

#include "image/ZDBuffer.h"
#include "processing/FilterProgress.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/OverlayExport.h"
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

// A width x height rectangle of `from` (extent-relative, at (x0, y0)) as a one-plane image of
// the slice's samples, laid out as the view shows its slices like the layout's raw exports.
// Null when it cannot be allocated.
std::unique_ptr<ZDImage> ImageOfRect(vtkImageData* from, int x0, int y0, int width, int height,
                                     const ScreenAxes& screen) {
  const int bytes = from->GetScalarSize();
  const int type = from->GetScalarType();
  const bool isUnsigned = type == VTK_UNSIGNED_CHAR || type == VTK_UNSIGNED_SHORT;
  auto image = std::make_unique<ZDImage>();
  if ((bytes == 1 || bytes == 2) && from->GetNumberOfScalarComponents() == 1) {
    if (!image->AllocateAs(ZDBuffer2DInfo(width, height, 1, 8 * bytes, isUnsigned), 1))
      return nullptr;
    int d[3];
    from->GetDimensions(d);
    const auto* src = static_cast<const uint8_t*>(from->GetScalarPointer());
    for (int y = 0; y < height; ++y) {
      uint8_t* out = image->planes[0] + image->RowOffset(y);
      const int sourceY = screen.yUp ? y0 + height - 1 - y : y0 + y;
      const uint8_t* line = src + (size_t(sourceY) * d[0] + x0) * size_t(bytes);
      if (screen.xRight) {
        std::memcpy(out, line, size_t(width) * bytes);
      } else if (bytes == 1) {
        std::reverse_copy(line, line + width, out);
      } else {
        // Samples of two bytes, copied whole (a copy call per sample took a third of a
        // series' time).
        uint16_t sample;
        for (int x = 0; x < width; ++x) {
          std::memcpy(&sample, line + size_t(width - 1 - x) * 2, 2);
          std::memcpy(out + size_t(x) * 2, &sample, 2);
        }
      }
    }
    return image;
  }
  // Wider samples: through the grey export, clamped to 16 bits.
  vtkSmartPointer<vtkImageData> part = NewImage(type, width, height, false);
  if (!part) return nullptr;
  CopyRect(from, x0, y0, width, height, part, 0, 0);
  const double whole[2] = {1e30, 1e30}, centre[2] = {0, 0};
  int none[2];
  if (!ExportImageRegion(part, 16, image.get(), whole, centre, none, screen)) return nullptr;
  return image;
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
    // The curve the slice was cut along, with one normal per point.
    record->intersector = std::make_unique<CIntersectorInfo_Points>(pano->GetOffsetCurve(),
                                                                    pano->GetOffsetNormals());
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
                                          CVisuImageContainerList& list,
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
  // A 3D measure crosses a slice when it passes within half the distance to the next one (half
  // a voxel for a single slice).
  const double finest = std::min({voxelSpacing[0], voxelSpacing[1], voxelSpacing[2]});
  const double halfThickness = std::max(step, finest) / 2;
  CVisuManager* manager = m_controller ? m_controller->GetVisuManager() : nullptr;
  CLut2D* lut = manager ? manager->GetLut2D() : nullptr;
  // The slices share the view's axes: each image is laid out as the view shows it.
  const ScreenAxes screen = ScreenAxesOf(view);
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
    std::unique_ptr<ZDImage> pixels = ImageOfRect(slice, x0 - e[0], y0 - e[2], width, height, screen);
    if (!pixels) return false;
    CVisuImageContainer c;
    c.pixelSpacingX = pixelSpacing[0];
    c.pixelSpacingY = pixelSpacing[1];
    c.pipelineType = row;
    c.sliceNumber = i;
    if (lut) {
      c.windowWidth = lut->GetWidth();
      c.windowLevel = lut->GetLevel();
    }
    if (M) {
      // The first pixel is the top-left one as the view shows it.
      const int fx = screen.xRight ? x0 : x1, fy = screen.yUp ? y1 : y0;
      const double p[4] = {o[0] + fx * s[0], o[1] + fy * s[1], o[2], 1};
      double q[4];
      M->MultiplyPoint(p, q);
      c.imagePosition = CVisuPoint(q[0], q[1], q[2]);
      for (int k = 0; k < 3; ++k) {
        c.rowDirection[k] = screen.xRight ? M->GetElement(k, 0) : -M->GetElement(k, 0);
        c.columnDirection[k] = screen.yUp ? -M->GetElement(k, 1) : M->GetElement(k, 1);
      }
    }
    const int offset[2] = {x0 - e[0], y0 - e[2]}, size[2] = {width, height};
    CSliceGeometry geometry;
    if (FillSliceGeometry(&geometry, pipeline.get(), view, slice, offset, size)) {
      if (n > 1) {
        geometry.numbered = true;
        geometry.number = i + 1;
      }
      // Columns of a panoramic slice follow its own offset curve, longer or shorter than the
      // view's.
      const double scaleX = row == PL_PANO && w0 > 0 ? (e[1] - e[0] + 1) / w0 : 1.0;
      if (!WriteSliceAnnotations(geometry, slice, halfThickness, scaleX, c.overlayXml))
        c.overlayXml.clear();
    }
    list.push_back(c);
    list.back().image = pixels.release();  // the list owns it from here
    double fraction = double(i + 1) / n;
    bool cancel = false;
    if (progress) progress->Notify(&fraction, &cancel);
  }
  return true;
}

bool CSlicedImageSeries::WriteSliceAnnotations(const CSliceGeometry& record, vtkImageData* slice,
                                               double halfThickness, double viewScaleX,
                                               std::string& out) {
  if (!record.view || !slice || !record.intersector) return false;
  OverlayExportContext context;
  context.view = dynamic_cast<CPipeline2D*>(record.view);
  if (!context.view) return false;
  // The slice image's first sample: the crop offset counts from it.
  double origin[3], spacing[3];
  int e[6];
  slice->GetOrigin(origin);
  slice->GetSpacing(spacing);
  slice->GetExtent(e);
  for (int k = 0; k < 2; ++k) {
    context.imageSpacing[k] = spacing[k] != 0.0 ? spacing[k] : 1.0;
    context.imageOrigin[k] = origin[k] + e[2 * k] * spacing[k];
    context.offset[k] = std::max(record.offset[k], 0);
    context.size[k] = record.size[k];
  }
  context.imageRows = record.secondDimension;
  context.screen = ScreenAxesOf(record.view);
  if (record.numbered) context.seriesNumber = std::to_string(record.number);
  SliceOverlaySource source;
  source.surface = record.intersector.get();
  source.fromWorld = record.inverse;
  source.halfThickness = halfThickness;
  source.viewScaleX = viewScaleX;
  return BuildSliceOverlayXml(context, source, out);
}

bool CSlicedImageSeries::PadSliceImage(CVisuImageContainer& c, int width, int height) {
  ZDImage* image = c.image;
  if (!image || !image->IsValid()) return false;
  const int w = image->width, h = image->height;
  if (width < w || height < h) return false;
  const int ox = (width - w) / 2, oy = (height - h) / 2;
  if (!Place(c, width, height, ox, oy)) return false;
  if (c.pipelineType != PL_PANO) {
    const double shift[3] = {
        ox * c.pixelSpacingX * c.rowDirection[0] + oy * c.pixelSpacingY * c.columnDirection[0],
        ox * c.pixelSpacingX * c.rowDirection[1] + oy * c.pixelSpacingY * c.columnDirection[1],
        ox * c.pixelSpacingX * c.rowDirection[2] + oy * c.pixelSpacingY * c.columnDirection[2]};
    c.imagePosition.x -= shift[0];
    c.imagePosition.y -= shift[1];
    c.imagePosition.z -= shift[2];
  }
  // The graphic objects over the image move with it.
  const int shift[2] = {ox, oy};
  return c.overlayXml.empty() || ShiftAnnotationPoints(c.overlayXml, shift);
}

bool CSlicedImageSeries::Place(CVisuImageContainer& c, int width, int height, int x, int y) {
  ZDImage* image = c.image;
  auto canvas = std::make_unique<ZDImage>();
  if (!canvas->AllocateAs(ZDBuffer2DInfo(width, height, image->components, image->bits,
                                         image->isUnsigned),
                          1) ||
      !ZeroBuffer2D(*canvas))
    return false;
  ZDBuffer2D target;
  if (!canvas->GetSubBuffer(target, x, y, image->width, image->height) ||
      !CopyBuffer2D(target, *image))
    return false;
  delete image;
  c.image = canvas.release();
  return true;
}

bool CSlicedImageSeries::EqualiseSliceImages(CVisuImageContainerList& list) {
  int W = 0, H = 0;
  for (const CVisuImageContainer& c : list) {
    if (!c.image) continue;
    W = std::max(W, int(c.image->width));
    H = std::max(H, int(c.image->height));
  }
  const bool panoramic = !list.empty() && list.front().pipelineType == PL_PANO;
  bool ok = true;
  for (CVisuImageContainer& c : list) {
    if (!c.image) continue;
    const int w = c.image->width, h = c.image->height;
    if (w >= W && h >= H) continue;
    // Panoramic images line up at the top left.
    ok = (panoramic ? Place(c, W, H, 0, 0) : PadSliceImage(c, W, H)) && ok;
  }
  return ok;
}
