#include "vtkext/FixedPointRayCastMapperEx.h"

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkDirectionEncoder.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkFixedPointVolumeRayCastHelper.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPointData.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTimerLog.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "vtkext/ExtensionParameters.h"
#include "vtkext/GradientData.h"
#include "vtkext/RenderWindowRegistry.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Threader.h"
#include "vtkext/TiledCompositeHelpers.h"

namespace VtkExtensionsAPI {
namespace {

// The camera's matrices are recomputed each frame and differ in the last float bits: a view
// counts as changed only beyond a relative 1e-5.
bool SignatureChanged(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) > 1e-5 * std::max(1.0, std::fabs(a[i]))) return true;
  }
  return false;
}

// Gradients of one-component voxels for the slices zBegin to zEnd - 1: central differences
// (previous minus next, the voxel itself standing in for a neighbour outside the volume), each
// divided by its axis's share of the mean spacing, the magnitude scaled so that a quarter of the
// scalar range gives 255. Every slice reads its true neighbours, so the result does not depend
// on how the slices are shared out among threads.
template <class T>
void OneComponentGradients(const T* data, const int dim[3], const double aspect[3], float scale,
                           int zBegin, int zEnd, unsigned short** normals,
                           unsigned char** magnitudes, vtkDirectionEncoder* encoder,
                           const std::function<void(int)>& sliceDone) {
  const int64_t row = dim[0];
  const int64_t slice = row * dim[1];
  std::vector<int> differences(3 * static_cast<size_t>(dim[0]));
  int* dx = differences.data();
  int* dy = dx + dim[0];
  int* dz = dy + dim[0];
  for (int z = zBegin; z < zEnd; ++z) {
    const T* plane = data + z * slice;
    const T* before = data + (z > 0 ? z - 1 : z) * slice;
    const T* after = data + (z + 1 < dim[2] ? z + 1 : z) * slice;
    for (int y = 0; y < dim[1]; ++y) {
      const int64_t at = y * row;
      const T* p = plane + at;
      const T* above = plane + (y > 0 ? at - row : at);
      const T* below = plane + (y + 1 < dim[1] ? at + row : at);
      for (int x = 0; x < dim[0]; ++x) {
        dx[x] = static_cast<int>(p[x > 0 ? x - 1 : x]) - static_cast<int>(p[x + 1 < dim[0] ? x + 1 : x]);
        dy[x] = static_cast<int>(above[x]) - static_cast<int>(below[x]);
        dz[x] = static_cast<int>(before[at + x]) - static_cast<int>(after[at + x]);
      }
      unsigned short* normal = normals[z] + at;
      unsigned char* magnitude = magnitudes[z] + at;
      for (int x = 0; x < dim[0]; ++x) {
        float n[3] = {static_cast<float>(dx[x]), static_cast<float>(dy[x]),
                      static_cast<float>(dz[x])};
        for (int a = 0; a < 3; ++a) n[a] = static_cast<float>(n[a] / aspect[a]);
        const float length =
            static_cast<float>(std::sqrt(static_cast<double>(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])));
        const float g = std::min(std::max(length * scale, 0.f), 255.f);
        magnitude[x] = static_cast<unsigned char>(g + 0.5);
        if (length > 0.f) {
          n[0] /= length;
          n[1] /= length;
          n[2] /= length;
        } else {
          n[0] = n[1] = n[2] = 0.f;
        }
        normal[x] = static_cast<unsigned short>(encoder->GetEncodedDirection(n));
      }
    }
    sliceDone(z);
  }
}

}  // namespace

vtkStandardNewMacro(vtkFixedPointVolumeRayCastMapperEx);

void TileList::Reset(size_t n) {
  for (RayTile& tile : Tiles) {
    tile.Rays.clear();
    tile.MaxSteps = 0;
  }
  if (Tiles.size() < n) Tiles.resize(n);
}

vtkFixedPointVolumeRayCastMapperEx::vtkFixedPointVolumeRayCastMapperEx() {
  // The toolkit creates its helpers directly; this mapper uses its own, each derived from the
  // toolkit helper it replaces.
  CompositeHelper->Delete();
  CompositeHelper = vtkFixedPointVolumeRayCastCompositeHelperEx::New();
  CompositeShadeHelper->Delete();
  CompositeShadeHelper = vtkFixedPointVolumeRayCastCompositeShadeHelperEx::New();
  CompositeGOHelper->Delete();
  CompositeGOHelper = vtkFixedPointVolumeRayCastCompositeGoHelperEx::New();
  CompositeGOShadeHelper->Delete();
  CompositeGOShadeHelper = vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx::New();
}

