// 3D volume-mapper strategies: one per level of detail of the 3D view. A strategy owns the
// volume property, creates the volume mapper (the CPU fixed-point ray caster, or the GPU ray
// caster in place of the texture mapper), turns the rendering model into transfer functions and
// material, and forwards clipping planes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "vtkext/RenderingModel.h"

class vtkColorTransferFunction;
class vtkFixedPointVolumeRayCastMapper;
class vtkImageData;
class vtkImageResample;
class vtkPiecewiseFunction;
class vtkPlane;
class vtkVolumeMapper;
class vtkVolumeProperty;

namespace R3D {
class IModel;
}

namespace VtkExtensionsAPI {
class CTextureMapperGenerator;
}

// Update kinds of the rendering model.
enum Pipeline3DUpdateKind { kUpdateAll = 0, kUpdateColor, kUpdateGradientOpacity,
                            kUpdateScalarOpacity, kUpdateMaterial };
constexpr unsigned kRenderingLinearInterpolation = 0x2;
constexpr unsigned kRenderingShading = 0x10;
constexpr unsigned kQualityRayCast = 0x20;

class CPipeline3DHelper {
 public:
  CPipeline3DHelper();
  virtual ~CPipeline3DHelper();
  CPipeline3DHelper(const CPipeline3DHelper&) = delete;
  CPipeline3DHelper& operator=(const CPipeline3DHelper&) = delete;

  virtual bool IsInitialized() const = 0;
  virtual bool IsReady() const { return true; }
  virtual bool Initialize() = 0;
  virtual bool Build(vtkImageData* volume, const VtkExtensionsAPI::IRenderingModel* model) = 0;
  // The same with the presets' rendering model.
  bool Build(vtkImageData* volume, const R3D::IModel* model);
  void UpdateTransferFunctions(int kind, const R3D::IModel* model);
  virtual bool SetInput(vtkImageData* image);
  virtual vtkVolumeMapper* GetMapper() const = 0;
  virtual void AddClippingPlane(vtkPlane* plane) = 0;
  virtual void RemoveClippingPlane(vtkPlane* plane) = 0;
  virtual void Release() {}
  virtual double GetGradientOpacityScale() const = 0;

  vtkVolumeProperty* GetProperty() const { return m_property; }

  bool SetRenderingFlags(unsigned flags);
  void UpdateTransferFunctions(int kind, const VtkExtensionsAPI::IRenderingModel* model);
  void UpdateAll(const VtkExtensionsAPI::IRenderingModel* model);
  void UpdateColor(const VtkExtensionsAPI::IRenderingModel* model);
  void UpdateScalarOpacity(const VtkExtensionsAPI::IRenderingModel* model);
  void UpdateGradientOpacity(const VtkExtensionsAPI::IRenderingModel* model);
  virtual void UpdateMaterial(const VtkExtensionsAPI::IRenderingModel* model);

  // New functions (the caller calls Delete); null for an empty list. Colour points are HSV.
  static vtkColorTransferFunction* BuildColorTransferFunction(const std::vector<VtkExtensionsAPI::ColorPoint>& points);
  static vtkPiecewiseFunction* BuildPiecewiseFunction(const std::vector<VtkExtensionsAPI::OpacityPoint>& points,
                                                      double scale);

 protected:
  // The material's ambient coefficient with the light set's ambient colour (its mean intensity)
  // added, as the GPU caster of the texture strategy, which has no global ambient term, lights.
  void AddGlobalAmbient(const VtkExtensionsAPI::IRenderingModel* model);

  vtkVolumeProperty* m_property = nullptr;
};

// The CPU fixed-point ray caster (the extensions' changed one when they are installed).
class CPipeline3DRayCastHelper : public CPipeline3DHelper {
 public:
  ~CPipeline3DRayCastHelper() override;
  bool IsInitialized() const override { return m_mapper != nullptr; }
  bool Initialize() override;
  using CPipeline3DHelper::Build;
  bool Build(vtkImageData* volume, const VtkExtensionsAPI::IRenderingModel* model) override;
  vtkVolumeMapper* GetMapper() const override;
  void AddClippingPlane(vtkPlane* plane) override;
  void RemoveClippingPlane(vtkPlane* plane) override;
  void Release() override;
  double GetGradientOpacityScale() const override { return 1.0; }
  void UpdateMaterial(const VtkExtensionsAPI::IRenderingModel* model) override;

  vtkFixedPointVolumeRayCastMapper* GetRayCastMapper() const { return m_mapper; }
  // For a level drawn here in a texture level's place, before Build: as the texture level's,
  // its material takes the light set's ambient colour (so that it shows the same picture) and
  // its frames report no rendering progress (a light frame's would replace the status bar's
  // text at every step).
  void TakeTextureLevelsPlace();
  // For an interactive level, after Build: while the hand moves (the volume given less than a
  // second) the rays step at the mapper's interactive sample distance, and the changed caster
  // casts a light frame's number of rays.
  void CastAtInteractiveSampleDistance();
  // The rays of such a level's light frame with the changed caster (one for about every
  // 4 x 4 pixels of a 500 x 450 view).
  static constexpr int kLightFrameRays = 16000;
  // The interactive sample distance over the still one.
  static constexpr float kLightFrameSampleFactor = 1.5f;

