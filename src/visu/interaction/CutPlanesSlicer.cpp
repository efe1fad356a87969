/*
 * Stores cut line positions as records of three coordinates, two records per plane: the even one
 * starts the plane's range and the odd one ends it. Orthogonal and oriented views use world
 * coordinates in doubles, while panoramic and path views use integers for curve index, lateral
 * position and level. The composite chooses the store from the view's pipeline type and from
 * whether integers are asked for, and its calls return false when the two do not match. After a
 * curved line is set, the axial records 4 and 5 are carried over to the orthogonal store; setting
 * an orthogonal position does not carry anything back.
 */
#include "visu/interaction/CutPlanesSlicer.h"

#include <algorithm>
#include <cmath>

#include <vtkImageActor.h>
#include <vtkImageData.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

CVisuVolume* VolumeOf(CPipelineWnd* view) {
  IViewManager* views = view ? view->GetVisuManager() : nullptr;
  CVisuManager* manager = views ? views->GetCoreManager() : nullptr;
  return manager ? manager->GetVolume() : nullptr;
}

CTransform* TransformOf(CPipelineWnd* view) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  CTransform* t = view2D ? view2D->GetViewTransform() : nullptr;
  // A transform whose axes are not set counts as none, and the callers then treat view coordinates
  // as world coordinates.
  return (t && t->IsAxesSet()) ? t : nullptr;
}

// The plane whose range the view shows: its own plane index.
int OwnPlane(CPipelineWnd* view) {
  // Callers take -1 as a view without a range; any other result selects records 2p and 2p + 1.
  if (dynamic_cast<CPipeline2D*>(view) == nullptr) return -1;
  return GetAxisOfPipelineType(view, 2, true);
}

// Extent of the view's shown image along its horizontal (lines 0, 1) or vertical axis.
bool ImageRange(CPipelineWnd* view, int line, int& lo, int& hi) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  vtkImageActor* actor = view2D ? view2D->GetImageActor() : nullptr;
  vtkImageData* image = actor ? actor->GetInput() : nullptr;
  // On failure lo and hi are left untouched, so the caller must not clamp with them.
  if (image == nullptr) return false;
  int e[6];
  image->GetExtent(e);
  const int axis = line < 2 ? 0 : 1;
  lo = e[2 * axis];
  hi = e[2 * axis + 1];
  return true;
}

}  // namespace

// --- Cartesian ------------------------------------------------------------------------------

bool CCutPlaneSlicerCartesian::GetRange(CPipelineWnd* view, double* start, double* end) {
  // Whole points are copied, so start and end each need room for three doubles. Plane 2, for
  // example, reads records 4 and 5.
  const int p = OwnPlane(view);
  if (p < 0 || start == nullptr || end == nullptr) return false;
  std::copy(m_records[2 * p].begin(), m_records[2 * p].end(), start);
  std::copy(m_records[2 * p + 1].begin(), m_records[2 * p + 1].end(), end);
  return true;
}

bool CCutPlaneSlicerCartesian::SetPosition(CPipelineWnd* view, int line, const double* point) {
  CVisuVolume* volume = VolumeOf(view);
  const int i = VisuGeometry::GetSlicerRecordIndex(view, line);
  if (volume == nullptr || i < 0 || point == nullptr) return false;
  double w[3] = {point[0], point[1], point[2]};
  // The record is kept in world space, so the conversion has to come before the clamp, whose
  // limits are world coordinates too.
  if (CTransform* t = TransformOf(view)) t->ViewToWorld(point, w);
  if (m_clampToVolume) {
    // The volume's extent in world units (its image's spacing and origin).
    const auto& e = volume->GetExtent();
    auto* image = vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0));
    double origin[3] = {0, 0, 0}, spacing[3] = {1, 1, 1};
    if (image) {
      image->GetOrigin(origin);
      image->GetSpacing(spacing);
    }
    // The limits are ordered with min and max because a negative spacing would swap them. With
    // origin 10, spacing 0.5 and extent 0 to 99 the range is 10 to 59.5, so 70 is stored as 59.5.
    // Without an image, origin 0 and spacing 1 make the limits the bare extent.
    for (int a = 0; a < 3; ++a) {
      const double lo = origin[a] + e[2 * a] * spacing[a];
      const double hi = origin[a] + e[2 * a + 1] * spacing[a];
      w[a] = std::min(std::max(w[a], std::min(lo, hi)), std::max(lo, hi));
    }
  }
  std::copy(w, w + 3, m_records[i].begin());
  return true;
}

bool CCutPlaneSlicerCartesian::GetPosition(CPipelineWnd* view, int line, double* out) {
  const int i = VisuGeometry::GetSlicerRecordIndex(view, line);
  if (i < 0 || out == nullptr) return false;
  // The world point is the answer when the view has no usable transform; otherwise the next step
  // overwrites it with view coordinates.
  std::copy(m_records[i].begin(), m_records[i].end(), out);
  if (CTransform* t = TransformOf(view)) t->WorldToView(m_records[i].data(), out);
  return true;
}

