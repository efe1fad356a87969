/*
 * Holds one slice index per volume axis and moves it when a view asks. SetSliceIndex turns a
 * view's line number and value into a volume axis and index, clamps it to the extent, stores it
 * through SetSliceIndices and lets the manager propagate the change. The indices live in the
 * manager's context volume, with a fallback copy that answers reads while there is no context.
 * Create must run before Build, because Build writes into the line sources that Create allocates.
 */
#include "visu/interaction/CutPlaneOrtho.h"

#include <algorithm>
#include <cmath>

#include <vtkImageData.h>
#include <vtkLineSource.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

CCutPlaneOrtho::~CCutPlaneOrtho() {
  // Entries are still null when Create never ran or stopped early. Delete gives back the reference
  // taken by New.
  for (vtkLineSource* l : m_lines)
    if (l) l->Delete();
}

bool CCutPlaneOrtho::Create() {
  for (vtkLineSource*& l : m_lines) {
    l = vtkLineSource::New();
    if (!l) return false;
  }
  return true;
}

bool CCutPlaneOrtho::Build(bool force) {
  if (m_built && !force) return true;
  if (!UpdateExtent(nullptr)) return false;
  const int32_t* e = m_extent;
  // An axis with a single sample has no length to draw, so the build fails before any line source
  // is changed.
  if (e[0] == e[1] || e[2] == e[3] || e[4] == e[5]) return false;
  m_lines[0]->SetPoint1(e[0], 0, 0);
  m_lines[0]->SetPoint2(e[1], 0, 0);
  m_lines[1]->SetPoint1(0, e[2], 0);
  m_lines[1]->SetPoint2(0, e[3], 0);
  m_lines[2]->SetPoint1(0, 0, e[4]);
  m_lines[2]->SetPoint2(0, 0, e[5]);
  m_built = true;
  return true;
}

bool CCutPlaneOrtho::Reset() {
  UpdateExtent(nullptr);
  // Integer division drops the half: an extent of 0 to 511 gives index 255.
  const int indices[3] = {(m_extent[0] + m_extent[1]) / 2, (m_extent[2] + m_extent[3]) / 2,
                          (m_extent[4] + m_extent[5]) / 2};
  SetSliceIndices(indices);
  return true;
}

void CCutPlaneOrtho::SetSliceIndices(const int* indices) {
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  for (int i = 0; i < 3; ++i) m_fallback[i] = indices[i];
  if (!context) return;
  for (int i = 0; i < 3; ++i) context->orthoIndices[i] = indices[i];
  // Marks the indices as set, which keeps SetSliceIndex from resetting them to the centre before
  // the next move.
  context->orthoActive = 1;
  context->axialActive = 1;
}

void CCutPlaneOrtho::GetSliceIndices(int* out) const {
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  for (int i = 0; i < 3; ++i) out[i] = context ? context->orthoIndices[i] : m_fallback[i];
}

namespace {

// The volume index along world axis `plane` of pixel `value` along view axis `line` of the
// image a 2D view shows; the value itself when the view cannot tell.
int PixelToVolumeIndex(CPipelineWnd* view, int line, int value, int plane, vtkImageData* volume) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  vtkImageData* shown = view2D ? view2D->GetInput() : nullptr;
  CTransform* transform = view2D ? view2D->UpdateTransform() : nullptr;
  if (!shown || !transform || !volume || line < 0 || line > 1) return value;
  double p[3] = {shown->GetOrigin()[0], shown->GetOrigin()[1], 0.0};
  p[line] += value * shown->GetSpacing()[line];
  double world[3];
  if (!transform->ViewToWorld(p, world)) return value;
  const double spacing = volume->GetSpacing()[plane];
  if (spacing == 0) return value;
  // Rounds to the nearest sample: world 12.2 with origin 10 and spacing 0.5 gives 4.4, so index 4.
  // Floor keeps the rounding even below the origin, where a cast alone would cut towards zero.
  return static_cast<int>(std::floor((world[plane] - volume->GetOrigin()[plane]) / spacing + 0.5));
}

}  // namespace

void CCutPlaneOrtho::SetSliceIndex(CPipelineWnd* view, int line, int value, bool render) {
  if (!view) return;
  const int type = view->GetPipelineType();
  int plane = -1;
  int reported = 0;
  if (type == PL_3D) {
    if (line < 0 || line > 2) return;
    plane = line;
    // Clamped like a value from a 2D view: a 3D drag past the volume never stores an index
    // outside it.
    UpdateExtent(nullptr);
    value = std::clamp(value, static_cast<int>(m_extent[2 * plane]),
                       static_cast<int>(m_extent[2 * plane + 1]));
    reported = plane;
  } else if (type >= PL_X && type <= PL_Z) {
    plane = GetAxisOfPipelineType(view, line, true);
    if (plane < 0) return;
    if (line != 2) value = PixelToVolumeIndex(view, line, value, plane, VolumeImage());
    UpdateExtent(nullptr);
    // The extent holds pairs of lowest and highest index, so axis 1 reads entries 2 and 3.
    value = std::clamp(value, static_cast<int>(m_extent[2 * plane]),
                       static_cast<int>(m_extent[2 * plane + 1]));
    reported = plane;
  } else if (type == PL_PANO) {
    if (line != 1) return;
    plane = 2;
    UpdateExtent(nullptr);
    value = std::clamp(value, static_cast<int>(m_extent[4]), static_cast<int>(m_extent[5]));
    // The panoramic view is told its own line number, 1, while the index stored is that of axis 2.
    reported = 1;
  } else {
    return;
  }
  // Comes before the test for an unchanged index, so the asking view is redrawn even when nothing
  // moves.
  if (render) view->Render(false);
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  // With no active positions the other two axes first get the centre; only the moved one then
  // differs from it.
  if (context && !context->orthoActive) Reset();
  int indices[3];
  GetSliceIndices(indices);
  if (indices[plane] == value) return;
  indices[plane] = value;
  SetSliceIndices(indices);
  if (m_manager) m_manager->PropagateSlice(view, reported, value);
}

void CCutPlaneOrtho::GetAxisColor(int axis, double rgb[3]) const {
  if (axis >= 0 && axis <= 2)
    GetPipelineTypeColor(PL_X + axis, rgb);
  else
    rgb[0] = rgb[1] = rgb[2] = 1.0;
}

bool CCutPlaneOrtho::GetCrossLineColors(CPipelineWnd* view, double first[3],
                                        double second[3]) const {
  if (!view) return false;
  const int type = view->GetPipelineType();
  if (type >= PL_X && type <= PL_Z) {
    GetPipelineTypeColor(GetPipelineTypeOfAxis(view, 0), first);
    GetPipelineTypeColor(GetPipelineTypeOfAxis(view, 1), second);
  }
  return true;
}

void CCutPlaneOrtho::GetLineOutputs(vtkAlgorithmOutput** x, vtkAlgorithmOutput** y,
                                    vtkAlgorithmOutput** z) const {
  // Until Build succeeds the end points are not set, so the base class answers instead.
  if (!m_built) return CCutPlane::GetLineOutputs(x, y, z);
  if (x) *x = m_lines[0]->GetOutputPort();
  if (y) *y = m_lines[1]->GetOutputPort();
  if (z) *z = m_lines[2]->GetOutputPort();
}
