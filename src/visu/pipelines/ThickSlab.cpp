/*
 * Turns a slab of voxels into one image of mean values, either across a plane or across a curve.
 * Setters record their input and mark the held image stale; GetOutput returns that image while
 * nothing changed and otherwise runs an update. Both updates give the mapper the volume in voxel
 * units with a grey ramp over its scalar range, cast it, and map the fixed-point result back to
 * scalar values. The curved pipeline can also have its image made by the curved image builder, and
 * both ways share the output, the voxel curves and the stale flags.
 */
#include "visu/pipelines/ThickSlab.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <vtkColorTransferFunction.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include "visu/pipelines/PipelineCurved.h"
#include "vtkext/CurvedImageBuilder.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/RayCastMapperOrtho.h"
#include "vtkext/RayCastMapperPano.h"

namespace {

// A grey ramp over [low, high] as colour and opacity of component 0. The property keeps the
// toolkit's nearest-neighbour interpolation, which the slab averaging requires.
void SetGreyRamp(vtkVolume* volume, CSlabRayCastMapper* mapper, double low, double high,
                 double sampleDistance) {
  // Colour and opacity follow the same line, so a value's place in the range is both its
  // brightness and its weight: with a range of -1000 to 3000, the value 1000 becomes 0.5. MapBack
  // inverts this line and must get the same low and high.
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(low, 0, 0, 0);
  colour->AddRGBPoint(high, 1, 1, 1);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(low, 0);
  opacity->AddPoint(high, 1);
  vtkNew<vtkVolumeProperty> property;
  property->SetColor(0, colour);
  property->SetScalarOpacity(0, opacity);
  // Samples one sample distance apart keep the ramp's opacity as their weight (no correction
  // of the opacity for the distance).
  property->SetScalarOpacityUnitDistance(0, sampleDistance);
  volume->SetMapper(mapper);
  volume->SetProperty(property);
}

// The input's voxels seen with origin 0 and unit spacing (sharing its scalars): the mapper then
// works on voxel coordinates that this code computes exactly, so that planes through the first or
// last voxels are not lost to rounding at the volume's edges.
void MakeVoxelView(vtkImageData*& voxels, vtkImageData* input) {
  // The view is made once and refilled later. Origin and spacing are changed on the view alone, so
  // the input keeps its own geometry while both share one scalar array.
  if (!voxels) voxels = vtkImageData::New();
  voxels->ShallowCopy(input);
  voxels->SetOrigin(0, 0, 0);
  voxels->SetSpacing(1, 1, 1);
}

// A new output of the input's scalar type and component count, or the held one when it fits.
void ReplaceOutput(vtkImageData*& output, vtkImageData* input, int width, int height) {
  // Size, scalar type and component count must all match for the held image to be reused.
  // Otherwise it is released, so a caller that keeps an earlier GetOutput pointer across an update
  // needs its own reference.
  if (output) {
    int dims[3];
    output->GetDimensions(dims);
    if (dims[0] == width && dims[1] == height && output->GetScalarType() == input->GetScalarType() &&
        output->GetNumberOfScalarComponents() == input->GetNumberOfScalarComponents() &&
        output->GetScalarPointer())
      return;
    output->Delete();
  }
  output = vtkImageData::New();
  output->SetDimensions(width, height, 1);
  output->AllocateScalars(input->GetScalarType(), input->GetNumberOfScalarComponents());
}

// Inverts the grey ramp: a pixel has four 16-bit channels, the first is read, and 0 to 32767 is
// spread over low to high. With a range of -1000 to 3000, pixel 16384 gives about 1000.06, stored
// as 1000 in an integer type. Every component of the output pixel gets the same value.
template <typename T>
void MapBack(const unsigned short* image, int memoryWidth, int width, int height, double low,
             double high, T* out, int components) {
  const double scale = (high - low) / 32767.0;
  const bool integral = std::numeric_limits<T>::is_integer;
  for (int y = 0; y < height; ++y) {
    // Rows of the ray-cast image are its memory width apart, not the image width.
    const unsigned short* pixel = image + static_cast<size_t>(y) * memoryWidth * 4;
    T* row = out + static_cast<size_t>(y) * width * components;
    for (int x = 0; x < width; ++x, pixel += 4) {
      double v = low + std::min<unsigned short>(pixel[0], 32767) * scale;
      // Adding a half and taking the floor rounds negative values properly too: -3.7 becomes -4,
      // where a plain cast would cut it to -3.
      if (integral) v = std::floor(v + 0.5);
      // Holding the value within the input's own range also keeps the cast to T from overflowing.
      v = std::clamp(v, low, high);
      for (int c = 0; c < components; ++c) row[static_cast<size_t>(x) * components + c] = static_cast<T>(v);
    }
  }
}

}  // namespace