bool CCutPlaneSlicerCartesian::SetRecord(int i, const double* values) {
  // Values set here are stored as given: the clamp to the volume applies in SetPosition only.
  if (i < 0 || i > 5 || values == nullptr) return false;
  std::copy(values, values + 3, m_records[i].begin());
  return true;
}

bool CCutPlaneSlicerCartesian::GetRecord(int i, double* out) const {
  if (i < 0 || i > 5 || out == nullptr) return false;
  std::copy(m_records[i].begin(), m_records[i].end(), out);
  return true;
}

// --- Curved ---------------------------------------------------------------------------------

bool CCutPlaneSlicerCurved::GetRangeInt(CPipelineWnd* view, int* start, int* end) {
  // Only the component along the view's own plane is returned: for plane 2 that is the level,
  // element 2 of records 4 and 5.
  const int p = OwnPlane(view);
  if (p < 0 || start == nullptr || end == nullptr) return false;
  *start = m_records[2 * p][p];
  *end = m_records[2 * p + 1][p];
  return true;
}

bool CCutPlaneSlicerCurved::SetPositionInt(CPipelineWnd* view, int line, const int* value) {
  const int i = VisuGeometry::GetSlicerRecordIndex(view, line);
  if (i < 0 || value == nullptr) return false;
  const int type = view->GetPipelineType();
  if (type != PL_PANO && type != PL_PATH) return true;
  int v = *value;
  int lo = 0, hi = 0;
  // The value is a column or row of the shown image and is held within its extent; with no image
  // it is used as it comes.
  if (ImageRange(view, line, lo, hi)) v = std::min(std::max(v, lo), hi);
  // The view knows how its columns and rows map to curve indices, lateral positions and levels
  // (a section's rows need not be one axial slice apart).
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (vtkImageData* image = view2D ? view2D->GetInput() : nullptr) {
    const int axis = line < 2 ? 0 : 1;
    // The mapping takes an image coordinate, not an index, hence the origin and spacing.
    const double coordinate = image->GetOrigin()[axis] + v * image->GetSpacing()[axis];
    int value = 0;
    if (view2D->CurvedSlicingViewToValue(line, coordinate, &value)) {
      m_records[i][line < 2 ? (type == PL_PANO ? 0 : 1) : 2] = value;
      return true;
    }
  }
  // From here on the value is worked out from the pipeline data, for a view that has no input
  // image or could not map the coordinate.
  CVisuVolume* volume = VolumeOf(view);
  if (volume == nullptr) return false;
  if (type == PL_PANO) {
    if (line < 2) {
      CPipelinePano* pano = volume->GetPanoPipelineData();
      if (pano == nullptr) return false;
      m_records[i][0] = pano->OffsetIndexToCurveIndex(v);
    } else {
      m_records[i][2] = v;
    }
    return true;
  }
  CPipelinePath* path = volume->GetPathPipelineData();
  if (path == nullptr) return false;
  if (line < 2) {
    // Columns count from the left edge, lateral positions from the middle. With a width of 101,
    // column 0 becomes -50 and column 50 becomes 0; with a width of 100 the shift of -49.5 is cut
    // to -49.
    m_records[i][1] = v + static_cast<int>(std::trunc(-(path->GetWidth() - 1.0) * 0.5));
  } else {
    // Rows are measured from the middle of the section, shortened by the tilt and added to the
    // height position, then rounded to the nearest level. With a height of 101, a height position
    // of 40 and row 60, no tilt gives level 50 and a tilt of 60 degrees gives 45.
    const double c = std::fabs(std::cos(path->GetObliqueAngle()));
    const double H = path->GetHeight();
    m_records[i][2] =
        static_cast<int>(std::floor(c * (v - (H - 1.0) * 0.5) + path->GetHeightPos() + 0.5));
  }
  return true;
}

bool CCutPlaneSlicerCurved::GetPositionInt(CPipelineWnd* view, int line, int* out) {
  const int i = VisuGeometry::GetSlicerRecordIndex(view, line);
  if (i < 0 || out == nullptr) return false;
  const int type = view->GetPipelineType();
  // This returns the stored value, not the column or row given to SetPositionInt: column 0 of a
  // path 101 wide may read back as -50.
  if (type == PL_PANO) *out = m_records[i][line < 2 ? 0 : 2];
  if (type == PL_PATH) *out = m_records[i][line < 2 ? 1 : 2];
  return true;
}

bool CCutPlaneSlicerCurved::SetRecord(int i, const double* values) {
  if (i < 0 || i > 5 || values == nullptr) return false;
  // The cast cuts towards zero: 12.9 becomes 12 and -12.9 becomes -12.
  for (int k = 0; k < 3; ++k) m_records[i][k] = static_cast<int>(values[k]);
  return true;
}

bool CCutPlaneSlicerCurved::GetRecord(int i, double* out) const {
  if (i < 0 || i > 5 || out == nullptr) return false;
  for (int k = 0; k < 3; ++k) out[k] = m_records[i][k];
  return true;
}

