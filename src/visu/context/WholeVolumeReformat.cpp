#include "visu/context/WholeVolumeReformat.h"

#include <algorithm>
#include <thread>
#include <cmath>
#include <cstring>
#include <new>

#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkInformation.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "image/ZDDebuggerString.h"
#include "image/ZDVolume.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/VisuObserver.h"

namespace {

void Progress(double value) {
  CVisuObserver::GetInstance()->OnProgress(kVisuProcessReformat, &value);
}

// Forwards the reslicer's progress as progress of the reformat. The reslicer's worker threads
// report too: only the reports made on the reformat's own thread go on, since the progress
// reaches windows (which a worker never touches) and a window repainted meanwhile would render
// the views from the very image the workers read.
class ReformatCallback : public vtkCommand {
 public:
  static ReformatCallback* New() { return new ReformatCallback; }
  void Execute(vtkObject*, unsigned long eventId, void* callData) override {
    if (eventId == vtkCommand::ProgressEvent && callData &&
        std::this_thread::get_id() == m_owner)
      Progress(*static_cast<double*>(callData));
  }

 private:
  std::thread::id m_owner = std::this_thread::get_id();
};

// A reslicer whose next output of a given size is written into the caller's voxels instead of
// a block of its own: the whole-volume result then needs no second full-size buffer and no copy.
class CResliceInto : public vtkImageReslice {
 public:
  static CResliceInto* New();
  vtkTypeMacro(CResliceInto, vtkImageReslice);

  // The caller keeps `voxels` alive and frees them; null writes into the reslicer's own block.
  void WriteInto(void* voxels, size_t bytes) {
    m_voxels = voxels;
    m_bytes = bytes;
  }

 protected:
  CResliceInto() = default;
  ~CResliceInto() override = default;

  using vtkImageReslice::AllocateOutputData;
  void AllocateOutputData(vtkImageData* output, vtkInformation* outInfo, int* extent) override {
    const int type = vtkImageData::GetScalarType(outInfo);
    const int components = vtkImageData::GetNumberOfScalarComponents(outInfo);
    vtkIdType count = components;
    for (int axis = 0; axis < 3; ++axis) count *= extent[2 * axis + 1] - extent[2 * axis] + 1;
    vtkSmartPointer<vtkDataArray> scalars;
    if (m_voxels && count > 0)
      scalars = vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(type));
    if (!scalars || static_cast<size_t>(count) * scalars->GetDataTypeSize() != m_bytes) {
      Superclass::AllocateOutputData(output, outInfo, extent);
      return;
    }
    output->SetExtent(extent);
    scalars->SetNumberOfComponents(components);
    scalars->SetVoidArray(m_voxels, count, 1);
    output->GetPointData()->SetScalars(scalars);
  }

 private:
  CResliceInto(const CResliceInto&) = delete;
  void operator=(const CResliceInto&) = delete;

  void* m_voxels = nullptr;
  size_t m_bytes = 0;
};

vtkStandardNewMacro(CResliceInto);

int BytesOf(int scalarType) {
  switch (scalarType) {
    case VTK_CHAR:
    case VTK_SIGNED_CHAR:
    case VTK_UNSIGNED_CHAR:
      return 1;
    case VTK_SHORT:
    case VTK_UNSIGNED_SHORT:
      return 2;
    case VTK_INT:
    case VTK_UNSIGNED_INT:
    case VTK_FLOAT:
      return 4;
    default:
      return 0;
  }
}

bool IsSignedIntegerType(int scalarType) {
  return scalarType == VTK_CHAR || scalarType == VTK_SIGNED_CHAR || scalarType == VTK_SHORT ||
         scalarType == VTK_INT;
}

// The target is normally the volume's registered buffer, laid out and filled through the volume;
// any other buffer (a copy kept beside the displayed voxels) is laid out and filled directly.
bool LayOutTarget(CVisuVolume* volume, CVolumeBuffer* target, const int dims[3], int bytes,
                  int bits, bool isSigned) {
  if (IsVolumeBufferRegistered(target))
    return volume->AllocateVolumeBuffer(target, dims[0], dims[1], dims[2], bytes, bits, isSigned);
  return target->SetLayout({dims[0], dims[1], dims[2]}, bytes, bits, isSigned, true) &&
         target->voxels != nullptr;
}

