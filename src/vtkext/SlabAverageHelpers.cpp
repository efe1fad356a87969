#include "vtkext/SlabAverageHelpers.h"

#include <vtkCommand.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>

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

  for (int j = 0; j < inUse[1]; ++j) {
    if (j % threadCount != threadID) continue;
    const int first = rowBounds[2 * j], lastColumn = rowBounds[2 * j + 1];
    if (first <= lastColumn) {
      unsigned short* pixel = pixels + (static_cast<int64_t>(j) * memory[0] + first) * 4;
      for (int i = first; i <= lastColumn; ++i, pixel += 4) {
        unsigned int pos[3], dir[3], count = 0;
        mapper->ComputeRayInfo(i, j, pos, dir, &count);
        if (count == 0) {
          pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
          continue;
        }
        uint64_t red = 0, green = 0, blue = 0, weight = 0;
        for (unsigned int k = 0; k < count; ++k) {
          if (k > 0) {
            for (int a = 0; a < 3; ++a) {
              if (dir[a] & 0x80000000u)
                pos[a] += dir[a] & 0x7fffffffu;
              else
                pos[a] -= dir[a];
            }
          }
          const T v = scalars[(pos[0] >> 15) + (pos[1] >> 15) * yInc + (pos[2] >> 15) * zInc];
          const int index = SampleIndex<T, Direct>::Get(v, shift, scale, last);
          const uint64_t alpha = opacities[index];
          if (alpha) {
            red += colours[3 * index] * alpha;
            green += colours[3 * index + 1] * alpha;
            blue += colours[3 * index + 2] * alpha;
            weight += alpha;
          }
        }
        if (weight) {
          red /= weight;
          green /= weight;
          blue /= weight;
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