vtkFixedPointVolumeRayCastMapperEx::~vtkFixedPointVolumeRayCastMapperEx() {
  ForgetAdoptedGradients();
  if (m_minMaxAdopted) {
    MinMaxVolume = nullptr;
    m_minMaxAdopted = false;
  }
}

TileList* vtkFixedPointVolumeRayCastMapperEx::GetThreadTileList(int threadID) {
  std::lock_guard<std::mutex> lock(m_tileMutex);
  if (threadID < 0 || threadID >= static_cast<int>(m_tileLists.size())) return nullptr;
  return &m_tileLists[threadID];
}

void vtkFixedPointVolumeRayCastMapperEx::EnsureThreadTileLists(int threadCount) {
  std::lock_guard<std::mutex> lock(m_tileMutex);
  if (static_cast<int>(m_tileLists.size()) < threadCount) m_tileLists.resize(threadCount);
}

void vtkFixedPointVolumeRayCastMapperEx::ForgetAdoptedGradients() {
  if (!m_adopted) return;
  GradientNormal = nullptr;
  GradientMagnitude = nullptr;
  ContiguousGradientNormal = nullptr;
  ContiguousGradientMagnitude = nullptr;
  NumberOfGradientSlices = 0;
  m_adopted = nullptr;
}

// The toolkit's own gradient arrays (one block or one array per slice).
void vtkFixedPointVolumeRayCastMapperEx::FreeOwnGradients() {
  if (m_adopted) return;
  if (GradientNormal) {
    if (ContiguousGradientNormal) {
      delete[] ContiguousGradientNormal;
    } else {
      for (int i = 0; i < NumberOfGradientSlices; ++i) delete[] GradientNormal[i];
    }
    delete[] GradientNormal;
  }
  if (GradientMagnitude) {
    if (ContiguousGradientMagnitude) {
      delete[] ContiguousGradientMagnitude;
    } else {
      for (int i = 0; i < NumberOfGradientSlices; ++i) delete[] GradientMagnitude[i];
    }
    delete[] GradientMagnitude;
  }
  GradientNormal = nullptr;
  GradientMagnitude = nullptr;
  ContiguousGradientNormal = nullptr;
  ContiguousGradientMagnitude = nullptr;
  NumberOfGradientSlices = 0;
}

bool vtkFixedPointVolumeRayCastMapperEx::ComputeOwnGradients() {
  vtkImageData* input = vtkImageData::SafeDownCast(GetInput());
  if (!input || !CurrentScalars || CurrentScalars->GetNumberOfComponents() != 1) return false;
  const int type = CurrentScalars->GetDataType();
  if (type != VTK_UNSIGNED_SHORT && type != VTK_SHORT && type != VTK_UNSIGNED_CHAR &&
      type != VTK_CHAR)
    return false;
  int dim[3];
  double spacing[3];
  input->GetDimensions(dim);
  input->GetSpacing(spacing);
  if (dim[0] < 1 || dim[1] < 1 || dim[2] < 1) return false;
  double range[2];
  CurrentScalars->GetRange(range, 0);
  const double meanSpacing = (spacing[0] + spacing[1] + spacing[2]) / 3.0;
  const double aspect[3] = {spacing[0] * 2.0 / meanSpacing, spacing[1] * 2.0 / meanSpacing,
                            spacing[2] * 2.0 / meanSpacing};
  const float scale =
      range[1] != range[0] ? static_cast<float>(255.0 / (0.25 * (range[1] - range[0]))) : 1.f;

  // The arrays as the toolkit keeps them (one block when possible), so that it frees them.
  FreeOwnGradients();
  const int slices = dim[2];
  const vtkIdType sliceSize = static_cast<vtkIdType>(dim[0]) * dim[1];
  NumberOfGradientSlices = slices;
  GradientNormal = new unsigned short*[slices];
  GradientMagnitude = new unsigned char*[slices];
  ContiguousGradientNormal = new (std::nothrow) unsigned short[slices * sliceSize];
  ContiguousGradientMagnitude = new (std::nothrow) unsigned char[slices * sliceSize];
  for (int z = 0; z < slices; ++z) {
    GradientNormal[z] = ContiguousGradientNormal ? ContiguousGradientNormal + z * sliceSize
                                                 : new unsigned short[sliceSize];
    GradientMagnitude[z] = ContiguousGradientMagnitude
                               ? ContiguousGradientMagnitude + z * sliceSize
                               : new unsigned char[sliceSize];
  }

  InvokeEvent(vtkCommand::VolumeMapperComputeGradientsStartEvent, nullptr);
  const int threads = std::max(1, std::min(GetNumberOfThreads(), slices));
  void* data = CurrentScalars->GetVoidPointer(0);
  vtkDirectionEncoder* encoder = DirectionEncoder;
  const std::function<void(int, int)> job = [&](int index, int count) {
    const int zBegin = static_cast<int>(static_cast<int64_t>(slices) * index / count);
    const int zEnd = static_cast<int>(static_cast<int64_t>(slices) * (index + 1) / count);
    // The first share runs on this thread: it alone reports progress.
    const std::function<void(int)> sliceDone = [&, index, zBegin, zEnd](int z) {
      if (index != 0 || z % 8 != 7 || zEnd - zBegin < 2) return;
      double fraction = static_cast<double>(z - zBegin) / (zEnd - zBegin - 1);
      InvokeEvent(vtkCommand::VolumeMapperComputeGradientsProgressEvent, &fraction);
    };
    switch (type) {
      case VTK_UNSIGNED_SHORT:
        OneComponentGradients(static_cast<const uint16_t*>(data), dim, aspect, scale, zBegin, zEnd,
                              GradientNormal, GradientMagnitude, encoder, sliceDone);
        break;
      case VTK_SHORT:
        OneComponentGradients(static_cast<const int16_t*>(data), dim, aspect, scale, zBegin, zEnd,
                              GradientNormal, GradientMagnitude, encoder, sliceDone);
        break;
      case VTK_UNSIGNED_CHAR:
        OneComponentGradients(static_cast<const uint8_t*>(data), dim, aspect, scale, zBegin, zEnd,
                              GradientNormal, GradientMagnitude, encoder, sliceDone);
        break;
      default:
        OneComponentGradients(static_cast<const char*>(data), dim, aspect, scale, zBegin, zEnd,
                              GradientNormal, GradientMagnitude, encoder, sliceDone);
        break;
    }
  };
  RenderThreadPool::Instance().Run(threads, job);
  InvokeEvent(vtkCommand::VolumeMapperComputeGradientsEndEvent, nullptr);
  return true;
}

