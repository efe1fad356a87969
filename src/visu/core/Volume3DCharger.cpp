#include "visu/core/Volume3DCharger.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vtkCallbackCommand.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "image/ZDDebuggerString.h"
#include "processing/VolumeFilter.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

std::atomic<double> g_resampleFactor{0.5};

int ScalarTypeOf(const ZDVolumeMemory& buffer) {
  switch (buffer.GetStorageBits()) {
    case 8:
      return buffer.isUnsigned ? VTK_UNSIGNED_CHAR : VTK_SIGNED_CHAR;
    case 16:
      return buffer.isUnsigned ? VTK_UNSIGNED_SHORT : VTK_SHORT;
    case 32:
      return VTK_INT;
    default:
      return VTK_SHORT;
  }
}

void ReleaseHeldBuffer(vtkObject*, unsigned long, void* clientData, void*) {
  delete static_cast<std::shared_ptr<CVolumeBuffer>*>(clientData);
}

// The image's scalars keep the buffer alive: the voxels go when the last user of the image's
// array lets it go, whichever view still renders it.
void HoldBufferWithImage(vtkImageData* image, std::shared_ptr<CVolumeBuffer> buffer) {
  vtkDataArray* scalars = image->GetPointData()->GetScalars();
  if (!scalars) return;
  vtkNew<vtkCallbackCommand> release;
  release->SetClientData(new std::shared_ptr<CVolumeBuffer>(std::move(buffer)));
  release->SetCallback(ReleaseHeldBuffer);
  scalars->AddObserver(vtkCommand::DeleteEvent, release);
}

// A 16-bit copy of an 8-bit volume (signedness kept), for the resamplers that read 16 bits.
bool Widen8To16(const ZDVolumeMemory& source, CVolumeBuffer& wide) {
  const ZDVolumeDimensions d = source.GetDimensions();
  if (!wide.SetLayout(d, 2, 16, !source.isUnsigned, true)) return false;
  for (int32_t z = 0; z < d.depth; ++z)
    for (int32_t y = 0; y < d.height; ++y) {
      const uint8_t* in = source.RowAddress(y, z);
      if (source.isUnsigned) {
        auto* out = reinterpret_cast<uint16_t*>(wide.RowAddress(y, z));
        for (int32_t x = 0; x < d.width; ++x) out[x] = in[x];
      } else {
        auto* out = reinterpret_cast<int16_t*>(wide.RowAddress(y, z));
        for (int32_t x = 0; x < d.width; ++x) out[x] = static_cast<int8_t>(in[x]);
      }
    }
  return true;
}

// Progress of the worker: sends nothing and stops the chain once a stop was asked for.
class CancelProgress : public FilterProgress {
 public:
  explicit CancelProgress(const std::atomic<bool>& stop) : m_stop(stop) {}
  void Notify(double*, bool* cancel) override {
    if (cancel && m_stop.load()) *cancel = true;
  }

 private:
  const std::atomic<bool>& m_stop;
};

void LowerThreadPriority() {
  // Per-thread nice value on Linux: the worker yields to the GUI thread.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

}  // namespace

vtkSmartPointer<vtkImageData> CreateImageImport(const ZDVolumeMemory& buffer) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  const ZDVolumeDimensions d = buffer.GetDimensions();
  if (!buffer.voxels || d.width <= 0 || d.height <= 0 || d.depth <= 0) return image;
  image->SetExtent(0, d.width - 1, 0, d.height - 1, 0, d.depth - 1);
  image->SetSpacing(1.0, 1.0, 1.0);
  image->SetOrigin(0.0, 0.0, 0.0);
  vtkSmartPointer<vtkDataArray> scalars;
  scalars.TakeReference(vtkDataArray::CreateDataArray(ScalarTypeOf(buffer)));
  scalars->SetNumberOfComponents(1);
  // save = 1: the array never frees the voxels.
  scalars->SetVoidArray(buffer.voxels, d.VoxelCount(), 1);
  scalars->SetName("voxels");
  image->GetPointData()->SetScalars(scalars);
  return image;
}

