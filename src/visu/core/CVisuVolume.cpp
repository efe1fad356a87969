#include "visu/core/CVisuVolume.h"

#include <tinyxml.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "presets/ModelManager.h"
#include "processing/VolumeFilter.h"
#include "visu/context/WholeVolumeReformat.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/VisuExtensions.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuObserver.h"
#include "vtkext/ExtensionParameters.h"

namespace {

CVisuVolume* g_current = nullptr;
int g_creationCount = 0;

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<const ZDVolumeMemory*, std::array<int32_t, 3>>& Registry() {
  static std::map<const ZDVolumeMemory*, std::array<int32_t, 3>> r;
  return r;
}

}  // namespace

// Filters of the rendering model used while no model manager provides them: the voxels are
// mapped onto the 0..4095 scale the 3D transfer functions work on.
struct CVisuVolume::BuildFilters {
  VolumeNormalizerFilter normalizer{1, 12};
};

// ---------------------------------------------------------------------------------------------
// Registry

bool IsVolumeBufferRegistered(const ZDVolumeMemory* buffer) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return buffer && Registry().count(buffer) != 0;
}

bool GetRegisteredDimensions(const ZDVolumeMemory* buffer, int32_t dims[3]) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (!buffer) return false;
  auto it = Registry().find(buffer);
  if (it == Registry().end()) return false;
  std::copy(it->second.begin(), it->second.end(), dims);
  return true;
}

bool RegisterVolumeBuffer(const ZDVolumeMemory* buffer, const int32_t dims[3]) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (!buffer || Registry().count(buffer)) return false;
  Registry()[buffer] = {dims[0], dims[1], dims[2]};
  return true;
}

bool SetRegisteredDimensions(const ZDVolumeMemory* buffer, const int32_t dims[3]) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = buffer ? Registry().find(buffer) : Registry().end();
  if (it == Registry().end()) return false;
  it->second = {dims[0], dims[1], dims[2]};
  return true;
}

bool UnregisterVolumeBuffer(const ZDVolumeMemory* buffer) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return buffer && Registry().erase(buffer) != 0;
}

// ---------------------------------------------------------------------------------------------
// Creation and release

CVisuVolume* CreateVisuVolume() {
  if (g_current) return nullptr;
  ++g_creationCount;
  auto* volume = new CVisuVolume;
  g_current = volume;
  if (!volume->CreateManager()) {
    delete volume;
    g_current = nullptr;
    --g_creationCount;
    return nullptr;
  }
  return volume;
}

void ReleaseVisuVolume(CVisuVolume* volume) {
  --g_creationCount;
  if (g_creationCount <= 0) {
    g_creationCount = 0;
    delete volume;
    g_current = nullptr;
  }
}

CVisuVolume* GetCurrentVisuVolume() { return g_current; }

// ---------------------------------------------------------------------------------------------

CVisuVolume::CVisuVolume()
    : m_loader(std::make_unique<AsyncVolume3DCharger>(this)),
      m_image2D(vtkSmartPointer<vtkImageData>::New()),
      m_data(NewPipelineData()),
      m_viewVolume(NewViewVolume()),
      m_extensions(std::make_unique<CVtkExtensionsRef>()),
      m_buildFilters(std::make_unique<BuildFilters>()) {}

CVisuVolume::~CVisuVolume() {
  // The worker reads the voxels: it ends first.
  m_loader.reset();
  m_extensions.reset();
  m_manager.reset();
  DetachImage();
  m_data.reset();
  UnregisterVolumeBuffer(&m_buffer);
}

vtkImageData* CVisuVolume::GetImage2D() const { return m_image2D; }

bool CVisuVolume::HasImage2D() const {
  return m_image2D && m_image2D->GetPointData() && m_image2D->GetPointData()->GetScalars();
}

void CVisuVolume::ResetLoader() {
  if (m_loader) m_loader->Reset();
}

void CVisuVolume::DetachImage() { DetachVoxelImage(m_image2D); }


bool CVisuVolume::CreateManager() {
  DisableToolkitWarnings();
  m_manager.reset(CVisuManager::Create(this));
  return m_manager != nullptr;
}

bool CVisuVolume::Reset() {
  ResetLoader();
  DeletePipelineData();
  m_dimensions = {0, 0, 0};
  m_extent = {0, 0, 0, 0, 0, 0};
  m_spacing = {1.0, 1.0, 1.0};
  m_spacingSet = false;
  m_row = {1, 0, 0};
  m_column = {0, 1, 0};
  m_normal = {0, 0, 1};
  m_orientationSet = false;
  m_origin = {0, 0, 0};
  m_manager.reset();
  m_manager.reset(CVisuManager::Create(this));
  return m_manager != nullptr;
}

vtkDataObject* CVisuVolume::GetOutputPort(int kind, int index) {
  switch (kind) {
    case 1:
      return m_loader ? m_loader->GetOutput() : nullptr;
    case 2:
      return HasImage2D() ? m_image2D.GetPointer() : nullptr;
    default:
      return (kind >= 3 && kind <= 13) ? PipelineOutput(kind, index) : nullptr;
  }
}