namespace thickslab {

void CopyCastImage(CSlabRayCastMapper* mapper, int width, int height, double low, double high,
                   vtkImageData* output) {
  vtkFixedPointRayCastImage* cast = mapper ? mapper->GetRayCastImage() : nullptr;
  if (!cast || !output || !cast->GetImage()) return;
  int memory[2], inUse[2];
  // The memory size gives the distance between rows in the buffer; the in-use size bounds the
  // pixels that belong to this cast.
  cast->GetImageMemorySize(memory);
  cast->GetImageInUseSize(inUse);
  width = std::min(width, inUse[0]);
  height = std::min(height, inUse[1]);
  int dims[3];
  output->GetDimensions(dims);
  width = std::min(width, dims[0]);
  height = std::min(height, dims[1]);
  const int components = output->GetNumberOfScalarComponents();
  // The output may be larger than what was cast (a cast refused by the mapper): clear first.
  std::memset(output->GetScalarPointer(), 0,
              static_cast<size_t>(output->GetNumberOfPoints()) * components *
                  output->GetScalarSize());
  switch (output->GetScalarType()) {
    vtkTemplateMacro(MapBack<VTK_TT>(cast->GetImage(), memory[0], width, height, low, high,
                                     static_cast<VTK_TT*>(output->GetScalarPointer()), components));
  }
  // Pixels the cast did not reach (outside the volume) show the lowest value: air.
  if (width < dims[0] || height < dims[1]) {
    for (int y = 0; y < dims[1]; ++y)
      for (int x = (y < height ? width : 0); x < dims[0]; ++x)
        for (int c = 0; c < components; ++c) output->SetScalarComponentFromDouble(x, y, 0, c, low);
  }
  // The pixels were written through a raw pointer, which does not advance the image's modification
  // time, so consumers are told here.
  output->Modified();
}

}  // namespace thickslab

// ---------------------------------------------------------------------------------------------
// Planar slab

std::unique_ptr<CPipelineThickSlabOrtho> CPipelineThickSlabOrtho::New() {
  // The unique_ptr owns the object before its parts are made, so a failure halfway runs the
  // destructor, which accepts null members.
  std::unique_ptr<CPipelineThickSlabOrtho> made(new CPipelineThickSlabOrtho());
  made->m_mapper = CRayCastMapperOrtho::New();
  made->m_volume = vtkVolume::New();
  made->m_castAxes = vtkMatrix4x4::New();
  if (!made->m_mapper || !made->m_volume || !made->m_castAxes) return nullptr;
  return made;
}

// The slab axes came from the caller, so just the reference taken in SetSlabAxes is given back;
// the other objects released here were created by this class.
CPipelineThickSlabOrtho::~CPipelineThickSlabOrtho() {
  if (m_slabAxes) m_slabAxes->UnRegister(nullptr);
  if (m_volume) m_volume->Delete();
  if (m_mapper) m_mapper->Delete();
  if (m_output) m_output->Delete();
  if (m_voxels) m_voxels->Delete();
  if (m_castAxes) m_castAxes->Delete();
}

// Zero is accepted here, but Update refuses to run until both sizes are at least 1. A new size
// clears m_upToDate, which makes the next update set up the mapper again.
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

// The matrix is shared, not copied, and its modification time is remembered. GetOutput does not
// look at that time, so a caller that edits the matrix in place must pass it here again for the
// edit to show. Null is accepted and makes Update fail.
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

// An odd count leaves one sample on the slab's middle plane with equally many on both sides.
// Requests below 3 become 1, 6 becomes 5, and 7 stays 7.
int SlabSampleCount(int requested) {
  if (requested < 3) return 1;
  return requested % 2 == 0 ? requested - 1 : requested;
}

// Samples on each side of the middle one: 7 gives 3, 6 gives 2, and anything below 3 gives 0.
int SlabHalfWidth(int requested) { return (SlabSampleCount(requested) - 1) >> 1; }

// Takes odd counts from 3 upwards and leaves the old thickness in place otherwise.
// SlabSampleCount's result fits except for its 1, which means no slab and is refused here.
bool CPipelineThickSlabOrtho::SetSlabThickness(unsigned thickness) {
  if (!m_mapper || thickness <= 2 || thickness % 2 == 0) return false;
  if (static_cast<int>(thickness) != m_slabThickness) {
    m_slabThickness = static_cast<int>(thickness);
    m_mapper->SlabThickness = m_slabThickness;
    m_modified = true;
  }
  return true;
}

