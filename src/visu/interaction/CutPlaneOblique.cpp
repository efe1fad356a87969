/*
 * Builds two lines crossing at the origin, one along x and one along y, as long as the volume's
 * extent, and supplies the colours for the planes and their cut lines. Create must have succeeded
 * before Build, which sets the line ends, attaches a vector to each end and connects each line to
 * the filter that draws its ticks. A later Build returns at once unless it is forced, so a changed
 * extent needs a forced call.
 */
#include "visu/interaction/CutPlaneOblique.h"

#include <vtkFloatArray.h>
#include <vtkHedgeHog.h>
#include <vtkLineSource.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "visu/core/CVisuManager.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

CCutPlaneOblique::~CCutPlaneOblique() {
  for (int i = 0; i < 2; ++i) {
    if (m_lines[i]) m_lines[i]->Delete();
    if (m_ticks[i]) m_ticks[i]->Delete();
    if (m_vectors[i]) m_vectors[i]->Delete();
  }
}

bool CCutPlaneOblique::Create() {
  for (int i = 0; i < 2; ++i) {
    m_lines[i] = vtkLineSource::New();
    m_ticks[i] = vtkHedgeHog::New();
    m_vectors[i] = vtkFloatArray::New();
    if (!m_lines[i] || !m_ticks[i] || !m_vectors[i]) return false;
    m_vectors[i]->SetNumberOfComponents(3);
    m_vectors[i]->SetNumberOfTuples(2);
  }
  return true;
}

bool CCutPlaneOblique::Build(bool force) {
  if (m_built && !force) return true;
  if (!m_manager) return false;
  UpdateExtent(nullptr);
  const double L[2] = {double(m_extent[1] - m_extent[0]), double(m_extent[3] - m_extent[2])};
  for (int i = 0; i < 2; ++i) {
    double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
    // For an extent of 0 to 400, L is 400 and the line runs from 200 to -200.
    p1[i] = L[i] / 2;
    p2[i] = -L[i] / 2;
    m_lines[i]->SetPoint1(p1);
    m_lines[i]->SetPoint2(p2);
    float t0[3] = {0, 0, 0}, t1[3] = {0, 0, 0};
    // The first end lies on the positive side, so its vector is negative, and the second end gets
    // the opposite. Scaled by 0.1 below, a vector of 400 draws a tick from 200 to 160.
    t0[i] = static_cast<float>(-L[i]);
    t1[i] = static_cast<float>(L[i]);
    m_vectors[i]->SetTypedTuple(0, t0);
    m_vectors[i]->SetTypedTuple(1, t1);
    // The source has to run first, because the vectors are attached to the output points that this
    // run makes.
    m_lines[i]->Update();
    m_lines[i]->GetOutput()->GetPointData()->SetVectors(m_vectors[i]);
    m_ticks[i]->SetInputConnection(m_lines[i]->GetOutputPort());
    m_ticks[i]->SetScaleFactor(0.1);
  }
  m_built = true;
  return true;
}

void CCutPlaneOblique::GetAxisColor(int axis, double rgb[3]) const {
  if (axis >= 0 && axis <= 2)
    GetPipelineTypeColor(PL_A + axis, rgb);
  else
    rgb[0] = rgb[1] = rgb[2] = 1.0;
}

bool CCutPlaneOblique::GetCrossLineColors(CPipelineWnd* view, double first[3],
                                          double second[3]) const {
  if (!view) return false;
  switch (view->GetPipelineType()) {
    case PL_A:
      GetPipelineTypeColor(PL_B, first);
      GetPipelineTypeColor(PL_C, second);
      break;
    case PL_B:
      GetPipelineTypeColor(PL_A, first);
      GetPipelineTypeColor(PL_C, second);
      break;
    case PL_C:
      GetPipelineTypeColor(PL_A, first);
      GetPipelineTypeColor(PL_B, second);
      break;
    default:
      GetPipelineTypeColor(0, first);
      GetPipelineTypeColor(0, second);
  }
  return true;
}
