/*
 * Records how a pipeline's input changes: the setters only raise flags, so changes from several
 * calls add up until a derived view clears them.
 */
#include "visu/pipelines/Pipeline.h"

#include <vtkImageData.h>

bool CPipeline::SetInputData(vtkImageData* image) {
  if (image) {
    if (image != m_input || image->GetMTime() != m_inputMTime) {
      m_inputMTime = image->GetMTime();
      m_inputModified = true;
    }
    int extent[6];
    image->GetExtent(extent);
    for (int axis = 0; axis < 3; ++axis) {
      if (extent[2 * axis] != m_extent[2 * axis] || extent[2 * axis + 1] != m_extent[2 * axis + 1]) {
        m_extent[2 * axis] = extent[2 * axis];
        m_extent[2 * axis + 1] = extent[2 * axis + 1];
        m_extentChanged[axis] = true;
      }
    }
  } else if (m_input) {
    m_inputModified = true;
    m_inputMTime = 0;
    for (int axis = 0; axis < 3; ++axis) {
      if (m_extent[2 * axis] != 0 || m_extent[2 * axis + 1] != 0) {
        m_extent[2 * axis] = m_extent[2 * axis + 1] = 0;
        m_extentChanged[axis] = true;
      }
    }
  }
  // Stored last because both branches above compare with the previous input; a second null in a
  // row therefore finds m_input already null and raises no flag.
  m_input = image;
  return true;
}

bool CPipelineData::CopyFrom(CPipelineData* other) {
  if (!other) return false;
  SetVisuManager(other->GetVisuManager());
  SetInputData(other->GetInput());
  m_modified = true;
  return true;
}