void vtkFixedPointVolumeRayCastMapperEx::ComputeGradients(vtkVolume* vol) {
  vtkImageData* input = vtkImageData::SafeDownCast(GetInput());
  VtkGradientData* shared = nullptr;
  if (CurrentVtkExtensionsParameters().OptimMinMax && input && CurrentScalars && CurrentScalars->GetDataType() == VTK_UNSIGNED_SHORT &&
      CurrentScalars->GetNumberOfComponents() == 1) {
    shared = GetGradientData(CurrentScalars->GetVoidPointer(0));
    int dims[3];
    input->GetDimensions(dims);
    // Data of other dimensions (a stale registration) is never adopted.
    if (shared && (shared->Dimensions[0] != dims[0] || shared->Dimensions[1] != dims[1] ||
                   shared->Dimensions[2] != dims[2] || !shared->NormalSlices ||
                   !shared->MagnitudeSlices))
      shared = nullptr;
  }
  if (shared) {
    FreeOwnGradients();
    m_adopted = shared;
    GradientNormal = shared->NormalSlices;
    GradientMagnitude = shared->MagnitudeSlices;
    ContiguousGradientNormal = shared->NormalsContiguous ? shared->NormalSlices[0] : nullptr;
    ContiguousGradientMagnitude =
        shared->MagnitudesContiguous ? shared->MagnitudeSlices[0] : nullptr;
    NumberOfGradientSlices = shared->Dimensions[2];
    return;
  }
  ForgetAdoptedGradients();
  // The toolkit's own computation only for what the above does not handle (several components,
  // other types): for one component it splits the slices among its threads and takes the last
  // slice of each share for the volume's edge.
  if (!ComputeOwnGradients()) vtkFixedPointVolumeRayCastMapper::ComputeGradients(vol);
}

int vtkFixedPointVolumeRayCastMapperEx::UpdateGradients(vtkVolume* vol) {
  UpdateRequiredFlags(vol);
  // The shared data changed when a volume's data was replaced since the last table update (the
  // change marker, cleared once the new min-max volume is taken), or when the registered data of
  // these voxels is not the adopted one (a mapper rendering after another took the marker).
  const void* voxels = CurrentScalars->GetVoidPointer(0);
  const bool changed =
      CurrentVtkExtensionsParameters().OptimMinMax &&
      (HasVolumeChangeMarker() || (m_adopted != nullptr && GetGradientData(voxels) != m_adopted) ||
       (m_adopted == nullptr && GradientNormal && GetGradientData(voxels)));
  if (!ShadingRequired && !GradientOpacityRequired && !changed) return 0;
  vtkImageData* input = vtkImageData::SafeDownCast(GetInput());
  if (!changed && input == SavedGradientsInput && CurrentScalars == PreviousScalars &&
      input->GetMTime() < SavedGradientsMTime.GetMTime() && GradientNormal) {
    return 0;
  }
  ComputeGradients(vol);
  SavedGradientsInput = input;
  SavedGradientsMTime.Modified();
  return 1;
}

