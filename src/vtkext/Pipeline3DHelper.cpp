#include "vtkext/Pipeline3DHelper.h"

#include <vtkColorTransferFunction.h>
#include <vtkCommand.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkGPUVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkImageResample.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLGPUVolumeRayCastMapper.h>
#include <vtkOpenGLShaderProperty.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeInputHelper.h>
#include <vtkVolumeProperty.h>
#include <vtk_glew.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/RenderWindowHooks.h"
#include "vtkext/TextureSize.h"
#include "vtkext/R3DModelAdapter.h"
#include "vtkext/VisualizationLights.h"

using namespace VtkExtensionsAPI;  // the model types

CPipeline3DHelper::CPipeline3DHelper() { m_property = vtkVolumeProperty::New(); }

CPipeline3DHelper::~CPipeline3DHelper() {
  if (m_property) m_property->Delete();
}

bool CPipeline3DHelper::SetInput(vtkImageData* image) {
  vtkVolumeMapper* mapper = GetMapper();
  if (!mapper || !image) return false;
  mapper->SetInputData(image);
  return true;
}

bool CPipeline3DHelper::SetRenderingFlags(unsigned flags) {
  if (flags & kRenderingLinearInterpolation)
    m_property->SetInterpolationTypeToLinear();
  else
    m_property->SetInterpolationTypeToNearest();
  m_property->SetShade(0, (flags & kRenderingShading) ? 1 : 0);
  return true;
}

void CPipeline3DHelper::UpdateTransferFunctions(int kind, const IRenderingModel* model) {
  switch (kind) {
    case kUpdateAll:
      UpdateAll(model);
      break;
    case kUpdateColor:
      UpdateColor(model);
      UpdateScalarOpacity(model);
      break;
    case kUpdateGradientOpacity:
      UpdateGradientOpacity(model);
      break;
    case kUpdateScalarOpacity:
      UpdateScalarOpacity(model);
      break;
    case kUpdateMaterial:
      UpdateMaterial(model);
      break;
    default:
      break;
  }
}

void CPipeline3DHelper::UpdateAll(const IRenderingModel* model) {
  UpdateColor(model);
  UpdateScalarOpacity(model);
  UpdateGradientOpacity(model);
  UpdateMaterial(model);
}

void CPipeline3DHelper::UpdateColor(const IRenderingModel* model) {
  if (!model) return;
  std::vector<ColorPoint> points;
  model->GetColorPoints(points);
  vtkColorTransferFunction* function = BuildColorTransferFunction(points);
  m_property->SetColor(0, function);
  if (function) function->Delete();
}

void CPipeline3DHelper::UpdateScalarOpacity(const IRenderingModel* model) {
  if (!model) return;
  std::vector<OpacityPoint> points;
  model->GetOpacityPoints(points);
  vtkPiecewiseFunction* function = BuildPiecewiseFunction(points, 1.0);
  m_property->SetScalarOpacity(0, function);
  if (function) function->Delete();
  double unit = 1.0;
  if (vtkVolumeMapper* mapper = GetMapper()) {
    if (vtkImageData* input = vtkImageData::SafeDownCast(mapper->GetInput())) unit = input->GetSpacing()[0];
  }
  m_property->SetScalarOpacityUnitDistance(0, unit);
}

void CPipeline3DHelper::UpdateGradientOpacity(const IRenderingModel* model) {
  if (!model) return;
  std::vector<OpacityPoint> points;
  model->GetGradientOpacityPoints(points);
  vtkPiecewiseFunction* function = BuildPiecewiseFunction(points, GetGradientOpacityScale());
  m_property->SetGradientOpacity(0, function);
  if (function) function->Delete();
}

void CPipeline3DHelper::UpdateMaterial(const IRenderingModel* model) {
  if (!model) return;
  if (model->HasLightParameter(0)) m_property->SetAmbient(0, model->GetLightParameter(0));
  if (model->HasLightParameter(1)) m_property->SetDiffuse(0, model->GetLightParameter(1));
  if (model->HasLightParameter(2)) m_property->SetSpecular(0, model->GetLightParameter(2));
  if (model->HasLightParameter(4)) m_property->SetSpecularPower(0, model->GetLightParameter(4));
}

vtkColorTransferFunction* CPipeline3DHelper::BuildColorTransferFunction(
    const std::vector<ColorPoint>& points) {
  if (points.empty()) return nullptr;
  vtkColorTransferFunction* function = vtkColorTransferFunction::New();
  for (const ColorPoint& p : points) function->AddHSVPoint(p.x, p.hue, p.saturation, p.value);
  return function;
}

