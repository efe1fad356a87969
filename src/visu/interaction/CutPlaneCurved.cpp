#include "visu/interaction/CutPlaneCurved.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCollection.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkHedgeHog.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkGlyph3D.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/OverlayExport.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

CCutPlaneCurved::~CCutPlaneCurved() {
  for (vtkGlyph3D* g : m_glyphs)
    if (g) g->Delete();
  for (vtkLineSource* l : m_lines)
    if (l) l->Delete();
  if (m_endVectors) m_endVectors->Delete();
}

bool CCutPlaneCurved::Create() {
  for (int i = 0; i < 2; ++i) {
    m_lines[i] = vtkLineSource::New();
    m_glyphs[i] = vtkGlyph3D::New();
    auto marker = vtkSmartPointer<vtkPolyData>::New();
    if (!m_lines[i] || !m_glyphs[i] || !marker || !MakeGlyphMarker(marker, 6, 1.0)) return false;
    m_glyphs[i]->SetInputConnection(m_lines[i]->GetOutputPort());
    m_glyphs[i]->SetSourceData(marker);
    m_glyphs[i]->ScalingOn();
    m_glyphs[i]->SetScaleModeToDataScalingOff();
    m_glyphs[i]->SetVectorModeToUseVector();
    m_glyphs[i]->OrientOn();
    m_glyphs[i]->SetIndexModeToOff();
  }
  m_endVectors = vtkFloatArray::New();
  if (!m_endVectors) return false;
  m_endVectors->SetNumberOfComponents(3);
  m_endVectors->SetNumberOfTuples(2);
  // Both triangles point towards the middle of their line.
  m_endVectors->SetTuple3(0, 1, 0, 0);
  m_endVectors->SetTuple3(1, -1, 0, 0);
  return true;
}

CPipelinePano* CCutPlaneCurved::Pano() const {
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  return volume ? volume->GetPanoPipelineData() : nullptr;
}

CPipelinePath* CCutPlaneCurved::Path() const {
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  return volume ? volume->GetPathPipelineData() : nullptr;
}

double CCutPlaneCurved::CosTilt() const {
  CPipelinePath* path = Path();
  const double s = path ? std::sin(path->GetObliqueAngle()) : 0.0;
  return std::sqrt(1.0 - s * s);
}

bool CCutPlaneCurved::GetPathWindow(double& centre, double& halfHeight) const {
  CPipelinePath* path = Path();
  if (!path) return false;
  centre = path->GetHeightPos();
  // A path never cut yet sits at the volume's middle height.
  if (centre < 0) centre = (m_extent[5] - m_extent[4] + 1) * 0.5;
  halfHeight = CosTilt() * (path->GetHeight() - 1.0) * 0.5;
  return true;
}

void CCutPlaneCurved::PlaceLines(double lower, double upper) {
  m_lineY[0] = lower;
  m_lineY[1] = upper;
  // The panoramic image: one column per curve point, rows in millimetres of the volume.
  vtkImageData* volume = VolumeImage();
  const double z0 = volume ? volume->GetOrigin()[2] : 0.0;
  const double dz = volume ? volume->GetSpacing()[2] : 1.0;
  const double last = m_columns > 0 ? m_columns - 1 : 0;
  for (int i = 0; i < 2; ++i) {
    const double y = z0 + m_lineY[i] * dz;
    m_lines[i]->SetPoint1(0, y, 0);
    m_lines[i]->SetPoint2(last, y, 0);
    m_lines[i]->Update();
    m_lines[i]->GetOutput()->GetPointData()->SetVectors(m_endVectors);
    // The view draws the glyphs' output as data: it must be brought up to date here.
    m_glyphs[i]->Update();
  }
}