void vtkFixedPointVolumeRayCastMapperEx::UpdateMinMaxVolume(vtkVolume* vol) {
  void* shared = CurrentScalars ? DataProxyGet(CurrentScalars->GetVoidPointer(0), kMinMaxVolumeKind)
                                : nullptr;
  // The replaced volume's tables are rebuilt now: the marker has done its work.
  if (HasVolumeChangeMarker()) ClearVolumeChangeMarker();
  if (!shared) {
    // Never adopt a missing volume: the toolkit builds its own.
    if (m_minMaxAdopted) {
      MinMaxVolume = nullptr;
      m_minMaxAdopted = false;
      SavedMinMaxInput = nullptr;
    }
    vtkFixedPointVolumeRayCastMapper::UpdateMinMaxVolume(vol);
    return;
  }
  vtkImageData* input = vtkImageData::SafeDownCast(GetInput());
  int dims[3];
  input->GetDimensions(dims);
  for (int a = 0; a < 3; ++a) MinMaxVolumeSize[a] = dims[a] >= 2 ? (dims[a] - 2) / 4 + 1 : 1;
  MinMaxVolumeSize[3] = 1;
  MinMaxVolume = static_cast<unsigned short*>(shared);
  m_minMaxAdopted = true;
  SavedMinMaxInput = input;
}

int vtkFixedPointVolumeRayCastMapperEx::PrepareVolume(vtkRenderer* ren, vtkVolume* vol) {
  vtkImageData* input = vtkImageData::SafeDownCast(GetInput());
  PreviousScalars = CurrentScalars;
  if (!input) {
    vtkErrorMacro(<< "No Input!");
    return 0;
  }
  if (vtkAlgorithm* producer = GetInputAlgorithm()) producer->UpdateWholeExtent();
  int usingCellColors = 0;
  CurrentScalars = GetScalars(input, ScalarMode, ArrayAccessMode, ArrayId, ArrayName,
                              usingCellColors);
  if (usingCellColors) {
    vtkErrorMacro(<< "Cell Scalars not supported");
    return 0;
  }
  if (!CurrentScalars) {
    vtkErrorMacro(<< "No Input!");
    return 0;
  }
  double spacing[3], origin[3];
  int extent[6];
  input->GetSpacing(spacing);
  input->GetOrigin(origin);
  input->GetExtent(extent);
  ComputeMatrices(origin, spacing, extent, ren, vol);
  RenderWindow = ren->GetRenderWindow();
  Volume = vol;

  if (LockSampleDistanceToInputSpacing) {
    double a = (spacing[0] + spacing[1] + spacing[2]) / 6.0;
    const double n = static_cast<double>(extent[1] - extent[0]) * (extent[3] - extent[2]) *
                     (extent[5] - extent[4]);
    const double v = std::pow(n, 0.333);
    if (v < 100) a *= 0.01 + 0.99 * v / 100;
    if (AutoAdjustSampleDistances && vol->GetAllocatedRenderTime() < 1.0) {
      const double ratio = SampleDistance / (2 * a);
      if (ratio < 0.999 || ratio > 1.001) {
        OldSampleDistance = static_cast<float>(a);
        SampleDistance = static_cast<float>(2 * a);
        InteractiveSampleDistance = static_cast<float>(2 * a);
      }
    } else {
      const double ratio = SampleDistance / a;
      if (ratio < 0.999 || ratio > 1.001) {
        OldSampleDistance = static_cast<float>(a);
        SampleDistance = static_cast<float>(a);
        InteractiveSampleDistance = static_cast<float>(2 * a);
      }
    }
  }
  return 1;
}