vtkPiecewiseFunction* CPipeline3DHelper::BuildPiecewiseFunction(
    const std::vector<OpacityPoint>& points, double scale) {
  if (points.empty()) return nullptr;
  vtkPiecewiseFunction* function = vtkPiecewiseFunction::New();
  for (const OpacityPoint& p : points) function->AddPoint(scale * p.x, p.y);
  return function;
}

// ---------------------------------------------------------------------------------------------

CPipeline3DRayCastHelper::~CPipeline3DRayCastHelper() { Release(); }

bool CPipeline3DRayCastHelper::Initialize() {
  if (IsInitialized()) return true;
  m_mapper = NewFixedPointRayCastMapper();
  if (!m_mapper) return false;
  if (vtkCommand* observer = GetRenderProgressObserver()) {
    m_mapper->AddObserver(vtkCommand::ProgressEvent, observer, 0.0f);
    m_mapper->AddObserver(vtkCommand::VolumeMapperRenderProgressEvent, observer, 0.0f);
    m_mapper->AddObserver(vtkCommand::VolumeMapperRenderStartEvent, observer, 0.0f);
    m_mapper->AddObserver(vtkCommand::VolumeMapperRenderEndEvent, observer, 0.0f);
  }
  if (CurrentVtkExtensionsParameters().CacheRayCast) {
    vtkCommand* renderEvent = NewRenderEvent();
    m_mapper->AddObserver(vtkCommand::VolumeMapperRenderStartEvent, renderEvent, 0.0f);
    renderEvent->Delete();
  }
  return true;
}

bool CPipeline3DRayCastHelper::Build(vtkImageData* volume, const IRenderingModel* model) {
  if (!IsInitialized() || !volume) return false;
  m_mapper->SetInputData(volume);
  m_mapper->SetBlendMode(vtkVolumeMapper::COMPOSITE_BLEND);
  if (GetOriginalImageSampleDistanceSwitch()) {
    m_mapper->AutoAdjustSampleDistancesOn();
    m_mapper->SetMinimumImageSampleDistance(0.5f);
    m_mapper->SetMaximumImageSampleDistance(4.0f);
  } else {
    m_mapper->AutoAdjustSampleDistancesOff();
    m_mapper->SetImageSampleDistance(1.0f);
    m_mapper->SetMinimumImageSampleDistance(1.0f);
    m_mapper->SetMaximumImageSampleDistance(1.0f);
  }
  UpdateAll(model);
  return true;
}

void CPipeline3DRayCastHelper::CastAtInteractiveSampleDistance() {
  if (!m_mapper || m_mapper->GetAutoAdjustSampleDistances()) return;
  // The toolkit takes its interactive sample distance only while it adjusts the distances
  // itself: the image sample distance is held by its bounds.
  const float image = m_mapper->GetImageSampleDistance();
  m_mapper->SetMinimumImageSampleDistance(image);
  m_mapper->SetMaximumImageSampleDistance(image);
  m_mapper->AutoAdjustSampleDistancesOn();
  // The toolkit's own interactive distance, twice the still one, darkens sharp surfaces: the
  // first sample inside an object often lies past its edge, where the gradient is nought and
  // only the ambient light is left. At one and a half times the still distance the light frame
  // shows the still frame's picture.
  m_mapper->SetInteractiveSampleDistance(kLightFrameSampleFactor * m_mapper->GetSampleDistance());
  // A light frame casts a fixed number of rays whatever the view's size, as the GPU caster's
  // light frames do: the rays cost most of the frame.
  if (auto* changed = vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(m_mapper))
    changed->InteractiveRays = kLightFrameRays;
}

vtkVolumeMapper* CPipeline3DRayCastHelper::GetMapper() const {
  return m_mapper && m_mapper->IsA("vtkVolumeMapper") ? m_mapper : nullptr;
}

void CPipeline3DRayCastHelper::AddClippingPlane(vtkPlane* plane) {
  if (!plane || !m_mapper) return;
  auto found = m_planes.find(plane);
  if (found == m_planes.end() || found->second == 0) {
    m_mapper->AddClippingPlane(plane);
    m_planes[plane] = 1;
  } else {
    plane->Register(m_mapper);
    ++found->second;
  }
}

