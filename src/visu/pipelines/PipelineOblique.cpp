/*
 * Cuts flat images out of a volume with VTK reslicers, in two ways. The oblique pipeline shows one
 * square image around a centre point; the oriented one shows a row of parallel images whose plane
 * is held by m_origin and m_normal. Setters mostly just store values and mark the state modified,
 * and the next request for an image runs Update, which feeds the input to the reslicers again only
 * when that input is new. Stepping moves the plane by voxel spacings along the normal and cuts as
 * few images as it can. The oriented pipeline also yields thick slabs and a numbered series of
 * sections along a line.
 */
#include "visu/pipelines/PipelineOblique.h"

#include <algorithm>
#include <cmath>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "visu/pipelines/ThickSlab.h"

namespace {

// The caller owns the returned reslicer and must Delete it, as both destructors do. Input sampling
// is not transformed because the pipelines set output spacing, origin and extent themselves. The
// zero background is only a start value, replaced in Update by the input's minimum.
vtkImageReslice* MakeReslicer() {
  vtkImageReslice* r = vtkImageReslice::New();
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->TransformInputSamplingOff();
  r->SetBackgroundLevel(0);
  return r;
}

// The physical diagonal of the input and the pixel size the plane images use.
void PlaneSampling(vtkImageData* input, double& diagonal, double& pixel) {
  // The diagonal bounds the width of a cut at whatever angle, so a square of that side can hold
  // it. For 3 x 4 x 12 voxels of spacing 1 it is sqrt(9 + 16 + 144) = 13, with pixel 1.
  int dims[3];
  double spacing[3];
  input->GetDimensions(dims);
  input->GetSpacing(spacing);
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += (dims[i] * spacing[i]) * (dims[i] * spacing[i]);
  diagonal = std::sqrt(d2);
  pixel = std::min({std::fabs(spacing[0]), std::fabs(spacing[1]), std::fabs(spacing[2])});
  // Callers divide by the pixel size, so a zero spacing on some axis must not get through.
  if (pixel <= 0) pixel = 1;
}

// Faces count as inside, and the 1e-9 margin keeps a point that rounding has pushed just past a
// face from being refused.
bool InsideBounds(vtkImageData* input, const double* p) {
  double b[6];
  input->GetBounds(b);
  for (int i = 0; i < 3; ++i)
    if (p[i] < b[2 * i] - 1e-9 || p[i] > b[2 * i + 1] + 1e-9) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Oblique plane

std::unique_ptr<CPipelineOblic> CPipelineOblic::New(int count) {
  if (count < 1) return nullptr;
  std::unique_ptr<CPipelineOblic> made(new CPipelineOblic());
  for (int i = 0; i < count; ++i) made->m_reslicers.push_back(MakeReslicer());
  return made;
}

CPipelineOblic::~CPipelineOblic() {
  for (vtkImageReslice* r : m_reslicers) r->Delete();
}

bool CPipelineOblic::SetSplitCount(int count) {
  if (count < 1) return false;
  if (count != m_splitCount) {
    m_splitCount = count;
    m_modified = true;
  }
  return true;
}

bool CPipelineOblic::SetSplitSpacing(int spacing) {
  if (spacing < 1) return false;
  if (spacing != m_splitSpacing) {
    m_splitSpacing = spacing;
    m_modified = true;
  }
  return true;
}

// Takes nine values: the image's x axis, its y axis, then the normal. The normal is kept at the
// length given, so Step moves in proportion to it. The centre stays as it was and is put into the
// axes by Reslice.
bool CPipelineOblic::SetResliceGeometry(const double* c) {
  if (m_reslicers.empty()) return false;
  std::copy(c, c + 9, m_cosines);
  for (vtkImageReslice* r : m_reslicers)
    r->SetResliceAxesDirectionCosines(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  std::copy(c + 6, c + 9, m_normal);
  m_modified = true;
  return true;
}

bool CPipelineOblic::CenterOnVolume() {
  if (!m_input) return false;
  double b[6];
  m_input->GetBounds(b);
  // The centre voxel nearest the middle of the volume: a plane along the volume's axes then
  // samples voxel centres (no half-voxel blur, and the reslicer copies instead of blending).
  double origin[3], spacing[3], c[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  for (int i = 0; i < 3; ++i) {
    const double middle = (b[2 * i] + b[2 * i + 1]) / 2;
    // Four voxels of spacing 0.5 from origin 0 span 0 to 1.5; the middle 0.75 is 1.5 voxels in,
    // which rounds to 2 and gives 1.0. An axis without spacing takes the plain middle, avoiding a
    // division by zero.
    c[i] = spacing[i] != 0 ? origin[i] + std::round((middle - origin[i]) / spacing[i]) * spacing[i]
                           : middle;
  }
  SetCentre(c);
  return true;
}

void CPipelineOblic::SetCentre(const double* c) {
  std::copy(c, c + 3, m_centre);
  m_modified = true;
}

void CPipelineOblic::SetOutputGeometry() {
  double diagonal, pixel;
  PlaneSampling(m_input, diagonal, pixel);
  const int side = static_cast<int>(std::floor(diagonal / pixel + 0.5));
  for (vtkImageReslice* r : m_reslicers) {
    r->SetOutputSpacing(pixel, pixel, pixel);
    // A whole number of pixels from the centre, so the centre is a sample.
    r->SetOutputOrigin(-(side / 2) * pixel, -(side / 2) * pixel, 0);
    // The extent is inclusive, so each row has side + 1 pixels. With side 5 the origin is -2
    // pixels and the indices run 0 to 5, which puts index 2 on the centre.
    r->SetOutputExtent(0, side, 0, side, 0, 0);
  }
}

// Only the first reslicer is run, and the centre is written into its axes here, so a caller that
// changes m_centre has to come through this method to see it.
bool CPipelineOblic::Reslice() {
  vtkImageReslice* r = m_reslicers[0];
  r->SetResliceAxesOrigin(m_centre);
  r->Update();
  ++m_resliceRuns;
  m_shown = true;
  return true;
}

bool CPipelineOblic::Update() {
  if (!m_input || m_reslicers.empty()) return false;
  // A change of centre or direction alone skips this block: input, background and output size
  // depend on the volume, not on the plane.
  if (!m_upToDate || m_inputModified) {
    // Outside the volume is air: the input's lowest value, not zero (0 is water in a CT).
    const double background = m_input->GetScalarRange()[0];
    for (vtkImageReslice* r : m_reslicers) {
      r->SetInputData(m_input);
      r->SetBackgroundLevel(background);
    }
    SetOutputGeometry();
  }
  if (!Reslice()) return false;
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

vtkImageData* CPipelineOblic::GetOutput(int index) {
  if (!m_upToDate || m_inputModified || m_modified)
    if (!Update()) return nullptr;
  return index == 0 && m_shown ? m_reslicers[0]->GetOutput() : nullptr;
}

vtkMatrix4x4* CPipelineOblic::GetResliceAxes(int index) {
  return index == 0 && !m_reslicers.empty() ? m_reslicers[0]->GetResliceAxes() : nullptr;
}

// Each axis moves by its own spacing times the normal's component: a normal of (0, 0, 1) with z
// spacing 0.4 moves the centre 0.4 in z. If the new centre would leave the volume, the step is
// refused and the old centre and image stay.
bool CPipelineOblic::Step(int direction) {
  if (!m_upToDate || m_modified)
    if (!Update()) return false;
  if (!m_input) return false;
  double spacing[3], p[3];
  m_input->GetSpacing(spacing);
  for (int i = 0; i < 3; ++i) p[i] = m_centre[i] + direction * m_normal[i] * spacing[i];
  if (!InsideBounds(m_input, p)) return false;
  std::copy(p, p + 3, m_centre);
  return Reslice();
}

// ---------------------------------------------------------------------------------------------
// Oriented planes

std::unique_ptr<CPipelineOriented> CPipelineOriented::New(int count) {
  if (count < 1) return nullptr;
  std::unique_ptr<CPipelineOriented> made(new CPipelineOriented());
  for (int i = 0; i < count; ++i) made->m_reslicers.push_back(MakeReslicer());
  return made;
}

CPipelineOriented::~CPipelineOriented() {
  for (vtkImageReslice* r : m_reslicers) r->Delete();
}

bool CPipelineOriented::SetSplitCount(int count) {
  if (count < 1) return false;
  if (count != m_imageCount) {
    m_imageCount = count;
    m_modified = true;
  }
  return true;
}

bool CPipelineOriented::SetSplitSpacing(int spacing) {
  if (spacing < 1) return false;
  if (spacing != m_splitSpacing) {
    m_splitSpacing = spacing;
    m_modified = true;
  }
  return true;
}

// Without input nothing is computed and a pending plane centre stays pending; Update calls this
// again once there is a volume to measure.
void CPipelineOriented::ComputeSide() {
  if (!m_input) return;
  double diagonal;
  PlaneSampling(m_input, diagonal, m_pixel);
  m_side = static_cast<int>(std::floor(diagonal / m_pixel + 0.5));
  // These images start at the axes' origin, so the plane's centre must be turned into the corner
  // half a diagonal back along both image axes. With diagonal 13, centre (5, 5, 5) and axes along
  // x and y, the corner is (-1.5, -1.5, 5). The flag is cleared so that later calls do not undo
  // steps taken since.
  if (m_originFromCentre) {
    for (int i = 0; i < 3; ++i)
      m_origin[i] = m_planeCentre[i] - diagonal / 2 * m_cosines[i] - diagonal / 2 * m_cosines[3 + i];
    for (vtkImageReslice* r : m_reslicers) r->SetResliceAxesOrigin(m_origin);
    m_originFromCentre = false;
  }
}

bool CPipelineOriented::SetPlaneGeometry(const double* c, const double* centre) {
  if (m_reslicers.empty()) return false;
  std::copy(c, c + 9, m_cosines);
  std::copy(centre, centre + 3, m_planeCentre);
  m_originFromCentre = true;
  for (vtkImageReslice* r : m_reslicers)
    r->SetResliceAxesDirectionCosines(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  const double length = std::sqrt(c[6] * c[6] + c[7] * c[7] + c[8] * c[8]);
  // The projections and MoveTo use the dot product with m_normal as a distance, which requires
  // unit length. A zero vector stays zero instead of dividing by zero.
  for (int i = 0; i < 3; ++i) m_normal[i] = length > 0 ? c[6 + i] / length : 0;
  ComputeSide();
  m_modified = true;
  return true;
}

// Reads 16 values row by row: columns 0 to 2 are the image axes and the normal, column 3 the
// origin. Every reslicer gets its own copy of the matrix, since their origins differ from image to
// image.
bool CPipelineOriented::SetResliceMatrix(const double* m) {
  if (m_reslicers.empty()) return false;
  vtkNew<vtkMatrix4x4> matrix;
  matrix->DeepCopy(m);
  for (vtkImageReslice* r : m_reslicers) {
    if (!r->GetResliceAxes()) {
      vtkNew<vtkMatrix4x4> axes;
      r->SetResliceAxes(axes);
    }
    r->GetResliceAxes()->DeepCopy(matrix);
    r->Modified();
  }
  double length = 0;
  for (int i = 0; i < 3; ++i) length += m[4 * i + 2] * m[4 * i + 2];
  length = std::sqrt(length);
  for (int i = 0; i < 3; ++i) {
    m_normal[i] = length > 0 ? m[4 * i + 2] / length : 0;
    m_origin[i] = m[4 * i + 3];
    m_cosines[i] = m[4 * i];
    m_cosines[3 + i] = m[4 * i + 1];
    m_cosines[6 + i] = m[4 * i + 2];
  }
  // The matrix already carries the corner, so a centre still pending from SetPlaneGeometry must
  // not replace it in ComputeSide.
  m_originFromCentre = false;
  m_modified = true;
  return true;
}

bool CPipelineOriented::GetResliceMatrix(double* m) {
  vtkMatrix4x4* axes = m_shown.empty() ? (m_reslicers.empty() ? nullptr : m_reslicers[0]->GetResliceAxes())
                                       : m_shown[static_cast<size_t>(HalfCount())]->GetResliceAxes();
  if (!axes) return false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[4 * r + c] = axes->GetElement(r, c);
  // The centre image's plane passes through the origin.
  for (int i = 0; i < 3; ++i) m[4 * i + 3] = m_origin[i];
  return true;
}

bool CPipelineOriented::ApplyTransform(vtkTransform* transform) {
  if (!transform || m_reslicers.empty() || !m_reslicers[0]->GetResliceAxes()) return false;
  transform->Update();
  double origin[3];
  transform->TransformPoint(m_origin, origin);
  vtkNew<vtkMatrix4x4> result;
  vtkMatrix4x4::Multiply4x4(transform->GetMatrix(), m_reslicers[0]->GetResliceAxes(), result);
  // After stepping, the first reslicer may hold any image of the row, so its translation cannot
  // stand for the plane. The product supplies the rotated axes, and the transformed m_origin
  // replaces its last column.
  for (int i = 0; i < 3; ++i) result->SetElement(i, 3, origin[i]);
  double m[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[4 * r + c] = result->GetElement(r, c);
  SetResliceMatrix(m);
  return m_input ? Update() : true;
}

// Removes the signed distance d to the plane through m_origin. With normal (0, 0, 1) and origin z
// 10, a point at z 13 has d = 3 and lands at z 10, its x and y kept.
void CPipelineOriented::ProjectOnPlane(const double* p, double* out) const {
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (p[i] - m_origin[i]) * m_normal[i];
  for (int i = 0; i < 3; ++i) out[i] = p[i] - d * m_normal[i];
}

// Gives the origin moved by a number of steps without changing m_origin. One step is a voxel
// spacing on each axis, weighted by the normal: 3 steps along z at spacing 0.5 move 1.5. Without
// input the spacing counts as 1.
void CPipelineOriented::StepPoint(double steps, double* out) const {
  double spacing[3] = {1, 1, 1};
  if (m_input) m_input->GetSpacing(spacing);
  for (int i = 0; i < 3; ++i) out[i] = m_origin[i] + steps * m_normal[i] * spacing[i];
}

bool CPipelineOriented::ProjectOnNeighbourPlane(bool up, const double* p, double* out) {
  if (!m_input) return false;
  if ((!m_upToDate || m_modified || m_inputModified) && !Update()) return false;
  double planePoint[3];
  StepPoint(up ? 1 : -1, planePoint);
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (p[i] - planePoint[i]) * m_normal[i];
  for (int i = 0; i < 3; ++i) out[i] = p[i] - d * m_normal[i];
  return true;
}

// Signed distance along the normal from the middle of the volume to the plane of image `index`,
// where 0 is the centre image. The result is also 0 without input, after a failed update or for an
// index outside the row.
double CPipelineOriented::GetPlaneOffset(int index) {
  if (!m_input) return 0;
  if ((!m_upToDate || m_modified || m_inputModified) && !Update()) return 0;
  const int k = index + HalfCount();
  if (k < 0 || k >= static_cast<int>(m_shownOffsets.size())) return 0;
  double point[3], b[6];
  StepPoint(m_shownOffsets[static_cast<size_t>(k)], point);
  m_input->GetBounds(b);
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (point[i] - (b[2 * i] + b[2 * i + 1]) / 2) * m_normal[i];
  return d;
}

void CPipelineOriented::SetOutputGeometry(vtkImageReslice* r) {
  r->SetOutputSpacing(m_pixel, m_pixel, m_pixel);
  r->SetOutputOrigin(0, 0, 0);
  r->SetOutputExtent(0, m_side, 0, m_side, 0, 0);
}

// Steps count from the current m_origin, which stays put, so callers that move the origin must cut
// before they move it or allow for the shift.
bool CPipelineOriented::ResliceAtOffset(vtkImageReslice* r, int steps) {
  double p[3];
  StepPoint(steps, p);
  r->SetResliceAxesOrigin(p);
  r->Update();
  ++m_resliceRuns;
  return true;
}

bool CPipelineOriented::FullReslice() {
  if (!m_input || m_imageCount < 1 || m_reslicers.empty()) return false;
  m_shown.clear();
  m_shownOffsets.clear();
  const int h = HalfCount();
  const int ring = static_cast<int>(m_reslicers.size());
  for (int k = 0; k < m_imageCount; ++k) {
    vtkImageReslice* r = m_reslicers[static_cast<size_t>(k % ring)];
    // Entry HalfCount() gets offset 0 and is the centre image. With three images, HalfCount() 1
    // and spacing 2, the offsets are -2, 0 and 2. The lists stay ordered from lowest to highest,
    // which NextSlice and PreviousSlice depend on.
    const int steps = (k - h) * m_splitSpacing;
    ResliceAtOffset(r, steps);
    m_shown.push_back(r);
    m_shownOffsets.push_back(steps);
  }
  return true;
}

// Cuts every image of the row even if nothing has changed, so the getters test the flags before
// calling it.
bool CPipelineOriented::Update() {
  if (!m_input || m_reslicers.empty()) return false;
  if (!m_upToDate || m_inputModified) {
    ComputeSide();
    const double background = m_input->GetScalarRange()[0];
    for (vtkImageReslice* r : m_reslicers) {
      r->SetInputData(m_input);
      r->SetBackgroundLevel(background);
      SetOutputGeometry(r);
    }
  }
  if (!FullReslice()) return false;
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

// Index 0 is the centre image, negative indices lie below it along the normal. The image belongs
// to its reslicer and is overwritten when that reslicer cuts again.
vtkImageData* CPipelineOriented::GetOutput(int index) {
  if (!m_upToDate || m_inputModified || m_modified)
    if (!Update()) return nullptr;
  const int k = index + HalfCount();
  if (k < 0 || k >= static_cast<int>(m_shown.size())) return nullptr;
  return m_shown[static_cast<size_t>(k)]->GetOutput();
}

vtkMatrix4x4* CPipelineOriented::GetResliceAxes(int index) {
  if (!m_upToDate || m_inputModified || m_modified)
    if (!Update()) return nullptr;
  const int k = index + HalfCount();
  if (k < 0 || k >= static_cast<int>(m_shown.size())) return nullptr;
  return m_shown[static_cast<size_t>(k)]->GetResliceAxes();
}

// Only the distance of `p` along the normal counts; sideways parts are dropped so that the images
// do not shift within their plane. The whole row is then cut again.
bool CPipelineOriented::MoveTo(const double* p) {
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (p[i] - m_origin[i]) * m_normal[i];
  for (int i = 0; i < 3; ++i) m_origin[i] += d * m_normal[i];
  return FullReslice();
}

bool CPipelineOriented::NextSlice() {
  if ((!m_upToDate || m_modified || m_inputModified) && !Update()) return false;
  double p[3];
  StepPoint(1, p);
  // Images can be reused only when neighbours are one step apart. With wider spacing a single step
  // puts every plane between the old ones, so all are cut anew.
  if (m_splitSpacing != 1 || m_shown.empty()) return MoveTo(p);
  // The lowest image leaves the window and is resliced one step above the top one.
  vtkImageReslice* r = m_shown.front();
  const int top = m_shownOffsets.back() + 1;
  ResliceAtOffset(r, top);
  m_shown.pop_front();
  m_shownOffsets.pop_front();
  m_shown.push_back(r);
  m_shownOffsets.push_back(top);
  std::copy(p, p + 3, m_origin);
  // Offsets are relative to the origin, which has just moved up one step. From -1, 0, 1 the lowest
  // image is cut again at 2, giving 0, 1, 2, and this turns them back into -1, 0, 1 at the cost of
  // one cut.
  for (int& o : m_shownOffsets) o -= 1;
  return true;
}

bool CPipelineOriented::PreviousSlice() {
  if ((!m_upToDate || m_modified || m_inputModified) && !Update()) return false;
  double p[3];
  StepPoint(-1, p);
  if (m_splitSpacing != 1 || m_shown.empty()) return MoveTo(p);
  vtkImageReslice* r = m_shown.back();
  const int bottom = m_shownOffsets.front() - 1;
  // Mirrors NextSlice: from -1, 0, 1 the top image is cut again at -2 while m_origin still holds
  // the old plane, then the offsets -2, -1, 0 are raised by one.
  ResliceAtOffset(r, bottom);
  m_shown.pop_back();
  m_shownOffsets.pop_back();
  m_shown.push_front(r);
  m_shownOffsets.push_front(bottom);
  std::copy(p, p + 3, m_origin);
  for (int& o : m_shownOffsets) o += 1;
  return true;
}

// Made on first use and owned here. Its input is set only at creation, so the methods that use the
// slab pass the current input again.
CPipelineThickSlabOrtho* CPipelineOriented::GetThickSlab() {
  if (!m_input) return nullptr;
  if (!m_thickSlab) {
    m_thickSlab = CPipelineThickSlabOrtho::New();
    if (!m_thickSlab) return nullptr;
    m_thickSlab->SetVisuManager(m_visuManager);
    m_thickSlab->SetInputData(m_input);
  }
  return m_thickSlab.get();
}

vtkImageData* CPipelineOriented::GetThickSlabOutput(int thickness) {
  CPipelineThickSlabOrtho* slab = GetThickSlab();
  if (!slab) return nullptr;
  // Asking for the centre image first brings the row up to date, so the axes handed to the slab
  // below belong to the current plane. The slab copies that image's geometry, and fewer than 3
  // samples return the plain image itself.
  vtkImageData* centre = GetOutput(0);
  if (!centre) return nullptr;
  slab->SetInputData(m_input);
  const int samples = SlabSampleCount(thickness);
  if (samples < 3) return centre;
  slab->SetSlabAxes(GetResliceAxes(0));
  slab->SetSlabThickness(static_cast<unsigned>(samples));
  slab->SetOutputGeometry(centre);
  return slab->GetOutput(0);
}

// Prepares the sections that GetSliceOutput cuts and returns how many there are; 0 means no input
// or no slab could be made. A step of zero or less gives a single section at the start.
int CPipelineOriented::SetSliceLine(const double* p, const double* q, double step,
                                    const double* spacingIn, double thickness) {
  if (!m_input) return 0;
  // Each end becomes the point of the normal through the plane's centre that lies in the end's
  // slice, so that every cross-section is centred like the view's own.
  auto project = [&](const double* x, double* out) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (x[i] - m_origin[i]) * m_normal[i];
    for (int i = 0; i < 3; ++i) out[i] = m_origin[i] + d * m_normal[i];
  };
  project(p, m_lineStart);
  project(q, m_lineEnd);
  double D[3], dot = 0;
  for (int i = 0; i < 3; ++i) {
    D[i] = m_lineEnd[i] - m_lineStart[i];
    dot += D[i] * m_normal[i];
  }
  // Sections advance along +m_normal from the start, so the normal must point towards the end of
  // the line.
  if (dot <= 0)
    for (double& n : m_normal) n = -n;
  double s[3];
  for (int i = 0; i < 3; ++i) s[i] = spacingIn[i] <= 0 ? 1.0 : spacingIn[i];
  int count;
  if (step <= 0) {
    m_sliceStep[0] = m_sliceStep[1] = m_sliceStep[2] = 0;
    count = 1;
  } else {
    // The length below multiplies the line by the spacing, so the step is divided by it to match.
    // At spacing 0.5 a step of 2 moves 4 units along the line; a line of 8 units measures 4 and
    // gets 4 / 2 + 1 = 3 sections.
    for (int i = 0; i < 3; ++i) m_sliceStep[i] = step / s[i];
    const double length = std::sqrt((s[0] * D[0]) * (s[0] * D[0]) + (s[1] * D[1]) * (s[1] * D[1]) +
                                    (s[2] * D[2]) * (s[2] * D[2]));
    // A length of whole steps that rounding left a hair short still ends on its last section.
    count = length == 0 ? 1 : static_cast<int>(std::floor(length / step + 1e-9)) + 1;
  }
  m_slabThickness = 1;
  if (thickness > 0) {
    m_slabThickness = SlabSampleCount(static_cast<int>(std::floor(thickness / s[0])));
    if (m_slabThickness >= 3 && !GetThickSlab()) {
      count = 0;
      m_slabThickness = 1;
    }
  }
  return count;
}

// Needs SetSliceLine first, for the start point and step. It sets input and size itself, so it
// works without a prior Update, and takes the directions from the first reslicer's axes.
vtkImageData* CPipelineOriented::GetSliceOutput(int index) {
  if (!m_input || m_reslicers.empty()) return nullptr;
  const unsigned i = static_cast<uint16_t>(index);
  ComputeSide();
  vtkImageReslice* r = m_reslicers[0];
  r->SetInputData(m_input);
  SetOutputGeometry(r);
  r->SetResliceAxesOrigin(m_lineStart[0] + i * m_normal[0] * m_sliceStep[0],
                          m_lineStart[1] + i * m_normal[1] * m_sliceStep[1],
                          m_lineStart[2] + i * m_normal[2] * m_sliceStep[2]);
  r->Update();
  if (m_slabThickness < 2) return r->GetOutput();
  CPipelineThickSlabOrtho* slab = GetThickSlab();
  if (!slab) return nullptr;
  slab->SetInputData(m_input);
  slab->SetSlabAxes(r->GetResliceAxes());
  slab->SetSlabThickness(static_cast<unsigned>(m_slabThickness));
  slab->SetOutputGeometry(r->GetOutput());
  return slab->GetOutput(0);
}

// These are the axes GetSliceOutput moves, so they describe the section cut last and change with
// the next one.
vtkMatrix4x4* CPipelineOriented::GetSliceAxes() {
  return m_reslicers.empty() ? nullptr : m_reslicers[0]->GetResliceAxes();
}

// Takes over the other pipeline's plane as a matrix, with the centre image's origin. It fails if
// the other is of a different type or has no axes yet.
bool CPipelineOriented::CopyFrom(CPipelineData* other) {
  if (!CPipelineData::CopyFrom(other)) return false;
  auto* source = dynamic_cast<CPipelineOriented*>(other);
  if (!source) return false;
  double m[16];
  if (!source->GetResliceMatrix(m)) return false;
  return SetResliceMatrix(m);
}
