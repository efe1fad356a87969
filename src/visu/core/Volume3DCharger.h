// The builder of the image the 3D views render: the displayed volume's voxels resampled to fit a
// memory budget, normalised and filtered by the rendering model, made on a worker thread (or
// synchronously) and handed to the GUI thread when done.
#pragma once

#include <cstdint>
#include <memory>

#include <vtkSmartPointer.h>

class CVisuVolume;
class CPipeline3DHelper;
class FilterProgress;
class IVolumeFilter;
class ZDVolumeMemory;
class vtkImageData;

// A toolkit image laid over the buffer's voxels without copying them (spacing 1, extent of the
// buffer's dimensions, one component, scalar type from the storage size). The caller keeps the
// voxels alive while the image is used, or empties the image first (DetachVoxelImage).
vtkSmartPointer<vtkImageData> CreateImageImport(const ZDVolumeMemory& buffer);
// Empties the image (no extent, no scalars): whatever still holds it sees no voxels.
void DetachVoxelImage(vtkImageData* image);

// Process-wide resampling factor, 0.5 at start, written by every build.
double GetVolumeResampleFactor();
void SetVolumeResampleFactor(double factor);

// Factor and budget of one build, as BuildVolume3D chooses them.
struct Volume3DBuildPlan {
  int64_t voxelCount = 0;
  int64_t budget = 0;   // bytes
  double factor = 1.0;  // kept for later builds
  double used = 1.0;    // this build's factor (a quarter in draft mode)
};
// The plan for a source of the given dimensions under the current settings; updates the
// process-wide factor when `commit`.
Volume3DBuildPlan PlanVolume3DBuild(int32_t x, int32_t y, int32_t z, bool commit);

// Resamples (median, or trilinear in draft mode), runs the first filter (normalisation), the
// second one (smoothing, not in draft mode), padding and gradient directions, and returns the
// image of the result, spacing 1 / factor. The image owns the voxels. Null for an empty source.
vtkSmartPointer<vtkImageData> BuildVolume3D(IVolumeFilter* first, IVolumeFilter* second,
                                            bool padding, const ZDVolumeMemory& source,
                                            FilterProgress* progress);

class Volume3DCharger {
 public:
  virtual ~Volume3DCharger() = default;
  // The current 3D image; null before the first build has ended.
  virtual vtkImageData* GetOutput() = 0;
  virtual bool Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
                    const ZDVolumeMemory& source) = 0;
  virtual CPipeline3DHelper* CreatePipeline3DHelper(int flags) = 0;
  // Stops a running build (waits for it), drops the current image and its voxels.
  virtual void Reset() = 0;
  virtual bool IsReady() const = 0;
};

class SyncVolume3DCharger : public Volume3DCharger {
 public:
  vtkImageData* GetOutput() override;
  bool Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
            const ZDVolumeMemory& source) override;
  CPipeline3DHelper* CreatePipeline3DHelper(int flags) override;
  void Reset() override;
  bool IsReady() const override { return m_output != nullptr; }

 private:
  vtkSmartPointer<vtkImageData> m_output;
};

// Builds on one worker thread at a time (lowest priority); the result reaches the GUI thread
// through the GUI hand-over, and the volume is told there.
class AsyncVolume3DCharger : public Volume3DCharger {
 public:
  explicit AsyncVolume3DCharger(CVisuVolume* volume);
  ~AsyncVolume3DCharger() override;

  vtkImageData* GetOutput() override;
  // Filters must stay alive until the build ends (Reset or the next Load waits for it).
  bool Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
            const ZDVolumeMemory& source) override;
  CPipeline3DHelper* CreatePipeline3DHelper(int flags) override;
  void Reset() override;
  bool IsReady() const override;
  bool IsBuilding() const;
  // Waits for the running build's worker to finish (its result is still handed over later).
  void Wait();
  // GUI thread: takes a finished build's image as output when it belongs to the current build.
  void OnBuildDone(uint64_t generation, vtkSmartPointer<vtkImageData> image);

  struct Shared;

 private:
  CVisuVolume* m_volume;
  std::shared_ptr<Shared> m_shared;
};
