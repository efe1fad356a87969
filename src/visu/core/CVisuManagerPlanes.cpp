// The manager keeping the views of one volume on the same cut planes: a slice moved in one view
// moves the matching line or plane in the others, oriented planes turn everywhere, the split
// maps per view kind, the planes reset, and the crop box's default geometry.
#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkTransform.h>

#include <algorithm>
#include <set>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuObserver.h"
#include "visu/core/VisuViews.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

bool IsOriented(int type) { return type >= PL_O1 && type <= PL_O3; }

}  // namespace

void CVisuManager::RefreshIfShowsResamples(CPipelineWnd* view) {
  if (m_lists && m_lists->IsFamilyInView(view, e_Resample)) {
    view->SetNeedsRender();
    view->Render(false);
  }
}

CVisuManager::SliceFollow CVisuManager::SliceFollowOf(int source, int target, int axis) {
  auto slice = [](int a, int flag, bool curveToOffset = false) {
    SliceFollow f;
    f.kind = SliceFollow::Slice;
    f.axis = a;
    f.flag = flag;
    f.curveToOffset = curveToOffset;
    return f;
  };
  SliceFollow none, refresh;
  refresh.kind = SliceFollow::Refresh;
  const bool known = axis >= 0 && axis <= 2;
  if (source == PL_PANO || source == PL_PATH) {
    const bool pano = source == PL_PANO;
    switch (target) {
      case PL_Z:
        return axis == 1 ? slice(2, 1) : refresh;
      case PL_PATH: {
        if (!pano) return slice(axis, 0);
        static const int kAxis[3] = {2, 2, 1}, kFlag[3] = {0, 1, 1};
        return known ? slice(kAxis[axis], kFlag[axis]) : none;
      }
      case PL_PANO: {
        if (pano) return slice(axis, 0);
        static const int kAxis[3] = {2, 1, 0};
        return known ? slice(kAxis[axis], 0, axis == 2) : none;
      }
      case PL_3D: {
        static const int kFromPano[3] = {0, 2, 1}, kFromPath[3] = {1, 2, 0};
        return known ? slice(pano ? kFromPano[axis] : kFromPath[axis], 1) : none;
      }
      default:
        return none;
    }
  }
  if (source == PL_Z && target == PL_PANO && axis == 2) return slice(1, 0);
  return slice(axis, 1);
}

void CVisuManager::PropagateSlice(CPipelineWnd* view, int axis, int index) {
  if (!view || m_layouts.empty()) return;
  const int from = VisuViews::TypeOf(view);
  const bool fromArch = from == PL_PANO || from == PL_PATH;
  for (CPipelineWnd* target : GetAllViews()) {
    if (target == view) continue;
    const int to = VisuViews::TypeOf(target);
    SliceFollow f = SliceFollowOf(from, to, axis);
    // What the views here take beyond the table's calls:
    if (fromArch && axis == 1 && (to == PL_X || to == PL_Y)) {
      // The arch views' axial level is the orthogonal z plane, drawn as a cut line by the
      // coronal and sagittal views as well.
      f = SliceFollowOf(from, PL_Z, axis);
    } else if (from == PL_PATH && to == PL_PATH && axis != 2) {
      // Another path view takes the panoramic offset and the axial level as the panoramic
      // view's moves give them to it; its own lines 0 and 1 are pixels of its image.
      f = SliceFollowOf(PL_PANO, PL_PATH, axis == 0 ? 2 : 1);
    } else if (from == PL_PANO && to == PL_PANO && axis == 0) {
      // The panoramic view's path position is a curve point; another panoramic view draws it
      // at its column of the offset curve.
      f.curveToOffset = true;
    }
    if (f.kind == SliceFollow::Refresh) {
      RefreshIfShowsResamples(target);
      continue;
    }
    if (f.kind != SliceFollow::Slice) continue;
    // The arch views share only the axial level with the other views; a 3D view moves another
    // plane only when it draws the source's family of planes (curved or orthogonal).
    if (!fromArch && (to == PL_PANO || to == PL_PATH) && axis != 2) continue;
    if (to == PL_3D && f.axis != 2) {
      CPipeline3D* view3D = VisuViews::As3D(target);
      if (!view3D || view3D->GetCutPlaneKind() != (fromArch ? 2 : 1)) continue;
    }
    int value = index;
    if (f.curveToOffset) {
      CPipelinePano* panoData = m_volume ? m_volume->GetPanoPipelineData() : nullptr;
      value = panoData ? panoData->CurveIndexToOffsetIndex(index) : -1;
      if (value < 0) continue;
    }
    target->SetPlanePosition(f.axis, value, f.flag != 0, true);
  }
  // A new offset moves the panoramic surface: the objects drawn by their sections there are
  // cut again.
  if ((from == PL_PANO && axis == 2) || (from == PL_PATH && axis == 0)) RefreshPanoramicSections(this);
}