void vtkFixedPointVolumeRayCastMapperEx::UpdateTables(vtkRenderer* ren, vtkVolume* vol) {
  UpdateColorTable(vol);
  // Without the shared data this is the toolkit's update, with gradients that do not depend on
  // the thread count.
  UpdateGradients(vol);
  // The shading tables (a diffuse and a specular value for each of the encoded directions and
  // each light, made on this thread) depend on the lights, the view, the volume's placement and
  // its material only: a frame that changes none of them (a plane moved, the crop box) keeps
  // them.
  std::vector<double> shading = ShadingSignature(ren, vol);
  if (shading != m_shadingSignature) {
    UpdateShadingTable(ren, vol);
    m_shadingSignature = std::move(shading);
  }
  if (CurrentVtkExtensionsParameters().OptimMinMax)
    UpdateMinMaxVolume(vol);
  else
    vtkFixedPointVolumeRayCastMapper::UpdateMinMaxVolume(vol);
}

int vtkFixedPointVolumeRayCastMapperEx::PerVolumeInitialization(vtkRenderer* ren, vtkVolume* vol) {
  if (!PrepareVolume(ren, vol)) return 0;
  UpdateTables(ren, vol);
  return 1;
}

void vtkFixedPointVolumeRayCastMapperEx::UpdateRequiredFlags(vtkVolume* vol) {
  ShadingRequired = 0;
  GradientOpacityRequired = 0;
  vtkVolumeProperty* property = vol->GetProperty();
  if (property->GetShade(0)) ShadingRequired = 1;
  for (int c = 0; c < CurrentScalars->GetNumberOfComponents() && c < 4; ++c) {
    vtkPiecewiseFunction* f = property->GetGradientOpacity(c);
    if (std::strcmp(f->GetType(), "Constant") != 0 || f->GetValue(0.0) != 1.0)
      GradientOpacityRequired = 1;
  }
}

TableMapping vtkFixedPointVolumeRayCastMapperEx::CurrentTableMapping() {
  TableMapping mapping;
  mapping.Shift = GetTableShift()[0];
  mapping.Scale = GetTableScale()[0];
  mapping.Direct = CurrentScalars && CurrentScalars->GetDataType() == VTK_UNSIGNED_SHORT &&
                   mapping.Shift == 0.f && mapping.Scale == 1.f;
  return mapping;
}

const EmptySpaceMap* vtkFixedPointVolumeRayCastMapperEx::GetEmptySpaceMap(
    const TableMapping& mapping) const {
  if (!m_emptySpaceReady || !m_emptySpace.Valid()) return nullptr;
  const TableMapping& made = m_emptySpace.Mapping();
  if (made.Direct != mapping.Direct || made.Shift != mapping.Shift || made.Scale != mapping.Scale)
    return nullptr;
  return &m_emptySpace;
}

void vtkFixedPointVolumeRayCastMapperEx::PrepareEmptySpace(vtkVolume* vol) {
  m_emptySpaceReady = false;
  vtkImageData* input = vtkImageData::SafeDownCast(GetInput());
  if (!SkipEmptySpace || !input || !CurrentScalars || CurrentScalars->GetNumberOfComponents() != 1 ||
      GetBlendMode() != vtkVolumeMapper::COMPOSITE_BLEND ||
      ShouldUseNearestNeighborInterpolation(vol))
    return;
  int dims[3];
  input->GetDimensions(dims);
  const TableMapping mapping = CurrentTableMapping();
  const uint64_t stamp = std::max<uint64_t>(input->GetMTime(), CurrentScalars->GetMTime());
  const int threads = std::max(1, GetNumberOfThreads());
  const int type = CurrentScalars->GetDataType();
  if (type == VTK_UNSIGNED_SHORT)
    m_emptySpace.UpdateRanges(static_cast<const uint16_t*>(CurrentScalars->GetVoidPointer(0)), dims,
                              mapping, stamp, threads);
  else if (type == VTK_SHORT)
    m_emptySpace.UpdateRanges(static_cast<const int16_t*>(CurrentScalars->GetVoidPointer(0)), dims,
                              mapping, stamp, threads);
  else
    return;
  m_emptySpace.UpdateFlags(GetScalarOpacityTable(0));
  m_emptySpaceReady = m_emptySpace.Valid();
}