// Copies the thin image's frame so that the slab image can lie exactly over it. A new origin or
// slice sets just m_modified and leads to a new cast, while a new size goes through the setters
// and leads to a full set-up. An extent of 0 to 511 gives a width of 512.
void CPipelineThickSlabOrtho::SetOutputGeometry(vtkImageData* thin) {
  if (!thin) return;
  double origin[3], spacing[3];
  int extent[6];
  thin->GetOrigin(origin);
  thin->GetSpacing(spacing);
  thin->GetExtent(extent);
  if (std::memcmp(origin, m_outputOrigin, sizeof origin) ||
      std::memcmp(spacing, m_outputSpacing, sizeof spacing) ||
      std::memcmp(extent, m_outputExtent, sizeof extent)) {
    std::memcpy(m_outputOrigin, origin, sizeof origin);
    std::memcpy(m_outputSpacing, spacing, sizeof spacing);
    std::memcpy(m_outputExtent, extent, sizeof extent);
    m_modified = true;
  }
  SetOutputWidth(extent[1] - extent[0] + 1);
  SetOutputHeight(extent[3] - extent[2] + 1);
}

bool CPipelineThickSlabOrtho::Update() {
  if (!m_input || !m_mapper || !m_volume || !m_slabAxes) return false;
  const int width = m_outputWidth, height = m_outputHeight;
  if (width < 1 || height < 1) return false;
  double range[2];
  m_input->GetScalarRange(range);
  // Moving the plane or changing the thickness leaves this false, so the voxel view and the ramp
  // are kept and the volume is merely cast again.
  const bool setUp = !m_upToDate || m_inputModified || !m_voxels;
  if (setUp) {
    MakeVoxelView(m_voxels, m_input);
    m_mapper->SetInputData(m_voxels);
    SetGreyRamp(m_volume, m_mapper, range[0], range[1], 1.0);
  }
  ReplaceOutput(m_output, m_input, width, height);
  m_output->SetOrigin(m_outputOrigin);
  m_output->SetSpacing(m_outputSpacing);
  // The extent covers the same width by height points that ReplaceOutput allocated, so it
  // renumbers the pixels to the thin image's indices without new memory.
  m_output->SetExtent(m_outputExtent[0], m_outputExtent[0] + width - 1, m_outputExtent[2],
                      m_outputExtent[2] + height - 1, m_outputExtent[4], m_outputExtent[4]);

  // The mapper's pixel (x, y) is the point (x, y, 0) of its axes and its rays run from -h to +h
  // along the third axis. Its axes here: output pixels to voxel indices, the third axis one
  // voxel step along the slab normal, so that the slab samples voxel after voxel whatever the
  // spacing.
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  // Spacing is a divisor below, so a zero is replaced by 1.
  for (double& s : spacing)
    if (s == 0) s = 1;
  // The normal is weighted by the voxel size to find the step along it: spacing (0.5, 0.5, 2) with
  // normal (0, 0, 1) gives a step of 2, which is one voxel in z.
  double normal[3], step = 0;
  for (int i = 0; i < 3; ++i) normal[i] = m_slabAxes->GetElement(i, 2);
  for (int i = 0; i < 3; ++i) step += (normal[i] * spacing[i]) * (normal[i] * spacing[i]);
  step = std::sqrt(step);
  if (step <= 0) step = 1;
  // Position of the first output pixel in the slab's own axes. Origin -100, spacing 0.5 and a
  // first index of 10 give -95.
  const double pixel[3] = {m_outputOrigin[0] + m_outputExtent[0] * m_outputSpacing[0],
                           m_outputOrigin[1] + m_outputExtent[2] * m_outputSpacing[1],
                           m_outputOrigin[2] + m_outputExtent[4] * m_outputSpacing[2]};
  vtkNew<vtkMatrix4x4> castAxes;
  double stepInVoxels = 0;
  for (int r = 0; r < 3; ++r) {
    const double u = m_slabAxes->GetElement(r, 0), v = m_slabAxes->GetElement(r, 1);
    double world = m_slabAxes->GetElement(r, 3);
    // The in-plane terms that vanish are left out so that a plane of the voxel grid stays on it.
    if (u != 0 && pixel[0] != 0) world += u * pixel[0];
    if (v != 0 && pixel[1] != 0) world += v * pixel[1];
    if (normal[r] != 0 && pixel[2] != 0) world += normal[r] * pixel[2];
    // The columns hold the move in voxels for one pixel to the right and one pixel down the rows:
    // a pixel spacing of 0.5 over voxels of 0.25 moves two voxels.
    castAxes->SetElement(r, 0, u * m_outputSpacing[0] / spacing[r]);
    castAxes->SetElement(r, 1, v * m_outputSpacing[1] / spacing[r]);
    castAxes->SetElement(r, 2, normal[r] * step / spacing[r]);
    // The first pixel's world position becomes a voxel index: world -95 with origin -100 and
    // spacing 0.5 gives 10.
    castAxes->SetElement(r, 3, (world - origin[r]) / spacing[r]);
    stepInVoxels += castAxes->GetElement(r, 2) * castAxes->GetElement(r, 2);
  }
  // The third axis is measured because it need not have length 1. Along a grid axis it does, but
  // normal (0.6, 0, 0.8) with spacing (1, 1, 2) gives a step of about 1.71 and a length of about
  // 1.23 voxels.
  stepInVoxels = std::sqrt(stepInVoxels);
  // The held matrix is rewritten just when an element differs or the mapper was set up again, so
  // an unchanged plane does not advance its modification time.
  bool axesChanged = setUp;
  for (int i = 0; i < 16 && !axesChanged; ++i)
    axesChanged = castAxes->GetData()[i] != m_castAxes->GetData()[i];
  if (axesChanged || m_mapper->GetResliceAxes() != m_castAxes) {
    m_castAxes->DeepCopy(castAxes);
    m_mapper->SetResliceAxes(m_castAxes);
  }
  m_mapper->SetSampleDistance(static_cast<float>(stepInVoxels));
  // Replaces the 1.0 set with the ramp. Unit distance and sample distance must stay equal, or the
  // opacities would be corrected and the weights would leave the ramp.
  m_volume->GetProperty()->SetScalarOpacityUnitDistance(0, static_cast<float>(stepInVoxels));
  m_mapper->SlabThickness = m_slabThickness;

  // Equal ends would give a ramp without slope and nothing to map back, so a flat volume is filled
  // directly.
  if (range[1] > range[0]) {
    m_mapper->RenderToImage(m_volume, width, height, setUp);
    thickslab::CopyCastImage(m_mapper, width, height, range[0], range[1], m_output);
  } else {
    // One value everywhere: every mean is that value.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < m_output->GetNumberOfScalarComponents(); ++c)
          m_output->SetScalarComponentFromDouble(m_outputExtent[0] + x, m_outputExtent[2] + y,
                                                 m_outputExtent[4], c, range[0]);
    m_output->Modified();
  }
  // The flags are settled at the very end: an early return of false leaves them as they were, and
  // the next GetOutput tries again.
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

// The image stays owned by the pipeline, and null means that the update failed. The argument is
// ignored.
vtkImageData* CPipelineThickSlabOrtho::GetOutput(int) {
  if (m_upToDate && !m_inputModified && !m_modified && m_output) return m_output;
  return Update() ? m_output : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Panoramic slab

std::unique_ptr<CPipelineThickSlabPano> CPipelineThickSlabPano::New() {
  std::unique_ptr<CPipelineThickSlabPano> made(new CPipelineThickSlabPano());
  made->m_mapper = CRayCastMapperPano::New();
  made->m_volume = vtkVolume::New();
  if (!made->m_mapper || !made->m_volume) return nullptr;
  return made;
}

CPipelineThickSlabPano::~CPipelineThickSlabPano() {
  if (m_offsetCurve) m_offsetCurve->UnRegister(nullptr);
  if (m_voxelCurve) m_voxelCurve->Delete();
  if (m_voxelOffsetCurve) m_voxelOffsetCurve->Delete();
  if (m_volume) m_volume->Delete();
  if (m_mapper) m_mapper->Delete();
  if (m_output) m_output->Delete();
  if (m_voxels) m_voxels->Delete();
}

// Unlike the planar slab, zero is usable: Update then takes the input's number of slices as the
// height.
bool CPipelineThickSlabPano::SetOutputHeight(int height) {
  if (height == m_outputHeight) return true;
  if (height < 0) return false;
  m_outputHeight = height;
  m_upToDate = false;
  return true;
}

// The offset curve is the one that is cast, and its point count becomes the output width. It is
// held by reference, with its modification time kept to notice edits when it is passed again. A
// null offset curve clears the state and still returns true, but later updates fail until one is
// set.
bool CPipelineThickSlabPano::SetCurve(vtkPoints* curve, vtkPoints* offsetCurve, int offset) {
  if (curve != m_curve || offset != m_curveOffset) m_voxelCurvesDirty = true;
  m_curve = curve;
  m_curveOffset = offset;
  if (offsetCurve) {
    if (offsetCurve == m_offsetCurve && offsetCurve->GetMTime() == m_offsetCurveMTime) return true;
    if (offsetCurve != m_offsetCurve) {
      if (m_offsetCurve) m_offsetCurve->UnRegister(nullptr);
      m_offsetCurve = offsetCurve;
      m_offsetCurve->Register(nullptr);
    }
    m_voxelCurvesDirty = true;
    // Fewer than two points make no curve, so the reference just taken is given back and the
    // updates refuse to run until a usable curve arrives.
    if (offsetCurve->GetNumberOfPoints() < 2) {
      m_offsetCurve->UnRegister(nullptr);
      m_offsetCurve = nullptr;
      m_offsetCurveMTime = 0;
      m_pointCount = 0;
      m_upToDate = false;
      return false;
    }
    m_pointCount = static_cast<int>(offsetCurve->GetNumberOfPoints());
    m_offsetCurveMTime = offsetCurve->GetMTime();
  } else {
    if (m_offsetCurve) m_offsetCurve->UnRegister(nullptr);
    m_offsetCurve = nullptr;
    m_offsetCurveMTime = 0;
    m_pointCount = 0;
  }
  m_upToDate = false;
  return true;
}

// Same rule as for the planar slab. The mapper gets the number here, while the curved builder gets
// it in UpdateCurvedImage.
bool CPipelineThickSlabPano::SetSlabThickness(unsigned thickness) {
  if (!m_mapper || thickness <= 2 || thickness % 2 == 0) return false;
  if (static_cast<int>(thickness) != m_slabThickness) {
    m_slabThickness = static_cast<int>(thickness);
    m_mapper->SlabThickness = m_slabThickness;
    m_modified = true;
  }
  return true;
}

// Converts both curves from world points to voxel positions counted from the first voxel of the
// extent: world 15 with origin 10, spacing 0.5 and first index 4 gives 10 - 4 = 6. The input's
// frame enters the result, so a changed input forces a new conversion; callers must therefore run
// this before they clear m_inputModified.
bool CPipelineThickSlabPano::MakeVoxelCurves() {
  if (!m_input || !m_offsetCurve) return false;
  if (!m_voxelCurvesDirty && !m_inputModified && m_voxelOffsetCurve) return true;
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  const int* extent = m_input->GetExtent();
  auto convert = [&](vtkPoints* world, vtkPoints*& voxels) {
    // The old points are dropped rather than refilled, which is why the mapper has to be given the
    // new curve right after the conversion.
    if (voxels) voxels->Delete();
    voxels = nullptr;
    if (!world) return;
    // vtkPoints stores floats by default; doubles keep the converted positions from being rounded.
    voxels = vtkPoints::New(VTK_DOUBLE);
    const vtkIdType n = world->GetNumberOfPoints();
    voxels->SetNumberOfPoints(n);
    for (vtkIdType i = 0; i < n; ++i) {
      double p[3], v[3];
      world->GetPoint(i, p);
      for (int a = 0; a < 3; ++a)
        v[a] = (spacing[a] != 0 ? (p[a] - origin[a]) / spacing[a] : 0) - extent[2 * a];
      voxels->SetPoint(i, v);
    }
  };
  convert(m_curve, m_voxelCurve);
  convert(m_offsetCurve, m_voxelOffsetCurve);
  // The mapper follows the offset curve alone; the plain curve is converted for the curved
  // builder.
  m_mapper->SetCurve(m_voxelOffsetCurve);
  m_voxelCurvesDirty = false;
  return m_voxelOffsetCurve != nullptr;
}

void CPipelineThickSlabPano::PlaceOutput() {
  // The thin panoramic image's frame.
  PlacePanoramicImage(m_output, m_input);
}

// Casts one column per point of the offset curve. Set-up, cast and mapping back follow the planar
// slab, but the curve takes the place of the cast axes.
bool CPipelineThickSlabPano::Update() {
  if (!m_input || !m_mapper || !m_volume || !m_offsetCurve) return false;
  const bool setUp = !m_upToDate || m_inputModified;
  if (!MakeVoxelCurves()) return false;
  double range[2];
  m_input->GetScalarRange(range);
  const int width = m_pointCount;
  const int height = m_outputHeight > 0 ? m_outputHeight : m_input->GetDimensions()[2];
  // Samples one voxel apart across the curve, in voxel units. The curved builder may have made
  // the last image of a newer input.
  if (setUp || !m_voxels ||
      m_voxels->GetPointData()->GetScalars() != m_input->GetPointData()->GetScalars()) {
    // The builder's way clears the flags without refreshing this view, so the flags alone cannot
    // tell whether it is current. A shallow copy shares the input's scalar array, and a different
    // array pointer therefore shows an outdated view.
    MakeVoxelView(m_voxels, m_input);
    m_mapper->SetInputData(m_voxels);
    SetGreyRamp(m_volume, m_mapper, range[0], range[1], 1.0);
  }
  // The held image may be the curved builder's of another size.
  ReplaceOutput(m_output, m_input, width, height);
  m_mapper->SetSampleDistance(1.0f);
  m_mapper->SlabThickness = m_slabThickness;
  if (range[1] > range[0]) {
    m_mapper->RenderToImage(m_volume, width, height, setUp);
    thickslab::CopyCastImage(m_mapper, width, height, range[0], range[1], m_output);
  } else {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) m_output->SetScalarComponentFromDouble(x, y, 0, 0, range[0]);
    m_output->Modified();
  }
  // The frame is set after ReplaceOutput, which may have made a new image with a default origin
  // and spacing.
  PlaceOutput();
  m_upToDate = true;
  m_inputModified = false;
  m_modified = false;
  return true;
}

// Builds the image from a table of weights instead of casting it. A change of thickness alone
// reuses the table and rebuilds the image; with nothing changed the held image stands.
bool CPipelineThickSlabPano::UpdateCurvedImage() {
  if (!m_input || !m_mapper || !m_offsetCurve) return false;
  const int type = m_input->GetScalarType();
  // The builder's weights are one a value of the volume's range: volumes of 8 and 16 bits are
  // built (as their thin image is); wider ranges are cast by the slab mapper instead.
  if (type != VTK_SHORT && type != VTK_UNSIGNED_SHORT && type != VTK_CHAR &&
      type != VTK_SIGNED_CHAR && type != VTK_UNSIGNED_CHAR)
    return Update();
  const bool fresh = !m_upToDate || m_inputModified;
  if (!fresh && !m_modified) return m_output != nullptr;
  if (fresh) {
    // The table depends on the scalar range alone, so a new curve or height keeps it and a new
    // input replaces it.
    if (m_ramp.empty() || m_inputModified) {
      double range[2];
      m_input->GetScalarRange(range);
      // Counts the whole values in the range, both ends included: 0 to 255 gives 256 entries with
      // weights 0, 1/256 and so on up to 255/256.
      const double s = range[1] - range[0] + 1;
      if (s <= 1) return false;
      const size_t n = static_cast<size_t>(std::floor(s));
      m_ramp.assign(n, 0.0);
      if (n == 1)
        m_ramp[0] = 1.0;
      else
        for (size_t i = 0; i < n; ++i) m_ramp[i] = static_cast<double>(i) / s;
    }
  }
  if (!MakeVoxelCurves()) return false;
  // The builder receives the address of the held image, so one of another scalar type, left from
  // an earlier input, is released first.
  if (m_output && m_output->GetScalarType() != type) {
    m_output->Delete();
    m_output = nullptr;
  }
  vtkImageData* built = VtkExtensionsAPI::BuildCurvedImage(
      &m_output, m_input, m_voxelCurve ? m_voxelCurve : m_voxelOffsetCurve, m_voxelOffsetCurve,
      m_curveOffset, static_cast<unsigned>(m_slabThickness), m_ramp, 0, false, true);
  // The builder's result becomes the held image. When it is null the flags stay as they were, so
  // the next request builds again.
  m_output = built;
  if (!m_output) return false;
  PlaceOutput();
  if (fresh) {
    m_upToDate = true;
    m_inputModified = false;
  }
  m_modified = false;
  return true;
}

// The switch is read just when the held image is stale: on, the slab is ray-cast; off, the curved
// builder makes it, except for scalar types that UpdateCurvedImage passes on to Update.
vtkImageData* CPipelineThickSlabPano::GetOutput(int) {
  if (m_upToDate && !m_inputModified && !m_modified && m_output) return m_output;
  const bool done = VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch() ? Update() : UpdateCurvedImage();
  return done ? m_output : nullptr;
}
