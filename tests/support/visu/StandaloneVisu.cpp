/*
 * Plays the part of the manager that pipelines ask for their image, colour table, orientation and
 * slice positions, without the program around it. GetPipelineData builds the geometry of a type on
 * first request and keeps it in m_geometries. An image must be set before that, and an arch as
 * well for the panoramic and path types. Later images and splits are passed on to geometries
 * already made, while a new arch drops the two curved ones so that the next request builds them
 * again.
 */
#include "StandaloneVisu.h"

#include <algorithm>
#include <cmath>

#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkWindowLevelLookupTable.h>

#include "visu/interaction/Spline.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/PipelineCurved.h"
#include <vtkPoints.h>
#include "visu/pipelines/VisuTypes.h"

CStandaloneVisu::CStandaloneVisu() {
  m_lut = vtkWindowLevelLookupTable::New();
  m_lut->SetWindow(4096);
  m_lut->SetLevel(1024);
  // From -1024 to 3071 there are 4096 whole numbers, one for each table entry, and the window of
  // 4096 around 1024 starts at the same -1024.
  m_lut->SetTableRange(-1024, 3071);
  m_lut->SetRampToLinear();
  m_lut->SetMinimumTableValue(0, 0, 0, 1);
  m_lut->SetMaximumTableValue(1, 1, 1, 1);
  m_lut->SetNumberOfTableValues(4096);
  m_lut->Build();
}

CStandaloneVisu::~CStandaloneVisu() {
  // The geometries go first, while this object still holds its references to the arch and the
  // image they were given.
  m_geometries.clear();
  if (m_arch) m_arch->UnRegister(nullptr);
  if (m_image) m_image->UnRegister(nullptr);
  m_lut->Delete();
}

void CStandaloneVisu::SetImage(vtkImageData* image) {
  if (image == m_image) return;
  // The new image gains its reference before the old one loses its own, so the release cannot take
  // the new image with it.
  if (image) image->Register(nullptr);
  if (m_image) m_image->UnRegister(nullptr);
  m_image = image;
  for (auto& [type, geometry] : m_geometries) geometry->SetInputData(image);
  if (image) {
    double range[2];
    image->GetScalarRange(range);
    m_lut->SetTableRange(range);
  }
}

void CStandaloneVisu::SetOrientation(const double* x, const double* y) {
  // The third axis is the cross product of x and y, and the axes become the columns of a matrix
  // stored row by row. With x = (1, 0, 0) and y = (0, 0, -1), z is (0, 1, 0) and the rows are 1 0
  // 0, 0 0 1 and 0 -1 0.
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  for (int r = 0; r < 3; ++r) {
    m_orientation[3 * r + 0] = x[r];
    m_orientation[3 * r + 1] = y[r];
    m_orientation[3 * r + 2] = z[r];
  }
  m_orientationSet = true;
}

// A window of 400 at level 40 gives a table from -160 to 240.
void CStandaloneVisu::SetWindowLevel(double window, double level) {
  // A table over exactly the window: values outside saturate to black and white.
  m_lut->SetTableRange(level - window / 2, level + window / 2);
  m_lut->SetWindow(window);
  m_lut->SetLevel(level);
  m_lut->Build();
  m_lut->Modified();
}

void CStandaloneVisu::SetOrthoSliceIndices(const int* indices3) {
  for (int i = 0; i < 3; ++i) m_ortho[i] = indices3[i];
  m_orthoSet = true;
}

void CStandaloneVisu::SetSplit(int pipelineType, int count, int spacing) {
  // Stored even when no geometry of the type exists yet: GetPipelineData reads it when it builds
  // one.
  m_split[pipelineType] = {count, spacing};
  auto it = m_geometries.find(pipelineType);
  if (it == m_geometries.end()) return;
  if (auto* base = dynamic_cast<CPipelineBase2D*>(it->second.get())) {
    base->SetSplitCount(count);
    base->SetSplitSpacing(spacing);
  } else if (auto* oriented = dynamic_cast<CPipelineOriented*>(it->second.get())) {
    oriented->SetSplitCount(count);
    oriented->SetSplitSpacing(spacing);
  }
}