 private:
  vtkFixedPointVolumeRayCastMapper* m_mapper = nullptr;
  std::map<vtkPlane*, int> m_planes;
  bool m_globalAmbient = false;
};

// The texture strategy: rendered by the GPU ray caster with the texel budget as its memory
// limit, lit by the renderer's lights plus the light set's global ambient colour.
class CPipeline3DTextureHelper : public CPipeline3DHelper {
 public:
  ~CPipeline3DTextureHelper() override;
  bool IsInitialized() const override { return m_generator != nullptr; }
  bool IsReady() const override { return m_ready; }
  bool Initialize() override;
  using CPipeline3DHelper::Build;
  bool Build(vtkImageData* volume, const VtkExtensionsAPI::IRenderingModel* model) override;
  vtkVolumeMapper* GetMapper() const override { return m_mapper; }
  void AddClippingPlane(vtkPlane* plane) override;
  void RemoveClippingPlane(vtkPlane* plane) override;
  void Release() override;
  double GetGradientOpacityScale() const override;
  void UpdateMaterial(const VtkExtensionsAPI::IRenderingModel* model) override;

 private:
  bool m_ready = false;
  vtkVolumeMapper* m_mapper = nullptr;
  VtkExtensionsAPI::CTextureMapperGenerator* m_generator = nullptr;
};

// A ray-cast strategy when ray casting is allowed and the quality flags have bit 0x20, else a
// texture strategy; null when it cannot be initialised.
std::unique_ptr<CPipeline3DHelper> CreatePipeline3DHelper(unsigned qualityFlags,
                                                          bool rayCastAllowed);
void DestroyPipeline3DHelper(std::unique_ptr<CPipeline3DHelper>& helper);

namespace VtkExtensionsAPI {

// The process-wide generator of GPU volume mappers per resampling factor, shared by the texture
// strategies. The table holds one reference to each generator and every requester one more;
// the table's references are dropped by ReleaseAllGenerators when the visualisation manager
// goes, a requester's by Release, in either order.
class CTextureMapperGenerator {
 public:
  // The generator of `factor`, created and entered in the table when absent; one more
  // reference for the caller.
  static CTextureMapperGenerator* GetTextureMapperGenerator(double factor);
  // Drops the table's reference of every generator; those no longer requested are destroyed.
  static void ReleaseAllGenerators();

  // The mapper for the image (resampled by the factor when it is not 1), or null for a null
  // image or scalars the GPU caster cannot take. The mapper stays owned by the generator.
  vtkVolumeMapper* PrepareMapper(vtkImageData* image, vtkVolumeProperty* property);
  vtkVolumeMapper* GetMapper(vtkImageData* image, vtkVolumeProperty* property) {
    return PrepareMapper(image, property);
  }
  void Release();
  void AddClippingPlane(vtkPlane* plane);
  void RemoveClippingPlane(vtkPlane* plane);
  vtkVolumeMapper* GetMapper() const { return m_mapper; }
  vtkImageResample* GetResampleFilter() const { return m_resample; }
  bool IsReady() const { return m_ready; }
  double GetFactor() const { return m_factor; }
  int ReferenceCount() const { return m_references; }

 private:
  friend struct CTextureMapperGeneratorProbe;  // the tests' look into the table and the planes
  // The table (lives until the process ends: generators still requested then are reclaimed
  // with it).
  static std::map<double, CTextureMapperGenerator*>& Table();
  explicit CTextureMapperGenerator(double factor) : m_factor(factor) {}
  ~CTextureMapperGenerator();
  void ReleaseClippingPlanes();

  double m_factor;
  int m_references = 1;
  bool m_tableReference = true;  // the table's reference is still counted
  bool m_ready = false;
  vtkVolumeMapper* m_mapper = nullptr;
  vtkImageResample* m_resample = nullptr;
  std::map<vtkPlane*, int> m_planes;
};

// What draws the process's GL: a software rasteriser (no GPU) or a graphics processor.
enum class GLRendererKind { Unknown, Software, Hardware };
// Whether a GL renderer string names a software rasteriser (llvmpipe, softpipe or swrast).
bool IsSoftwareRendererName(const char* renderer);
// The kind of the process's GL: read from the renderer string of the GL context current at the
// first call that finds one, and kept from then on; Unknown while none has been current.
GLRendererKind GetGLRendererKind();
// Sets the kind as if it had been read; Unknown has it read again at the next call.
void SetGLRendererKind(GLRendererKind kind);

// The fixed-point mapper the ray-cast strategy uses: the extensions' changed mapper while they
// are installed, else the toolkit's.
vtkFixedPointVolumeRayCastMapper* NewFixedPointRayCastMapper();

}  // namespace VtkExtensionsAPI