void CPipeline3DRayCastHelper::RemoveClippingPlane(vtkPlane* plane) {
  if (!plane || !m_mapper) return;
  auto found = m_planes.find(plane);
  if (found == m_planes.end() || found->second == 0) return;
  if (found->second == 1) {
    m_mapper->RemoveClippingPlane(plane);
    m_planes.erase(found);
  } else {
    plane->UnRegister(m_mapper);
    --found->second;
  }
}

void CPipeline3DRayCastHelper::Release() {
  if (!m_mapper) return;
  if (RenderWindowHook unregister = GetUnregisterRenderWindowHook())
    unregister(m_mapper->GetRenderWindow());
  for (auto& entry : m_planes) {
    while (entry.second > 0) {
      if (entry.second == 1)
        m_mapper->RemoveClippingPlane(entry.first);
      else
        entry.first->UnRegister(m_mapper);
      --entry.second;
    }
  }
  m_mapper->RemoveObservers(vtkCommand::VolumeMapperRenderEndEvent);
  m_mapper->RemoveObservers(vtkCommand::VolumeMapperRenderStartEvent);
  m_mapper->RemoveObservers(vtkCommand::VolumeMapperRenderProgressEvent);
  m_mapper->RemoveObservers(vtkCommand::ProgressEvent);
  m_mapper->Delete();
  m_mapper = nullptr;
}

// ---------------------------------------------------------------------------------------------

CPipeline3DTextureHelper::~CPipeline3DTextureHelper() { Release(); }

bool CPipeline3DTextureHelper::Initialize() {
  if (IsInitialized()) return true;
  m_generator = CTextureMapperGenerator::GetTextureMapperGenerator(1.0);
  return m_generator != nullptr;
}

bool CPipeline3DTextureHelper::Build(vtkImageData* volume, const IRenderingModel* model) {
  if (!IsInitialized() || !volume) return false;
  int dims[3];
  volume->GetDimensions(dims);
  if (dims[0] < 2 || dims[1] < 2 || dims[2] < 2) return false;
  if (m_mapper) {
    m_mapper->Delete();
    m_mapper = nullptr;
  }
  m_mapper = m_generator->PrepareMapper(volume, m_property);
  UpdateAll(model);
  if (m_mapper) {
    m_ready = true;
    m_mapper->Register(nullptr);
    return true;
  }
  m_ready = false;
  Release();
  return false;
}

void CPipeline3DTextureHelper::AddClippingPlane(vtkPlane* plane) {
  if (plane && m_generator) m_generator->AddClippingPlane(plane);
}

void CPipeline3DTextureHelper::RemoveClippingPlane(vtkPlane* plane) {
  if (plane && m_generator) m_generator->RemoveClippingPlane(plane);
}

void CPipeline3DTextureHelper::Release() {
  if (m_mapper) {
    m_mapper->Delete();
    m_mapper = nullptr;
  }
  if (m_generator) {
    m_generator->Release();
    m_generator = nullptr;
  }
}

double CPipeline3DTextureHelper::GetGradientOpacityScale() const {
  vtkImageData* input = m_mapper ? vtkImageData::SafeDownCast(m_mapper->GetInput()) : nullptr;
  if (!input) return 1.0;
  int dims[3], texture[3];
  input->GetDimensions(dims);
  return ComputeTextureSize(dims, texture);
}

void CPipeline3DHelper::AddGlobalAmbient(const IRenderingModel* model) {
  if (!model || !model->HasLightParameter(0)) return;
  double ambient[4];
  GetGlobalAmbient(ambient);
  const double extra = (ambient[0] + ambient[1] + ambient[2]) / 3.0;
  m_property->SetAmbient(0, std::min(1.0, model->GetLightParameter(0) + extra));
}

void CPipeline3DTextureHelper::UpdateMaterial(const IRenderingModel* model) {
  CPipeline3DHelper::UpdateMaterial(model);
  // The GPU caster has no global ambient term.
  AddGlobalAmbient(model);
}

void CPipeline3DRayCastHelper::TakeTextureLevelsPlace() {
  m_globalAmbient = true;
  if (m_mapper)
    if (vtkCommand* observer = GetRenderProgressObserver()) m_mapper->RemoveObserver(observer);
}

void CPipeline3DRayCastHelper::UpdateMaterial(const IRenderingModel* model) {
  CPipeline3DHelper::UpdateMaterial(model);
  if (m_globalAmbient) AddGlobalAmbient(model);
}

bool CPipeline3DHelper::Build(vtkImageData* volume, const R3D::IModel* model) {
  R3DModelAdapter adapter(model);
  return Build(volume, model ? &adapter : nullptr);
}

