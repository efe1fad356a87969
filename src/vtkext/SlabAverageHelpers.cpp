#include "vtkext/SlabAverageHelpers.h"

#include <vtkCommand.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vtkext/RayCastMapperOrtho.h"
#include "vtkext/RayCastMapperPano.h"

vtkStandardNewMacro(CRayCastHelperOrtho);
vtkStandardNewMacro(CRayCastHelperPano);
vtkStandardNewMacro(CRayCastAverageHelperOrtho);
vtkStandardNewMacro(CRayCastAverageHelperPano);

void CRayCastHelperOrtho::GenerateImage(int, int, vtkVolume*, CRayCastMapperOrtho*) {}
void CRayCastHelperPano::GenerateImage(int, int, vtkVolume*, CRayCastMapperPano*) {}

namespace {

// Table index of a sample: directly its low 16 bits, or through the table's shift and scale.
// Both are clamped to the table so that no sample reads past it.
template <class T, bool Direct>
struct SampleIndex {
  static inline int Get(T v, double shift, double scale, int last) {
    int index;
    if (Direct) {
      index = static_cast<uint16_t>(static_cast<int64_t>(v));
    } else {
      index = static_cast<int>(static_cast<int64_t>((static_cast<double>(v) + shift) * scale));
    }
    return std::clamp(index, 0, last);
  }
};

// One ray of a row being walked: fixed-point position, step addends, samples left to take and
// the opacity-weighted sums. One cache line per ray.
struct alignas(64) RayWalk {
  uint32_t x, y, z;
  uint32_t dx, dy, dz;
  uint32_t count;
  uint32_t unused;
  uint64_t red, green, blue, weight;
};

// The fixed-point step of one axis as an addend: the sign bit set means forwards, clear means
// backwards by the whole value (modulo 2^32, as the positions wrap).
inline uint32_t StepAddend(unsigned int dir) {
  return (dir & 0x80000000u) ? (dir & 0x7fffffffu) : 0u - dir;
}

// True when every table entry is a grey (red = green = blue): one sum then serves all three.
bool GreyTable(const unsigned short* colours, int size) {
  for (int i = 0; i < size; ++i) {
    if (colours[3 * i] != colours[3 * i + 1] || colours[3 * i] != colours[3 * i + 2]) return false;
  }
  return true;
}

template <class T, bool Direct, bool Grey>
inline void TakeSample(RayWalk& ray, const T* scalars, int64_t yInc, int64_t zInc, double shift,
                       double scale, int last, const unsigned short* colours,
                       const unsigned short* opacities) {
  const T v = scalars[(ray.x >> 15) + (ray.y >> 15) * yInc + (ray.z >> 15) * zInc];
  ray.x += ray.dx;
  ray.y += ray.dy;
  ray.z += ray.dz;
  const int index = SampleIndex<T, Direct>::Get(v, shift, scale, last);
  const uint64_t alpha = opacities[index];
  ray.red += colours[3 * index] * alpha;
  if (!Grey) {
    ray.green += colours[3 * index + 1] * alpha;
    ray.blue += colours[3 * index + 2] * alpha;
  }
  ray.weight += alpha;
}

// Rays are walked a few dozen at a time, sample k of each before sample k + 1, so that
// neighbouring rays read neighbouring voxels: a ray walked alone strides through whole slices,
// and slices a power of two apart fall on the same few cache sets.
template <class T, bool Direct, bool Grey>
void WalkRow(RayWalk* rays, int width, const T* scalars, int64_t yInc, int64_t zInc,
             double shift, double scale, int last, const unsigned short* colours,
             const unsigned short* opacities) {
  constexpr int kBlock = 256;
  for (int b = 0; b < width; b += kBlock) {
    RayWalk* begin = rays + b;
    RayWalk* end = rays + std::min(width, b + kBlock);
    unsigned int fewest = begin->count, most = begin->count;
    for (RayWalk* ray = begin; ray != end; ++ray) {
      fewest = std::min(fewest, ray->count);
      most = std::max(most, ray->count);
    }
    unsigned int k = 0;
    for (; k < fewest; ++k) {
      for (RayWalk* ray = begin; ray != end; ++ray)
        TakeSample<T, Direct, Grey>(*ray, scalars, yInc, zInc, shift, scale, last, colours,
                                    opacities);
    }
    for (; k < most; ++k) {
      for (RayWalk* ray = begin; ray != end; ++ray) {
        if (k < ray->count)
          TakeSample<T, Direct, Grey>(*ray, scalars, yInc, zInc, shift, scale, last, colours,
                                      opacities);
      }
    }
    if (Grey) {
      for (RayWalk* ray = begin; ray != end; ++ray) ray->green = ray->blue = ray->red;
    }
  }
}

template <class T, bool Direct>
void AverageRays(CSlabRayCastMapper* mapper, const T* scalars, int threadID, int threadCount) {
  vtkImageData* input = mapper->GetImageInput();
  vtkFixedPointRayCastImage* image = mapper->GetRayCastImage();
  int inUse[2], memory[2], dims[3];
  image->GetImageInUseSize(inUse);
  image->GetImageMemorySize(memory);
  input->GetDimensions(dims);
  unsigned short* pixels = image->GetImage();
  const int* rowBounds = mapper->GetRowBounds();
  const double shift = mapper->GetTableShift()[0];
  const double scale = mapper->GetTableScale()[0];
  const int last = std::clamp(mapper->GetTableSize() - 1, 0, 32767);
  const unsigned short* colours = mapper->GetColorTable();
  const unsigned short* opacities = mapper->GetScalarOpacityTable();
  const int64_t yInc = dims[0];
  const int64_t zInc = static_cast<int64_t>(dims[0]) * dims[1];
  const bool grey = GreyTable(colours, last + 1);
  std::vector<RayWalk> rays(static_cast<size_t>(std::max(memory[0], 1)));
  std::vector<CSlabRayCastMapper::Ray> setUp(rays.size());

  for (int j = 0; j < inUse[1]; ++j) {
    if (j % threadCount != threadID) continue;
    const int first = std::max(rowBounds[2 * j], 0);
    const int lastColumn = std::min(rowBounds[2 * j + 1], memory[0] - 1);
    if (first <= lastColumn) {
      const int width = lastColumn - first + 1;
      mapper->ComputeRowRays(j, first, width, setUp.data());
      for (int r = 0; r < width; ++r) {
        const CSlabRayCastMapper::Ray& from = setUp[r];
        RayWalk& ray = rays[r];
        ray.count = from.numSteps;
        ray.x = from.pos[0], ray.y = from.pos[1], ray.z = from.pos[2];
        ray.dx = StepAddend(from.dir[0]), ray.dy = StepAddend(from.dir[1]);
        ray.dz = StepAddend(from.dir[2]);
        ray.red = ray.green = ray.blue = ray.weight = 0;
      }
      if (grey)
        WalkRow<T, Direct, true>(rays.data(), width, scalars, yInc, zInc, shift, scale, last,
                                 colours, opacities);
      else
        WalkRow<T, Direct, false>(rays.data(), width, scalars, yInc, zInc, shift, scale, last,
                                  colours, opacities);
      unsigned short* pixel = pixels + (static_cast<int64_t>(j) * memory[0] + first) * 4;
      for (int r = 0; r < width; ++r, pixel += 4) {
        const RayWalk& ray = rays[r];
        if (ray.count == 0) {
          pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
          continue;
        }
        uint64_t red = ray.red, green = ray.green, blue = ray.blue;
        if (ray.weight) {
          red /= ray.weight;
          green = grey ? red : green / ray.weight;
          blue = grey ? red : blue / ray.weight;
        }
        pixel[0] = static_cast<unsigned short>(std::min<uint64_t>(red, 32767));
        pixel[1] = static_cast<unsigned short>(std::min<uint64_t>(green, 32767));
        pixel[2] = static_cast<unsigned short>(std::min<uint64_t>(blue, 32767));
        pixel[3] = opacities[std::min<int>(pixel[0], last)];
      }
    }
    if (threadID == 0 && (j % 8 == 0 || j == inUse[1] - 1)) {
      double progress = inUse[1] > 1 ? static_cast<double>(j) / (inUse[1] - 1) : 1.0;
      mapper->InvokeEvent(vtkCommand::VolumeMapperRenderProgressEvent, &progress);
    }
  }
}

template <bool Direct>
void DispatchOnType(CSlabRayCastMapper* mapper, void* scalars, int type, int threadID,
                    int threadCount) {
  switch (type) {
    case VTK_CHAR:
    case VTK_SIGNED_CHAR:
      AverageRays<signed char, Direct>(mapper, static_cast<signed char*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_CHAR:
      AverageRays<unsigned char, Direct>(mapper, static_cast<unsigned char*>(scalars), threadID, threadCount);
      break;
    case VTK_SHORT:
      AverageRays<int16_t, Direct>(mapper, static_cast<int16_t*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_SHORT:
      AverageRays<uint16_t, Direct>(mapper, static_cast<uint16_t*>(scalars), threadID, threadCount);
      break;
    case VTK_INT:
      AverageRays<int32_t, Direct>(mapper, static_cast<int32_t*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_INT:
      AverageRays<uint32_t, Direct>(mapper, static_cast<uint32_t*>(scalars), threadID, threadCount);
      break;
    case VTK_LONG:
    case VTK_LONG_LONG:
    case VTK_ID_TYPE:
      AverageRays<int64_t, Direct>(mapper, static_cast<int64_t*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_LONG:
    case VTK_UNSIGNED_LONG_LONG:
      AverageRays<uint64_t, Direct>(mapper, static_cast<uint64_t*>(scalars), threadID, threadCount);
      break;
    case VTK_FLOAT:
      AverageRays<float, Direct>(mapper, static_cast<float*>(scalars), threadID, threadCount);
      break;
    case VTK_DOUBLE:
      AverageRays<double, Direct>(mapper, static_cast<double*>(scalars), threadID, threadCount);
      break;
    default:
      break;
  }
}

void GenerateAverageImage(vtkObject* helper, int threadID, int threadCount, vtkVolume* volume,
                          CSlabRayCastMapper* mapper) {
  if (!mapper || !mapper->GetImageInput()) return;
  vtkImageData* input = mapper->GetImageInput();
  if (!mapper->UsesNearestNeighbor(volume)) {
    vtkErrorWithObjectMacro(helper, "Currently supports only Nearest Neighbor interpolation!");
    return;
  }
  if (input->GetNumberOfScalarComponents() != 1) {
    vtkErrorWithObjectMacro(helper, "Currently supports only one component!");
    return;
  }
  void* scalars = input->GetScalarPointer();
  if (!scalars) return;
  const int type = input->GetScalarType();
  if (mapper->GetTableScale()[0] == 1.0f && mapper->GetTableShift()[0] == 0.0f)
    DispatchOnType<true>(mapper, scalars, type, threadID, threadCount);
  else
    DispatchOnType<false>(mapper, scalars, type, threadID, threadCount);
}

}  // namespace

void CRayCastAverageHelperOrtho::GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                                               CRayCastMapperOrtho* mapper) {
  GenerateAverageImage(this, threadID, threadCount, volume, mapper);
}

void CRayCastAverageHelperPano::GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                                              CRayCastMapperPano* mapper) {
  GenerateAverageImage(this, threadID, threadCount, volume, mapper);
}
