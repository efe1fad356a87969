#include "visu/pipelines/ThickSlab.h"

#include <cstring>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>

// The slab is the unweighted mean of `thickness` samples spaced one voxel apart along the slab
// normal, computed by the reslicer's slab mode in the input's own scalar type: a slab of a
// signed CT keeps its Hounsfield values and shares the thin slices' window/level.
std::unique_ptr<CPipelineThickSlabOrtho> CPipelineThickSlabOrtho::New() {
  std::unique_ptr<CPipelineThickSlabOrtho> made(new CPipelineThickSlabOrtho());
  made->m_reslicer = vtkImageReslice::New();
  if (!made->m_reslicer) return nullptr;
  made->m_reslicer->SetInterpolationMode(VTK_RESLICE_LINEAR);
  made->m_reslicer->SetOutputDimensionality(2);
  made->m_reslicer->SetSlabModeToMean();
  return made;
}

CPipelineThickSlabOrtho::~CPipelineThickSlabOrtho() {
  if (m_slabAxes) m_slabAxes->UnRegister(nullptr);
  if (m_reslicer) m_reslicer->Delete();
}

bool CPipelineThickSlabOrtho::SetOutputWidth(int width) {
  if (width == m_outputWidth) return true;
  if (width < 0) return false;
  m_outputWidth = width;
  m_upToDate = false;
  return true;
}

bool CPipelineThickSlabOrtho::SetOutputHeight(int height) {
  if (height == m_outputHeight) return true;
  if (height < 0) return false;
  m_outputHeight = height;
  m_upToDate = false;
  return true;
}

void CPipelineThickSlabOrtho::SetSlabAxes(vtkMatrix4x4* axes) {
  if (axes && axes == m_slabAxes && axes->GetMTime() == m_slabAxesMTime) return;
  if (axes != m_slabAxes) {
    if (m_slabAxes) m_slabAxes->UnRegister(nullptr);
    m_slabAxes = axes;
    if (m_slabAxes) m_slabAxes->Register(nullptr);
  }
  m_slabAxesMTime = axes ? axes->GetMTime() : 0;
  m_modified = true;
}

bool CPipelineThickSlabOrtho::SetSlabThickness(unsigned thickness) {
  if (!m_reslicer || thickness <= 2 || thickness % 2 == 0) return false;
  if (static_cast<int>(thickness) != m_slabThickness) {
    m_slabThickness = static_cast<int>(thickness);
    m_reslicer->SetSlabNumberOfSlices(m_slabThickness);
    m_modified = true;
  }
  return true;
}

void CPipelineThickSlabOrtho::SetOutputGeometry(vtkImageData* thin) {
  if (!thin) return;
  double origin[3], spacing[3];
  int extent[6];
  thin->GetOrigin(origin);
  thin->GetSpacing(spacing);
  thin->GetExtent(extent);
  if (std::memcmp(origin, m_outputOrigin, sizeof origin) || std::memcmp(spacing, m_outputSpacing, sizeof spacing) ||
      std::memcmp(extent, m_outputExtent, sizeof extent)) {
    std::memcpy(m_outputOrigin, origin, sizeof origin);
    std::memcpy(m_outputSpacing, spacing, sizeof spacing);
    std::memcpy(m_outputExtent, extent, sizeof extent);
    SetOutputWidth(extent[1] - extent[0] + 1);
    SetOutputHeight(extent[3] - extent[2] + 1);
    m_modified = true;
  }
}

bool CPipelineThickSlabOrtho::Update() {
  if (!m_input || !m_reslicer || !m_slabAxes) return false;
  if (!m_upToDate || m_inputModified) m_reslicer->SetInputData(m_input);
  m_reslicer->SetResliceAxes(m_slabAxes);
  m_reslicer->SetOutputOrigin(m_outputOrigin);
  m_reslicer->SetOutputSpacing(m_outputSpacing[0], m_outputSpacing[1], m_outputSpacing[2]);
  m_reslicer->SetOutputExtent(m_outputExtent);
  m_reslicer->Update();
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

vtkImageData* CPipelineThickSlabOrtho::GetOutput(int) {
  if (!m_upToDate || m_inputModified || m_modified)
    if (!Update()) return nullptr;
  return m_reslicer->GetOutput();
}