void CPipeline3DHelper::UpdateTransferFunctions(int kind, const R3D::IModel* model) {
  if (!model) return;
  R3DModelAdapter adapter(model);
  UpdateTransferFunctions(kind, static_cast<const IRenderingModel*>(&adapter));
}

// ---------------------------------------------------------------------------------------------

namespace VtkExtensionsAPI {
namespace {

// The GPU caster of the texture strategy. The texture renderer it stands for lights a sample
// with the material's ambient share of the sample's own colour, then adds each light's diffuse
// and specular parts. With several lights (or one that is not a plain head light) the toolkit's
// caster takes the ambient part from the lights' ambient colours instead, which are black for
// the rendering model's lights: the shaded volume got no ambient light at all and came out
// almost black. The volume's fragment shader is given the renderer's ambient term back.
class TextureVolumeMapper : public vtkOpenGLGPUVolumeRayCastMapper {
 public:
  static TextureVolumeMapper* New();
  vtkTypeMacro(TextureVolumeMapper, vtkOpenGLGPUVolumeRayCastMapper);

  // The toolkit's line for several lights, and the same line with the sample's colour.
  static constexpr const char* kLightsAmbient =
      "finalColor.xyz = in_ambient[component] * ambient +";
  static constexpr const char* kSampleAmbient =
      "finalColor.xyz = in_ambient[component] * color.rgb +";

  void GPURender(vtkRenderer* renderer, vtkVolume* volume) override {
    if (volume) SampleColourAmbient(volume);
    // An interactive frame (the view's desired update rate high: a moving hand) casts a fixed
    // number of rays whatever the view's size (one for every 3 x 3 pixels at the least, every
    // 5 x 5 at the most): on a software renderer the rays cost most of the frame, and a wheel
    // step's frame of the 3D view would otherwise cost several of the slices' frames. Along
    // the rays the toolkit spaces the samples from the time the
    // previous frame took against the time this one is given, starting from the previous
    // frame's spacing: after a still frame an interactive one would start again from the
    // finest spacing, and the first frame of every wheel step or drag would cost nearly as
    // much as a still one. So each kind of frame goes on from its own kind's last spacing.
    const bool interactive = volume && volume->GetAllocatedRenderTime() < 1.0;
    if (interactive != m_interactive) {
      if (interactive) {
        m_stillImageSampleDistance = ImageSampleDistance;
        m_stillMaximumImageSampleDistance = MaximumImageSampleDistance;
      }
      if (!interactive) ImageSampleDistance = m_stillImageSampleDistance;
      // The toolkit's bound on the spacing: samples at most 4 voxels apart, so that thin bone
      // is still met while the hand moves.
      MaximumImageSampleDistance = interactive ? kInteractiveMostSamplesApart
                                               : m_stillMaximumImageSampleDistance;
      m_interactive = interactive;
    }
    if (interactive && renderer) ImageSampleDistance = InteractiveImageSampleDistance(renderer);
    KeepTextureAcrossVolumes(renderer, volume);
    double& factor = interactive ? m_interactiveFactor : m_stillFactor;
    ReductionFactor = factor;
    Superclass::GPURender(renderer, volume);
    factor = ReductionFactor;
  }

 protected:
  TextureVolumeMapper() = default;
  ~TextureVolumeMapper() override = default;

  // The view's two levels of detail draw the one image through this mapper, each with a volume
  // (and a property) of its own. The toolkit ties the texture it loaded to the volume it last
  // drew and, when the other level draws, loads the whole image into a new texture again (a
  // 512 x 512 x 400 series' 3D image is 26 MB): every wheel step's light frame and every still
  // frame after it paid for that. The texture stays the image's and goes to the volume drawing
  // now; only the colour and opacity tables are made anew from that volume's property.
  // Views of other windows share the mapper too: their GL objects may live in another context,
  // so the texture is kept only within the window that loaded it.
  void KeepTextureAcrossVolumes(vtkRenderer* renderer, vtkVolume* volume) {
    vtkWindow* window = renderer ? renderer->GetVTKWindow() : nullptr;
    const bool sameWindow = window && window == m_lastWindow;
    m_lastWindow = window;
    if (!volume || !sameWindow || AssembledInputs.size() != 1) return;
    vtkVolumeInputHelper& input = AssembledInputs.begin()->second;
    // The volume drawn before may be gone (a level made again): it is compared, never read.
    if (!input.Volume || input.Volume == volume) return;
    input.ForceTransferInit();
    input.Volume = volume;
  }

