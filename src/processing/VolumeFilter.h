// In-place filters of 16-bit volumes (resampling, padding to multiples of 32, normalisation,
// copy) and the chain that runs them one after another with one progress fraction for the
// caller. Only one chain or stand-alone filter runs at a time in the process.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "common/AutoRef.h"
#include "image/ZDVolume.h"
#include "processing/FilterProgress.h"

class IVolumeFilter {
 public:
  virtual ~IVolumeFilter() = default;
  virtual int GetStepCount(const ZDVolumeMemory& volume) = 0;
  virtual bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) = 0;
};

class ZDBuffer3DToolsException : public std::exception {
 public:
  explicit ZDBuffer3DToolsException(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Forwards to a listener. Constructing one registers it and makes it the progress that
// NotifyVolumeProgress reaches, so the voxel loops of the volumes report without holding it.
class VolumeProgress : public FilterProgress {
 public:
  explicit VolumeProgress(FilterProgress* listener);
  ~VolumeProgress() override;
  VolumeProgress(const VolumeProgress&) = delete;
  VolumeProgress& operator=(const VolumeProgress&) = delete;

  void Notify(double* fraction, bool* cancel) override;
  void MakeCurrent();

 protected:
  FilterProgress* listener_;
};

// Reports done / total to the listener of the current VolumeProgress; nothing when there is none
// or it is gone. The signature is that of ZDVolumeProgress.
void NotifyVolumeProgress(int done, int total, bool* cancel);

class VolumeChainFilter;

// Maps the running member's fraction into the chain's: (count * v + offset) / total.
class VolumeChainProgress : public VolumeProgress {
 public:
  VolumeChainProgress(VolumeChainFilter* chain, FilterProgress* listener)
      : VolumeProgress(listener), chain_(chain) {}
  void SetStage(int offset, int count, int total);
  void Notify(double* fraction, bool* cancel) override;

 private:
  VolumeChainFilter* chain_;
  int offset_ = 0;
  int count_ = 0;
  int total_ = 0;
};

// A chain member: holds a filter without owning it and forwards to it.
class VolumeFilterRef : public AutoRef<IVolumeFilter>, public IVolumeFilter {
 public:
  explicit VolumeFilterRef(IVolumeFilter* filter) : AutoRef<IVolumeFilter>(filter, false) {}
  VolumeFilterRef(VolumeFilterRef&&) = default;
  VolumeFilterRef& operator=(VolumeFilterRef&&) = default;

  int GetStepCount(const ZDVolumeMemory& volume) override;
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;
};

class VolumeFilterCollection : public std::vector<VolumeFilterRef> {
 public:
  virtual ~VolumeFilterCollection() = default;
};

// Runs its members in order on the same volume; stops at the first that fails or throws.
class VolumeChainFilter : public IVolumeFilter {
 public:
  // The caller keeps ownership of the filter and keeps it alive while the chain runs.
  bool AddFilter(IVolumeFilter* filter);
  // Refuses a filter whose running would run this chain again (the chain itself, or a chain
  // that contains it).
  bool AddRef(VolumeFilterRef ref);
  // True for this chain and for chains among its members, at any depth.
  bool Contains(const IVolumeFilter* filter) const;

  int GetStepCount(const ZDVolumeMemory& volume) override;
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;

 private:
  VolumeFilterCollection members_;
};

class VolumeCopyFilter : public IVolumeFilter {
 public:
  explicit VolumeCopyFilter(const ZDVolumeMemory& source) : source_(&source) {}
  int GetStepCount(const ZDVolumeMemory&) override { return 1; }
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;

 private:
  const ZDVolumeMemory* source_;
};

// Trilinear resampling of a 16-bit source. Output voxel x samples the source at the centre-aligned
// position (x + 0.5) * s - 0.5 (s = source size / output size), clamped to the source, so a
// factor of 1 gives the source back and the borders keep their values.
class VolumeTrilinearResampleFilter : public IVolumeFilter {
 public:
  // Throws ZDBuffer3DToolsException for a factor below 0.01.
  VolumeTrilinearResampleFilter(const ZDVolumeMemory& source, double factor);
  int GetStepCount(const ZDVolumeMemory& volume) override { return volume.depth; }
  // The target may be the source itself.
  bool Execute(ZDVolumeMemory& target, FilterProgress* progress) override;
  // Lays the target out for the result (16 bits, unsigned); with `allocate`, zero-filled.
  bool PrepareTarget(ZDVolumeMemory& target, bool allocate) const;

 private:
  const ZDVolumeMemory* source_;
  double factor_;
};

// Median resampling for factors up to 0.5; larger factors copy the source.
class VolumeMedianResampleFilter : public IVolumeFilter {
 public:
  VolumeMedianResampleFilter(const ZDVolumeMemory& source, double factor)
      : source_(&source), factor_(factor) {}
  int GetStepCount(const ZDVolumeMemory& volume) override { return volume.depth; }
  bool Execute(ZDVolumeMemory& target, FilterProgress* progress) override;
  void PrepareTarget(ZDVolumeMemory& target) const;

 private:
  const ZDVolumeMemory* source_;
  double factor_;
};

// Pads the dimensions to multiples of 32 when volume line alignment is on; the voxels keep their
// coordinates and every added voxel is 0. Cancelling returns false.
class VolumePaddingFilter : public IVolumeFilter {
 public:
  int GetStepCount(const ZDVolumeMemory& volume) override { return volume.depth; }
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;
};

// ZDVolumeMemory::Normalize over the whole volume; the minimum and scale found stay readable.
class VolumeNormalizerFilter : public IVolumeFilter {
 public:
  VolumeNormalizerFilter(int mode, int bits) : bits_(bits), mode_(mode) {}
  int GetStepCount(const ZDVolumeMemory& volume) override { return 2 * volume.depth; }
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override;
  int32_t GetMinimum() const { return minimum_; }
  double GetScale() const { return scale_; }

 private:
  int bits_;
  int mode_;
  int32_t minimum_ = 0;
  double scale_ = 1.0;
};

// The factor that brings the volume's 16-bit bytes within `budget`; the budget becomes the
// bytes of the resampled volume.
double ComputeResampleBudgetFactor(const ZDVolumeMemory& volume, int64_t& budget);
// The factor the volume building resamples with: 1 above 0.75, 0.5 down to `threshold`, else the
// budget factor itself.
double ChooseResampleFactor(const ZDVolumeMemory& volume, int64_t& budget, double threshold);