void CVisuManager::PropagatePlaneCenter(CPipelineWnd* view, int axis, const double point[3]) {
  if (!view) return;
  for (CPipelineWnd* v : GetAllViews()) {
    const int type = VisuViews::TypeOf(v);
    if (v != view && (type == PL_3D || IsOriented(type))) v->MovePlanes(axis, point, true, true);
  }
}

void CVisuManager::PropagatePlaneTransform(CPipelineWnd* view, int plane, double angle,
                                           const double matrix[16]) {
  if (!view) return;
  const int from = VisuViews::TypeOf(view);
  vtkNew<vtkTransform> transform;
  if (matrix) transform->SetMatrix(matrix);
  if (from == PL_PANO) {
    for (CPipelineWnd* v : GetAllViews()) {
      if (v == view) continue;
      const int type = VisuViews::TypeOf(v);
      if (type == PL_3D || type == PL_PANO || type == PL_PATH)
        v->RotatePlane(plane, angle, transform, true);
      else if (type == PL_Z)
        RefreshIfShowsResamples(v);
    }
  } else if (IsOriented(from)) {
    for (CPipelineWnd* v : GetAllViews()) {
      const int type = VisuViews::TypeOf(v);
      if (v != view && (type == PL_3D || IsOriented(type)))
        v->RotatePlane(plane, angle, transform, true);
    }
    // The crop box turns with the oriented planes, about its own centre. The turn is given in
    // the scene (millimetres, with the volume's origin); the box is kept in voxels.
    if (m_cropBox && matrix) {
      double origin[3], spacing[3], r[9], voxels[9];
      GetVolumeSceneFrame(this, origin, spacing);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r[3 * row + col] = matrix[4 * row + col];
      SceneTurnInVoxels(r, spacing, voxels);
      const double turn[16] = {voxels[0], voxels[1], voxels[2], 0, voxels[3], voxels[4],
                               voxels[5], 0, voxels[6], voxels[7], voxels[8], 0, 0, 0, 0, 1};
      m_cropBox->Rotate(turn);
    }
  }
}

void CVisuManager::SetFullCutLinesOf(CPipelineWnd* view, int plane, bool full, bool highlight) {
  // The plane families: orthogonal, curved (panoramic and path), oriented. A 3D view's planes
  // are those of the family it draws.
  auto family = [](int type) {
    if (type >= PL_X && type <= PL_Z) return 1;
    if (type == PL_PANO || type == PL_PATH) return 2;
    if (type >= PL_O1 && type <= PL_O3) return 3;
    return 0;
  };
  int source = view ? family(VisuViews::TypeOf(view)) : 0;
  if (CPipeline3D* view3D = view ? VisuViews::As3D(view) : nullptr) {
    switch (view3D->GetCutPlaneKind()) {
      case kCutPlaneOrtho: source = 1; break;
      case kCutPlaneCurved: source = 2; break;
      case kCutPlaneOriented: source = 3; break;
      default: break;
    }
  }
  if (source == 0 || plane < 0 || plane > 2) return;
  for (CPipelineWnd* v : GetAllViews()) {
    if (v == view) continue;
    CPipeline2D* v2 = VisuViews::As2D(v);
    if (!v2 || !v2->IsCreated() || !v2->GetShowCutPlanes()) continue;
    if (family(VisuViews::TypeOf(v)) != source) continue;
    const int axis = GetAxisOfPipelineType(v2, plane, false);
    if (axis != 0 && axis != 1) continue;
    v2->SetFullCutLines(full);
    if (highlight && v2->GetInteractionFlag()) v2->SetCutLineHighlight(axis, full);
    v2->Render(true);
  }
}

