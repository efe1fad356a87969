// The compositing helpers of the changed ray caster: each derives from its own toolkit helper
// (plain, shaded, gradient opacity, both) and, with the changed mapper, runs the tiled ray loop;
// with any other mapper it uses its toolkit base's compositing. Every helper is registered in
// the helper map for the ray-cast image cache while it lives.
#pragma once

#include <vtkFixedPointVolumeRayCastCompositeGOHelper.h>
#include <vtkFixedPointVolumeRayCastCompositeGOShadeHelper.h>
#include <vtkFixedPointVolumeRayCastCompositeHelper.h>
#include <vtkFixedPointVolumeRayCastCompositeShadeHelper.h>

namespace VtkExtensionsAPI {

class vtkFixedPointVolumeRayCastMapperEx;

// The tiled loop of one render thread over the mapper's current image. False when the mapper's
// data is not for it (no mapper, several components, other than 16-bit voxels, nearest-neighbour
// interpolation, missing tables): the toolkit's compositing must do the work then.
bool CastTiledRays(vtkFixedPointVolumeRayCastMapperEx* mapper, int threadID, int threadCount,
                   bool shade, bool gradientOpacity);

class vtkFixedPointVolumeRayCastCompositeHelperEx
    : public vtkFixedPointVolumeRayCastCompositeHelper {
 public:
  static vtkFixedPointVolumeRayCastCompositeHelperEx* New();
  vtkTypeMacro(vtkFixedPointVolumeRayCastCompositeHelperEx,
               vtkFixedPointVolumeRayCastCompositeHelper);
  void GenerateImage(int threadID, int threadCount, vtkVolume* vol,
                     vtkFixedPointVolumeRayCastMapper* mapper) override;
  const bool UseGradientOpacity = false;
  const bool UseShading = false;

 protected:
  vtkFixedPointVolumeRayCastCompositeHelperEx();
  ~vtkFixedPointVolumeRayCastCompositeHelperEx() override;
};

class vtkFixedPointVolumeRayCastCompositeShadeHelperEx
    : public vtkFixedPointVolumeRayCastCompositeShadeHelper {
 public:
  static vtkFixedPointVolumeRayCastCompositeShadeHelperEx* New();
  vtkTypeMacro(vtkFixedPointVolumeRayCastCompositeShadeHelperEx,
               vtkFixedPointVolumeRayCastCompositeShadeHelper);
  void GenerateImage(int threadID, int threadCount, vtkVolume* vol,
                     vtkFixedPointVolumeRayCastMapper* mapper) override;
  const bool UseGradientOpacity = false;
  const bool UseShading = true;

 protected:
  vtkFixedPointVolumeRayCastCompositeShadeHelperEx();
  ~vtkFixedPointVolumeRayCastCompositeShadeHelperEx() override;
};

class vtkFixedPointVolumeRayCastCompositeGoHelperEx
    : public vtkFixedPointVolumeRayCastCompositeGOHelper {
 public:
  static vtkFixedPointVolumeRayCastCompositeGoHelperEx* New();
  vtkTypeMacro(vtkFixedPointVolumeRayCastCompositeGoHelperEx,
               vtkFixedPointVolumeRayCastCompositeGOHelper);
  void GenerateImage(int threadID, int threadCount, vtkVolume* vol,
                     vtkFixedPointVolumeRayCastMapper* mapper) override;
  const bool UseGradientOpacity = true;
  const bool UseShading = false;

 protected:
  vtkFixedPointVolumeRayCastCompositeGoHelperEx();
  ~vtkFixedPointVolumeRayCastCompositeGoHelperEx() override;
};

class vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx
    : public vtkFixedPointVolumeRayCastCompositeGOShadeHelper {
 public:
  static vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx* New();
  vtkTypeMacro(vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx,
               vtkFixedPointVolumeRayCastCompositeGOShadeHelper);
  void GenerateImage(int threadID, int threadCount, vtkVolume* vol,
                     vtkFixedPointVolumeRayCastMapper* mapper) override;
  const bool UseGradientOpacity = true;
  const bool UseShading = true;

 protected:
  vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx();
  ~vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx() override;
};

}  // namespace VtkExtensionsAPI