void DetachVoxelImage(vtkImageData* image) {
  if (!image) return;
  image->Initialize();
  image->Modified();
}

double GetVolumeResampleFactor() { return g_resampleFactor.load(); }
void SetVolumeResampleFactor(double factor) { g_resampleFactor.store(factor); }

Volume3DBuildPlan PlanVolume3DBuild(int32_t x, int32_t y, int32_t z, bool commit) {
  Volume3DBuildPlan plan;
  plan.voxelCount = static_cast<int64_t>(x) * y * z;
  plan.budget = static_cast<int64_t>(
      static_cast<double>(std::max<int64_t>(plan.voxelCount, int64_t(1) << 25)) / 2.55);
  const VisuExtensionsParameters settings = CurrentVisuExtensionsParameters();
  plan.factor = GetVolumeResampleFactor();
  if (settings.optimMinMax) {
    ZDVolumeMemory shape;
    shape.Attach(nullptr, {x, y, z}, 2, 16, false);
    plan.factor = ChooseResampleFactor(shape, plan.budget, 0.45);
  }
  plan.used = settings.draftMode ? plan.factor / 4.0 : plan.factor;
  if (commit) SetVolumeResampleFactor(plan.factor);
  return plan;
}

namespace {

vtkSmartPointer<vtkImageData> BuildVolume3DStoppable(IVolumeFilter* first, IVolumeFilter* second,
                                                     bool padding,
                                                     const ZDVolumeMemory& source,
                                                     FilterProgress* progress,
                                                     const std::atomic<bool>* stop) {
  const ZDVolumeDimensions d = source.GetDimensions();
  if (!source.voxels || d.width <= 0 || d.height <= 0 || d.depth <= 0) return nullptr;
  const Volume3DBuildPlan plan = PlanVolume3DBuild(d.width, d.height, d.depth, true);
  const bool draft = CurrentVisuExtensionsParameters().draftMode;

  const ZDVolumeMemory* input = &source;
  CVolumeBuffer wide;
  if (source.GetStorageBits() == 8) {
    if (!Widen8To16(source, wide)) return nullptr;
    input = &wide;
  } else if (source.GetStorageBits() != 16) {
    ZDDebuggerString(__FILE__, __LINE__, "Volume3DCharger")("only 8- and 16-bit voxels are rendered in 3D");
    return nullptr;
  }

  auto destination = std::make_shared<CVolumeBuffer>();
  VolumeChainFilter chain;
  std::unique_ptr<IVolumeFilter> resampler;
  if (draft) {
    auto trilinear = std::make_unique<VolumeTrilinearResampleFilter>(*input, plan.used);
    if (!trilinear->PrepareTarget(*destination, true)) return nullptr;
    resampler = std::move(trilinear);
  } else {
    resampler = std::make_unique<VolumeMedianResampleFilter>(*input, plan.used);
  }
  chain.AddFilter(resampler.get());
  if (first) chain.AddFilter(first);
  if (!draft && second) chain.AddFilter(second);
  VolumePaddingFilter paddingFilter;
  if (padding) chain.AddFilter(&paddingFilter);
  chain.Execute(*destination, progress);
  if (stop && stop->load()) return nullptr;
  // A failing member leaves the voxels as far as the chain got; they are shown all the same.
  if (!destination->voxels) return nullptr;

  vtkSmartPointer<vtkImageData> image = CreateImageImport(*destination);
  const double spacing = 1.0 / plan.used;
  image->SetSpacing(spacing, spacing, spacing);
  HoldBufferWithImage(image, std::move(destination));
  return image;
}

}  // namespace

vtkSmartPointer<vtkImageData> BuildVolume3D(IVolumeFilter* first, IVolumeFilter* second,
                                            bool padding, const ZDVolumeMemory& source,
                                            FilterProgress* progress) {
  return BuildVolume3DStoppable(first, second, padding, source, progress, nullptr);
}

// ---------------------------------------------------------------------------------------------

vtkImageData* SyncVolume3DCharger::GetOutput() { return m_output; }

