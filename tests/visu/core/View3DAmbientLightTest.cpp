// The ambient light of the shaded 3D view: a sample takes the material's ambient share of its own
// colour once, with the rendering model's light sets (several lights of intensities below one,
// black ambient colours) as with a single head light, on the texture (GPU) and the ray-cast
// (CPU) levels alike.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

#include <tinyxml.h>  // the visual context owns an XML element

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "StandaloneVisu.h"
#include "presets/IModel.h"
#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

// The model's second light set: a head light of 0.5 and two camera lights of 0.25 from below.
class AmbientTestLights : public R3D::ILightModel {
 public:
  AmbientTestLights() {
    auto head = vtkSmartPointer<vtkLight>::New();
    head->SetLightTypeToHeadlight();
    head->SetIntensity(0.5);
    m_lights.push_back(head);
    for (double x : {-60.0, 60.0}) {
      auto side = vtkSmartPointer<vtkLight>::New();
      side->SetLightTypeToCameraLight();
      side->SetPosition(x, -100.0, 40.0);
      side->SetFocalPoint(0.0, 0.0, 0.0);
      side->SetIntensity(0.25);
      m_lights.push_back(side);
    }
  }
  void GetLights(std::vector<vtkLight*>& lights) const override {
    lights.clear();
    for (const auto& light : m_lights) lights.push_back(light);
  }

 private:
  std::vector<vtkSmartPointer<vtkLight>> m_lights;
};

// An opaque white block lit by ambient light only (diffuse and specular 0).
class AmbientTestModel : public R3D::IModel {
 public:
  AmbientTestLights lights;
  void GetColorPoints(std::vector<R3D::ColorPoint>& points) const override {
    points = {{0.0, 0.0, 0.0, 1.0}, {4000.0, 0.0, 0.0, 1.0}};
  }
  void GetOpacityPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 0.0}, {1000.0, 0.0}, {2000.0, 1.0}, {4000.0, 1.0}};
  }
  void GetGradientPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 1.0}, {100.0, 1.0}};
  }
  R3D::ILightModel* GetLight(int32_t index) const override {
    return index == 1 ? const_cast<AmbientTestLights*>(&lights) : nullptr;
  }
  bool HasParameter(int32_t kind) const override { return kind >= 0 && kind <= 4 && kind != 3; }
  double GetParameter(int32_t kind) const override {
    switch (kind) {
      case 0: return 0.8;  // ambient
      case 4: return 10.0;  // specular power
      default: return 0.0;
    }
  }
  bool IsAvailable() const override { return true; }
  std::unique_ptr<TiXmlElement> ToXml() const override { return nullptr; }
  void FromXml(const TiXmlNode*) override {}
};

class AmbientTestVisu : public CStandaloneVisu {
 public:
  const R3D::IModel* GetRenderingModel() override { return &model; }
  AmbientTestModel model;
};

const char kAmbient3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

vtkSmartPointer<vtkImageData> AmbientBlock() {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(32, 32, 32);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* voxels = static_cast<unsigned short*>(image->GetScalarPointer());
  for (int z = 0; z < 32; ++z)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        *voxels++ = (x >= 8 && x < 24 && y >= 8 && y < 24 && z >= 8 && z < 24) ? 3000 : 0;
  return image;
}

}  // namespace

TEST(View3DAmbientLight, ShadedBlockTakesTheAmbientShareOfItsColour) {
  const unsigned savedStill = StillQualityFlags, savedInteractive = InteractiveQualityFlags;
  const int savedRendering = VolumeRenderingFlags;
  VolumeRenderingFlags = 0x10 | 0x2;  // shading, linear interpolation
  struct Case {
    const char* level;
    unsigned flags;
  } cases[] = {{"texture", 0x80}, {"ray cast", 0x80 | 0x20}};
  auto block = AmbientBlock();
  // The levels as on a GPU: the flags choose the strategy.
  pltest::GLKindScope gpu(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    StillQualityFlags = InteractiveQualityFlags = c.flags;
    AmbientTestVisu visu;
    visu.SetImage(block);
    COffscreenViewWindow host(96, 96);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, kAmbient3DLayout, "", false));
    layout->SetVisuManager(&visu);
    ASSERT_TRUE(layout->Update());
    auto* view = dynamic_cast<CPipeline3D*>(layout->GetViews().front());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetLevelsOfDetail()->GetStillStrategy(), nullptr);
    EXPECT_EQ(dynamic_cast<CPipeline3DRayCastHelper*>(
                  view->GetLevelsOfDetail()->GetStillStrategy()) != nullptr,
              (c.flags & 0x20) != 0);
    view->UpdateLights(c.flags);
    view->Render(true);
    pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
    pltest::SavePng(pixels, std::string("view3d_ambient_") + (c.flags & 0x20 ? "raycast" : "texture"));
    // White x ambient 0.8 (plus the light file's small global ambient on the texture level);
    // without the ambient share the block would be black.
    const unsigned char* centre = pixels.At(pixels.width / 2, pixels.height / 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(centre[k], 180) << "channel " << k;
      EXPECT_LE(centre[k], 235) << "channel " << k;
    }
  }
  StillQualityFlags = savedStill;
  InteractiveQualityFlags = savedInteractive;
  VolumeRenderingFlags = savedRendering;
}
