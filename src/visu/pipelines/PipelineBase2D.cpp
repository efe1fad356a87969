/*
 * Cuts 2D images out of a volume with a ring of vtkImageReslice objects and keeps a window of
 * neighbouring slices around a centre slice. The setters for geometry and split only record values
 * and mark the state modified; GetOutput runs Update when something is stale, and Update reslices
 * the whole window. The window is two parallel queues, reslicers and their slice numbers, ordered
 * from lowest to highest slice, so both must change together. Single steps recycle one reslicer
 * instead of redoing the window. Cross-sections along a line take a separate path: SetSliceLine
 * fixes start, step and thickness, then GetSliceOutput produces one section per call.
 */
#include "visu/pipelines/PipelineBase2D.h"

#include <cmath>
#include <cstdlib>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>

#include "visu/pipelines/ThickSlab.h"

namespace {

int DominantAxis(const double* v) {
  const double x = std::fabs(v[0]), y = std::fabs(v[1]), z = std::fabs(v[2]);
  if (x > y && x > z) return 0;
  if (y > x && y > z) return 1;
  return 2;
}

}  // namespace

std::unique_ptr<CPipelineBase2D> CPipelineBase2D::New(int count) {
  std::unique_ptr<CPipelineBase2D> made(new CPipelineBase2D());
  if (!made->CreateReslicers(count)) return nullptr;
  return made;
}

// The ring holds the owning references; the window queue only borrows the same pointers and must
// not delete them.
CPipelineBase2D::~CPipelineBase2D() {
  for (vtkImageReslice* r : m_reslicers)
    if (r) r->Delete();
}

bool CPipelineBase2D::CreateReslicers(int count) {
  // The upper bound exists because the count is stored in 16 bits.
  if (count < 1 || count > 0xFFFF) return false;
  for (vtkImageReslice* r : m_reslicers)
    if (r) r->Delete();
  m_reslicers.assign(static_cast<size_t>(count), nullptr);
  m_reslicerCount = static_cast<uint16_t>(count);
  // The middle of the ring, the lower one for even counts: 5 gives 2, 4 gives 1. HalfCount rounds
  // the same way, so the centre image lands on this reslicer.
  m_centreReslicer = static_cast<uint16_t>(count % 2 ? count / 2 : count / 2 - 1);
  for (auto& r : m_reslicers) {
    r = vtkImageReslice::New();
    if (!r) return false;
    r->SetInterpolationMode(VTK_RESLICE_LINEAR);
    r->SetOutputDimensionality(2);
  }
  // The queues point at reslicers deleted above, so they have to be emptied with them.
  m_shown.clear();
  m_shownSlices.clear();
  return true;
}

bool CPipelineBase2D::SetSplitCount(int count) {
  // An unchanged value returns before the modified flag is set, which spares a full reslice.
  if (count == m_splitCount) return true;
  if (count < 1) return false;
  m_splitCount = count;
  m_modified = true;
  return true;
}

bool CPipelineBase2D::SetSplitSpacing(int spacing) {
  if (spacing == m_splitSpacing) return true;
  if (spacing < 1) return false;
  m_splitSpacing = spacing;
  m_modified = true;
  return true;
}

