/*
 * Keeps three axis-aligned image planes and their meeting lines at the slice indices of the shared
 * ortho cut plane. SetInput fits planes and lines to the volume, then UpdateFromCutPlanes sends
 * the indices through SetPlanePosition, which moves a plane and the two lines lying in it.
 */
#include "visu/interaction/PlanesRepresentation3DOrtho.h"

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkPlaneSource.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

CPlanesRepresentation3DOrtho::CPlanesRepresentation3DOrtho()
    : CPlanesRepresentation3DImagePlanes(kCutPlaneOrtho, PL_X) {}

// With origin -20 and spacing 0.5, index 40 gives 0. An axis out of range returns the index
// unchanged.
double CPlanesRepresentation3DOrtho::SlicePosition(int axis, int index) const {
  if (axis < 0 || axis > 2) return static_cast<double>(index);
  double origin[3], spacing[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  return origin[axis] + index * spacing[axis];
}

bool CPlanesRepresentation3DOrtho::UpdateFromCutPlanes() {
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  CCutPlane* ortho = planes ? planes->GetCutPlane(kCutPlaneOrtho) : nullptr;
  if (!ortho) return false;
  int indices[3];
  ortho->GetSliceIndices(indices);
  for (int i = 0; i < 3; ++i) SetPlanePosition(i, indices[i]);
  return true;
}

void CPlanesRepresentation3DOrtho::SetPlanePosition(int plane, int position) {
  if (plane < 0 || plane > 2 || !m_planes[plane]->Visibility || !m_input) return;
  m_planes[plane]->SetSliceIndex(position);
  const double at = m_planes[plane]->GetSlicePosition();
  // The meeting lines in this plane follow it.
  for (int k : {(plane + 1) % 3, (plane + 2) % 3}) {
    if (!m_lines[k]) continue;
    double p[3];
    m_lines[k]->GetPosition(p);
    p[plane] = at;
    m_lines[k]->SetPosition(p);
  }
}

void CPlanesRepresentation3DOrtho::PlaceAgain(int i) {
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  if (CCutPlane* ortho = planes ? planes->GetCutPlane(kCutPlaneOrtho) : nullptr)
    SetPlanePosition(i, ortho->GetSliceIndex(i));
}

bool CPlanesRepresentation3DOrtho::SetInput(vtkImageData* image) {
  m_input = image;
  if (!image) {
    for (CImagePlane* plane : m_planes) plane->SetInputData(nullptr);
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    m_planes[i]->SetInputData(image);
    m_planes[i]->SetPlaneOrientation(i);
  }
  // The lines run along their axis in voxel indices: scaled and shifted into the scene.
  const double origin[3] = {SlicePosition(0, 0), SlicePosition(1, 0), SlicePosition(2, 0)};
  // The distance between slices 0 and 1 is the scene length of one voxel step.
  const double unit[3] = {SlicePosition(0, 1) - origin[0], SlicePosition(1, 1) - origin[1],
                          SlicePosition(2, 1) - origin[2]};
  for (int k = 0; k < 3; ++k) {
    if (!m_lines[k]) continue;
    m_lines[k]->SetScale(unit[0], unit[1], unit[2]);
    double p[3];
    m_lines[k]->GetPosition(p);
    // Sets just the start along the line's own axis; the other two coordinates come from
    // SetPlanePosition.
    p[k] = origin[k];
    m_lines[k]->SetPosition(p);
  }
  // The planes start across the whole image: place them again at the cut planes.
  UpdateFromCutPlanes();
  return true;
}