bool CVisuVolume::SetSpacing(const double spacing[3]) {
  if (!spacing || !(spacing[0] > 0 && spacing[1] > 0 && spacing[2] > 0)) return false;
  m_spacing = {spacing[0], spacing[1], spacing[2]};
  m_spacingSet = true;
  return true;
}

bool CVisuVolume::SetOrientation(const double o[6]) {
  if (!o) return false;
  if ((o[0] == 0 && o[1] == 0 && o[2] == 0) || (o[3] == 0 && o[4] == 0 && o[5] == 0)) return false;
  m_row = {o[0], o[1], o[2]};
  m_column = {o[3], o[4], o[5]};
  m_normal = {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
  m_orientationSet = true;
  return true;
}

void CVisuVolume::GetOrientationMatrix(double m[9]) const {
  for (int r = 0; r < 3; ++r) {
    m[3 * r + 0] = m_row[r];
    m[3 * r + 1] = m_column[r];
    m[3 * r + 2] = m_normal[r];
  }
}

bool CVisuVolume::SetVolumeData(const double spacing[3], const double orientation[6],
                                const double origin[3], double& rescaleSlope,
                                double& rescaleIntercept, double& windowLevel,
                                double& windowWidth, const std::string& modelName,
                                const std::string& contextXml) {
  // The voxels stay: a build still running is only told to stop, never waited for here.
  if (m_loader) m_loader->Discard();
  SetSpacing(spacing);
  SetOrientation(orientation);
  if (origin) m_origin = {origin[0], origin[1], origin[2]};
  m_rescaleSlope = rescaleSlope;
  m_rescaleIntercept = rescaleIntercept;
  if (!HasImage2D() || !m_buffer.voxels) return false;
  // The views place the slices in millimetres: the image carries the voxel size.
  m_image2D->SetSpacing(m_spacing.data());
  m_image2D->Modified();
  ReattachPipelineData();

  const bool extensionsInstalled = VtkExtensionsAPI::IsVtkExtensionsInstalled();
  // The rendering models of the volume; their filters prepare the 3D image (the plain
  // normalisation when the model has none).
  std::shared_ptr<R3D::ModelManager> models;
  try {
    models = std::make_shared<R3D::ModelManager>(modelName, m_manager.get());
  } catch (...) {
    models = nullptr;
  }
  IVolumeFilter* first = &m_buildFilters->normalizer;
  IVolumeFilter* second = nullptr;
  if (models)
    if (auto* updater = dynamic_cast<R3D::IModelUpdater*>(models->GetCurrentModel().get())) {
      if (updater->GetNormalizationFilter()) first = updater->GetNormalizationFilter();
      second = updater->GetSmoothingFilter();
    }
  // The 3D views render voxels of 8 or 16 bits only (a raw volume file may hold wider ones):
  // such a volume is shown in the 2D views, and the user is told why the 3D views stay empty.
  const int bits = m_buffer.GetStorageBits();
  if (bits == 8 || bits == 16) {
    // The models own the filters: the build keeps them until it ends.
    m_loader->Load(first, second, extensionsInstalled, m_buffer, models);
  } else {
    CVisuObserver::GetInstance()->NotifyVolume3DRefused(bits);
  }
  // The lights are sized on the volume (the 2D image has the same extent and voxel size).
  if (models) models->InitLights(m_image2D);
  if (m_manager)
    m_manager->LoadContext(models, rescaleSlope, rescaleIntercept, windowLevel, windowWidth,
                           modelName, contextXml);
  return true;
}

CVolumeBuffer* CVisuVolume::ResetVolumeMemory() {
  ResetLoader();
  DetachImage();
  m_buffer.SetLayout({0, 0, 0}, 2, 16, false, false);
  const int32_t zero[3] = {0, 0, 0};
  RegisterVolumeBuffer(&m_buffer, zero);
  return &m_buffer;
}

bool CVisuVolume::AllocateVolumeBuffer(CVolumeBuffer* buffer, int32_t x, int32_t y, int32_t z,
                                       int bytesPerVoxel, int bitsStored, bool isSigned) {
  ResetLoader();
  if (!IsVolumeBufferRegistered(buffer)) return false;
  if (x <= 0 || y <= 0 || z < 0 || (bytesPerVoxel != 1 && bytesPerVoxel != 2 &&
                                    bytesPerVoxel != 4))
    return false;
  if (z < 2) z = 2;
  // The image must not keep pointing at voxels about to be freed.
  if (buffer == &m_buffer) DetachImage();
  // Without the toolkit's own mappers the 3D build pads its own copy of the voxels: the buffer
  // the application fills stays unpadded.
  const bool unaligned =
      VtkExtensionsAPI::IsVtkExtensionsInstalled() && !CurrentVisuExtensionsParameters().nativeVisu;
  const bool aligned = GetVolumeLineAlignment();
  if (unaligned) SetVolumeLineAlignment(false);
  const bool laidOut = buffer->SetLayout({x, y, z}, bytesPerVoxel, bitsStored, isSigned, true);
  if (unaligned) SetVolumeLineAlignment(aligned);
  if (!laidOut) return false;
  const int32_t dims[3] = {x, y, z};
  SetRegisteredDimensions(buffer, dims);
  return true;
}

bool CVisuVolume::CopyVolumeSlice(CVolumeBuffer* buffer, int32_t sliceIndex, const void* data,
                                  int64_t length) {
  if (!buffer || !data) return false;
  int32_t dims[3];
  if (!GetRegisteredDimensions(buffer, dims)) return false;
  if (!buffer->voxels) return true;
  const int64_t sliceBytes = static_cast<int64_t>(dims[0]) * dims[1] * buffer->GetStorageBytes();
  const int64_t total = sliceBytes * buffer->depth;
  const int64_t offset = static_cast<int64_t>(sliceIndex) * length;
  // A slice outside the buffer or longer than one slice would write past the voxels.
  if (sliceIndex < 0 || length < 0 || length > sliceBytes || offset + length > total) return false;
  std::memcpy(buffer->voxels + offset, data, static_cast<size_t>(length));
  return true;
}

bool CVisuVolume::TakeVolumeVoxels(CVolumeBuffer* buffer, ZDVolumeMemory& voxels) {
  ResetLoader();
  if (!IsVolumeBufferRegistered(buffer) || voxels.voxels == nullptr) return false;
  // The image must not keep pointing at voxels about to leave the buffer.
  if (buffer == &m_buffer) DetachImage();
  buffer->Swap(voxels);
  const int32_t dims[3] = {buffer->width, buffer->height, buffer->depth};
  SetRegisteredDimensions(buffer, dims);
  return true;
}

bool CVisuVolume::LoadVolumeBuffer(CVolumeBuffer* buffer, const std::string&) {
  ResetLoader();
  if (!buffer || !IsVolumeBufferRegistered(buffer)) return false;
  DetachImage();
  vtkSmartPointer<vtkImageData> image = CreateImageImport(m_buffer);
  // The same image object stays: the views keep their input and see it change.
  m_image2D->ShallowCopy(image);
  m_image2D->Modified();
  m_dimensions = {m_buffer.width, m_buffer.height, m_buffer.depth};
  m_extent = {0, m_buffer.width - 1, 0, m_buffer.height - 1, 0, m_buffer.depth - 1};
  return true;
}

bool CVisuVolume::ReleaseVolumeBuffer(CVolumeBuffer* buffer) {
  if (!buffer) return false;
  ResetLoader();
  const bool registered = IsVolumeBufferRegistered(buffer);
  if (buffer == &m_buffer) {
    // Whatever still reads the image sees no voxels instead of freed memory.
    DetachImage();
    m_buffer.SetLayout({0, 0, 0}, 2, 16, false, false);
  } else if (registered) {
    delete buffer;
  }
  UnregisterVolumeBuffer(buffer);
  return registered;
}

bool CVisuVolume::ReformatVolume(double step, const std::string& text, double matrix[16],
                                 CVisuPointList& slicePositions,
                                 std::vector<std::array<double, 6>>& sliceRecords) {
  if (!(step > 0.0)) return false;
  if (!ReformatWholeVolume(this, &m_buffer, step, matrix, slicePositions, sliceRecords))
    return false;
  if (!Reset()) return false;
  return LoadVolumeBuffer(&m_buffer, text);
}

bool CVisuVolume::SaveContext(std::string& text) {
  if (!m_manager || !m_manager->GetContext()) return false;
  return m_manager->GetContext()->ToXml(text);
}

void CVisuVolume::GetLutScaleShift(double& scale, double& shift) {
  scale = 1.0;
  shift = 0.0;
  if (m_manager) m_manager->GetLutScaleShift(scale, shift);
}

int CVisuVolume::OnVolume3DReady(vtkImageData* image) {
  if (image) {
    // The build's spacing is in voxels of the source; the views work in millimetres.
    double s[3];
    image->GetSpacing(s);
    image->SetSpacing(s[0] * m_spacing[0], s[1] * m_spacing[1], s[2] * m_spacing[2]);
  }
  if (image && m_manager) {
    // The class limits of the model follow the image it renders (its histogram, or its
    // Hounsfield scale); limits stored with the case are applied again after. Without them the
    // context records the new limits, so that a saved case keeps what was shown.
    if (R3D::IModel* model = m_manager->GetCurrentRenderingModel())
      if (auto* updater = dynamic_cast<R3D::IModelUpdater*>(model)) {
        const R3D::SampleRescale rescale{m_rescaleSlope, m_rescaleIntercept};
        updater->UpdateFromImage(image, &rescale);
        CContextVolume* context = m_manager->GetContext();
        if (m_manager->HasStoredRendering() && context && context->GetR3DModelsElement() &&
            m_manager->GetModelManager())
          m_manager->GetModelManager()->FromXml(context->GetR3DModelsElement());
        else
          m_manager->RecordRendering();
      }
    m_manager->RefreshViewsLater(image);
  }
  return 0;
}

CPipeline3DHelper* CVisuVolume::Create3DHelper(int flags) {
  return m_loader ? m_loader->CreatePipeline3DHelper(flags) : nullptr;
}