void CVisuManager::ResetPlanes(bool render) {
  // The reset brings the panoramic surface back onto the arch: its image is cut anew, of another
  // width, and the panoramic views take it as a notch's new offset does.
  CPipelinePano* panoData = m_volume ? m_volume->GetPanoPipelineData() : nullptr;
  const int offsetBefore = panoData ? panoData->GetCurveOffset() : 0;
  if (m_cutPlanes) {
    m_cutPlanes->BuildAndReset(false);
    m_cutPlanes->ResetPathTilt();
  }
  const bool panoMoved = panoData && panoData->GetCurveOffset() != offsetBefore;
  for (CPipelineWnd* v : GetAllViews()) {
    const int type = VisuViews::TypeOf(v);
    if (CPipeline2D* v2 = VisuViews::As2D(v)) {
      v2->UpdateTransform();
      // The panoramic view's path line stands at the sections' tilt, upright once reset; it is
      // set first, as the turn below sets the axial line square to it (square to the tilted
      // line, the axial line would lean).
      if (type == PL_PANO)
        v2->SetCutLinesAngle(m_cutPlanes ? m_cutPlanes->GetPathAngle() : 0.0, false);
      v2->RotateCutLines(0.0, false);
    }
    v->ResetPlanes();
    if (type == PL_PATH || IsOriented(type)) VisuViews::UpdateInput(v);
    if (type == PL_PANO && panoMoved && VisuViews::UpdateInput(v)) v->FitToView();
  }
  GraphicObjectList resamples;
  if (m_lists && m_lists->GetItems(e_Resample, resamples) && !resamples.empty()) {
    for (CGraphicObject* o : resamples)
      if (auto* resample = dynamic_cast<CResample*>(o))
        if (resample->IsActive()) {
          resample->UpdateSegment();
          resample->RefreshPanoramicDisplay();
        }
    if (m_context && m_cropBox) ComputeDefaultCropBox(m_context.get(), m_cropBox.get(), m_volume);
  }
  // The views draw the reset planes also without an arch: their slices went back to the middle.
  if (!render) return;
  for (CPipelineWnd* v : GetAllViews()) {
    VisuViews::StartInteraction(v);
    VisuViews::Render(v, true);
    VisuViews::EndInteraction(v);
  }
}

// --- split maps -------------------------------------------------------------------------------

namespace {
// The largest split count any layout holds of its own for a type.
int LayoutSplitCount(const std::vector<CVisuLayout*>& layouts, int type) {
  int most = 0;
  for (CVisuLayout* layout : layouts) most = std::max(most, layout->GetViewCount(type));
  return most;
}
}  // namespace

int CVisuManager::SetSplitCount(int type, int count) {
  if (count <= 0 || type == 0) return 0;
  if (count == 1) {
    const int held = LayoutSplitCount(m_layouts, type);
    if (held > 1) return held;
  }
  m_splitCount[type] = count;
  if (m_volume) m_volume->SetSplitCount(type, count);
  UpdateSplitHalfExtent(type);
  if (type == PL_PATH) UpdateResampleSlabs(true);
  return count;
}

bool CVisuManager::SetSplitSpacing(int type, int spacing) {
  if (spacing <= 0 || !Is2DPipelineType(type) || spacing == GetSplitSpacing(type)) return false;
  m_splitSpacing[type] = spacing;
  if (m_volume) m_volume->SetSplitSpacing(type, spacing);
  UpdateSplitHalfExtent(type);
  if (type == PL_PATH) UpdateResampleSlabs(false);
  bool ok = true;
  for (CVisuLayout* layout : m_layouts) {
    if (layout->GetViewCount(type) > 0) layout->StoreStep(type, spacing);
    for (CPipelineWnd* v : layout->GetViews())
      if (VisuViews::TypeOf(v) == type)
        if (CPipeline2D* v2 = VisuViews::As2D(v)) ok = v2->SetSpacing(spacing, false) && ok;
  }
  if (ok) CVisuObserver::GetInstance()->NotifyPipelineViewStep(type, spacing);
  return ok;
}

void CVisuManager::UpdateSplitHalfExtent(int type) {
  auto update = [this](int t) { m_splitHalfExtent[t] = (GetSplitCount(t) >> 1) * GetSplitSpacing(t); };
  if (type != 0) {
    update(type);
    return;
  }
  for (const auto& entry : m_splitCount) update(entry.first);
}

void CVisuManager::SetSplitLineCount(int type, int count) {
  if (count == 0 || type == 0) return;
  if (count == 1)
    for (CVisuLayout* layout : m_layouts)
      if (layout->GetViewCount(type) > 1) return;
  m_splitLineCount[type] = count;
}

void CVisuManager::ApplySplitLines(int type, CVisuLayout* layout, bool render) {
  if (!layout) return;
  std::vector<std::pair<int, int>> entries;
  if (type == 0) {
    for (const auto& entry : m_splitLineCount)
      if (entry.second > 1) entries.push_back(entry);
  } else if (GetSplitLineCount(type) > 1) {
    entries.emplace_back(type, GetSplitLineCount(type));
  }
  for (const auto& [t, n] : entries) {
    if (t == PL_PANO && !layout->GetGOFlag(e_Resample)) continue;
    for (CPipelineWnd* v : layout->GetViews()) {
      const int viewType = VisuViews::TypeOf(v);
      if (viewType == t || viewType == PL_3D) continue;
      CPipeline2D* v2 = VisuViews::As2D(v);
      if (!v2) continue;
      v2->SetSplitLines(t, n);
      if (render) VisuViews::Render(v, false);
    }
  }
}