  // The pixels an interactive frame casts one ray for: its view's pixels over the ray
  // budget, as a square's side within the bounds.
  static float InteractiveImageSampleDistance(vtkRenderer* renderer) {
    const int* size = renderer->GetSize();
    const double pixels = size ? static_cast<double>(size[0]) * size[1] : 0.0;
    const double side = std::sqrt(std::max(pixels, 0.0) / kInteractiveRays);
    return static_cast<float>(std::clamp(side, kInteractiveFinestSampleDistance,
                                         kInteractiveCoarsestSampleDistance));
  }

 public:
  // The rays of an interactive frame (about a 115 x 87 image), and the bounds of the pixels
  // per ray.
  static constexpr double kInteractiveRays = 10000.0;
  static constexpr double kInteractiveFinestSampleDistance = 3.0;
  static constexpr double kInteractiveCoarsestSampleDistance = 5.0;

 protected:
  static constexpr float kInteractiveMostSamplesApart = 4.0f;

  bool m_interactive = false;
  // The window of the last frame (compared only).
  const vtkWindow* m_lastWindow = nullptr;
  float m_stillImageSampleDistance = 1.0f;
  float m_stillMaximumImageSampleDistance = 10.0f;
  // The sample spacing factors (1 the finest) the last frame of each kind was drawn with; the
  // first interactive frame starts at samples 4 voxels apart.
  double m_interactiveFactor = 0.25;
  double m_stillFactor = 1.0;