bool CCutPlaneCurved::Build(bool) {
  CPipelinePano* pano = Pano();
  CPipelinePath* path = Path();
  vtkImageData* volume = VolumeImage();
  if (!volume || !pano || !path || !UpdateExtent(volume)) return false;
  vtkPoints* shown = pano->GetOffsetCurve() ? pano->GetOffsetCurve() : pano->GetCurve();
  m_columns = shown ? static_cast<int>(shown->GetNumberOfPoints()) : 0;
  double centre = 0, half = 0;
  GetPathWindow(centre, half);
  PlaceLines(centre - half, centre + half);
  // Triangles sized by the panoramic image.
  vtkImageData* image = pano->GetOutput(0);
  const double length = image && image->GetNumberOfPoints() > 0 ? image->GetLength() : 0.0;
  for (vtkGlyph3D* glyph : m_glyphs) glyph->SetScaleFactor(2.0 * length * 0.007);
  m_built = true;
  return true;
}

void CCutPlaneCurved::WriteIndices(const int* indices) {
  for (int i = 0; i < 3; ++i) m_fallback[i] = indices[i];
  if (CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr)
    context->SetCurvedPositions(indices[0], indices[1], indices[2]);
}

bool CCutPlaneCurved::Reset() {
  if (!m_manager || !m_resample || !UpdateExtent(nullptr)) return false;
  const int middle = std::max(0, m_resample->ResetObliquePosition());
  m_resample->SetPanoPos(0);
  // The panoramic image goes back onto the arch with its index: what the context keeps (and an
  // analysis saves) is the image the view shows.
  CPipelinePano* pano = Pano();
  if (pano && pano->GetCurveOffset() != 0 && pano->SetOffset(0)) m_resample->RefreshPanoramicDisplay();
  const int indices[3] = {middle, 0, (m_extent[4] + m_extent[5]) / 2};
  WriteIndices(indices);
  return true;
}

void CCutPlaneCurved::SetResample(CResample* resample) {
  if (resample == m_resample) return;
  // The curve bound until now no longer drives the arch views: it lets go of their images, so
  // that neither its edits nor its deletion reach the curve that replaces it.
  CResample* previous = m_resample;
  m_resample = resample;
  if (previous) previous->Detach();
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  if (!resample) {
    if (context) context->curvedActive = 0;
    return;
  }
  UpdateExtent(nullptr);
  const int z = context && context->axialActive ? context->orthoIndices[2]
                                                : (m_extent[4] + m_extent[5]) / 2;
  const int indices[3] = {resample->GetObliquePos(), resample->GetPanoPos(), z};
  WriteIndices(indices);
}

void CCutPlaneCurved::GetSliceIndices(int* out) const {
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  if (!context) {
    for (int i = 0; i < 3; ++i) out[i] = m_fallback[i];
    return;
  }
  out[0] = context->obliqueIndex;
  out[1] = context->panoIndex;
  out[2] = context->orthoIndices[2];
}

namespace {

// The pixel range of the image a 2D view shows along its axis `line` (0 or 1).
bool ViewImageRange(CPipelineWnd* view, int line, int& low, int& high) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  vtkImageData* image = view2D ? view2D->GetInput() : nullptr;
  if (!image || line < 0 || line > 1) return false;
  int e[6];
  image->GetExtent(e);
  low = e[2 * line];
  high = e[2 * line + 1];
  return true;
}

}  // namespace