void CVisuManager::SetSplitLinesOfType(int type, int count, bool render) {
  if (type == 0) return;
  SetSplitLineCount(type, count);
  const int held = GetSplitLineCount(type);
  for (CVisuLayout* layout : m_layouts) {
    if (held > 1) {
      ApplySplitLines(type, layout, render);
      continue;
    }
    // No longer split: the other views drop the lines of that kind.
    for (CPipelineWnd* v : layout->GetViews()) {
      CPipeline2D* v2 = VisuViews::TypeOf(v) == type ? nullptr : VisuViews::As2D(v);
      if (!v2) continue;
      v2->SetSplitLines(type, 1);
      if (render) VisuViews::Render(v, false);
    }
  }
}

bool CVisuManager::UpdateResampleSlabs(bool reset) {
  GraphicObjectList resamples;
  if (!m_lists || !m_lists->GetItems(e_Resample, resamples) || resamples.empty()) return false;
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  m_lists->GetTypeMaps(e_Resample, props, views);
  for (CGraphicObject* o : resamples) {
    auto* resample = dynamic_cast<CResample*>(o);
    if (!resample || !resample->IsActive()) continue;
    if (reset && props)
      for (int b = 0; b < 2; ++b) {
        vtkPolyDataMapper* mapper =
            GetSplitCount(PL_PATH) < 2 ? nullptr : resample->GetLimitLineMapper(b);
        std::set<vtkProp3D*> found;
        props->Find(resample->GetLimitLineItem(b), found);
        for (vtkProp3D* prop : found)
          if (auto* actor = vtkActor::SafeDownCast(prop)) {
            actor->SetMapper(mapper);
            auto where = views->find(prop);
            if (where != views->end() && where->second) where->second->SetNeedsRender();
          }
      }
    resample->UpdateLimitLines();
  }
  return true;
}

// --- crop box ---------------------------------------------------------------------------------

void SceneTurnInVoxels(const double turn[9], const double spacing[3], double out[9]) {
  // S^-1 R S, S the diagonal of the spacings: a voxel offset taken to millimetres, turned, and
  // brought back to voxels.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      out[3 * row + col] = spacing[row] != 0.0
                               ? turn[3 * row + col] * spacing[col] / spacing[row]
                               : turn[3 * row + col];
}

void ComputeDefaultCropBox(CContextVolume* context, CropBoxData* cropBox, CVisuVolume* volume) {
  if (!cropBox || !volume) return;
  const auto& e = volume->GetExtent();
  const double x0 = e[0], x1 = e[1], y0 = e[2], y1 = e[3], z0 = e[4], z1 = e[5];
  double points[18] = {x0,     y1 / 2, z1 / 2, x1,     y1 / 2, z1 / 2, x1 / 2, y0,     z1 / 2,
                       x1 / 2, y1,     z1 / 2, x1 / 2, y1 / 2, z0,     x1 / 2, y1 / 2, z1};
  // Turned with the oriented planes once they recorded their matrices: column k of the
  // rotation is the normal of plane k (the third column of its matrix). The planes stand in the
  // scene, in millimetres: the box's faces are turned there, so that each stays square to its
  // plane's normal whatever the voxels' shape.
  double scene[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (context && context->orientedActive)
    for (int k = 0; k < 3; ++k)
      if (const double* m = context->GetOrientedMatrix(k))
        for (int row = 0; row < 3; ++row) scene[3 * row + k] = m[4 * row + 2];
  double origin[3], spacing[3], r[9];
  GetVolumeSceneFrame(volume->GetManager(), origin, spacing);
  SceneTurnInVoxels(scene, spacing, r);
  const double c[3] = {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
  for (int f = 0; f < 6; ++f) {
    double* p = points + 3 * f;
    const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    for (int row = 0; row < 3; ++row)
      p[row] = c[row] + r[3 * row] * d[0] + r[3 * row + 1] * d[1] + r[3 * row + 2] * d[2];
  }
  cropBox->SetFacePoints(points);
}

void CreateCropBoxFromContext(CContextVolume* context, std::shared_ptr<CropBoxData>& cropBox,
                              CVisuVolume* volume) {
  if (context && context->cropBoxActive == 1) {
    cropBox = std::make_shared<CropBoxData>(context->GetCropBoxPoints().data());
  } else {
    cropBox = std::make_shared<CropBoxData>();
    ComputeDefaultCropBox(context, cropBox.get(), volume);
  }
}

void CVisuManager::ResetCropBox() {
  if (!m_cropBox) return;
  ComputeDefaultCropBox(m_context.get(), m_cropBox.get(), m_volume);
  CenterViewsOnCropBox();
}