void vtkFixedPointVolumeRayCastMapperEx::ComputeRayInfo(int x, int y, unsigned int pos[3],
                                                        unsigned int dir[3],
                                                        unsigned int* numSteps) {
  int viewport[2], imageOrigin[2];
  RayCastImage->GetImageViewportSize(viewport);
  RayCastImage->GetImageOrigin(imageOrigin);
  const float offsetX = 1.f / viewport[0];
  const float offsetY = 1.f / viewport[1];
  float view[3];
  view[0] = ((static_cast<float>(x) + imageOrigin[0]) / viewport[0]) * 2.f - 1.f + offsetX;
  view[1] = ((static_cast<float>(y) + imageOrigin[1]) / viewport[1]) * 2.f - 1.f + offsetY;
  const float* m = ViewToVoxelsArray;
  auto transform = [m](const float in[3], double out[3]) {
    double w = in[0] * m[12] + in[1] * m[13] + in[2] * m[14] + m[15];
    for (int r = 0; r < 3; ++r)
      out[r] = in[0] * m[4 * r] + in[1] * m[4 * r + 1] + in[2] * m[4 * r + 2] + m[4 * r + 3];
    if (w != 1.0) {
      out[0] /= w;
      out[1] /= w;
      out[2] /= w;
    }
  };
  double start[3], end[3];
  view[2] = 0.f;
  transform(view, start);
  view[2] = RayCastImage->GetZBufferValue(x, y);
  transform(view, end);
  float direction[3] = {static_cast<float>(end[0] - start[0]), static_cast<float>(end[1] - start[1]),
                        static_cast<float>(end[2] - start[2])};
  const double unclipped[3] = {start[0], start[1], start[2]};
  *numSteps = 0;
  if (!ClipRayAgainstVolume(start, end, direction, CroppingBounds)) return;
  if (NumTransformedClippingPlanes &&
      !ClipRayAgainstClippingPlanes(start, end, NumTransformedClippingPlanes,
                                    TransformedClippingPlanes))
    return;
  double world[3] = {direction[0] * SavedSpacing[0], direction[1] * SavedSpacing[1],
                     direction[2] * SavedSpacing[2]};
  const double length = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
  if (length <= 0.0) return;
  const double scale =
      SampleDistance * CurrentVtkExtensionsParameters().SampleDistanceFactor / length;
  for (float& d : direction) d = static_cast<float>(d * scale);

  // Align the start on a sample grid fixed along the ray's line: the samples lie a whole number
  // of steps from the line's point nearest the voxels' origin. Neither the near plane (where the
  // unclipped ray begins, moved by every object that enters or leaves the scene) nor the crop
  // box or the clipping planes (where the clipped ray begins) move them, so that the picture of
  // the volume stays as it is.
  const double stepSquared = static_cast<double>(direction[0]) * direction[0] +
                             static_cast<double>(direction[1]) * direction[1] +
                             static_cast<double>(direction[2]) * direction[2];
  if (stepSquared > 0.0) {
    double anchor = 0.0;  // along the line, in steps from the unclipped start
    double first = 0.0;   // the clipped start, likewise
    for (int a = 0; a < 3; ++a) {
      anchor -= unclipped[a] * direction[a];
      first += (start[a] - unclipped[a]) * direction[a];
    }
    anchor /= stepSquared;
    first /= stepSquared;
    const double t = anchor + std::floor(first - anchor) + 1.0;
    for (int a = 0; a < 3; ++a) start[a] = unclipped[a] + t * direction[a];
  }
  if (!(start[0] > 0.0 && start[1] > 0.0 && start[2] > 0.0)) return;

  float startF[3] = {static_cast<float>(start[0]), static_cast<float>(start[1]),
                     static_cast<float>(start[2])};
  ToFixedPointPosition(startF, pos);
  ToFixedPointDirection(direction, dir);
  bool valid = false;
  for (int a = 0; a < 3; ++a) {
    const unsigned int magnitude = dir[a] & 0x7fffffffu;
    if (!magnitude) continue;
    const unsigned int e = ToFixedPointPosition(static_cast<float>(end[a]));
    unsigned int steps;
    if (dir[a] & 0x80000000u)
      steps = e > pos[a] ? (e - pos[a]) / magnitude + 1 : 0;
    else
      steps = pos[a] > e ? (pos[a] - e) / magnitude + 1 : 0;
    if (!valid || steps < *numSteps) {
      *numSteps = steps;
      valid = true;
    }
  }
}

vtkObject* vtkFixedPointVolumeRayCastMapperEx::ActiveHelper() {
  if (GetBlendMode() != vtkVolumeMapper::COMPOSITE_BLEND) return nullptr;
  if (!ShadingRequired) return GradientOpacityRequired ? static_cast<vtkObject*>(CompositeGOHelper)
                                                       : CompositeHelper;
  return GradientOpacityRequired ? static_cast<vtkObject*>(CompositeGOShadeHelper)
                                 : CompositeShadeHelper;
}