void CCutPlaneCurved::SetSliceIndex(CPipelineWnd* view, int line, int value, bool render) {
  if (!view) return;
  const int type = view->GetPipelineType();
  // The panoramic and path views are drawn before the change, the others after it.
  if (render && (type == PL_PANO || type == PL_PATH)) view->Render(false);
  int indices[3];
  GetSliceIndices(indices);
  int index = -1, reported = 0;
  UpdateExtent(nullptr);
  const int zmin = m_extent[4], zmax = m_extent[5];
  CPipelinePano* pano = Pano();
  CPipelinePath* path = Path();
  int low = 0, high = 0;
  switch (type) {
    case PL_3D:
      if (line != 2) break;
      index = 2;
      value = std::clamp(value, zmin, zmax);
      reported = 2;
      break;
    case PL_X:
    case PL_Y:
    case PL_Z:
      if (GetAxisOfPipelineType(view, line, true) != 2) break;
      index = 2;
      value = std::clamp(value, zmin, zmax);
      reported = 2;
      break;
    case PL_PANO:
      if (line == 2) {
        // The panoramic image checks the offset itself.
        if (!pano || value == indices[1] || !pano->SetOffset(value)) break;
        value = pano->GetCurveOffset();  // stopped short where the curve would fold
        index = 1;
        reported = 2;
        if (m_resample) {
          m_resample->SetPanoPos(value);
          m_resample->RefreshPanoramicDisplay();
        }
      } else if (line == 0 || line == 1) {
        if (ViewImageRange(view, line, low, high)) value = std::clamp(value, low, high);
        if (line == 0) {
          if (!pano || !m_manager->GetVolume()) break;
          const int b = pano->OffsetIndexToCurveIndex(value);
          if (b < 0) break;
          value = b;
          index = 0;
          reported = 0;
          if (path) path->SetCentreIndex(b, false);
          if (m_resample) m_resample->SetObliquePos(b);
        } else {
          // The rows are the volume's slices.
          value = std::clamp(value, zmin, zmax);
          index = 2;
          reported = 1;
        }
      }
      break;
    case PL_PATH:
      if (line == 2) {
        index = 0;
        reported = 2;
        if (m_resample) m_resample->SetObliquePos(value);
      } else if (line == 0 || line == 1) {
        if (ViewImageRange(view, line, low, high)) value = std::clamp(value, low, high);
        if (!path) break;
        if (line == 0) {
          const int offset = value + static_cast<int>(std::trunc(-(path->GetWidth() - 1) * 0.5));
          if (offset == indices[1] || !pano || !pano->SetOffset(offset)) break;
          value = pano->GetCurveOffset();
          index = 1;
          reported = 0;
          if (m_resample) {
            m_resample->SetPanoPos(value);
            m_resample->RefreshPanoramicDisplay();
          }
        } else {
          double centre = 0, half = 0;
          GetPathWindow(centre, half);
          // A row of the section is the view's pixel height; the section's height is counted
          // in slices, its middle at the window's centre.
          double pixel[2] = {1.0, 1.0};
          if (auto* view2D = dynamic_cast<CPipeline2D*>(view)) view2D->GetPixelSpacing(pixel);
          vtkImageData* voxels = VolumeImage();
          const double dz = voxels && voxels->GetSpacing()[2] > 0 ? voxels->GetSpacing()[2] : 1.0;
          const double fromMiddle = (value + 0.5) * pixel[1] - path->GetHeight() * dz * 0.5;
          value = static_cast<int>(std::floor(CosTilt() * fromMiddle / dz + centre + 0.5));
          value = std::clamp(value, zmin, zmax);
          index = 2;
          reported = 1;
        }
      }
      break;
    default:
      break;
  }
  if (index >= 0 && indices[index] != value) {
    indices[index] = value;
    WriteIndices(indices);
    if (m_resample) m_resample->UpdateSegment();
    if (m_manager) m_manager->PropagateSlice(view, reported, value);
  }
  if (render && type != PL_PANO && type != PL_PATH) view->Render(false);
}

void CCutPlaneCurved::GetAxisColor(int axis, double rgb[3]) const {
  static const int kRows[3] = {PL_PATH, PL_PANO, PL_Z};
  if (axis >= 0 && axis <= 2)
    GetPipelineTypeColor(kRows[axis], rgb);
  else
    rgb[0] = rgb[1] = rgb[2] = 1.0;
}

bool CCutPlaneCurved::GetCrossLineColors(CPipelineWnd* view, double first[3],
                                         double second[3]) const {
  if (!view) return false;
  if (view->GetPipelineType() == PL_PANO) {
    GetPipelineTypeColor(PL_PATH, first);
    GetPipelineTypeColor(PL_Z, second);
  } else if (view->GetPipelineType() == PL_PATH) {
    GetPipelineTypeColor(PL_PANO, first);
    GetPipelineTypeColor(PL_Z, second);
  }
  return true;
}

