/*
 * Computes and shows, in one 2D view, the outline and surrounding shade of a shared crop box.
 * Attach must come first: it creates the drawing parts, registers with the data and stores the
 * view, but does not draw. Refresh does the whole computation, taking face centres from voxel
 * through world to view coordinates, and leaves m_cut and m_handleFace for picking and dragging.
 * MoveHandle and MoveBox pass drags to the shared data; OnCropBoxChanged runs Refresh again and
 * asks the view to render.
 */
#include "visu/interaction/CropBox2D.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkDelaunay2D.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropPicker.h>
#include <vtkProp.h>
#include <vtkRenderer.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"
#include "vtkext/CropBox2D.h"

namespace {

const double kNormalColour[3] = {1.0, 1.0, 1.0};
const double kHighlightColour[3] = {1.0, 0.0, 0.0};
constexpr double kMaskOpacity = 0.5;
const double kMaskColour[3] = {0.0, 0.0, 0.0};

vtkImageData* VolumeImageOf(CPipeline2D* view) {
  IViewManager* views = view ? view->GetVisuManager() : nullptr;
  CVisuManager* manager = views ? views->GetCoreManager() : nullptr;
  CVisuVolume* volume = manager ? manager->GetVolume() : nullptr;
  return volume ? vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0)) : nullptr;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Normalise(double v[3]) {
  const double length = std::sqrt(Dot(v, v));
  // Written this way so that NaN also fails; v is then left unchanged.
  if (!(length > 0.0)) return false;
  for (int a = 0; a < 3; ++a) v[a] /= length;
  return true;
}

}  // namespace

CropBox2D::CropBox2D() = default;

CropBox2D::~CropBox2D() { Detach(); }

bool CropBox2D::Attach(CPipeline2D* view, std::shared_ptr<CropBoxData> data) {
  Detach();
  if (view == nullptr || !data) return false;
  if (!m_frame) m_frame = CropBox2DFrame::Create(kNormalColour, kHighlightColour);
  if (!m_mask) m_mask = std::make_unique<CropBox2DShade>(kMaskColour, kMaskOpacity);
  if (!m_frame) return false;
  // SetEnabled may have been called before the frame existed, so the remembered flag is applied
  // here.
  m_frame->SetEnabled(m_enabled);
  m_view = view;
  m_data = std::move(data);
  m_data->AddObserver(this);
  return true;
}

void CropBox2D::Detach() {
  // The data was given this object's raw pointer, so it is unregistered before the reference is
  // dropped; the destructor relies on this too.
  if (m_data) m_data->RemoveObserver(this);
  m_data.reset();
  m_view = nullptr;
}

void CropBox2D::SetImageBounds(const double minimum[3], const double maximum[3]) {
  // Widened by half a pixel from the centres: pixels 0 to 511 give edges at -0.5 and 511.5.
  m_imageMin[0] = minimum[0] - 0.5;
  m_imageMin[1] = minimum[1] - 0.5;
  m_imageMin[2] = 0.0;
  m_imageMax[0] = maximum[0] + 0.5;
  m_imageMax[1] = maximum[1] + 0.5;
  m_imageMax[2] = 0.0;
}

void CropBox2D::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (m_frame) m_frame->SetEnabled(enabled);
}

bool CropBox2D::VoxelToWorld(const double voxel[3], double world[3]) const {
  vtkImageData* image = VolumeImageOf(m_view);
  if (image == nullptr) return false;
  const double* origin = image->GetOrigin();
  const double* spacing = image->GetSpacing();
  for (int a = 0; a < 3; ++a) world[a] = origin[a] + voxel[a] * spacing[a];
  return true;
}

bool CropBox2D::WorldVectorToVoxel(const double world[3], double voxel[3]) const {
  vtkImageData* image = VolumeImageOf(m_view);
  if (image == nullptr) return false;
  const double* spacing = image->GetSpacing();
  // The origin is left out because a displacement has no position: 3 at spacing 0.5 is 6 voxels.
  // Zero spacing yields 0 instead of a division by zero.
  for (int a = 0; a < 3; ++a) voxel[a] = spacing[a] != 0.0 ? world[a] / spacing[a] : 0.0;
  return true;
}

