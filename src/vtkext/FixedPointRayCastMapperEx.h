// The changed fixed-point ray caster of the 3D view: the toolkit's mapper with its own render
// sequence, a sample-distance rule, gradients adopted from the shared gradient data, a ray-cast
// image cache, and compositing helpers that advance the rays of 8 x 8 pixel tiles together.
#pragma once

#include <vtkFixedPointVolumeRayCastMapper.h>

#include <memory>
#include <mutex>
#include <vector>

#include "vtkext/EmptySpaceMap.h"

namespace VtkExtensionsAPI {

class VtkGradientData;

// The state of one ray of the tiled loop.
struct TiledRay {
  unsigned int NumSteps = 0;
  unsigned int Position[3] = {0, 0, 0};
  unsigned int Direction[3] = {0, 0, 0};
  int Cell[3] = {0, 0, 0};
  int LoadedCell[3] = {0xffff, 0, 0};
  unsigned int Red = 0, Green = 0, Blue = 0;
  unsigned int Transmittance = 0x7fff;
  unsigned short* Pixel = nullptr;
  unsigned int Scalars[8] = {};
  unsigned char CornerNormalsDirty = 0;
  unsigned char CornerMagnitudesDirty = 0;
  unsigned int Normals[8] = {};
  unsigned int Magnitudes[8] = {};
  // The direction as a signed step (two's complement), added to the position at each sample.
  unsigned int Step[3] = {0, 0, 0};
  // The sample the position belongs to, and how many samples surely stay within one block's
  // width along every axis (the unit of a leap over transparent blocks).
  unsigned int Sample = 0;
  unsigned int BlockSteps = 0;
};

// The rays of one 8 x 8 pixel tile; storage grows and is kept from render to render.
struct RayTile {
  std::vector<TiledRay> Rays;
  unsigned int MaxSteps = 0;
};

// One render thread's tiles.
struct TileList {
  std::vector<RayTile> Tiles;
  // Sets every tile to no rays (storage kept) and makes the list n tiles long.
  void Reset(size_t n);
};

class vtkFixedPointVolumeRayCastMapperEx : public vtkFixedPointVolumeRayCastMapper {
 public:
  static vtkFixedPointVolumeRayCastMapperEx* New();
  vtkTypeMacro(vtkFixedPointVolumeRayCastMapperEx, vtkFixedPointVolumeRayCastMapper);

  void Render(vtkRenderer* ren, vtkVolume* vol) override;

  // 1 when the render may go on.
  virtual int PerVolumeInitialization(vtkRenderer* ren, vtkVolume* vol);
  // The toolkit's ray of pixel (x, y) with the step scaled by the sample distance factor.
  virtual void ComputeRayInfo(int x, int y, unsigned int pos[3], unsigned int dir[3],
                              unsigned int* numSteps);
  virtual int UpdateGradients(vtkVolume* vol);
  virtual void UpdateMinMaxVolume(vtkVolume* vol);
  virtual void ComputeGradients(vtkVolume* vol);

  TileList* GetThreadTileList(int threadID);
  void EnsureThreadTileLists(int threadCount);

  // Whether this frame's rays are cast (false: the previous image is shown again).
  bool CastsThisFrame() const { return m_castThisFrame; }
  // Whether the gradients in use are the shared gradient data.
  bool UsesSharedGradients() const { return m_adopted != nullptr; }
  // Number of renders whose rays were cast, and of those answered from the cached image.
  int CastCount() const { return m_castCount; }
  int CachedCount() const { return m_cachedCount; }

  // How the current scalars index the component-0 tables.
  TableMapping CurrentTableMapping();
  // The empty-space flags prepared for this frame's cast, or null when there are none for this
  // mapping (the tiled loop then samples every step).
  const EmptySpaceMap* GetEmptySpaceMap(const TableMapping& mapping) const;

  // With a count set and the sample distances adjusted by the toolkit, an interactive frame
  // (the volume given under a second) casts about this many rays: one for every side x side
  // pixels of the view, the side between 1 and 4. 0: the toolkit's image sample distances.
  int InteractiveRays = 0;

  bool BrickedVolume = false;
  // Whether the tiled loop steps over blocks where every sample is transparent (the image is
  // the same either way; off only to compare).
  bool SkipEmptySpace = true;
  bool ShadeFlag = false;
  bool GradientOpacityFlag = false;

 protected:
  vtkFixedPointVolumeRayCastMapperEx();
  ~vtkFixedPointVolumeRayCastMapperEx() override;

 private:
  vtkFixedPointVolumeRayCastMapperEx(const vtkFixedPointVolumeRayCastMapperEx&) = delete;
  void operator=(const vtkFixedPointVolumeRayCastMapperEx&) = delete;

  void ForgetAdoptedGradients();
  void FreeOwnGradients();
  // Computes the gradients of one-component integer voxels into arrays of the mapper's own;
  // false for other voxels.
  bool ComputeOwnGradients();
  vtkObject* ActiveHelper();
  // Steps of the per-volume initialisation before the tables: input, scalars, matrices and the
  // sample-distance rule. 0 on error.
  int PrepareVolume(vtkRenderer* ren, vtkVolume* vol);
  // The colour, gradient, shading and min-max updates.
  void UpdateTables(vtkRenderer* ren, vtkVolume* vol);
  // The shading-required and gradient-opacity-required flags from the volume property.
  void UpdateRequiredFlags(vtkVolume* vol);
  // Casts the frame's rays with the active compositing helper on the kept render threads.
  void CastOnRenderThreads();
  // Brings the empty-space flags up to date before a cast of the tiled loop.
  void PrepareEmptySpace(vtkVolume* vol);
  // Everything a cached image depends on, compared with the last complete cast.
  std::vector<double> ViewSignature(vtkVolume* vol, vtkRenderer* ren);
  // Everything the shading tables depend on, compared with their last update.
  std::vector<double> ShadingSignature(vtkRenderer* ren, vtkVolume* vol);

  std::mutex m_tileMutex;
  std::vector<TileList> m_tileLists;
  VtkGradientData* m_adopted = nullptr;
  bool m_minMaxAdopted = false;
  bool m_castThisFrame = true;
  std::vector<double> m_lastSignature;
  std::vector<double> m_shadingSignature;
  int m_castCount = 0;
  int m_cachedCount = 0;
  EmptySpaceMap m_emptySpace;
  bool m_emptySpaceReady = false;
};

}  // namespace VtkExtensionsAPI