bool CCutPlaneCurved::GetPanoLineOutputs(CPipelineWnd* view, vtkPolyData* lines[2],
                                         vtkPolyData* glyphs[2]) {
  if (!view || view->GetPipelineType() != PL_PANO || !m_built) return false;
  for (int i = 0; i < 2; ++i) {
    if (lines) lines[i] = m_lines[i]->GetOutput();
    if (glyphs) {
      m_glyphs[i]->Update();
      glyphs[i] = m_glyphs[i]->GetOutput();
    }
  }
  return true;
}

bool CCutPlaneCurved::DragPathWindow(CPipelineWnd* view, int axis, int line, double value,
                                     bool move) {
  CPipelinePath* path = Path();
  if (!view || view->GetPipelineType() != PL_PANO || axis != 1 || !path) return false;
  // The view's heights are millimetres; the window is kept in slices.
  vtkImageData* volume = VolumeImage();
  if (volume && volume->GetSpacing()[2] != 0)
    value = (value - volume->GetOrigin()[2]) / volume->GetSpacing()[2];
  UpdateExtent(nullptr);
  const double zmin = m_extent[4], zmax = m_extent[5];
  const double c = CosTilt();
  double centre = 0, hv = 0;
  GetPathWindow(centre, hv);
  if (move) {
    double delta = 0;
    if (line == -1) {
      delta = std::clamp(value, zmin + hv, std::max(zmin + hv, zmax - hv)) - centre;
    } else if (line == 1) {
      delta = std::clamp(value, zmin + 2 * hv, std::max(zmin + 2 * hv, zmax)) - m_lineY[1];
    } else if (line == 0) {
      delta = std::clamp(value, zmin, std::max(zmin, zmax - 2 * hv)) - m_lineY[0];
    } else {
      return false;
    }
    if (delta == 0) return false;
    PlaceLines(m_lineY[0] + delta, m_lineY[1] + delta);
    path->SetHeightPos(centre + delta);
    if (m_resample) m_resample->SetHeightPos(centre + delta);
    return true;
  }
  double heightLimits[2] = {0, 0};
  path->GetHeightRange(heightLimits[0], heightLimits[1]);
  const double vmin = c * heightLimits[0], vmax = c * heightLimits[1];
  double y = value, other = 0, gap = 0;
  if (line == 1) {
    y = std::min(value, zmax);
    other = m_lineY[0];
    gap = y - other + 1;
    if (gap < vmin) y = other + vmin - 1;
    if (gap > vmax) y = other + vmax - 1;
    gap = y - other + 1;
  } else if (line == 0) {
    y = std::max(value, zmin);
    other = m_lineY[1];
    gap = other - y + 1;
    if (gap < vmin) y = other - vmin + 1;
    if (gap > vmax) y = other - vmax + 1;
    gap = other - y + 1;
  } else {
    return false;
  }
  // The gap was held within the limits times the tilt's cosine; its quotient may still land a
  // rounding step outside them.
  const double height = std::clamp(c != 0 ? gap / c : gap, heightLimits[0], heightLimits[1]);
  if (height == path->GetHeight() || !path->SetHeight(height)) return false;
  const double newCentre = (y + other) / 2;
  if (line == 1)
    PlaceLines(other, y);
  else
    PlaceLines(y, other);
  path->SetHeightPos(newCentre);
  if (m_resample) {
    m_resample->SetHeight(path->GetHeight());
    m_resample->SetHeightPos(newCentre);
  }
  return true;
}

bool CCutPlaneCurved::UpdatePathWindowLines(int mode) {
  if (mode != 1 || !Path()) return false;
  double centre = 0, hv = 0;
  GetPathWindow(centre, hv);
  PlaceLines(centre - hv, centre + hv);
  return true;
}

void CCutPlaneCurved::Rotate(CPipelineWnd* view, int axis, double angle) {
  CPipelinePath* path = Path();
  if (!view || view->GetPipelineType() != PL_PANO || axis != 0 || !path) return;
  path->SetObliqueAngle(angle);
  path->UpdatePlane();
  if (m_resample) {
    m_resample->SetObliqueAngle(angle);
    m_resample->UpdateSegment();
  }
  UpdatePathWindowLines(1);
  // The other views of the family turn with the sections (the path views cut them again).
  if (m_manager) m_manager->PropagatePlaneTransform(view, axis, angle, nullptr);
}