bool CPipelineBase2D::SetResliceGeometry(const double* c) {
  if (m_reslicers.empty() || !m_reslicers[0]) return false;
  for (vtkImageReslice* r : m_reslicers)
    if (r) r->SetResliceAxesDirectionCosines(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  // The third cosine triple is the slice normal. Its absolute values are kept so that positions
  // rise with the slice number whichever way the view faces: (0, 0, -1) is stored as (0, 0, 1).
  for (int i = 0; i < 3; ++i) m_normal[i] = std::fabs(c[6 + i]);
  m_axis = DominantAxis(c + 6);
  m_modified = true;
  return true;
}

bool CPipelineBase2D::GetResliceGeometry(double* c) const {
  if (m_reslicers.empty() || !m_reslicers[0]) return false;
  m_reslicers[0]->GetResliceAxesDirectionCosines(c);
  return true;
}

bool CPipelineBase2D::CopyFrom(CPipelineData* other) {
  if (!CPipelineData::CopyFrom(other)) return false;
  auto* source = dynamic_cast<CPipelineBase2D*>(other);
  if (!source) return false;
  double c[9];
  if (!source->GetResliceGeometry(c)) return false;
  return SetResliceGeometry(c);
}

// Number of images below the centre: 5 images give 2, and 4 give 1, leaving two above. It depends
// on m_imageCount, so Update must set that first.
int CPipelineBase2D::HalfCount() const {
  return m_imageCount % 2 ? m_imageCount / 2 : m_imageCount / 2 - 1;
}

bool CPipelineBase2D::SliceInExtent(int slice) const {
  return slice >= m_extent[2 * m_axis] && slice <= m_extent[2 * m_axis + 1];
}

bool CPipelineBase2D::ConnectInput() {
  if (!m_input) return false;
  for (vtkImageReslice* r : m_reslicers) r->SetInputData(m_input);
  return true;
}

bool CPipelineBase2D::Update() {
  if (!m_input) return false;
  if (!m_upToDate || m_inputModified) ConnectInput();
  // Refresh the extent from the input in case it changed in place.
  SetInputData(m_input);
  // Extents include both ends, hence the added one: 0 to 99 is 100 slices. A split of 9 over a
  // volume 5 slices deep is cut to 5 images.
  const int slices = std::abs(m_extent[2 * m_axis + 1] - m_extent[2 * m_axis]) + 1;
  m_imageCount = std::min(m_splitCount, slices);
  if (!FullReslice()) return false;
  // The flags are cleared only after a successful reslice, so a failed update is tried again on
  // the next request.
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

// Moves the reslicer along the normal by whole slices and executes it. With a z normal, origin -50
// and spacing 2, slice 10 lies at z = -30. A slice outside the extent leaves the reslicer with its
// previous position and image.
bool CPipelineBase2D::ResliceAt(vtkImageReslice* reslicer, int slice) {
  if (!m_input || !reslicer || !SliceInExtent(slice)) return false;
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  reslicer->SetResliceAxesOrigin(origin[0] + slice * m_normal[0] * spacing[0],
                                 origin[1] + slice * m_normal[1] * spacing[1],
                                 origin[2] + slice * m_normal[2] * spacing[2]);
  reslicer->Update();
  ++m_resliceRuns;
  return true;
}

bool CPipelineBase2D::FullReslice() {
  if (!m_input || m_imageCount < 1) return false;
  const int h = HalfCount();
  m_lastStepUp = true;
  m_edgeReslicer = m_centreReslicer - h - 1;
  m_shown.clear();
  m_shownSlices.clear();
  // Centre 50 with four images spaced 3 apart starts at 47 and ends before 59, giving slices 47,
  // 50, 53 and 56.
  const int first = m_centreSlice - h * m_splitSpacing;
  const int end = first + m_imageCount * m_splitSpacing;
  for (int s = first; s < end; s += m_splitSpacing) {
    ++m_edgeReslicer;
    // Ring indices wrap so that a split larger than the ring still has a reslicer per image.
    const int ring = ((m_edgeReslicer % m_reslicerCount) + m_reslicerCount) % m_reslicerCount;
    vtkImageReslice* r = m_reslicers[static_cast<size_t>(ring)];
    // The result is not checked because a slice outside the volume must still take its place in
    // the queues; otherwise the offset from the centre would no longer find the right image.
    // GetOutput returns null for such a place.
    ResliceAt(r, s);
    m_shown.push_back(r);
    m_shownSlices.push_back(s);
  }
  return static_cast<int>(m_shown.size()) == m_imageCount;
}

// Returns the centre in force afterwards, so a caller recognises a refused move by comparing.
// Force skips the single-step shortcuts; NextSlice and PreviousSlice pass it when they fall back
// to this method, since otherwise the calls would recurse.
int CPipelineBase2D::SetCentreSlice(int slice, bool force) {
  if (!SliceInExtent(slice)) return m_centreSlice;
  if (slice == m_centreSlice && !force) return m_centreSlice;
  if (!force && slice == m_centreSlice + 1) {
    NextSlice();
    return m_centreSlice;
  }
  if (!force && slice == m_centreSlice - 1) {
    PreviousSlice();
    return m_centreSlice;
  }
  m_centreSlice = slice;
  // With stale settings only the number is recorded, and the next Update reslices around it.
  if (m_upToDate && !m_modified && !m_inputModified)
    FullReslice();
  return m_centreSlice;
}

bool CPipelineBase2D::NextSlice() {
  if (!m_upToDate || m_modified) return Update();
  const int top = m_centreSlice + m_imageCount / 2 + 1;
  // Recycling works only for adjacent slices and while the new top image exists. Otherwise the
  // whole window is resliced, so the centre can still advance to the last slice while the images
  // above it run out. The result then tells whether the centre moved.
  if (m_splitSpacing != 1 || top > m_extent[2 * m_axis + 1] || m_shown.empty()) {
    const int before = m_centreSlice;
    return SetCentreSlice(m_centreSlice + 1, true) != before;
  }
  // The lowest image leaves the window and is resliced as the new top image.
  const int newTop = m_shownSlices.back() + 1;
  vtkImageReslice* r = m_shown.front();
  // Reslicing comes before any bookkeeping, so a failure leaves centre and queues as they were.
  // For a window of 48 to 52, the reslicer of 48 now produces 53 and the other four images stay
  // untouched.
  if (!ResliceAt(r, newTop)) return false;
  m_lastStepUp = true;
  ++m_centreSlice;
  m_shown.pop_front();
  m_shownSlices.pop_front();
  m_shown.push_back(r);
  m_shownSlices.push_back(newTop);
  return true;
}

bool CPipelineBase2D::PreviousSlice() {
  if (!m_upToDate || m_modified) return Update();
  const int newBottom = m_shownSlices.empty() ? m_centreSlice - 1 : m_shownSlices.front() - 1;
  if (m_splitSpacing != 1 || newBottom < m_extent[2 * m_axis] || m_shown.empty()) {
    const int before = m_centreSlice;
    return SetCentreSlice(m_centreSlice - 1, true) != before;
  }
  // The mirror of NextSlice: the highest image gives up its reslicer, which moves to the front as
  // the new lowest.
  vtkImageReslice* r = m_shown.back();
  if (!ResliceAt(r, newBottom)) return false;
  m_lastStepUp = false;
  --m_centreSlice;
  m_shown.pop_back();
  m_shownSlices.pop_back();
  m_shown.push_front(r);
  m_shownSlices.push_front(newBottom);
  return true;
}

int CPipelineBase2D::GetMiddleSlice() const {
  // An even number of slices yields the lower middle: 0 to 99 gives 49.
  return (m_extent[2 * m_axis] + m_extent[2 * m_axis + 1]) >> 1;
}

// Moves only the axes of the centre image's reslicer. Nothing is executed here, and the centre
// slice number and the queues keep their values.
bool CPipelineBase2D::SetSlicePosition(int index) {
  if (!m_input || m_reslicers.empty()) return false;
  SetInputData(m_input);
  if (!SliceInExtent(index)) return false;
  vtkImageReslice* r = m_shown.empty() ? m_reslicers[m_centreReslicer] : m_shown[HalfCount()];
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  r->SetResliceAxesOrigin(origin[0] + index * m_normal[0] * spacing[0],
                          origin[1] + index * m_normal[1] * spacing[1],
                          origin[2] + index * m_normal[2] * spacing[2]);
  r->Modified();
  return true;
}

vtkImageData* CPipelineBase2D::GetOutput(int index) {
  if (!m_upToDate || m_inputModified || m_modified)
    if (!Update()) return nullptr;
  // The index counts from the centre, so four images accept -1 to 2.
  const int k = index + HalfCount();
  if (k < 0 || k >= m_imageCount || k >= static_cast<int>(m_shown.size())) return nullptr;
  // A reslicer standing for a slice outside the volume still holds an older image, which must not
  // be handed out.
  if (!SliceInExtent(m_centreSlice + index * m_splitSpacing)) return nullptr;
  return m_shown[static_cast<size_t>(k)]->GetOutput();
}

// Unlike GetOutput this does not update, so it returns null until a window has been resliced.
vtkMatrix4x4* CPipelineBase2D::GetResliceAxes(int index) {
  if (m_shown.empty()) return nullptr;
  const int k = index + HalfCount();
  if (k < 0 || k >= static_cast<int>(m_shown.size())) return nullptr;
  return m_shown[static_cast<size_t>(k)]->GetResliceAxes();
}

CPipelineThickSlabOrtho* CPipelineBase2D::GetThickSlab() {
  if (!m_input) return nullptr;
  // Created on first use and kept. The input is passed on only at creation, which is why callers
  // set it again before asking for output.
  if (!m_thickSlab) {
    m_thickSlab = CPipelineThickSlabOrtho::New();
    if (!m_thickSlab) return nullptr;
    m_thickSlab->SetVisuManager(m_visuManager);
    m_thickSlab->SetInputData(m_input);
  }
  return m_thickSlab.get();
}

vtkImageData* CPipelineBase2D::GetThickSlabOutput(int thickness) {
  CPipelineThickSlabOrtho* slab = GetThickSlab();
  if (!slab) return nullptr;
  if (m_inputModified) slab->SetInputData(m_input);
  // Must run before the axes are read, because it may rebuild the window and so change which
  // reslicer is the centre one.
  vtkImageData* centre = GetOutput(0);
  if (!centre) return nullptr;
  slab->SetInputData(m_input);
  slab->SetSlabAxes(GetResliceAxes(0));
  // The slab takes odd counts of 3 or more: an even request is lowered as the slicing tool
  // lowers it, and one that leaves no slab shows the thin slice.
  const int samples = SlabSampleCount(thickness);
  if (samples < 3) return centre;
  slab->SetSlabThickness(static_cast<unsigned>(samples));
  slab->SetOutputGeometry(centre);
  return slab->GetOutput(0);
}

// Returns how many sections GetSliceOutput can be asked for, or 0 without an input or when a
// needed slab cannot be made.
int CPipelineBase2D::SetSliceLine(const double* p, const double* q, double step,
                                  const double* spacingIn, double thickness) {
  if (!m_input) return 0;
  double origin[3];
  m_input->GetOrigin(origin);
  // Each end becomes the point of the input's normal line through the origin that lies in the
  // end's slice: the cross-sections are placed exactly like the view's own slices.
  auto project = [&](const double* x, double* out) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (x[i] - origin[i]) * m_normal[i];
    for (int i = 0; i < 3; ++i) out[i] = origin[i] + d * m_normal[i];
  };
  project(p, m_lineStart);
  project(q, m_lineEnd);
  double D[3], dot = 0;
  for (int i = 0; i < 3; ++i) {
    D[i] = m_lineEnd[i] - m_lineStart[i];
    dot += D[i] * m_normal[i];
  }
  // Turns the normal to point from the first end to the second, so that rising section indices
  // walk towards the line's end.
  if (dot <= 0)
    for (double& n : m_normal) n = -n;
  double s[3];
  // Spacings of zero or less count as 1, since they are divided by below.
  for (int i = 0; i < 3; ++i) s[i] = spacingIn[i] <= 0 ? 1.0 : spacingIn[i];
  int count;
  if (step <= 0) {
    m_sliceStep[0] = m_sliceStep[1] = m_sliceStep[2] = 0;
    count = 1;
  } else {
    for (int i = 0; i < 3; ++i) m_sliceStep[i] = step / s[i];
    // The difference is scaled by the spacing, matching the step that was divided by it. Along z
    // with spacing 1.5, difference 12 and step 3, the length is 18 and the count 7; each section
    // advances 2, so the seventh sits at 12, the end.
    const double length = std::sqrt((s[0] * D[0]) * (s[0] * D[0]) + (s[1] * D[1]) * (s[1] * D[1]) +
                                    (s[2] * D[2]) * (s[2] * D[2]));
    // A length of whole steps that rounding left a hair short still ends on its last section.
    count = length == 0 ? 1 : static_cast<int>(std::floor(length / step + 1e-9)) + 1;
  }
  if (thickness > 0) {
    // The thickness is converted to whole samples using the first spacing: 7 at spacing 1.5 is
    // floored to 4 before SlabSampleCount adjusts it.
    m_slabThickness = SlabSampleCount(static_cast<int>(std::floor(thickness / s[0])));
    if (m_slabThickness >= 3 && !GetThickSlab()) {
      count = 0;
      m_slabThickness = 1;
    }
  } else {
    m_slabThickness = 1;
  }
  return count;
}

// Every section comes from the first reslicer, so a thin section's image is overwritten by the
// next call and must be copied to be kept. The index is not checked against the count from
// SetSliceLine.
vtkImageData* CPipelineBase2D::GetSliceOutput(int index) {
  if (!m_input || m_reslicers.empty()) return nullptr;
  const unsigned i = static_cast<uint16_t>(index);
  vtkImageReslice* r = m_reslicers[0];
  // Connected once: a new connection per slice would make the reslicer set itself up again.
  if (r->GetInput() != m_input) r->SetInputData(m_input);
  r->SetResliceAxesOrigin(m_lineStart[0] + i * m_normal[0] * m_sliceStep[0],
                          m_lineStart[1] + i * m_normal[1] * m_sliceStep[1],
                          m_lineStart[2] + i * m_normal[2] * m_sliceStep[2]);
  r->Update();
  if (m_slabThickness < 2) return r->GetOutput();
  CPipelineThickSlabOrtho* slab = GetThickSlab();
  if (!slab) return nullptr;
  slab->SetInputData(m_input);
  // The slab takes its position from the axes just set, so the origin must be moved first.
  slab->SetSlabAxes(r->GetResliceAxes());
  slab->SetSlabThickness(static_cast<unsigned>(m_slabThickness));
  slab->SetOutputGeometry(r->GetOutput());
  return slab->GetOutput(0);
}

// These axes follow the first reslicer, so read them after GetSliceOutput for the section
// concerned.
vtkMatrix4x4* CPipelineBase2D::GetSliceAxes() {
  return m_reslicers.empty() ? nullptr : m_reslicers[0]->GetResliceAxes();
}