 private:
  // Once per volume: a replacement added again would mark the shader changed at every render.
  static void SampleColourAmbient(vtkVolume* volume) {
    auto* shaders = vtkOpenGLShaderProperty::SafeDownCast(volume->GetShaderProperty());
    if (!shaders) return;
    for (const auto& replacement : shaders->GetAllShaderReplacements())
      if (replacement.first.OriginalValue == kLightsAmbient) return;
    // After the toolkit's own substitutions, which write the lighting code.
    shaders->AddFragmentShaderReplacement(kLightsAmbient, false, kSampleAmbient, true);
  }
};

vtkStandardNewMacro(TextureVolumeMapper);

}  // namespace

std::map<double, CTextureMapperGenerator*>& CTextureMapperGenerator::Table() {
  static auto* generators = new std::map<double, CTextureMapperGenerator*>();
  return *generators;
}

CTextureMapperGenerator* CTextureMapperGenerator::GetTextureMapperGenerator(double factor) {
  auto& generators = Table();
  auto found = generators.find(factor);
  CTextureMapperGenerator* generator = nullptr;
  if (found != generators.end()) {
    generator = found->second;
    // A generator that outlived the table's reference is entered again.
    if (!generator->m_tableReference) {
      generator->m_tableReference = true;
      ++generator->m_references;
    }
  } else {
    generator = new (std::nothrow) CTextureMapperGenerator(factor);
    if (!generator) return nullptr;
    generators[factor] = generator;
  }
  ++generator->m_references;
  return generator;
}

void CTextureMapperGenerator::ReleaseAllGenerators() {
  auto& generators = Table();
  for (auto it = generators.begin(); it != generators.end();) {
    CTextureMapperGenerator* generator = it->second;
    if (generator->m_tableReference) {
      generator->m_tableReference = false;
      --generator->m_references;
    }
    if (generator->m_references <= 0) {
      it = generators.erase(it);
      delete generator;
    } else {
      ++it;
    }
  }
}

CTextureMapperGenerator::~CTextureMapperGenerator() {
  if (m_mapper) {
    // The mapper gives back its own reference of every plane when it goes; the extra ones
    // taken for repeated registrations are returned here.
    for (auto& entry : m_planes) {
      for (; entry.second > 1; --entry.second) entry.first->UnRegister(m_mapper);
    }
    m_mapper->Delete();
  }
  if (m_resample) m_resample->Delete();
  m_planes.clear();
}

vtkVolumeMapper* CTextureMapperGenerator::PrepareMapper(vtkImageData* image,
                                                        vtkVolumeProperty* /*property*/) {
  if (!image) return nullptr;
  switch (image->GetScalarType()) {
    case VTK_UNSIGNED_CHAR:
    case VTK_CHAR:
    case VTK_SIGNED_CHAR:
    case VTK_SHORT:
    case VTK_UNSIGNED_SHORT:
    case VTK_INT:
    case VTK_UNSIGNED_INT:
    case VTK_FLOAT:
    case VTK_DOUBLE:
      break;
    default:
      return nullptr;
  }
  if (!m_mapper) {
    // The mapper in the texture mapper's place takes the light set file's ambient colour and
    // texel budget, read again for every new mapper.
    ReadProgramVisualizationLights();
    vtkGPUVolumeRayCastMapper* mapper = TextureVolumeMapper::New();
    if (!mapper) return nullptr;
    mapper->SetAutoAdjustSampleDistances(1);
    m_mapper = mapper;
  }
  auto* gpu = static_cast<vtkGPUVolumeRayCastMapper*>(m_mapper);
  // The texel budget of the light set limits the GPU memory of the volume (2 bytes a texel).
  gpu->SetMaxMemoryInBytes(static_cast<vtkIdType>(GetTexelBudget()) * 2);
  gpu->SetMaxMemoryFraction(1.0f);
  if (m_factor == 1.0) {
    gpu->SetInputData(image);
  } else {
    if (!m_resample) m_resample = vtkImageResample::New();
    if (!m_resample) return nullptr;
    m_resample->SetInputData(image);
    for (int a = 0; a < 3; ++a) m_resample->SetAxisMagnificationFactor(a, m_factor);
    m_resample->SetInterpolationModeToCubic();
    m_resample->Update();
    gpu->SetInputConnection(m_resample->GetOutputPort());
  }
  m_ready = true;
  return m_mapper;
}

void CTextureMapperGenerator::Release() {
  if (--m_references > 0) return;
  auto& generators = Table();
  auto found = generators.find(m_factor);
  if (found != generators.end() && found->second == this) generators.erase(found);
  ReleaseClippingPlanes();
  delete this;
}

void CTextureMapperGenerator::ReleaseClippingPlanes() {
  while (!m_planes.empty()) {
    vtkPlane* plane = m_planes.begin()->first;
    RemoveClippingPlane(plane);
    if (!m_mapper) m_planes.erase(plane);
  }
}

void CTextureMapperGenerator::AddClippingPlane(vtkPlane* plane) {
  if (!plane || !m_mapper) return;
  auto found = m_planes.find(plane);
  if (found == m_planes.end()) {
    m_mapper->AddClippingPlane(plane);
    m_planes[plane] = 1;
  } else {
    plane->Register(m_mapper);
    ++found->second;
  }
}

void CTextureMapperGenerator::RemoveClippingPlane(vtkPlane* plane) {
  if (!plane || !m_mapper) return;
  auto found = m_planes.find(plane);
  if (found == m_planes.end()) return;
  if (found->second == 1) {
    m_mapper->RemoveClippingPlane(plane);
    m_planes.erase(found);
  } else {
    plane->UnRegister(m_mapper);
    --found->second;
  }
}

namespace {
std::atomic<int>& KnownGLRendererKind() {
  static std::atomic<int> kind{static_cast<int>(GLRendererKind::Unknown)};
  return kind;
}
}  // namespace

bool IsSoftwareRendererName(const char* renderer) {
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

GLRendererKind GetGLRendererKind() {
  auto kind = static_cast<GLRendererKind>(KnownGLRendererKind().load());
  if (kind != GLRendererKind::Unknown) return kind;
  // Without a current context the GL library answers nothing.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer || !*renderer) return GLRendererKind::Unknown;
  kind = IsSoftwareRendererName(renderer) ? GLRendererKind::Software : GLRendererKind::Hardware;
  KnownGLRendererKind() = static_cast<int>(kind);
  return kind;
}

void SetGLRendererKind(GLRendererKind kind) { KnownGLRendererKind() = static_cast<int>(kind); }

}  // namespace VtkExtensionsAPI

// ---------------------------------------------------------------------------------------------

std::unique_ptr<CPipeline3DHelper> CreatePipeline3DHelper(unsigned qualityFlags,
                                                          bool rayCastAllowed) {
  std::unique_ptr<CPipeline3DHelper> helper;
  if (rayCastAllowed && (qualityFlags & kQualityRayCast))
    helper = std::make_unique<CPipeline3DRayCastHelper>();
  else
    helper = std::make_unique<CPipeline3DTextureHelper>();
  if (!helper->Initialize()) return nullptr;
  return helper;
}

void DestroyPipeline3DHelper(std::unique_ptr<CPipeline3DHelper>& helper) {
  if (!helper) return;
  helper->Release();
  helper.reset();
}
