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
  // `filtersOwner` (may be null) keeps the filters alive for as long as the build uses them.
  virtual bool Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
                    const ZDVolumeMemory& source,
                    std::shared_ptr<void> filtersOwner = nullptr) = 0;
  virtual CPipeline3DHelper* CreatePipeline3DHelper(int flags) = 0;
  // Stops a running build (waits for it), drops the current image and its voxels. Needed before
  // the source voxels change.
  virtual void Reset() = 0;
  // Drops the current image and asks a running build to stop, without waiting for it: the
  // source voxels must stay as they are until the next Reset.
  virtual void Discard() { Reset(); }
  virtual bool IsReady() const = 0;
};

class SyncVolume3DCharger : public Volume3DCharger {
 public:
  vtkImageData* GetOutput() override;
  bool Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
            const ZDVolumeMemory& source, std::shared_ptr<void> filtersOwner = nullptr) override;
  CPipeline3DHelper* CreatePipeline3DHelper(int flags) override;
  void Reset() override;
  bool IsReady() const override { return m_output != nullptr; }

 private:
  vtkSmartPointer<vtkImageData> m_output;
};

// Builds on one worker thread of its own (lowest priority), one build at a time; the result
// reaches the GUI thread through the GUI hand-over, and the volume is told there. A new request
// never waits for the build in progress: that build is asked to stop, and the worker takes the
// latest request when it is free (the last request wins).
class AsyncVolume3DCharger : public Volume3DCharger {
 public:
  explicit AsyncVolume3DCharger(CVisuVolume* volume);
  ~AsyncVolume3DCharger() override;

  vtkImageData* GetOutput() override;
  // Returns at once. The filters must stay alive until their build ends: pass their owner, whose
  // last reference the worker hands back to the GUI thread, or keep them for the loader's life.
  bool Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
            const ZDVolumeMemory& source, std::shared_ptr<void> filtersOwner = nullptr) override;
  CPipeline3DHelper* CreatePipeline3DHelper(int flags) override;
  void Reset() override;
  void Discard() override;
  bool IsReady() const override;
  // Waits until the worker has no build left (results are still handed over later).
  void Wait();
  // GUI thread: takes a finished build's image as output when it belongs to the current build.
  void OnBuildDone(uint64_t generation, vtkSmartPointer<vtkImageData> image);

  struct Shared;

 private:
  CVisuVolume* m_volume;
  std::shared_ptr<Shared> m_shared;
};