bool CropBox2D::Refresh() {
  // Reset before any early return, so that after a failed refresh HitTest finds nothing and
  // MoveHandle ignores the drag.
  m_cut = false;
  for (int& f : m_handleFace) f = -1;
  if (!m_view || !m_data || !m_frame || !m_mask) return false;
  CTransform* transform = m_view->GetViewTransform();
  if (transform == nullptr || !transform->IsAxesSet()) return false;
  double viewNormal[3];
  transform->GetNormal(viewNormal);

  // Face centres and inward directions in world coordinates.
  const std::array<double, 18>& voxels = m_data->GetFacePoints();
  double centres[6][3], normals[6][3];
  for (int i = 0; i < 6; ++i) {
    if (!VoxelToWorld(&voxels[3 * i], centres[i])) return false;
  }
  for (int k = 0; k < 3; ++k) {
    double d[3];
    for (int a = 0; a < 3; ++a) d[a] = centres[2 * k + 1][a] - centres[2 * k][a];
    // Opposite faces are stored as 2k and 2k + 1. A pair that has collapsed onto one point gets
    // zero normals, which the selection below rejects.
    if (!Normalise(d)) d[0] = d[1] = d[2] = 0.0;
    for (int a = 0; a < 3; ++a) {
      normals[2 * k][a] = d[a];
      normals[2 * k + 1][a] = -d[a];
    }
  }

  // The four faces standing across the view's plane give the rectangle's edges.
  int count = 0;
  int faces[6];
  // A zero normal would also pass the first test, hence the length check. For a view normal
  // (0,0,1) and face pairs along x, y and z, faces 0 to 3 qualify and 4 and 5 do not.
  for (int i = 0; i < 6; ++i)
    if (std::fabs(Dot(normals[i], viewNormal)) < 0.0001 && Dot(normals[i], normals[i]) > 0.5)
      faces[count++] = i;

  std::vector<CropPoint> outer = {{m_imageMin[0], m_imageMin[1], 0.0},
                                  {m_imageMax[0], m_imageMin[1], 0.0},
                                  {m_imageMax[0], m_imageMax[1], 0.0},
                                  {m_imageMin[0], m_imageMax[1], 0.0}};
  std::vector<CropPoint> corners;
  // An oblique view finds fewer than four faces; then there are no corners and m_cut stays false.
  if (count == 4) {
    CropPoint mids[4];
    for (int k = 0; k < 4; ++k) {
      m_handleFace[k] = faces[k];
      double view[3];
      transform->WorldToView(centres[faces[k]], view);
      m_edgeCentres[k] = {view[0], view[1], 0.0};
      mids[k] = m_edgeCentres[k];
    }
    m_frame->SetEdgeMidpoints(mids);
    corners = ComputeRectangleCorners(mids);

    // Does the view's plane pass through the box (with half a voxel of slack)?
    double centre[3], half[3], axes[3][3], e[3], position[3];
    for (int a = 0; a < 3; ++a) centre[a] = 0.5 * (centres[0][a] + centres[1][a]);
    // Not null here, since VoxelToWorld already succeeded on the same image.
    vtkImageData* image = VolumeImageOf(m_view);
    const double* spacing = image->GetSpacing();
    for (int k = 0; k < 3; ++k) {
      double d[3];
      for (int a = 0; a < 3; ++a) d[a] = centres[2 * k + 1][a] - centres[2 * k][a];
      half[k] = 0.5 * std::sqrt(Dot(d, d));
      for (int a = 0; a < 3; ++a) axes[k][a] = normals[2 * k][a];
      // Half a voxel along the face pair's direction, in millimetres.
      double voxelStep = 0.0;
      for (int a = 0; a < 3; ++a) voxelStep += std::pow(axes[k][a] * spacing[a], 2);
      // With axis (1,0,0), spacing 0.7 and a half size of 10 this gives 10.35, so a plane lying
      // just on the outer face still counts.
      e[k] = half[k] + 0.5 * std::sqrt(voxelStep);
    }
    transform->GetPosition(position);
    m_cut = VisuGeometry::AxisOverlapTest(viewNormal, position, centre, e, axes);
  }

  // The shade: the image and the box, half a pixel wider; the box cut out when it is shown.
  double lo[2] = {m_imageMin[0], m_imageMin[1]}, hi[2] = {m_imageMax[0], m_imageMax[1]};
  for (const CropPoint& c : corners) {
    lo[0] = std::min(lo[0], c[0]);
    lo[1] = std::min(lo[1], c[1]);
    hi[0] = std::max(hi[0], c[0]);
    hi[1] = std::max(hi[1], c[1]);
  }
  outer = {{lo[0] - 0.5, lo[1] - 0.5, 0.0},
           {hi[0] + 0.5, lo[1] - 0.5, 0.0},
           {hi[0] + 0.5, hi[1] + 0.5, 0.0},
           {lo[0] - 0.5, hi[1] + 0.5, 0.0}};
  if (m_cut) {
    std::vector<CropPoint> hole = corners;
    SortByAngle(hole, true);  // clockwise: a hole in the counterclockwise outer rectangle
    m_mask->SetRegion(outer, hole);
    m_mask->ShowRing();
    m_frame->Show();
  } else {
    // Nothing of the box here (or the view is not aligned with it): everything is outside.
    m_mask->SetRegion(outer, outer);
    m_mask->ShowInner();
    m_frame->Hide();
  }
  return true;
}

int CropBox2D::HitTest(vtkRenderer* renderer, int x, int y) {
  if (!m_frame || !m_enabled || !m_cut) return 5;
  return m_frame->PickPart(renderer, x, y);
}

bool CropBox2D::PickTest(vtkRenderer* renderer, int x, int y) {
  if (!m_frame || !m_enabled || !m_cut) return false;
  return m_frame->Pick(renderer, x, y);
}

void CropBox2D::Highlight(int code) {
  // Code 5, HitTest's answer for nothing, falls outside the range and is ignored.
  if (m_frame && code >= 0 && code <= 4) m_frame->HighlightPart(code);
}

void CropBox2D::Unhighlight(int code) {
  if (m_frame && code >= 0 && code <= 4) m_frame->UnhighlightPart(code);
}

void CropBox2D::MoveHandle(int index, const double displacement[3]) {
  if (!m_data || index < 0 || index > 3 || m_handleFace[index] < 0) return;
  // The handle index is turned into a face index: if faces 2 to 5 stand across the view, handle 0
  // drags face 2.
  m_data->MoveFace(displacement, m_handleFace[index]);
  Refresh();
}

void CropBox2D::MoveBox(const double displacement[3]) {
  if (!m_data) return;
  m_data->Translate(displacement);
  Refresh();
}

void CropBox2D::OnCropBoxChanged() {
  // Runs first, so that the view is told to update only after the new shape is in place.
  Refresh();
  if (m_view) {
    m_view->UpdateCropBox();
    m_view->SetNeedsRender();
  }
}

void CropBox2D::GetMaskProps(std::vector<vtkProp*>& props) {
  // The parts are made by Attach and survive Detach; before the first Attach nothing is added.
  if (m_mask) m_mask->GetProps(props);
}

void CropBox2D::GetFrameProps(std::vector<vtkProp*>& props) {
  if (m_frame) m_frame->GetProps(props);
}
