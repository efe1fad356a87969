#include "visu/core/Volume3DCharger.h"

#include <vtkCallbackCommand.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "image/ZDDebuggerString.h"
#include "processing/VolumeFilter.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "vtkext/GradientData.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Threader.h"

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

// Whether the build of `generation` is still wanted: any later request or reset stops it.
struct BuildTicket {
  const std::atomic<uint64_t>* wanted = nullptr;
  uint64_t generation = 0;
  bool Stopped() const { return wanted && wanted->load() != generation; }
};

// Progress of the worker: sends nothing and stops the chain once its build is no longer wanted.
class CancelProgress : public FilterProgress {
 public:
  explicit CancelProgress(BuildTicket ticket) : m_ticket(ticket) {}
  void Notify(double*, bool* cancel) override {
    if (cancel && m_ticket.Stopped()) *cancel = true;
  }

 private:
  BuildTicket m_ticket;
};

// What the extensions keep for a block of voxels (a min-max volume, gradients), let go with it.
void ReleaseVolumeExtensionData(const ZDVolumeMemory& voxels) {
  if (!voxels.voxels) return;
  if (VtkExtensionsAPI::ReleaseMinMaxVolume(voxels.voxels)) VtkExtensionsAPI::SetVolumeChangeMarker();
  const int dimensions[3] = {voxels.width, voxels.height, voxels.depth};
  VtkExtensionsAPI::ReleaseGradientData(voxels.voxels, dimensions);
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
                                                     BuildTicket ticket) {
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

  // The extensions' data of the built voxels (their gradients) goes with the voxels.
  auto destination = std::shared_ptr<CVolumeBuffer>(new CVolumeBuffer, [](CVolumeBuffer* built) {
    ReleaseVolumeExtensionData(*built);
    delete built;
  });
  VolumeChainFilter chain;
  std::unique_ptr<IVolumeFilter> resampler;
  if (draft) {
    auto trilinear = std::make_unique<VolumeTrilinearResampleFilter>(*input, plan.used);
    if (!trilinear->PrepareTarget(*destination, true)) return nullptr;
    resampler = std::move(trilinear);
  } else {
    // Laid out (without voxels) before the chain counts its members' steps, so that the
    // progress runs once from 0 to 1 over the whole build.
    auto median = std::make_unique<VolumeMedianResampleFilter>(*input, plan.used);
    median->PrepareTarget(*destination);
    resampler = std::move(median);
  }
  chain.AddFilter(resampler.get());
  if (first) chain.AddFilter(first);
  if (!draft && second) chain.AddFilter(second);
  VolumePaddingFilter paddingFilter;
  if (padding) chain.AddFilter(&paddingFilter);
  // The gradient directions for the ray caster, computed once here rather than at its first
  // shaded render.
  VtkExtensionsAPI::VtkVolumeGradientDir gradients;
  if (CurrentVisuExtensionsParameters().optimMinMax) chain.AddFilter(&gradients);
  chain.Execute(*destination, progress);
  if (ticket.Stopped()) return nullptr;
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
  return BuildVolume3DStoppable(first, second, padding, source, progress, BuildTicket{});
}

// ---------------------------------------------------------------------------------------------

vtkImageData* SyncVolume3DCharger::GetOutput() { return m_output; }

bool SyncVolume3DCharger::Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
                               const ZDVolumeMemory& source, std::shared_ptr<void>) {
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
  struct Request {
    IVolumeFilter* first = nullptr;
    IVolumeFilter* second = nullptr;
    bool padding = false;
    const ZDVolumeMemory* source = nullptr;
    std::shared_ptr<void> filtersOwner;
    uint64_t generation = 0;
  };

  std::mutex mutex;
  std::condition_variable wake;  // the worker: a request, or the end
  std::condition_variable idle;  // Wait and Reset: the worker has nothing in hand
  // The build wanted now; written under the mutex, read by the running build without it.
  std::atomic<uint64_t> wanted{0};
  std::optional<Request> pending;
  bool busy = false;
  bool quit = false;
  vtkSmartPointer<vtkImageData> output;
  bool ready = false;
  std::unique_ptr<VtkExtensionsAPI::Threader> worker;
  // Cleared when the loader goes; a hand-over still queued for the GUI thread then does nothing.
  AsyncVolume3DCharger* owner = nullptr;
};

namespace {

using Shared3D = AsyncVolume3DCharger::Shared;

// The worker's loop: takes the latest request, builds it unless superseded meanwhile, and hands
// the image and the last reference to its filters' owner to the GUI thread.
void RunVolume3DWorker(std::shared_ptr<Shared3D> shared) {
  std::weak_ptr<Shared3D> weak = shared;
  std::unique_lock<std::mutex> lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->quit || shared->pending.has_value(); });
    if (shared->quit) break;
    Shared3D::Request request = std::move(*shared->pending);
    shared->pending.reset();
    shared->busy = true;
    lock.unlock();

    const BuildTicket ticket{&shared->wanted, request.generation};
    vtkSmartPointer<vtkImageData> image;
    if (!ticket.Stopped()) {
      try {
        CancelProgress progress(ticket);
        image = BuildVolume3DStoppable(request.first, request.second, request.padding,
                                       *request.source, &progress, ticket);
      } catch (const std::exception& e) {
        ZDDebuggerString(__FILE__, __LINE__, "Volume3DCharger")("3D build failed: %s", e.what());
        image = nullptr;
      } catch (...) {
        image = nullptr;
      }
    }
    if (image || request.filtersOwner) {
      // The filters' owner may be a rendering model: it goes on the GUI thread, never here. The
      // hand-over may copy the task; the box makes sure the run on the GUI thread lets go.
      struct Result {
        vtkSmartPointer<vtkImageData> image;
        std::shared_ptr<void> filtersOwner;
      };
      auto box = std::make_shared<Result>(Result{image, std::move(request.filtersOwner)});
      PostToGuiThread([weak, generation = request.generation, box]() {
        vtkSmartPointer<vtkImageData> built = box->image;
        box->image = nullptr;
        box->filtersOwner.reset();
        std::shared_ptr<Shared3D> s = weak.lock();
        if (!s || !built) return;
        AsyncVolume3DCharger* loader;
        {
          std::lock_guard<std::mutex> guard(s->mutex);
          loader = s->owner;
        }
        if (loader) loader->OnBuildDone(generation, built);
      });
    }
    image = nullptr;

    lock.lock();
    shared->busy = false;
    shared->idle.notify_all();
  }
}