bool SyncVolume3DCharger::Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
                               const ZDVolumeMemory& source) {
  VisuFilterProgress progress(kVisuProcessVolumeBuild);
  m_output = BuildVolume3D(first, second, padding, source, &progress);
  return true;
}

CPipeline3DHelper* SyncVolume3DCharger::CreatePipeline3DHelper(int flags) {
  return ::CreatePipeline3DHelper(static_cast<unsigned>(flags), IsReady()).release();
}

void SyncVolume3DCharger::Reset() { m_output = nullptr; }

// ---------------------------------------------------------------------------------------------

struct AsyncVolume3DCharger::Shared {
  std::mutex mutex;
  uint64_t generation = 0;
  vtkSmartPointer<vtkImageData> output;
  bool ready = false;
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  // Cleared when the loader goes; a hand-over still queued for the GUI thread then does nothing.
  AsyncVolume3DCharger* owner = nullptr;
};

AsyncVolume3DCharger::AsyncVolume3DCharger(CVisuVolume* volume)
    : m_volume(volume), m_shared(std::make_shared<Shared>()) {
  m_shared->owner = this;
}

AsyncVolume3DCharger::~AsyncVolume3DCharger() {
  Reset();
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->owner = nullptr;
}

vtkImageData* AsyncVolume3DCharger::GetOutput() {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->output;
}

bool AsyncVolume3DCharger::IsReady() const {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->ready;
}

bool AsyncVolume3DCharger::IsBuilding() const { return m_shared->running.load(); }

void AsyncVolume3DCharger::Wait() {
  if (m_shared->worker.joinable()) m_shared->worker.join();
}

bool AsyncVolume3DCharger::Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
                                const ZDVolumeMemory& source) {
  // A build still running is for voxels or filters about to change: stop it, its result would
  // be replaced anyway.
  m_shared->stop.store(true);
  Wait();
  uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    generation = ++m_shared->generation;
    m_shared->ready = false;
  }
  m_shared->stop.store(false);
  m_shared->running.store(true);
  std::weak_ptr<Shared> weak = m_shared;
  try {
    m_shared->worker = std::thread([weak, generation, first, second, padding, &source]() {
      LowerThreadPriority();
      vtkSmartPointer<vtkImageData> image;
      std::shared_ptr<Shared> shared = weak.lock();
      if (!shared) return;
      try {
        CancelProgress progress(shared->stop);
        image = BuildVolume3DStoppable(first, second, padding, source, &progress, &shared->stop);
      } catch (const std::exception& e) {
        ZDDebuggerString(__FILE__, __LINE__, "Volume3DCharger")("3D build failed: %s", e.what());
        image = nullptr;
      } catch (...) {
        image = nullptr;
      }
      shared->running.store(false);
      if (!image) return;
      PostToGuiThread([weak, generation, image]() {
        std::shared_ptr<Shared> s = weak.lock();
        if (!s) return;
        AsyncVolume3DCharger* owner;
        {
          std::lock_guard<std::mutex> lock(s->mutex);
          owner = s->owner;
        }
        if (owner) owner->OnBuildDone(generation, image);
      });
    });
  } catch (...) {
    m_shared->running.store(false);
    return false;
  }
  return true;
}

void AsyncVolume3DCharger::OnBuildDone(uint64_t generation, vtkSmartPointer<vtkImageData> image) {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // A result of a build that was stopped or superseded is dropped.
    if (generation != m_shared->generation || !image) return;
    m_shared->output = image;
    m_shared->ready = true;
  }
  if (m_volume) m_volume->OnVolume3DReady(image);
}

CPipeline3DHelper* AsyncVolume3DCharger::CreatePipeline3DHelper(int flags) {
  return ::CreatePipeline3DHelper(static_cast<unsigned>(flags), IsReady()).release();
}

void AsyncVolume3DCharger::Reset() {
  m_shared->stop.store(true);
  Wait();
  m_shared->stop.store(false);
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  ++m_shared->generation;  // a hand-over still queued belongs to the past
  m_shared->ready = false;
  m_shared->output = nullptr;
}