std::vector<double> vtkFixedPointVolumeRayCastMapperEx::ViewSignature(vtkVolume* vol,
                                                                    vtkRenderer* ren) {
  // Taken before the row bounds and the ray set-up of this frame: the image's in-use part and
  // the clipping planes in voxel space follow from the matrices, the viewport and the planes.
  // The matrix itself: its float copy for the rays is made only when rays are cast.
  std::vector<double> signature(ViewToVoxelsMatrix->GetData(), ViewToVoxelsMatrix->GetData() + 16);
  int viewport[2];
  RayCastImage->GetImageViewportSize(viewport);
  signature.push_back(viewport[0]);
  signature.push_back(viewport[1]);
  signature.push_back(SampleDistance);
  signature.push_back(ImageSampleDistance);
  signature.push_back(static_cast<double>(GetInput() ? GetInput()->GetMTime() : 0));
  signature.push_back(static_cast<double>(vol->GetProperty()->GetMTime()));
  signature.push_back(static_cast<double>(GetMTime()));
  signature.push_back(static_cast<double>(reinterpret_cast<uintptr_t>(CurrentScalars)));
  signature.push_back(ShadingRequired * 2 + GradientOpacityRequired);
  if (ShadingRequired && ren) {
    // Lights change the shading tables.
    vtkLightCollection* lights = ren->GetLights();
    lights->InitTraversal();
    while (vtkLight* light = lights->GetNextItem())
      signature.push_back(static_cast<double>(light->GetMTime()));
  }
  if (IntermixIntersectingGeometry && ren) {
    // The rays stop at the opaque geometry drawn before the volume (its depth buffer): the
    // scene's other props are part of the image (a cut plane moved changes where rays end).
    vtkPropCollection* props = ren->GetViewProps();
    vtkCollectionSimpleIterator it;
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it)) {
      if (!prop->GetVisibility() || prop->IsA("vtkVolume") || prop->IsA("vtkLODProp3D")) continue;
      signature.push_back(static_cast<double>(reinterpret_cast<uintptr_t>(prop)));
      signature.push_back(static_cast<double>(prop->GetRedrawMTime()));
    }
  }
  if (ClippingPlanes) {
    ClippingPlanes->InitTraversal();
    while (vtkPlane* plane = ClippingPlanes->GetNextItem()) {
      double normal[3], origin[3];
      plane->GetNormal(normal);
      plane->GetOrigin(origin);
      signature.insert(signature.end(), normal, normal + 3);
      signature.insert(signature.end(), origin, origin + 3);
    }
  }
  return signature;
}

std::vector<double> vtkFixedPointVolumeRayCastMapperEx::ShadingSignature(vtkRenderer* ren,
                                                                        vtkVolume* vol) {
  std::vector<double> signature = {static_cast<double>(ShadingRequired),
                                   static_cast<double>(reinterpret_cast<uintptr_t>(vol)),
                                   static_cast<double>(reinterpret_cast<uintptr_t>(ren))};
  if (!ShadingRequired || !vol || !ren) return signature;
  vtkMatrix4x4* placement = vol->GetMatrix();
  signature.insert(signature.end(), placement->GetData(), placement->GetData() + 16);
  signature.push_back(static_cast<double>(vol->GetProperty()->GetMTime()));
  if (CurrentScalars) signature.push_back(CurrentScalars->GetNumberOfComponents());
  vtkCamera* camera = ren->GetActiveCamera();
  vtkMatrix4x4* view = camera->GetViewTransformMatrix();
  signature.insert(signature.end(), view->GetData(), view->GetData() + 16);
  signature.push_back(camera->GetParallelProjection());
  vtkLightCollection* lights = ren->GetLights();
  vtkCollectionSimpleIterator it;
  lights->InitTraversal(it);
  while (vtkLight* light = lights->GetNextLight(it)) {
    signature.push_back(static_cast<double>(reinterpret_cast<uintptr_t>(light)));
    signature.push_back(static_cast<double>(light->GetMTime()));
  }
  return signature;
}

void vtkFixedPointVolumeRayCastMapperEx::CastOnRenderThreads() {
  vtkObject* active = ActiveHelper();
  auto* helper = static_cast<vtkFixedPointVolumeRayCastHelper*>(active);
  if (!helper) {
    // Blend modes other than compositing keep the toolkit's own threads.
    RenderSubVolume();
    return;
  }
  // The same helper calls, thread indices and count as the toolkit's multithreader makes, on
  // the process's kept render threads instead of threads started for the frame.
  InvokeEvent(vtkCommand::VolumeMapperRenderStartEvent, nullptr);
  vtkVolume* vol = GetVolume();
  const std::function<void(int, int)> cast = [this, helper, vol](int threadID, int threadCount) {
    helper->GenerateImage(threadID, threadCount, vol, this);
  };
  RenderThreadPool::Instance().Run(std::max(1, GetNumberOfThreads()), cast);
  InvokeEvent(vtkCommand::VolumeMapperRenderEndEvent, nullptr);
}