double CCutPlaneCurved::GetTilt(int type) const {
  CPipelinePath* path = type == PL_PATH ? Path() : nullptr;
  return path ? path->GetObliqueAngle() : 0.0;
}

void CCutPlaneCurved::GetPathDirection(int type, double out[3]) const {
  out[0] = 1;
  out[1] = out[2] = 0;
  if (type == PL_PATH && m_resample) m_resample->GetPathDirection(out);
}

double CCutPlaneCurved::DistanceToPathMarker(const double point[3]) const {
  CPipelinePath* path = Path();
  CSegmentWidget* marker = m_resample ? m_resample->GetSegmentWidget() : nullptr;
  if (!marker || !m_manager || !path || !point) return -1.0;
  // Half the length the marker would take to reach the point (-0.5 beyond the widest section).
  double p[3] = {point[0], point[1], point[2]};
  return 0.5 * marker->MeasureResize(p, 0.0, path->GetWidthMax());
}

bool CCutPlaneCurved::ResetTilt() {
  if (!m_manager) return false;
  if (CPipelinePath* path = Path()) {
    path->SetObliqueAngle(0.0);
    path->UpdatePlane();
  }
  if (m_resample) m_resample->SetObliqueAngle(0.0);
  UpdatePathWindowLines(1);
  return true;
}

bool CCutPlaneCurved::RefreshPathViews(CPipelineWnd* view, int axis, bool render) {
  CPipelinePath* path = Path();
  if (!view || view->GetPipelineType() != PL_PANO || axis != 1 || !path) return false;
  path->UpdatePlane();
  if (m_resample) m_resample->UpdateSegment();
  int indices[3];
  GetSliceIndices(indices);
  for (CVisuLayout* layout : m_manager->GetLayouts()) {
    const int type = layout->GetLayoutType();
    if (!IsSameLayoutFamily(type, LYT_PANORAMIC) && type != LYT_3D_PANO) continue;
    for (CPipelineWnd* v : layout->GetViews()) {
      if (v->GetPipelineType() == PL_PATH) {
        // The sections were cut again: their level line goes back to the axial level.
        v->Update(false);
        v->SetPlanePosition(2, indices[2], true, false);
        v->SetNeedsRender();
      } else if (v->GetPipelineType() == PL_3D) {
        // The 3D view's section surface takes the new window.
        v->SetPlanePosition(0, 0, true, false);
        v->SetNeedsRender();
      }
    }
    layout->UpdateSize(render);
  }
  return true;
}

void CCutPlaneCurved::GetPanoMarkerPoint(double out[3], bool useOffset) const {
  CPipelinePath* path = Path();
  if (!path) return;
  int indices[3];
  GetSliceIndices(indices);
  double x = indices[0];
  CPipelinePano* pano = Pano();
  if (useOffset && indices[1] != 0 && pano) x = pano->CurveIndexToOffsetIndex(indices[0]);
  double centre = 0, hv = 0;
  GetPathWindow(centre, hv);
  out[0] = x;
  out[1] = centre;
  out[2] = 0;
}

namespace {

// A label of the path ticks: a 2D actor over a text mapper, hanging below its point.
vtkSmartPointer<vtkActor2D> TickLabel(const char* text, double x, double y, int justification,
                                      const double rgb[3]) {
  vtkNew<vtkTextMapper> mapper;
  mapper->SetInput(text);
  mapper->GetTextProperty()->SetJustification(justification);
  mapper->GetTextProperty()->SetVerticalJustificationToTop();
  mapper->GetTextProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
  auto actor = vtkSmartPointer<vtkActor2D>::New();
  actor->SetMapper(mapper);
  actor->SetPosition(x, y);
  return actor;
}

}  // namespace

