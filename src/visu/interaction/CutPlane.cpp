/*
 * Supplies the defaults shared by the cut planes and builds the concrete kind asked for.
 * CreateCutPlane binds the manager first, and VolumeImage and UpdateExtent later reach the volume
 * through it. Lookups that find no manager or volume return null or false.
 */
#include "visu/interaction/CutPlane.h"

#include <new>

#include <vtkImageData.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlaneOblique.h"
#include "visu/interaction/CutPlaneOrtho.h"
#include "visu/interaction/CutPlaneOriented.h"

void CCutPlane::GetAxisColor(int, double rgb[3]) const { rgb[0] = rgb[1] = rgb[2] = 1.0; }

bool CCutPlane::GetCrossLineColors(CPipelineWnd*, double first[3], double second[3]) const {
  for (int i = 0; i < 3; ++i) first[i] = second[i] = 1.0;
  return true;
}

void CCutPlane::GetLineOutputs(vtkAlgorithmOutput** x, vtkAlgorithmOutput** y,
                               vtkAlgorithmOutput** z) const {
  if (x) *x = nullptr;
  if (y) *y = nullptr;
  if (z) *z = nullptr;
}

int CCutPlaneIndexed::GetSliceIndex(unsigned axis) const {
  if (axis > 2) return 0;
  // Left unset here, so a derived GetSliceIndices must write all three values; the base version
  // writes none.
  int indices[3];
  GetSliceIndices(indices);
  return indices[axis];
}

vtkImageData* CCutPlane::VolumeImage() const {
  if (!m_manager || !m_manager->GetVolume()) return nullptr;
  return vtkImageData::SafeDownCast(m_manager->GetVolume()->GetOutputPort(2, 0));
}

bool CCutPlane::UpdateExtent(vtkImageData* image) {
  // When no image can be found, m_extent keeps its earlier values.
  if (!image) {
    if (!m_manager) return false;
    image = VolumeImage();
    if (!image) return false;
  }
  int e[6];
  image->GetExtent(e);
  for (int i = 0; i < 6; ++i) m_extent[i] = e[i];
  return true;
}

CCutPlane* CreateCutPlane(CVisuManager* manager, int kind) {
  CCutPlane* plane = nullptr;
  switch (kind) {
    case kCutPlaneOrtho:
      plane = new (std::nothrow) CCutPlaneOrtho;
      break;
    case kCutPlaneCurved:
      plane = new (std::nothrow) CCutPlaneCurved;
      break;
    case kCutPlaneOblique:
      plane = new (std::nothrow) CCutPlaneOblique;
      break;
    case kCutPlaneOriented:
      plane = new (std::nothrow) CCutPlaneOriented;
      break;
    default:
      return nullptr;
  }
  if (!plane) return nullptr;
  // Set before Create so that an override can already use the manager. If Create fails the plane
  // is deleted, so destructors must cope with partly built members.
  plane->m_manager = manager;
  if (!plane->Create()) {
    delete plane;
    return nullptr;
  }
  return plane;
}