bool CopyTargetSlice(CVisuVolume* volume, CVolumeBuffer* target, int z, const uint8_t* data,
                     size_t sliceBytes) {
  if (IsVolumeBufferRegistered(target))
    return volume->CopyVolumeSlice(target, z, data, static_cast<int64_t>(sliceBytes));
  if (z < 0 || z >= target->depth || target->voxels == nullptr) return false;
  for (int y = 0; y < target->height; ++y) {
    const size_t rowBytes = sliceBytes / static_cast<size_t>(target->height);
    std::memcpy(target->RowAddress(y, z), data + rowBytes * static_cast<size_t>(y), rowBytes);
  }
  return true;
}

// The reformat once its progress has begun (the caller ends it).
bool ReformatStarted(CVisuVolume* volume, CVisuManager* manager, CContextVolume* context,
                     vtkImageData* image, CVolumeBuffer* target, double step, double matrix[16],
                     CVisuPointList& slicePositions, ReformatSliceRecords& sliceRecords,
                     ReformatMethod method) {
  // The image is in millimetres: spacing and origin as the views place it.
  const auto& dims = volume->GetDimensions();
  double spacing[3];
  image->GetSpacing(spacing);
  double origin[3];
  image->GetOrigin(origin);
  const auto& row = volume->GetRowDirection();
  const auto& column = volume->GetColumnDirection();

  // Rotation: column i is the normal (third column) of oriented plane i. Planes that no view has
  // shown yet are placed first, where they would first show (a reformat started before the user
  // turned anything keeps the volume's axes).
  auto* oriented = manager->GetCutPlanes() ? dynamic_cast<CCutPlaneOriented*>(
                                                 manager->GetCutPlanes()->GetCutPlane(kCutPlaneOriented))
                                           : nullptr;
  vtkNew<vtkMatrix4x4> rotation;
  for (int i = 0; i < 3; ++i) {
    double placed[16];
    const double* m = oriented && oriented->GetOrientedAxes(i, placed) ? placed
                                                                        : context->GetOrientedMatrix(i);
    for (int r = 0; r < 3; ++r) rotation->SetElement(r, i, m[4 * r + 2]);
  }
  // Planes that were never placed (all three the identity, say) give no new axes: such a grid
  // would repeat one column of voxels, so it is refused.
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      double dot = 0.0;
      for (int r = 0; r < 3; ++r) dot += rotation->GetElement(r, i) * rotation->GetElement(r, j);
      if (std::abs(dot - (i == j ? 1.0 : 0.0)) > 1e-6) {
        ZDDebuggerString(__FILE__, __LINE__, "Reformat")("the oriented planes give no axes");
        return false;
      }
    }
  vtkNew<vtkMatrix4x4> flip;
  flip->SetElement(1, 1, -1.0);

  // Voxel index of the volume centre, then in millimetres.
  double centreIndex[3];
  for (int i = 0; i < 3; ++i) centreIndex[i] = (dims[i] - 1) * 0.5;
  double centre[3];
  for (int i = 0; i < 3; ++i) centre[i] = origin[i] + centreIndex[i] * spacing[i];

  int extent[6] = {0, 0, 0, 0, 0, 0};
  double outOrigin[3] = {origin[0], origin[1], origin[2]};
  double cropOffset[3] = {0.0, 0.0, 0.0};
  if (context->cropBoxEnabled == 1) {
    // Face centres in voxel indices: the box sizes and its centre.
    const auto& p = context->cropBoxPoints;
    for (int axis = 0; axis < 3; ++axis) {
      double d2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double d = (p[6 * axis + k] - p[6 * axis + 3 + k]) * spacing[k];
        d2 += d * d;
      }
      const double sizeMm = std::sqrt(d2);
      extent[2 * axis + 1] = static_cast<int>((sizeMm - spacing[axis]) / step);
      outOrigin[axis] = 0;  // set below from the centre
      (void)sizeMm;
    }
    double boxCentre[3];
    for (int k = 0; k < 3; ++k) boxCentre[k] = origin[k] + 0.5 * (p[k] + p[3 + k]) * spacing[k];
    for (int axis = 0; axis < 3; ++axis) {
      double d2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double d = (p[6 * axis + k] - p[6 * axis + 3 + k]) * spacing[k];
        d2 += d * d;
      }
      outOrigin[axis] = boxCentre[axis] - 0.5 * std::sqrt(d2);
      cropOffset[axis] = boxCentre[axis] - centre[axis];
      centre[axis] = boxCentre[axis];
    }
  } else {
    for (int axis = 0; axis < 3; ++axis)
      extent[2 * axis + 1] = static_cast<int>((dims[axis] - 1) * spacing[axis] / step);
  }
  // A step finer than the rows' pixels would only invent voxels: refused. Coarser slices than
  // rows (a CT stepped 1.5 mm with 0.96 mm pixels) are the common case, and a grid of cubes as
  // fine as the rows then holds more slices than the source.
  if (step < spacing[0] * (1.0 - 1e-6)) {
    ZDDebuggerString(__FILE__, __LINE__, "Reformat")("step %g finer than the pixels (%g)", step,
                                                     spacing[0]);
    return false;
  }
  int newDims[3];
  for (int axis = 0; axis < 3; ++axis) {
    newDims[axis] = extent[2 * axis + 1] + 1;
    if (extent[2 * axis + 1] < 0) return false;
  }

  // Output point q -> input point c + R W (q - c).
  vtkNew<vtkTransform> transform;
  transform->PostMultiply();
  transform->Translate(-centre[0], -centre[1], -centre[2]);
  transform->Concatenate(flip);
  transform->Concatenate(rotation);
  transform->Translate(centre);
  vtkNew<vtkMatrix4x4> axes;
  axes->DeepCopy(transform->GetMatrix());

  vtkSmartPointer<CResliceInto> reslice = vtkSmartPointer<CResliceInto>::New();
  reslice->SetInputData(image);
  reslice->SetResliceAxes(axes);
  reslice->SetInterpolationModeToLinear();
  reslice->SetOutputSpacing(step, step, step);
  reslice->SetOutputOrigin(outOrigin);
  reslice->SetOutputExtent(extent);
  const int scalarType = image->GetScalarType();
  double background = 0.0;
  if (scalarType == VTK_CHAR || scalarType == VTK_SIGNED_CHAR || scalarType == VTK_UNSIGNED_CHAR ||
      scalarType == VTK_SHORT || scalarType == VTK_UNSIGNED_SHORT || scalarType == VTK_INT ||
      scalarType == VTK_UNSIGNED_INT)
    background = image->GetScalarRange()[0];
  reslice->SetBackgroundLevel(background);

  const int bytes = BytesOf(scalarType);
  if (bytes == 0) return false;
  // Stored bits of the displayed voxels (a separate target may still be a blank buffer).
  const CVolumeBuffer* source = volume->GetVolumeBuffer();
  const int bits = source && source->bits > 0 && source->bits <= 8 * bytes ? source->bits : 8 * bytes;
  const bool isSigned = IsSignedIntegerType(scalarType);
  const size_t sliceBytes = static_cast<size_t>(newDims[0]) * newDims[1] * bytes;

  bool done = false;
  if (method == ReformatMethod::Auto) {
    // The new voxels are resliced straight into a block of the new grid (fresh from the kernel,
    // so neither zeroed nor copied), which the target then takes over. The target itself may be
    // the volume's own buffer, which the reslicer reads.
    vtkNew<ReformatCallback> callback;
    reslice->AddObserver(vtkCommand::ProgressEvent, callback);
    try {
      const bool registered = IsVolumeBufferRegistered(target);
      // A registered buffer holds at least two slices.
      const int depth = registered ? std::max(newDims[2], 2) : newDims[2];
      CVolumeBuffer fresh;
      if (fresh.SetLayout({newDims[0], newDims[1], depth}, bytes, bits, isSigned, true) &&
          fresh.voxels != nullptr &&
          fresh.stride == static_cast<int32_t>(static_cast<size_t>(newDims[0]) * bytes)) {
        reslice->WriteInto(fresh.voxels, sliceBytes * static_cast<size_t>(newDims[2]));
        reslice->Update();
        vtkImageData* out = reslice->GetOutput();
        const auto* voxels = static_cast<const uint8_t*>(out ? out->GetScalarPointer() : nullptr);
        // The toolkit may still have made its own block: then it is copied.
        if (voxels != nullptr && voxels != fresh.voxels)
          std::memcpy(fresh.voxels, voxels, sliceBytes * static_cast<size_t>(newDims[2]));
        if (voxels != nullptr) {
          reslice->GetOutput()->ReleaseData();
          reslice->WriteInto(nullptr, 0);
          if (registered) {
            done = volume->TakeVolumeVoxels(target, fresh);
          } else {
            target->Swap(fresh);
            done = true;
          }
        }
      }
    } catch (const std::bad_alloc&) {
      done = false;
    }
    reslice->WriteInto(nullptr, 0);
    reslice->RemoveObserver(callback);
    // The toolkit's copy goes before the slice-by-slice try needs its memory.
    reslice->GetOutput()->ReleaseData();
  }
  if (!done) {
    // One output slice at a time: no second full volume inside the toolkit.
    std::vector<std::vector<uint8_t>> slices;
    try {
      slices.resize(static_cast<size_t>(newDims[2]));
      for (int z = 0; z < newDims[2]; ++z) {
        int one[6] = {extent[0], extent[1], extent[2], extent[3], z, z};
        reslice->SetOutputExtent(one);
        reslice->Update();
        const auto* voxels = static_cast<const uint8_t*>(reslice->GetOutput()->GetScalarPointer());
        if (voxels == nullptr) return false;
        slices[static_cast<size_t>(z)].assign(voxels, voxels + sliceBytes);
        Progress(static_cast<double>(z + 1) / newDims[2]);
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    reslice = nullptr;
    if (!LayOutTarget(volume, target, newDims, bytes, bits, isSigned)) return false;
    done = true;
    for (int z = 0; z < newDims[2] && done; ++z) {
      done = CopyTargetSlice(volume, target, z, slices[static_cast<size_t>(z)].data(), sliceBytes);
      std::vector<uint8_t>().swap(slices[static_cast<size_t>(z)]);
    }
  }
  if (!done) return false;

  // The reformat's matrix: W R with the crop centre's offset as translation; the caller's matrix
  // follows it.
  vtkNew<vtkMatrix4x4> own;
  vtkMatrix4x4::Multiply4x4(flip, rotation, own);
  for (int i = 0; i < 3; ++i) own->SetElement(i, 3, cropOffset[i]);
  vtkNew<vtkMatrix4x4> callers;
  callers->DeepCopy(matrix);
  vtkNew<vtkMatrix4x4> result;
  vtkMatrix4x4::Multiply4x4(own, callers, result);
  for (int i = 0; i < 16; ++i) matrix[i] = result->GetElement(i / 4, i % 4);

  // Every new slice is described where its voxels lie, in the source's patient coordinates: its
  // rows and columns run along the turned (and row-flipped) axes R W, and its first voxel is the
  // point the reslice read it from. Readers that place slices by these fields then put the new
  // voxels where the source had them, and the orientation letters follow the turn.
  const auto& normal = volume->GetNormal();
  const auto& patientOrigin = volume->GetOrigin();
  auto toPatient = [&](const double v[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = v[0] * row[r] + v[1] * column[r] + v[2] * normal[r];
  };
  double newRow[3], newColumn[3];
  {
    const double rowInImage[3] = {axes->GetElement(0, 0), axes->GetElement(1, 0), axes->GetElement(2, 0)};
    const double columnInImage[3] = {axes->GetElement(0, 1), axes->GetElement(1, 1), axes->GetElement(2, 1)};
    toPatient(rowInImage, newRow);
    toPatient(columnInImage, newColumn);
  }
  for (int z = 0; z < newDims[2]; ++z) {
    const double first[4] = {outOrigin[0], outOrigin[1], outOrigin[2] + z * step, 1.0};
    double mapped[4];
    axes->MultiplyPoint(first, mapped);
    const double fromOrigin[3] = {mapped[0] - origin[0], mapped[1] - origin[1], mapped[2] - origin[2]};
    double offset[3];
    toPatient(fromOrigin, offset);
    CVisuPoint p;
    p.x = patientOrigin[0] + offset[0];
    p.y = patientOrigin[1] + offset[1];
    p.z = patientOrigin[2] + offset[2];
    slicePositions.push_back(p);
    sliceRecords.push_back({newRow[0], newRow[1], newRow[2], newColumn[0], newColumn[1], newColumn[2]});
  }
  return true;
}

}  // namespace

bool ReformatWholeVolume(CVisuVolume* volume, CVolumeBuffer* target, double step,
                         double matrix[16], CVisuPointList& slicePositions,
                         ReformatSliceRecords& sliceRecords, ReformatMethod method) {
  if (!(step > 0.0) || volume == nullptr || target == nullptr || matrix == nullptr) return false;
  CVisuManager* manager = volume->GetManager();
  CContextVolume* context = manager ? manager->GetContext() : nullptr;
  vtkImageData* image = volume->GetImage2D();
  if (context == nullptr || image == nullptr || !volume->HasImage2D()) {
    ZDDebuggerString(__FILE__, __LINE__, "Reformat")("no context or no image to reformat");
    return false;
  }
  Progress(0.0);
  // However it ends, a refusal, a failure or an exception on the way (a progress handler's, the
  // toolkit's), the status bar must not be left reporting a reformat in progress.
  bool done = false;
  try {
    done = ReformatStarted(volume, manager, context, image, target, step, matrix, slicePositions,
                           sliceRecords, method);
  } catch (...) {
    Progress(1.0);
    throw;
  }
  Progress(1.0);
  return done;
}