// The worker's thread, at the lowest priority: it serves the builds until the loader goes. It
// holds the shared state while it runs only (the state holds the worker).
class Volume3DWorker : public VtkExtensionsAPI::Threader {
 public:
  explicit Volume3DWorker(std::shared_ptr<Shared3D> shared) : m_shared(std::move(shared)) {}
  bool Run() override {
    RunVolume3DWorker(std::move(m_shared));
    return true;
  }
  void OnDone() override {}

 private:
  std::shared_ptr<Shared3D> m_shared;
};

}  // namespace

AsyncVolume3DCharger::AsyncVolume3DCharger(CVisuVolume* volume)
    : m_volume(volume), m_shared(std::make_shared<Shared>()) {
  m_shared->owner = this;
}

AsyncVolume3DCharger::~AsyncVolume3DCharger() {
  std::optional<Shared::Request> dropped;
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->quit = true;
    m_shared->wanted.store(m_shared->wanted.load() + 1);
    dropped = std::move(m_shared->pending);
    m_shared->pending.reset();
  }
  m_shared->wake.notify_all();
  // The worker reads the source voxels: it ends before they may go.
  if (m_shared->worker) m_shared->worker->Wait();
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->owner = nullptr;
  m_shared->ready = false;
  m_shared->output = nullptr;
}

vtkImageData* AsyncVolume3DCharger::GetOutput() {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->output;
}

bool AsyncVolume3DCharger::IsReady() const {
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->ready;
}

void AsyncVolume3DCharger::Wait() {
  std::unique_lock<std::mutex> lock(m_shared->mutex);
  m_shared->idle.wait(lock, [&] { return !m_shared->busy && !m_shared->pending.has_value(); });
}

// The 3D views keep no picture while the copy is built: the full-resolution source is not put
// in its place. Rendering it would hand the ray caster the whole volume (about 200 MB for
// 512 x 512 x 400 voxels) for the few tenths of a second the build takes, and then again the
// built copy: where GL is software, that first frame of the source alone takes longer than the
// build, and it holds the GUI thread while the build goes on.
bool AsyncVolume3DCharger::Load(IVolumeFilter* first, IVolumeFilter* second, bool padding,
                                const ZDVolumeMemory& source,
                                std::shared_ptr<void> filtersOwner) {
  // A request still waiting is replaced, a build still running is asked to stop: either would
  // be replaced anyway. Neither is waited for.
  std::optional<Shared::Request> replaced;
  std::unique_lock<std::mutex> lock(m_shared->mutex);
  const uint64_t generation = m_shared->wanted.load() + 1;
  m_shared->wanted.store(generation);
  m_shared->ready = false;
  replaced = std::move(m_shared->pending);
  m_shared->pending =
      Shared::Request{first, second, padding, &source, std::move(filtersOwner), generation};
  if (!m_shared->worker) {
    auto worker = std::make_unique<Volume3DWorker>(m_shared);
    if (!worker->Start()) {
      std::optional<Shared::Request> refused = std::move(m_shared->pending);
      m_shared->pending.reset();
      lock.unlock();
      return false;
    }
    m_shared->worker = std::move(worker);
  }
  lock.unlock();
  m_shared->wake.notify_one();
  return true;
}

void AsyncVolume3DCharger::OnBuildDone(uint64_t generation, vtkSmartPointer<vtkImageData> image) {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // A result of a build that was stopped or superseded is dropped.
    if (generation != m_shared->wanted.load() || !image) return;
    m_shared->output = image;
    m_shared->ready = true;
  }
  if (m_volume) m_volume->OnVolume3DReady(image);
}

CPipeline3DHelper* AsyncVolume3DCharger::CreatePipeline3DHelper(int flags) {
  return ::CreatePipeline3DHelper(static_cast<unsigned>(flags), IsReady()).release();
}

void AsyncVolume3DCharger::Discard() {
  std::optional<Shared::Request> dropped;
  vtkSmartPointer<vtkImageData> output;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  // A hand-over still queued, or the build running, belongs to the past.
  m_shared->wanted.store(m_shared->wanted.load() + 1);
  dropped = std::move(m_shared->pending);
  m_shared->pending.reset();
  m_shared->ready = false;
  // Released once the lock is let go.
  output = m_shared->output;
  m_shared->output = nullptr;
}

void AsyncVolume3DCharger::Reset() {
  Discard();
  Wait();
}