vtkCollection* CreatePathTickActors(CVisuManager* manager, double scale) {
  CVisuVolume* volume = manager ? manager->GetVolume() : nullptr;
  CPipelinePath* path = volume ? volume->GetPathPipelineData() : nullptr;
  CCutPlanes* planes = manager ? manager->GetCutPlanes() : nullptr;
  auto* curved = planes ? dynamic_cast<CCutPlaneCurved*>(planes->GetCutPlane(kCutPlaneCurved))
                        : nullptr;
  if (!path || !curved) return nullptr;
  const int n = manager->GetSplitCount(PL_PATH);
  if (n <= 0) return nullptr;
  const int s = manager->GetSplitSpacing(PL_PATH);
  int indices[3];
  curved->GetSliceIndices(indices);
  const int p = indices[0];
  const int first = p - s * (n / 2);
  double centre = 0, hv = 0;
  curved->GetPathWindow(centre, hv);
  // The panoramic image's rows are the volume's heights in millimetres, as the window lines.
  vtkImageData* image = vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0));
  const double z0 = image ? image->GetOrigin()[2] : 0.0;
  const double dz = image ? image->GetSpacing()[2] : 1.0;
  // Along the arch, the panoramic view's own columns (the path index on the offset curve) and
  // the lean of its path line; without that view, path indices and the path's tilt.
  auto* pano = dynamic_cast<CPipeline2DPano*>(manager->FindPipelineWnd(PL_PANO));
  const double theta = path->GetObliqueAngle();
  double slope = -std::tan(theta);
  double d[2];
  if (pano && pano->GetCutLineDirection(0, true, d) && std::fabs(d[1]) > 1e-12) slope = d[0] / d[1];
  auto along = [&](int index) { return pano ? pano->PathIndexToViewX(index) : double(index); };
  const double y = z0 + centre * dz, half = hv * dz;

  // Each tick crosses the window's centre at its section and runs from its lower to its upper
  // line, leaning with the sections.
  vtkNew<vtkPoints> points;
  vtkNew<vtkDoubleArray> vectors;
  vectors->SetNumberOfComponents(3);
  const double length = std::hypot(slope, 1.0);
  for (int i = 0; i < n; ++i) {
    points->InsertNextPoint(along(first + i * s) - slope * half, y - half, 0.0);
    vectors->InsertNextTuple3(slope / length, 1.0 / length, 0.0);
  }
  vtkNew<vtkPolyData> ticks;
  ticks->SetPoints(points);
  ticks->GetPointData()->SetVectors(vectors);
  vtkNew<vtkHedgeHog> hedgehog;
  hedgehog->SetInputData(ticks);
  hedgehog->SetScaleFactor(2 * half * length);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(hedgehog->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  double rgb[3];
  GetPipelineTypeColor(PL_PATH, rgb);
  actor->GetProperty()->SetColor(rgb);
  actor->PickableOff();
  actor->SetScale(scale, scale, 1.0);

  auto* collection = vtkCollection::New();
  collection->AddItem(actor);
  // The labels hang from the image's top edge at their ticks, anchored in the same world: what
  // the sections show (an implant placed in one, at the window's centre by default) lies in the
  // window along the ticks, and a label at the window's centre covered it. The top band of a
  // panoramic is above the teeth; only a window reaching the top leaves the label on its tick.
  // From the top row's middle: an anchor beyond the picture would widen the printed one.
  const double top = image ? z0 + (image->GetDimensions()[2] - 1) * dz : y + half;
  auto label = [&](const std::string& text, int index, int justification) {
    auto a = TickLabel(text.c_str(), 0, 0, justification, rgb);
    a->GetPositionCoordinate()->SetCoordinateSystemToWorld();
    a->GetPositionCoordinate()->SetValue(along(index) * scale, top * scale, 0.0);
    collection->AddItem(a);
  };
  // The current section by its place, as its view shows it, beginning at its tick (the
  // overlay of a printed page starts its texts at their anchors); the outer ones by how many
  // sections lie on each side (short, so that labels of close ticks stay apart).
  const std::string place = SectionPlaceText(manager->FindPipelineWnd(PL_PATH), p);
  if (!place.empty()) label(place, p, VTK_TEXT_LEFT);
  if (n > 2) {
    label(std::to_string(-(n / 2)), first, VTK_TEXT_RIGHT);
    label(std::to_string(n / 2), first + (n - 1) * s, VTK_TEXT_LEFT);
  }
  return collection;
}