// The result belongs to m_geometries, so callers must not delete it, and a panoramic or path
// pointer ends with the next SetArchCurve. A null result is not stored, so a type refused for want
// of an image or arch can be asked for again once that is set.
CPipelineData* CStandaloneVisu::GetPipelineData(int type) {
  if (!m_image) return nullptr;
  auto it = m_geometries.find(type);
  if (it != m_geometries.end()) return it->second.get();
  // One row for each of the three types of a family, picked by the distance from the family's
  // first type. The orthogonal, oblique and oriented families share the rows, so the types of each
  // must stay consecutive and in the same order.
  static const double kCosines[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                        {1, 0, 0, 0, 0, 1, 0, -1, 0},
                                        {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  auto split = m_split.find(type);
  const int count = split == m_split.end() ? 1 : split->second.first;
  const int spacing = split == m_split.end() ? 1 : split->second.second;
  std::unique_ptr<CPipelineData> made;
  if (type >= PL_X && type <= PL_Z) {
    auto base = CPipelineBase2D::New(25);
    if (!base) return nullptr;
    base->SetSplitCount(count);
    base->SetSplitSpacing(spacing);
    base->SetInputData(m_image);
    base->SetResliceGeometry(kCosines[type - PL_X]);
    made = std::move(base);
  } else if (type >= PL_A && type <= PL_C) {
    auto oblic = CPipelineOblic::New(1);
    if (!oblic) return nullptr;
    oblic->SetSplitCount(count);
    oblic->SetSplitSpacing(spacing);
    oblic->SetInputData(m_image);
    oblic->SetResliceGeometry(kCosines[type - PL_A]);
    oblic->CenterOnVolume();
    made = std::move(oblic);
  } else if (type >= PL_O1 && type <= PL_O3) {
    auto oriented = CPipelineOriented::New(25);
    if (!oriented) return nullptr;
    oriented->SetSplitCount(count);
    oriented->SetSplitSpacing(spacing);
    oriented->SetInputData(m_image);
    // Without an oriented cut plane, the planes start as the orthogonal ones through the centre.
    double b[6];
    m_image->GetBounds(b);
    // Bounds come as minimum and maximum per axis: 0 to 99 gives 49.5.
    const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    oriented->SetPlaneGeometry(kCosines[type - PL_O1], centre);
    made = std::move(oriented);
  } else if (type == PL_PANO && m_arch) {
    auto pano = CPipelinePano::New();
    pano->SetInputData(m_image);
    pano->SetCurve(m_arch);
    pano->SetCurveOffset(0);
    made = std::move(pano);
  } else if (type == PL_PATH && m_arch) {
    // This nested call builds the panoramic geometry if there is none yet, and without it no path
    // is made. The cast holds because only a CPipelinePano is ever stored under PL_PANO.
    auto* pano = static_cast<CPipelinePano*>(GetPipelineData(PL_PANO));
    auto path = CPipelinePath::New(25);
    if (!pano || !path) return nullptr;
    path->SetSplitCount(count);
    path->SetSplitSpacing(spacing);
    path->SetInputData(m_image);
    int dims[3];
    m_image->GetDimensions(dims);
    // Widths are counted in voxels: a slice of 400 by 300 has a diagonal of 500, so the width may
    // go from 100 to 500 and starts at 200.
    const double diagonal = std::sqrt(double(dims[0]) * dims[0] + double(dims[1]) * dims[1]);
    path->SetWidthRange(dims[0] / 4.0, diagonal);
    path->SetWidth(dims[0] / 2.0);
    path->SetHeightRange(dims[2] / 2.0, dims[2]);
    path->SetHeight(dims[2]);
    // The middle between the first and last slice index: 149.5 for 300 slices.
    path->SetHeightPos((dims[2] - 1) * 0.5);
    // The panoramic base curve: kept alive here, unlike the offset curves.
    path->SetPathPoints(m_arch, true);
    made = std::move(path);
  } else {
    return nullptr;
  }
  made->SetVisuManager(this);
  // Taken before the move, which leaves the unique pointer empty.
  CPipelineData* result = made.get();
  m_geometries[type] = std::move(made);
  return result;
}

// The nine numbers are copied in either case; the result tells whether SetOrientation has been
// called.
bool CStandaloneVisu::GetOrientation(double* matrix9) const {
  for (int i = 0; i < 9; ++i) matrix9[i] = m_orientation[i];
  return m_orientationSet;
}

vtkScalarsToColors* CStandaloneVisu::GetLut2D() { return m_lut; }

bool CStandaloneVisu::GetOrthoSliceIndices(int* indices3) {
  if (!m_image) return false;
  if (!m_orthoSet) {
    int e[6];
    m_image->GetExtent(e);
    // The middle of the extent, rounded down: 0 to 511 gives 255.
    for (int i = 0; i < 3; ++i) m_ortho[i] = (e[2 * i] + e[2 * i + 1]) >> 1;
    m_orthoSet = true;
  }
  for (int i = 0; i < 3; ++i) indices3[i] = m_ortho[i];
  return true;
}

void CStandaloneVisu::SetCurvedSliceIndices(const int* indices3) {
  std::copy(indices3, indices3 + 3, m_curved);
  m_curvedSet = true;
}

// Indices given by SetCurvedSliceIndices are returned as they are. Otherwise they are worked out
// on each call and not stored, so they follow the curve, its offset and the orthogonal slice.
bool CStandaloneVisu::GetCurvedSliceIndices(int* indices3) {
  if (m_curvedSet) {
    std::copy(m_curved, m_curved + 3, indices3);
    return true;
  }
  int ortho[3];
  auto* pano = dynamic_cast<CPipelinePano*>(GetPipelineData(PL_PANO));
  if (!pano || !pano->GetCurve() || !GetOrthoSliceIndices(ortho)) return false;
  const int n = static_cast<int>(pano->GetCurve()->GetNumberOfPoints());
  // The middle point, or the lower of the two middle ones: 50 for 101 points, 49 for 100. The
  // maximum keeps an empty curve at 0 instead of -1.
  indices3[0] = n % 2 ? n / 2 : std::max(0, n / 2 - 1);
  indices3[1] = pano->GetCurveOffset();
  indices3[2] = ortho[2];
  return true;
}

// Gives 1 when the count was taken and 0 when it was refused; the spacing set before is kept.
int CStandaloneVisu::SetViewCount(int type, int count) {
  if (count <= 0 || type == 0) return 0;
  auto it = m_split.find(type);
  SetSplit(type, count, it == m_split.end() ? 1 : it->second.second);
  return 1;
}

int CStandaloneVisu::GetViewCount(int type) {
  auto it = m_split.find(type);
  return it == m_split.end() ? 1 : it->second.first;
}

bool CStandaloneVisu::SetSliceStep(int type, int step) {
  if (step <= 0 || !Is2DPipelineType(type)) return false;
  auto it = m_split.find(type);
  const int count = it == m_split.end() ? 1 : it->second.first;
  // An unchanged step ends here, so the geometry is not touched.
  if (it != m_split.end() && it->second.second == step) return false;
  SetSplit(type, count, step);
  return false;  // the layout gives the step to its views itself
}

int CStandaloneVisu::GetSlabThickness(int type) {
  auto it = m_thickness.find(type);
  return it == m_thickness.end() ? 1 : it->second;
}

void CStandaloneVisu::SetSlabThickness(int type, int thickness, CVisuLayout*) {
  // Zero leaves the earlier thickness in force, or the default of 1.
  if (thickness != 0) m_thickness[type] = thickness;
}

void CStandaloneVisu::SetArchCurve(vtkPoints* curve) {
  // The arch as the panoramic curve takes it: one point per unit of length, so that the path
  // index of a section and the panoramic column that shows it are one number.
  vtkPolyData* resampled = curve ? ResampleCurveByLength(curve) : nullptr;
  if (m_arch) m_arch->UnRegister(nullptr);
  m_arch = resampled ? resampled->GetPoints() : nullptr;
  // The points belong to the resampled poly data, so they need a reference of their own before it
  // is deleted below.
  if (m_arch) m_arch->Register(nullptr);
  if (resampled) resampled->Delete();
  // Both were built on the old arch. With a null curve they are dropped too, and later requests
  // for them give null.
  m_geometries.erase(PL_PATH);
  m_geometries.erase(PL_PANO);
}