void vtkFixedPointVolumeRayCastMapperEx::Render(vtkRenderer* ren, vtkVolume* vol) {
  Timer->StartTimer();
  double dummyOrigin[3] = {0.0, 0.0, 0.0};
  double dummySpacing[3] = {0.0, 0.0, 0.0};
  int dummyExtent[6] = {0, 0, 0, 0, 0, 0};
  if (InteractiveRays > 0 && AutoAdjustSampleDistances && vol->GetAllocatedRenderTime() < 1.0) {
    // A light frame: the image sample distance from the ray count, the rays stepping at the
    // interactive distance, the still distance kept to return to, as the toolkit's own
    // adjustment does (which would take its first frame at half its largest image distance).
    // The members are written without marking the mapper changed: the ray-cast image cache
    // compares its time.
    int width = 0, height = 0;
    ren->GetTiledSize(&width, &height);
    const double side =
        std::sqrt(std::max(0.0, static_cast<double>(width) * height) / InteractiveRays);
    const float still = SampleDistance;
    ImageSampleDistance = static_cast<float>(std::clamp(side, 1.0, 4.0));
    SampleDistance = InteractiveSampleDistance;
    AutoAdjustSampleDistances = 0;
    PerImageInitialization(ren, vol, 0, dummyOrigin, dummySpacing, dummyExtent);
    AutoAdjustSampleDistances = 1;
    OldSampleDistance = still;
  } else {
    PerImageInitialization(ren, vol, 0, dummyOrigin, dummySpacing, dummyExtent);
  }
  if (!PrepareVolume(ren, vol)) {
    AbortRender();
    Timer->StopTimer();
    return;
  }

  // The ray-cast image cache, decided once per frame before any table is touched: an image is
  // reused only when its helper was not marked since the last complete cast and nothing the
  // image depends on changed. A reused image skips the table updates and the render threads.
  UpdateRequiredFlags(vol);
  vtkRenderWindow* window = ren->GetRenderWindow();
  vtkObject* helper = ActiveHelper();
  const bool useCache = CurrentVtkExtensionsParameters().CacheRayCast && helper && window &&
                        !window->GetOffScreenRendering();
  const std::vector<double> signature = ViewSignature(vol, ren);
  m_castThisFrame = true;
  if (useCache) {
    RenderWindowsMapperSingleton::GetInstance()->RegisterRayCaster(this, helper);
    // A volume whose data was replaced is cast again whatever the view.
    m_castThisFrame = PeekRayCastHelperUpdate(helper) || HasVolumeChangeMarker() ||
                      SignatureChanged(signature, m_lastSignature);
  }
  if (m_castThisFrame) UpdateTables(ren, vol);

  if (window && window->CheckAbortStatus()) {
    AbortRender();
    return;
  }
  // The row bounds and the depth buffer read back for intermixed geometry serve the casting
  // alone: a reused image needs neither (reading the depth buffer back stalls the drawing).
  if (m_castThisFrame) {
    PerSubVolumeInitialization(ren, vol, 0);
    if (window && window->CheckAbortStatus()) {
      AbortRender();
      return;
    }
  }

  if (m_castThisFrame) {
    ++m_castCount;
    PrepareEmptySpace(vol);
    CastOnRenderThreads();
  } else {
    ++m_cachedCount;
    InvokeEvent(vtkCommand::VolumeMapperRenderStartEvent, nullptr);
    InvokeEvent(vtkCommand::VolumeMapperRenderEndEvent, nullptr);
  }
  if (window && window->CheckAbortStatus()) {
    AbortRender();
    return;
  }
  if (m_castThisFrame) {
    // Taken again after the table updates, which may touch what the signature reads.
    m_lastSignature = ViewSignature(vol, ren);
    if (useCache) SetRayCastHelperUpdate(helper, false);
  }
  DisplayRenderedImage(ren, vol);

  Timer->StopTimer();
  TimeToDraw = Timer->GetElapsedTime();
  // A reused image says nothing of what a cast costs: the time of the last cast stays the one
  // the automatic sample distances are based on.
  if (m_castThisFrame)
    StoreRenderTime(ren, vol,
                    static_cast<float>(TimeToDraw * ImageSampleDistance * ImageSampleDistance *
                                       (1.0 + 0.66 * (SampleDistance - OldSampleDistance) /
                                                  OldSampleDistance)));
  SampleDistance = OldSampleDistance;
}

}  // namespace VtkExtensionsAPI