bool CCutPlaneSlicerCurved::GetLine(int record, int out[3]) const {
  if (record < 0 || record > 5) return false;
  std::copy(m_records[record].begin(), m_records[record].end(), out);
  return true;
}

bool CCutPlaneSlicerCurved::SetLine(int record, const int values[3]) {
  if (record < 0 || record > 5) return false;
  // The whole record is replaced without mapping or clamping, so the values must already be curve
  // index, lateral position and level.
  std::copy(values, values + 3, m_records[record].begin());
  return true;
}

// --- Composite ------------------------------------------------------------------------------

std::unique_ptr<CCutPlanesSlicer> CCutPlanesSlicer::Create(CPrintController* controller) {
  std::unique_ptr<CCutPlanesSlicer> slicer(new CCutPlanesSlicer(controller));
  slicer->m_ortho = std::make_unique<CCutPlaneSlicerCartesian>(controller);
  // Only the orthogonal store is told to clamp; oriented positions are not held to the volume's
  // extent by this call.
  slicer->m_ortho->SetClampToVolume(true);
  slicer->m_oriented = std::make_unique<CCutPlaneSlicerCartesian>(controller);
  slicer->m_curved = std::make_unique<CCutPlaneSlicerCurved>(controller);
  return slicer;
}

CCutPlaneSlicerBase* CCutPlanesSlicer::SlicerOf(CPipelineWnd* view, bool integer) const {
  if (view == nullptr) return nullptr;
  const int type = view->GetPipelineType();
  if (integer) return (type == PL_PANO || type == PL_PATH) ? m_curved.get() : nullptr;
  // These range tests need PL_X to PL_Z and PL_O1 to PL_O3 to stay consecutive in the enumeration,
  // with no other type between them.
  if (type >= PL_X && type <= PL_Z) return m_ortho.get();
  if (type >= PL_O1 && type <= PL_O3) return m_oriented.get();
  return nullptr;
}

bool CCutPlanesSlicer::GetRangeInt(CPipelineWnd* view, int* start, int* end) {
  CCutPlaneSlicerBase* s = SlicerOf(view, true);
  return s && s->GetRangeInt(view, start, end);
}

bool CCutPlanesSlicer::GetRange(CPipelineWnd* view, double* start, double* end) {
  CCutPlaneSlicerBase* s = SlicerOf(view, false);
  return s && s->GetRange(view, start, end);
}

bool CCutPlanesSlicer::SetPosition(CPipelineWnd* view, int line, const double* point) {
  CCutPlaneSlicerBase* s = SlicerOf(view, false);
  return s && s->SetPosition(view, line, point);
}

bool CCutPlanesSlicer::SetPositionInt(CPipelineWnd* view, int line, const int* value) {
  CCutPlaneSlicerBase* s = SlicerOf(view, true);
  if (!s || !s->SetPositionInt(view, line, value)) return false;
  // Runs after a successful store only, since it reads the curved records just written.
  SyncAxialRange(view);
  return true;
}

bool CCutPlanesSlicer::GetPositionInt(CPipelineWnd* view, int line, int* out) {
  CCutPlaneSlicerBase* s = SlicerOf(view, true);
  return s && s->GetPositionInt(view, line, out);
}

bool CCutPlanesSlicer::GetPosition(CPipelineWnd* view, int line, double* out) {
  CCutPlaneSlicerBase* s = SlicerOf(view, false);
  return s && s->GetPosition(view, line, out);
}

bool CCutPlanesSlicer::GetCurvedLine(CPipelineWnd* view, int line, int out[3]) const {
  const int i = VisuGeometry::GetSlicerRecordIndex(view, line);
  return m_curved && i >= 0 && m_curved->GetLine(i, out);
}

bool CCutPlanesSlicer::SetCurvedLine(CPipelineWnd* view, int line, const int values[3]) {
  const int i = VisuGeometry::GetSlicerRecordIndex(view, line);
  if (!m_curved || i < 0 || !m_curved->SetLine(i, values)) return false;
  SyncAxialRange(view);
  return true;
}

void CCutPlanesSlicer::SyncAxialRange(CPipelineWnd* view) {
  if (!m_curved || !m_ortho) return;
  CVisuVolume* volume = VolumeOf(view);
  auto* image = volume ? vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0)) : nullptr;
  // Both axial records are copied whichever line was set, so the orthogonal range matches the
  // curved one at both ends.
  for (int i : {4, 5}) {
    double curved[3];
    m_curved->GetRecord(i, curved);
    // Without an image there is no scale to convert with, so all three curved values are taken
    // over unchanged.
    if (image == nullptr) {
      m_ortho->SetRecord(i, curved);
      continue;
    }
    double world[3];
    m_ortho->GetRecord(i, world);
    // Only the height is replaced; the other two world coordinates were read back first and are
    // kept. With origin -100 and spacing 0.5, level 80 becomes -60.
    world[2] = image->GetOrigin()[2] + curved[2] * image->GetSpacing()[2];
    m_ortho->SetRecord(i, world);
  }
}
