// The 3D view with a rendering model: its lights come from the model's light set that the
// quality flags ask for (the next plainer set when that one is empty, nothing changed without
// any), and the model's transfer functions reach both levels.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <vtkColorTransferFunction.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkPiecewiseFunction.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolumeProperty.h>

#include <tinyxml.h>  // the visual context owns an XML element

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "presets/IModel.h"
#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

class LightsTestSet : public R3D::ILightModel {
 public:
  explicit LightsTestSet(int count) {
    for (int i = 0; i < count; ++i) m_lights.push_back(vtkSmartPointer<vtkLight>::New());
  }
  void GetLights(std::vector<vtkLight*>& lights) const override {
    lights.clear();
    for (const auto& light : m_lights) lights.push_back(light);
  }
  vtkLight* At(int i) const { return m_lights[i]; }

 private:
  std::vector<vtkSmartPointer<vtkLight>> m_lights;
};

// A model with a bone ramp and the given light sets (set number -> lights).
class LightsTestModel : public R3D::IModel {
 public:
  std::map<int, std::unique_ptr<LightsTestSet>> sets;
  double opacityTop = 0.8;

  void GetColorPoints(std::vector<R3D::ColorPoint>& points) const override {
    points = {{-100.0, 0.05, 0.6, 0.6}, {250.0, 0.1, 0.1, 1.0}};
  }
  void GetOpacityPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{-100.0, 0.0}, {250.0, opacityTop}};
  }
  void GetGradientPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 1.0}, {100.0, 1.0}};
  }
  R3D::ILightModel* GetLight(int32_t index) const override {
    auto found = sets.find(index);
    return found == sets.end() ? nullptr : found->second.get();
  }
  bool HasParameter(int32_t kind) const override { return kind >= 0 && kind <= 4 && kind != 3; }
  double GetParameter(int32_t kind) const override { return kind == 4 ? 12.0 : 0.3; }
  bool IsAvailable() const override { return true; }
  std::unique_ptr<TiXmlElement> ToXml() const override { return nullptr; }
  void FromXml(const TiXmlNode*) override {}
};

class LightsTestVisu : public CStandaloneVisu {
 public:
  const R3D::IModel* GetRenderingModel() override { return model; }
  const R3D::IModel* model = nullptr;
};

const char kLights3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

std::vector<vtkLight*> LightsOf(vtkRenderer* renderer) {
  std::vector<vtkLight*> lights;
  vtkLightCollection* collection = renderer->GetLights();
  collection->InitTraversal();
  while (vtkLight* light = collection->GetNextItem()) lights.push_back(light);
  return lights;
}

}  // namespace

TEST(View3DLights, LightSetByQualityFlagsAndTransferFunctionsOfTheModel) {
  LightsTestModel model;
  model.sets[0] = std::make_unique<LightsTestSet>(1);
  model.sets[1] = std::make_unique<LightsTestSet>(0);
  model.sets[2] = std::make_unique<LightsTestSet>(2);
  auto ramp = pltest::MakeRamp(32, 24, 20);
  LightsTestVisu visu;
  visu.SetImage(ramp);
  visu.model = &model;
  COffscreenViewWindow host(96, 96);
  auto layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(nullptr, kLights3DLayout, "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  auto* view = dynamic_cast<CPipeline3D*>(layout->GetViews().front());
  ASSERT_NE(view, nullptr);
  vtkRenderer* renderer = view->GetRenderer();
  // Built with the interactive flags 136: set 1 is empty, set 0 takes its place.
  ASSERT_EQ(InteractiveQualityFlags, 136u);
  std::vector<vtkLight*> lights = LightsOf(renderer);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0], model.sets[0]->At(0));

  struct Case {
    unsigned flags;
    std::vector<vtkLight*> expected;
  } cases[] = {{0x100 | 0x20, {model.sets[2]->At(0), model.sets[2]->At(1)}},
               {0x40, {model.sets[0]->At(0)}},
               // No light bit: the lights stay as they are.
               {0x20, {model.sets[0]->At(0)}}};
  for (const Case& c : cases) {
    view->UpdateLights(c.flags);
    EXPECT_EQ(LightsOf(renderer), c.expected) << "flags " << c.flags;
  }
  // A model without light sets leaves the lights alone.
  LightsTestModel plain;
  visu.model = &plain;
  view->UpdateLights(0x100);
  EXPECT_EQ(LightsOf(renderer), cases[2].expected);
  visu.model = &model;

  // The model's transfer functions are in both levels; a change of the scalar opacity reaches
  // both again.
  CVolumeLODs* lods = view->GetLevelsOfDetail();
  ASSERT_NE(lods->GetStillStrategy(), nullptr);
  ASSERT_NE(lods->GetInteractiveStrategy(), nullptr);
  model.opacityTop = 0.4;
  EXPECT_EQ(view->UpdateTransferFunctions(R3D::kChangeOpacity), 1);
  for (CPipeline3DHelper* s : {lods->GetStillStrategy(), lods->GetInteractiveStrategy()}) {
    vtkVolumeProperty* property = s->GetProperty();
    EXPECT_NEAR(property->GetScalarOpacity(0)->GetValue(250.0), 0.4, 1e-9);
    EXPECT_NEAR(property->GetSpecularPower(0), 12.0, 1e-9);
    EXPECT_EQ(property->GetRGBTransferFunction(0)->GetSize(), 2);
  }
  view->Render(true);
  pltest::SavePng(pltest::Grab(view->GetRenderWindow()), "view3d_lights_model");
}
