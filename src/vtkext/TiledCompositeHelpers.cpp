/*
 * Casts fixed-point composite rays in tiles of 8 x 8 pixels, with the rows of tiles shared out
 * among the threads. GenerateImage of each helper calls CastTiledRays, which checks that the
 * volume suits this path, gathers the tables into a LoopContext and selects the template for voxel
 * type, shading and gradient opacity. CastTiledRaysT first sets up the thread's rays, then
 * ProcessTile advances them through SampleStep and Composite until their pixels are written. When
 * CastTiledRays returns false, the toolkit's base helper draws the image instead.
 */
#include "vtkext/TiledCompositeHelpers.h"

#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <cstdint>

#include "vtkext/EmptySpaceMap.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/SharedRegistries.h"

namespace VtkExtensionsAPI {

// These define New(), which asks the VTK object factories for an override before constructing the
// class itself.
vtkStandardNewMacro(vtkFixedPointVolumeRayCastCompositeHelperEx);
vtkStandardNewMacro(vtkFixedPointVolumeRayCastCompositeShadeHelperEx);
vtkStandardNewMacro(vtkFixedPointVolumeRayCastCompositeGoHelperEx);
vtkStandardNewMacro(vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx);

namespace {

// One in 15-bit fixed point, and also the mask of a position's fraction. Adding it before a shift
// by 15 rounds up, so multiplying by one changes nothing: (1000 x 32767 + 32767) >> 15 = 1000.
constexpr unsigned int kOne = 0x7fff;
constexpr int kTileSize = 8;
// Shifting a position by this drops the fraction and the cell within the block in one go. With
// blocks of 4 cells it is 17, so position 9.5 (311296) falls in block 2.
constexpr int kBlockBits = 15 + EmptySpaceMap::kBlockShift;

// What the inner loops read, gathered once per CastTiledRays call. The pointers are borrowed from
// the mapper and its map, so they must stay valid until the call ends.
struct LoopContext {
  int dimX, dimY, dimZ;
  int64_t sliceSize;
  bool crop;
  TableMapping mapping;
  const unsigned short* colors;
  const unsigned short* opacities;
  const unsigned short* gradientOpacities;
  const unsigned short* diffuse;
  const unsigned short* specular;
  unsigned short** normals;
  unsigned char** magnitudes;
  // Per 4 x 4 x 4 cell block, 0 where a sample may be visible, else the chessboard distance in
  // blocks to the nearest such block; null: no skipping.
  const uint8_t* emptyBlocks;
  int64_t blocksX, blocksXY;
  vtkFixedPointVolumeRayCastMapperEx* mapper;
};

// Colour sums can pass one through rounding up and specular light, hence the clamp; a plain cast
// to 16 bits could wrap. Alpha is what the ray has absorbed. The null Pixel marks the ray as
// finished, and ProcessTile does not pick up such a ray.
inline void WritePixel(TiledRay& ray) {
  ray.Pixel[0] = static_cast<unsigned short>(std::min(ray.Red, kOne));
  ray.Pixel[1] = static_cast<unsigned short>(std::min(ray.Green, kOne));
  ray.Pixel[2] = static_cast<unsigned short>(std::min(ray.Blue, kOne));
  ray.Pixel[3] = static_cast<unsigned short>(kOne - ray.Transmittance);
  ray.Pixel = nullptr;
}

template <class T, bool kShade, bool kGradientOpacity>
inline bool Composite(TiledRay& ray, const T* voxels, const LoopContext& c);

// The sample ray.Sample of one ray, then a move to the next; true when the ray is finished
// (its pixel then written).
template <class T, bool kShade, bool kGradientOpacity>
inline bool SampleStep(TiledRay& ray, const T* voxels, const LoopContext& c) {
  if (c.emptyBlocks) {
    const unsigned int distance =
        c.emptyBlocks[(ray.Position[0] >> kBlockBits) + (ray.Position[1] >> kBlockBits) * c.blocksX +
                      (ray.Position[2] >> kBlockBits) * c.blocksXY];
    // BlockSteps samples move a ray by less than one block on any axis, so (distance - 1) x
    // BlockSteps of them stay within the empty blocks. Distance 3 with BlockSteps 7 leaps 14
    // samples. At distance 1, or when one step may cross a whole block, the ray moves a single
    // sample and looks up its new block.
    if (distance) {
      // Every sample within distance - 1 blocks is transparent: leap over them at once.
      const unsigned int leap =
          distance > 1 && ray.BlockSteps ? (distance - 1) * ray.BlockSteps : 1u;
      // Sample is below NumSteps while a ray is active, so the unsigned difference cannot wrap. At
      // sample 90 of 100 a leap of 14 ends the ray.
      if (leap >= ray.NumSteps - ray.Sample) {
        WritePixel(ray);
        return true;
      }
      ray.Sample += leap;
      ray.Position[0] += leap * ray.Step[0];
      ray.Position[1] += leap * ray.Step[1];
      ray.Position[2] += leap * ray.Step[2];
      return false;
    }
  }
  // A cropped sample adds nothing, but the ray goes on, since later samples may lie in a visible
  // region.
  if (!(c.crop && c.mapper->CheckIfCropped(ray.Position)) &&
      Composite<T, kShade, kGradientOpacity>(ray, voxels, c)) {
    WritePixel(ray);
    return true;
  }
  // The position moves only if another sample follows, so it is not carried past the ray's last
  // sample.
  if (++ray.Sample == ray.NumSteps) {
    WritePixel(ray);
    return true;
  }
  ray.Position[0] += ray.Step[0];
  ray.Position[1] += ray.Step[1];
  ray.Position[2] += ray.Step[2];
  return false;
}

// Composites the sample at the ray's position; true when the ray became opaque.
template <class T, bool kShade, bool kGradientOpacity>
inline bool Composite(TiledRay& ray, const T* voxels, const LoopContext& c) {
  const int x = static_cast<int>(ray.Position[0] >> 15);
  const int y = static_cast<int>(ray.Position[1] >> 15);
  const int z = static_cast<int>(ray.Position[2] >> 15);
  // Corner offsets, the upper neighbour replicated on the last voxel of an axis.
  const int64_t x1 = x + 1 < c.dimX ? 1 : 0;
  const int64_t y1 = y + 1 < c.dimY ? c.dimX : 0;
  const int z1 = z + 1 < c.dimZ ? z + 1 : z;
  const int64_t rowOffset = x + static_cast<int64_t>(y) * c.dimX;
  // Consecutive samples often share a cell, so the corners are fetched and mapped only when the
  // cell changes. Normals and magnitudes are merely marked stale here; they are fetched once a
  // sample in the cell has the opacity to need them.
  if (x != ray.LoadedCell[0] || y != ray.LoadedCell[1] || z != ray.LoadedCell[2]) {
    ray.LoadedCell[0] = x, ray.LoadedCell[1] = y, ray.LoadedCell[2] = z;
    const T* p0 = voxels + rowOffset + z * c.sliceSize;
    const T* p1 = voxels + rowOffset + z1 * c.sliceSize;
    // Corner k uses the same order as w[k] below: bit 0 is x, bit 1 is y, bit 2 is z. The
    // magnitudes and normals must keep it too.
    ray.Scalars[0] = c.mapping(p0[0]);
    ray.Scalars[1] = c.mapping(p0[x1]);
    ray.Scalars[2] = c.mapping(p0[y1]);
    ray.Scalars[3] = c.mapping(p0[y1 + x1]);
    ray.Scalars[4] = c.mapping(p1[0]);
    ray.Scalars[5] = c.mapping(p1[x1]);
    ray.Scalars[6] = c.mapping(p1[y1]);
    ray.Scalars[7] = c.mapping(p1[y1 + x1]);
    ray.CornerNormalsDirty = kShade;
    ray.CornerMagnitudesDirty = kGradientOpacity;
  }
  const unsigned int fx = ray.Position[0] & kOne, fy = ray.Position[1] & kOne,
                     fz = ray.Position[2] & kOne;
  const unsigned int gx = kOne - fx, gy = kOne - fy, gz = kOne - fz;
  const unsigned int gxgy = (gx * gy) >> 15, fxgy = (fx * gy) >> 15;
  const unsigned int gxfy = (gx * fy) >> 15, fxfy = (fx * fy) >> 15;
  // Each product is truncated, so the weights sum to at most 32767. The interpolated value
  // therefore cannot exceed the largest corner, which keeps it a valid index wherever the corners
  // are. It can fall slightly short: on a voxel w[0] is 32765, and a corner of 1000 yields 999.
  const unsigned int w[8] = {(gxgy * gz) >> 15, (fxgy * gz) >> 15, (gxfy * gz) >> 15,
                             (fxfy * gz) >> 15, (gxgy * fz) >> 15, (fxgy * fz) >> 15,
                             (gxfy * fz) >> 15, (fxfy * fz) >> 15};
  unsigned int value = 0;
  for (int k = 0; k < 8; ++k) value += w[k] * ray.Scalars[k];
  value >>= 15;
  unsigned int opacity = c.opacities[value];
  // Gradient opacity can only lower the scalar opacity, so a sample that is already transparent
  // skips the fetch.
  if (kGradientOpacity && opacity) {
    if (ray.CornerMagnitudesDirty) {
      const unsigned char* m0 = c.magnitudes[z] + rowOffset;
      const unsigned char* m1 = c.magnitudes[z1] + rowOffset;
      ray.Magnitudes[0] = m0[0], ray.Magnitudes[1] = m0[x1], ray.Magnitudes[2] = m0[y1],
      ray.Magnitudes[3] = m0[y1 + x1];
      ray.Magnitudes[4] = m1[0], ray.Magnitudes[5] = m1[x1], ray.Magnitudes[6] = m1[y1],
      ray.Magnitudes[7] = m1[y1 + x1];
      ray.CornerMagnitudesDirty = 0;
    }
    unsigned int magnitude = 0;
    for (int k = 0; k < 8; ++k) magnitude += w[k] * ray.Magnitudes[k];
    magnitude = std::min(magnitude >> 15, 255u);
    opacity = (opacity * c.gradientOpacities[magnitude] + kOne) >> 15;
  }
  if (opacity) {
    const unsigned short* colour = c.colors + 3 * value;
    unsigned int channel[3];
    for (int k = 0; k < 3; ++k) channel[k] = (opacity * colour[k] + kOne) >> 15;
    if (kShade) {
      if (ray.CornerNormalsDirty) {
        const unsigned short* n0 = c.normals[z] + rowOffset;
        const unsigned short* n1 = c.normals[z1] + rowOffset;
        ray.Normals[0] = n0[0], ray.Normals[1] = n0[x1], ray.Normals[2] = n0[y1],
        ray.Normals[3] = n0[y1 + x1];
        ray.Normals[4] = n1[0], ray.Normals[5] = n1[x1], ray.Normals[6] = n1[y1],
        ray.Normals[7] = n1[y1 + x1];
        ray.CornerNormalsDirty = 0;
      }
      // Normals are stored as indices into the shading tables and cannot be averaged themselves.
      // The light is looked up for each corner and the results are interpolated.
      unsigned int diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
      for (int k = 0; k < 8; ++k) {
        const unsigned short* d = c.diffuse + 3 * ray.Normals[k];
        const unsigned short* sp = c.specular + 3 * ray.Normals[k];
        for (int ch = 0; ch < 3; ++ch) {
          diffuse[ch] += w[k] * d[ch];
          specular[ch] += w[k] * sp[ch];
        }
      }
      for (int ch = 0; ch < 3; ++ch) {
        const unsigned int dc = (diffuse[ch] + kOne) >> 15;
        const unsigned int sc = (specular[ch] + kOne) >> 15;
        // Diffuse light multiplies the sample's colour, whereas specular light is weighted by
        // opacity alone and added. The sum can exceed one, which WritePixel clamps.
        channel[ch] = ((channel[ch] * dc + kOne) >> 15) + ((opacity * sc + kOne) >> 15);
      }
    }
    // Compositing runs front to back: a sample counts by the light still let through, so the
    // colours must be added before Transmittance is lowered. An opacity of 16384 takes a full
    // 32767 down to 16383.
    ray.Red += (channel[0] * ray.Transmittance + kOne) >> 15;
    ray.Green += (channel[1] * ray.Transmittance + kOne) >> 15;
    ray.Blue += (channel[2] * ray.Transmittance + kOne) >> 15;
    ray.Transmittance = (ray.Transmittance * (kOne - opacity) + kOne) >> 15;
    // Below 255 of 32767, about 0.8 percent, the samples behind could hardly change the pixel, so
    // the ray ends early.
    return ray.Transmittance < 255;
  }
  return false;
}

// CheckAbortStatus can invoke observers through VTK's abort-check event, so it is left to thread
// 0. The other threads just read the flag it may have set.
bool Aborted(vtkRenderWindow* window, int threadID) {
  if (!window) return false;
  return threadID == 0 ? window->CheckAbortStatus() != 0 : window->GetAbortRender() != 0;
}

// Advances the rays of one tile together, one sample at a time; a finished ray leaves the list
// of active rays, so that the long rays of a tile do not drag the finished ones along.
template <class T, bool kShade, bool kGradientOpacity>
void ProcessTile(RayTile& tile, const T* voxels, const LoopContext& c) {
  constexpr int kMaxRays = kTileSize * kTileSize;
  uint8_t active[kMaxRays];
  TiledRay* rays = tile.Rays.data();
  int count = 0;
  for (size_t i = 0; i < tile.Rays.size() && count < kMaxRays; ++i)
    if (rays[i].Pixel && rays[i].NumSteps) active[count++] = static_cast<uint8_t>(i);
  while (count > 0) {
    // A finished ray is replaced by the last active one and j stays put, so the moved ray still
    // gets its sample in this pass. If ray 0 of {0, 1, 2} ends, the list becomes {2, 1}.
    for (int j = 0; j < count;) {
      if (SampleStep<T, kShade, kGradientOpacity>(rays[active[j]], voxels, c))
        active[j] = active[--count];
      else
        ++j;
    }
  }
}

template <class T, bool kShade, bool kGradientOpacity>
void CastTiledRaysT(vtkFixedPointVolumeRayCastMapperEx* mapper, const T* voxels, int threadID,
                    int threadCount, const LoopContext& c) {
  vtkFixedPointRayCastImage* image = mapper->GetRayCastImage();
  unsigned short* pixels = image->GetImage();
  int memory[2], inUse[2];
  image->GetImageMemorySize(memory);
  image->GetImageInUseSize(inUse);
  const int* bounds = mapper->GetRowBounds();
  vtkRenderWindow* window = mapper->GetRenderWindow();
  const int rows = inUse[1];
  int columns = 0;
  // A row whose first bound is greater than its last has no pixels to cast and does not widen the
  // tile grid.
  for (int y = 0; y < rows; ++y)
    if (bounds[2 * y] <= bounds[2 * y + 1]) columns = std::max(columns, bounds[2 * y + 1] + 1);
  const int tilesPerRow = (columns + kTileSize - 1) / kTileSize;
  const int tileRows = (rows + kTileSize - 1) / kTileSize;
  mapper->EnsureThreadTileLists(threadCount);
  TileList* list = mapper->GetThreadTileList(threadID);
  if (!list) return;
  list->Reset(static_cast<size_t>(tilesPerRow) * tileRows);

  for (int y = 0; y < rows; ++y) {
    // Whole rows of tiles go to one thread, so the rays of a tile all end up in the same thread's
    // list. With 4 threads, thread 2 takes pixel rows 16 to 23, 48 to 55 and so on, which spreads
    // the costly middle of the image.
    if ((y / kTileSize) % threadCount != threadID) continue;
    if (Aborted(window, threadID)) return;
    for (int x = bounds[2 * y]; x <= bounds[2 * y + 1]; ++x) {
      unsigned short* pixel = pixels + (static_cast<int64_t>(y) * memory[0] + x) * 4;
      TiledRay ray;
      mapper->ComputeRayInfo(x, y, ray.Position, ray.Direction, &ray.NumSteps);
      // A ray without samples joins no tile and so gets no WritePixel; its pixel is cleared here,
      // or it would keep its former content.
      if (ray.NumSteps == 0) {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        continue;
      }
      // The signed step: adding the two's complement subtracts the magnitude.
      for (int a = 0; a < 3; ++a)
        ray.Step[a] = (ray.Direction[a] & 0x80000000u) ? (ray.Direction[a] & 0x7fffffffu)
                                                       : 0u - ray.Direction[a];
      const unsigned int largest = std::max(
          {ray.Direction[0] & 0x7fffffffu, ray.Direction[1] & 0x7fffffffu,
           ray.Direction[2] & 0x7fffffffu});
      // The largest number of steps that stays short of one block on the fastest axis. With 4-cell
      // blocks and a step of half a voxel (16384) it is 131071 / 16384 = 7, or 3.5 cells. It is 0
      // for a ray that does not move or steps further than a block, and SampleStep then advances
      // singly.
      ray.BlockSteps = largest ? ((1u << kBlockBits) - 1u) / largest : 0u;
      ray.Pixel = pixel;
      RayTile& tile = list->Tiles[static_cast<size_t>(y / kTileSize) * tilesPerRow + x / kTileSize];
      tile.MaxSteps = std::max(tile.MaxSteps, ray.NumSteps);
      tile.Rays.push_back(ray);
    }
  }

  int withRays = 0;
  for (const RayTile& tile : list->Tiles) withRays += tile.Rays.empty() ? 0 : 1;
  int processed = 0;
  for (RayTile& tile : list->Tiles) {
    // Leaving here keeps the pixels of the remaining tiles unwritten. Thread 0 still reports 1.0,
    // so that progress observers see an end.
    if (Aborted(window, threadID)) {
      if (threadID == 0) {
        double done = 1.0;
        mapper->InvokeEvent(vtkCommand::VolumeMapperRenderProgressEvent, &done);
      }
      return;
    }
    if (tile.Rays.empty()) continue;
    ProcessTile<T, kShade, kGradientOpacity>(tile, voxels, c);
    // Progress is reported by thread 0 for its own tiles, on every sixteenth: with 33 tiles the
    // fractions are 0, 0.5 and 1. The test for more than one tile avoids dividing by zero.
    if (threadID == 0 && processed % 16 == 0 && withRays > 1) {
      double fraction = static_cast<double>(processed) / (withRays - 1);
      mapper->InvokeEvent(vtkCommand::VolumeMapperRenderProgressEvent, &fraction);
    }
    ++processed;
  }
  if (threadID == 0) {
    double done = 1.0;
    mapper->InvokeEvent(vtkCommand::VolumeMapperRenderProgressEvent, &done);
  }
}

// Turns the two run-time flags into template arguments, so that the sample loop carries no test
// for them.
template <class T>
void CastTiledRaysTyped(vtkFixedPointVolumeRayCastMapperEx* mapper, const T* voxels, int threadID,
                        int threadCount, const LoopContext& c, bool shade, bool gradientOpacity) {
  if (shade) {
    if (gradientOpacity)
      CastTiledRaysT<T, true, true>(mapper, voxels, threadID, threadCount, c);
    else
      CastTiledRaysT<T, true, false>(mapper, voxels, threadID, threadCount, c);
  } else {
    if (gradientOpacity)
      CastTiledRaysT<T, false, true>(mapper, voxels, threadID, threadCount, c);
    else
      CastTiledRaysT<T, false, false>(mapper, voxels, threadID, threadCount, c);
  }
}

}  // namespace

// True means the frame needs no further drawing, false that the base helper has to take over. The
// refusals come before the mapper's flags are changed. This path takes one-component 16-bit
// scalars with linear interpolation, and the normals, shading tables or magnitudes that the chosen
// mode reads must exist.
bool CastTiledRays(vtkFixedPointVolumeRayCastMapperEx* mapper, int threadID, int threadCount,
                   bool shade, bool gradientOpacity) {
  if (!mapper) return false;
  if (!mapper->CastsThisFrame()) return true;  // the previous image is shown again
  vtkDataArray* scalars = mapper->GetCurrentScalars();
  if (!scalars || scalars->GetNumberOfComponents() != 1 || !mapper->GetVolume() ||
      mapper->ShouldUseNearestNeighborInterpolation(mapper->GetVolume()))
    return false;
  const int type = scalars->GetDataType();
  if (type != VTK_UNSIGNED_SHORT && type != VTK_SHORT) return false;
  if ((shade && (!mapper->GetGradientNormal() || !mapper->GetDiffuseShadingTable(0))) ||
      (gradientOpacity && !mapper->GetGradientMagnitude()))
    return false;
  mapper->ShadeFlag = shade;
  mapper->GradientOpacityFlag = gradientOpacity;
  int dims[3];
  vtkImageData::SafeDownCast(mapper->GetInput())->GetDimensions(dims);
  LoopContext c;
  c.dimX = dims[0];
  c.dimY = dims[1];
  c.dimZ = dims[2];
  c.sliceSize = static_cast<int64_t>(dims[0]) * dims[1];
  c.crop = mapper->GetCropping() && mapper->GetCroppingRegionFlags() != VTK_CROP_SUBVOLUME;
  c.mapping = mapper->CurrentTableMapping();
  c.colors = mapper->GetColorTable(0);
  c.opacities = mapper->GetScalarOpacityTable(0);
  c.gradientOpacities = mapper->GetGradientOpacityTable(0);
  c.diffuse = mapper->GetDiffuseShadingTable(0);
  c.specular = mapper->GetSpecularShadingTable(0);
  c.normals = mapper->GetGradientNormal();
  c.magnitudes = mapper->GetGradientMagnitude();
  c.emptyBlocks = nullptr;
  c.blocksX = c.blocksXY = 0;
  // The map is requested for the current mapping, so c.mapping must be set first. Without a map
  // the null pointer makes SampleStep visit each sample.
  if (const EmptySpaceMap* map = mapper->GetEmptySpaceMap(c.mapping)) {
    c.emptyBlocks = map->Flags();
    c.blocksX = map->BlocksX();
    c.blocksXY = map->BlocksXY();
  }
  c.mapper = mapper;
  if (type == VTK_UNSIGNED_SHORT)
    CastTiledRaysTyped(mapper, static_cast<const uint16_t*>(scalars->GetVoidPointer(0)), threadID,
                       threadCount, c, shade, gradientOpacity);
  else
    CastTiledRaysTyped(mapper, static_cast<const int16_t*>(scalars->GetVoidPointer(0)), threadID,
                       threadCount, c, shade, gradientOpacity);
  return true;
}

// A helper is registered for as long as it lives. A mapper of another class makes SafeDownCast
// return null, which CastTiledRays answers with false, so the helper then behaves like its toolkit
// base.
#define ZD_DEFINE_TILED_HELPER(Name, Base)                                                     \
  Name::Name() { RegisterRayCastHelper(this); }                                                \
  Name::~Name() { UnregisterRayCastHelper(this); }                                             \
  void Name::GenerateImage(int threadID, int threadCount, vtkVolume* vol,                      \
                           vtkFixedPointVolumeRayCastMapper* mapper) {                         \
    if (!CastTiledRays(vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(mapper), threadID,     \
                       threadCount, UseShading, UseGradientOpacity))                           \
      Base::GenerateImage(threadID, threadCount, vol, mapper);                                 \
  }

ZD_DEFINE_TILED_HELPER(vtkFixedPointVolumeRayCastCompositeHelperEx,
                       vtkFixedPointVolumeRayCastCompositeHelper)
ZD_DEFINE_TILED_HELPER(vtkFixedPointVolumeRayCastCompositeShadeHelperEx,
                       vtkFixedPointVolumeRayCastCompositeShadeHelper)
ZD_DEFINE_TILED_HELPER(vtkFixedPointVolumeRayCastCompositeGoHelperEx,
                       vtkFixedPointVolumeRayCastCompositeGOHelper)
ZD_DEFINE_TILED_HELPER(vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx,
                       vtkFixedPointVolumeRayCastCompositeGOShadeHelper)

}  // namespace VtkExtensionsAPI
