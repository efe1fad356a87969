// The realistic model: manufacturer thresholds, parameters, controller, binding, lights, model
// manager and its "R3DModels" element.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkNew.h>

#include <cmath>
#include <thread>

#include "presets/Binding.h"
#include "presets/Lights.h"
#include "presets/ModelManager.h"
#include "presets/PresetXml.h"
#include "presets/RealistControllerImpl.h"
#include "presets/RealistModel.h"
#include "presets/RealistParameters.h"
#include "presets/VolumeAnisotropicFilter.h"

using namespace R3D;
using namespace R3D::Container;

namespace {

// Keeps the notifications in the order they arrive, with both arguments, so a test can check how
// many a call caused, which code came and whether rendering was asked for.
struct RecordingObserver : IModelObserver {
  std::vector<std::pair<int32_t, bool>> calls;
  int32_t OnModelChanged(int32_t code, bool render) override {
    calls.emplace_back(code, render);
    return 0;
  }
};

// Parses the built-in palette, overrides four fields and writes it back, so the result is a
// complete palette that differs in known places. classes[3] is Dentin, and H is a hue in degrees.
std::string ColorSetText(const std::string& name, double dentinHue, double opacity = 1.0) {
  ColorSet set;
  ColorSetFromXml(kDefaultColorSetXml, set);
  set.Name = name;
  set.Id = name + "_ID";
  set.Opacity = opacity;
  set.classes[3].H = dentinHue;
  std::string text;
  ColorSetToXml(text, set);
  return text;
}

// The nine threshold attributes fill factors[0] to factors[8], from skinCenter to AmalgamStart.
// skinCenter is written with a decimal comma on purpose: "0,5" has to read as 0.5 beside values
// that use a point.
const char* const kConstructor =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Constructor name=\"Zedidu Lab\">"
    "<Thresholds skinCenter=\"0,5\" BoneFleshLimit=\"1.5\" BoneStart=\"2\" BoneEnd=\"2.5\" "
    "DentinStart=\"3\" DentinEnd=\"3.2\" EnamelStart=\"3.5\" EnamelEnd=\"4\" AmalgamStart=\"4.4\"/>"
    "<LutType value=\"2\"/><Processing EnableFilter=\"1\"/></Constructor>";

}  // namespace

TEST(ManufacturerThresholds, ReadFromTheConstructorDocument) {
  ManufacturerThresholds t;
  t.ReadFromDescription("");
  EXPECT_EQ(t.name, "Default");
  EXPECT_EQ(t.factors.size(), 9u);
  EXPECT_EQ(t.factors[8], 5.5);
  // A palette without a Constructor element leaves every checked value at its default.
  t.ReadFromDescription(ColorSetText("A", 10));
  EXPECT_EQ(t.name, "Default");
  EXPECT_EQ(t.lutType, 0);
  EXPECT_FALSE(t.enableFilter);

  // Two XML documents stand one after the other in a single string here, so the reader has to pick
  // the Constructor out of text that is not one well-formed document.
  t.ReadFromDescription(std::string(kConstructor) + ColorSetText("A", 10));
  EXPECT_EQ(t.name, "Zedidu Lab");
  EXPECT_EQ(t.factors[0], 0.5);
  EXPECT_EQ(t.factors[8], 4.4);
  EXPECT_EQ(t.lutType, 2);
  EXPECT_TRUE(t.enableFilter);
  EXPECT_TRUE(IsZediduManufacturer(t));

  // A Thresholds element that is present but incomplete gives 0 for the missing attributes, not
  // their defaults. Here skinCenter alone is set, so factors[1] and factors[8] drop to 0.
  t.ReadFromDescription("<Constructor name=\"X\"><Thresholds skinCenter=\"0.3\"/></Constructor>");
  EXPECT_EQ(t.factors[0], 0.3);
  EXPECT_EQ(t.factors[1], 0.0);
  EXPECT_EQ(t.factors[8], 0.0);
  // Without a Thresholds element the defaults return, so factors[1] goes from the 0 of the
  // previous read to 1.6. Reusing t shows that nothing carries over between reads. A LutType that
  // is not a number reads as 0.
  t.ReadFromDescription("<Constructor name=\"X\"><LutType value=\"x\"/></Constructor>");
  EXPECT_EQ(t.factors[1], 1.6);
  EXPECT_EQ(t.lutType, 0);
}

TEST(RealistParameters, PaletteTextAndColourSets) {
  EXPECT_TRUE(ExtractPaletteText("").empty());
  const std::string first = ColorSetText("First", 10);
  const std::string second = ColorSetText("Second", 20);
  // With several palettes in the text the last one wins, and a Constructor may stand before or
  // after them without becoming part of the result.
  EXPECT_EQ(ExtractPaletteText(std::string(kConstructor) + first + second), second);
  EXPECT_EQ(ExtractPaletteText(first + kConstructor), first);

  RealistParameters defaults("");
  EXPECT_EQ(defaults.GetName(), "Bone");
  // Six classes have seven boundaries, on a scale from 0 to 4096. Divided by 4096 they are the
  // fractions used as class limits elsewhere: 1440 / 4096 = 0.3515625.
  const std::vector<double> expected = {0, 342, 1440, 2520, 3105, 3600.5, 4096};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_NEAR(defaults.GetClassFunction()->GetPositions()[i], expected[i], 1e-9);
  // The colour points do not share the class index: the point of class n is looked up at n + 1,
  // and its hue is a fraction of a full turn instead of degrees.
  EXPECT_EQ(defaults.GetColorPoints().size(), 8u);
  EXPECT_NEAR(defaults.GetColorPoints()[4].h, 44.5 / 360, 1e-12);  // Dentin is class 3
  EXPECT_EQ(defaults.GetTFLow(), 450.0);

  RealistParameters p(first + second);
  EXPECT_EQ(p.GetName(), "Second");
  double hsva[4];
  // Class colours come back with the hue in degrees and alpha in percent, so 85 here is the 0.85
  // that the opacity check below starts from.
  ASSERT_TRUE(p.GetClassColor(3, hsva));
  EXPECT_NEAR(hsva[0], 20.0, 1e-9);
  EXPECT_NEAR(hsva[3], 85.0, 1e-9);

  // The gradient is clamped to the range 0 to 1 at both ends.
  p.SetGradient(1.7);
  EXPECT_EQ(p.GetGradient(), 1.0);
  p.SetGradient(-0.5);
  EXPECT_EQ(p.GetGradient(), 0.0);
  p.SetOpacity(0.5);
  // The overall opacity acts on a class by its cube: 0.5 gives 0.5 * 0.5 * 0.5 = 0.125, and
  // Dentin's alpha of 0.85 becomes 0.10625.
  EXPECT_DOUBLE_EQ(p.GetOpacityPoints()[4].opacity, 0.85 * 0.125);

  // An unset opacity keeps the current one.
  ColorSet unset;
  ColorSetFromXml(kDefaultColorSetXml, unset);
  unset.Opacity = -1.0;
  p.ApplyColorSet(unset);
  EXPECT_EQ(p.GetOpacity(), 0.5);
}

TEST(RealistParameters, RenderingElementRoundTripsAndRejectedLimitsFallBack) {
  RealistParameters p(ColorSetText("Mine", 30));
  // Boundary 2 is shared: it is the Max of class 1 and the Min of class 2. Moving it must change
  // both, which the comparison of the two classes below checks.
  p.SetClassLimit(2, 0.4);
  p.SetOpacity(0.7);
  p.SetGradient(0.3);
  const Rendering rendering = p.ToRendering("Zarirav");
  ASSERT_EQ(rendering.colorSet.classes.size(), 6u);
  EXPECT_EQ(rendering.colorSet.classes[1].Max, rendering.colorSet.classes[2].Min);
  std::string text;
  ASSERT_TRUE(RenderingToXml(text, rendering));
  TiXmlDocument document;
  document.Parse(text.c_str());

  RealistParameters q("");
  ASSERT_TRUE(q.ApplyRenderingElement(document.FirstChildElement()));
  EXPECT_EQ(q.GetName(), "Mine");
  EXPECT_NEAR(q.GetOpacity(), 0.7, 1e-6);
  EXPECT_NEAR(q.GetGradient(), 0.3, 1e-6);
  // The values have passed through text, so they are compared within 1e-6 and not for equality.
  for (uint32_t b = 0; b < 7; ++b) EXPECT_NEAR(q.GetClassLimit(b), p.GetClassLimit(b), 1e-6);

  // A missing Amalgam leaves a zero as the last limit: rejected.
  Rendering partial = rendering;
  partial.colorSet.classes.pop_back();
  ASSERT_TRUE(RenderingToXml(text, partial));
  TiXmlDocument partialDocument;
  partialDocument.Parse(text.c_str());
  EXPECT_FALSE(q.ApplyRenderingElement(partialDocument.FirstChildElement()));
  EXPECT_FALSE(q.ApplyRenderingElement(nullptr));
  // A refused element does not leave the object as it was: the opacity of 0.7 applied before has
  // gone back to the default of 1.0.
  EXPECT_EQ(q.GetOpacity(), 1.0);
}

TEST(RealistController, SettersNotifyTheObserver) {
  RecordingObserver observer;
  RealistModel model("", &observer);
  RealistControllerImpl controller(model);

  controller.SetGradient(2.0, false);
  EXPECT_EQ(controller.GetGradient(), 1.0);
  controller.SetGradient(-1, false);
  EXPECT_EQ(controller.GetGradient(), 0.0);
  // Unlike the gradient, the opacity is not clamped, so -0.5 is stored as given.
  controller.SetOpacity(-0.5, true);
  EXPECT_EQ(controller.GetOpacity(), -0.5);
  controller.SetFirstTFpoint(0.3, false);
  // Four setter calls give four notifications. A value that had to be clamped still notifies, and
  // the render flag is passed on as the caller gave it.
  ASSERT_EQ(observer.calls.size(), 4u);
  EXPECT_EQ(observer.calls[0], std::make_pair(int32_t(kChangeGradient), false));
  EXPECT_EQ(observer.calls[2], std::make_pair(int32_t(kChangeOpacity), true));
  EXPECT_EQ(observer.calls[3], std::make_pair(int32_t(kChangeTransferFunction), false));

  double min = 0, max = 0;
  // Class types run from 1 (kClassSkin) to 6 (kClassAmalgam). For a type outside that range both
  // limits come back as -1.
  controller.GetClassLimits(7, min, max);
  EXPECT_EQ(min, -1.0);
  EXPECT_EQ(max, -1.0);
  // An invalid class is answered with 6 by both setters, but success differs: SetClassLimits
  // returns 0 and SetClassColor returns 1.
  EXPECT_EQ(controller.SetClassLimits(0, 0.1, 0.2), 6);
  EXPECT_EQ(controller.SetClassLimits(kClassBone, 0.4, 0.6), 0);
  controller.GetClassLimits(kClassBone, min, max);
  // Limits set through the controller are stored 0.1 / 4096 lower, a tenth of one step on the 0 to
  // 4096 scale. 0.4 therefore reads back as about 0.3999756.
  EXPECT_NEAR(min, 0.4 - 0.1 / 4096, 1e-12);
  EXPECT_NEAR(max, 0.6 - 0.1 / 4096, 1e-12);

  // Filled with -1 beforehand to show that an unknown class leaves the caller's array untouched.
  double hsva[4] = {-1, -1, -1, -1};
  controller.GetClassColor(9, hsva);
  EXPECT_EQ(hsva[0], -1.0);
  const double colour[4] = {180, 50, 25, 10};
  EXPECT_EQ(controller.SetClassColor(kClassFlesh, colour), 1);
  EXPECT_EQ(controller.SetClassColor(7, colour), 6);
  controller.GetClassColor(kClassFlesh, hsva);
  EXPECT_NEAR(hsva[0], 180, 1e-9);

  const size_t before = observer.calls.size();
  // Reset brings the opacity back to 1 but keeps the class colours, so Flesh still has hue 180. It
  // sends one notification for the whole change instead of one for each value.
  controller.Reset(false);
  EXPECT_EQ(controller.GetOpacity(), 1.0);
  controller.GetClassColor(kClassFlesh, hsva);
  EXPECT_NEAR(hsva[0], 180, 1e-9);
  EXPECT_EQ(observer.calls.size(), before + 1);
  EXPECT_EQ(observer.calls.back(), std::make_pair(int32_t(kChangeAll), false));

  std::vector<AnatomicClassType> types;
  controller.GetClasses(types);
  EXPECT_EQ(types.size(), 6u);
  LightParameters light;
  controller.GetLightParameters(light);
  EXPECT_EQ(light.SuperSpecular, 70.0);

  EXPECT_EQ(model.GetParameter(3), 1.0);
  EXPECT_EQ(model.GetParameter(7), 0.0);
  EXPECT_EQ(model.GetParameter(kParameterAmbient), 0.25);
  EXPECT_FALSE(model.HasParameter(5));
  // A model may have no observer; its notification call then returns 0.
  RealistModel alone("", nullptr);
  EXPECT_EQ(alone.OnModelChanged(0, true), 0);
}

namespace {

// The order of the members matters: the model takes the observer's address and the controller
// refers to the model, so each must be constructed after the one it uses and destroyed before it.
struct BindingFixture : ::testing::Test {
  RecordingObserver observer;
  RealistModel model{"", &observer};
  RealistControllerImpl controller{model};
  // Counts just the notifications that report a complete change and ask for rendering. Those of
  // the single setters are left out, so the result tells how often the binding closed with an
  // update.
  size_t Updates() const {
    size_t n = 0;
    for (const auto& call : observer.calls)
      if (call.first == kChangeAll && call.second) ++n;
    return n;
  }
};

}  // namespace

TEST_F(BindingFixture, UnsetValuesChangeNothing) {
  Rendering rendering;
  // This class carries its type and no values, which counts as nothing to apply. Both modes of Set
  // still report success.
  rendering.colorSet.classes.push_back(AnatomicClass(kClassBone));
  EXPECT_TRUE(Binding::Set(&controller, rendering));
  EXPECT_TRUE(Binding::Set(&controller, rendering, Binding::kClassLimits));
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_FALSE(Binding::Set(nullptr, rendering));
  EXPECT_FALSE(Binding::Get(nullptr, rendering));
  // A valid controller of another kind is refused as well: the binding needs the realistic one,
  // not just any IController.
  struct Other : IController {
    int32_t Reset(bool) override { return 0; }
  } other;
  EXPECT_FALSE(Binding::Set(&other, rendering, Binding::kClassLimits));
}

TEST_F(BindingFixture, AdjustmentAppliesSetValuesWithOneUpdate) {
  Rendering rendering;
  // The light is read from the controller and handed back unchanged, so the update below comes
  // from its values being set, not from a difference.
  controller.GetLightParameters(rendering.colorSet.light);
  EXPECT_TRUE(Binding::Set(&controller, rendering));
  EXPECT_EQ(Updates(), 1u);  // a fully set light always ends with an update

  Rendering colours;
  // The hue decides whether a colour is applied. Skin has no hue, so it is skipped and its
  // saturation stays 0 instead of 50. Flesh has one, so it is applied, and its unset alpha goes
  // through as -1.
  AnatomicClass noHue(kClassSkin);
  noHue.S = noHue.V = noHue.A = 50;
  AnatomicClass noAlpha(kClassFlesh);
  noAlpha.H = 90;
  noAlpha.S = noAlpha.V = 50;
  colours.colorSet.classes = {noHue, noAlpha};
  colours.colorSet.Opacity = 0.5;
  EXPECT_TRUE(Binding::Set(&controller, colours));
  EXPECT_EQ(Updates(), 2u);
  EXPECT_EQ(controller.GetOpacity(), 0.5);
  double hsva[4];
  controller.GetClassColor(kClassFlesh, hsva);
  EXPECT_NEAR(hsva[0], 90, 1e-9);
  EXPECT_NEAR(hsva[3], -1.0, 1e-9);
  controller.GetClassColor(kClassSkin, hsva);
  EXPECT_NEAR(hsva[1], 0, 1e-9);
}

TEST_F(BindingFixture, ClassLimitsInPercent) {
  std::vector<AnatomicClass> limits;
  // Class type t spans bounds[t - 1] to bounds[t], as fractions. Bone is type 3 and so gets 0.25
  // to 0.75.
  const double bounds[] = {0.0, 0.1, 0.25, 0.75, 0.8, 0.9, 1.0};
  for (AnatomicClassType type = kClassSkin; type <= kClassAmalgam; ++type) {
    AnatomicClass c(type);
    c.Min = bounds[type - 1];
    c.Max = bounds[type];
    limits.push_back(c);
  }
  // Applied to the parameters directly, because the controller would lower the limits by 0.1 /
  // 4096. Bone must hold 0.25 and 0.75 for the comparison with 25 and 75 percent to find no
  // change.
  model.GetParameters().ApplyClassLimits(limits);
  Rendering rendering;
  AnatomicClass bone(kClassBone);
  bone.Min = 25;
  bone.Max = 75;
  rendering.colorSet.classes = {bone};
  double min, max;
  controller.GetClassLimits(kClassBone, min, max);
  ASSERT_NEAR(min, 0.25, 1e-15);
  Binding::Set(&controller, rendering, Binding::kClassLimits);
  EXPECT_EQ(Updates(), 0u);
  bone.Max = 70;
  // The list holds a copy of bone, so it has to be filled again after Max changes. 70 percent is
  // 0.7, which differs from the stored 0.75 and causes the one update.
  rendering.colorSet.classes = {bone};
  Binding::Set(&controller, rendering, Binding::kClassLimits);
  EXPECT_EQ(Updates(), 1u);
  controller.GetClassLimits(kClassBone, min, max);
  EXPECT_NEAR(max, 0.7 - 0.1 / 4096, 1e-12);

  Rendering back;
  // Get fills in the values the controller knows and leaves the caller's name and Id alone.
  back.name = "kept";
  back.colorSet.Id = "id";
  ASSERT_TRUE(Binding::Get(&controller, back));
  EXPECT_EQ(back.name, "kept");
  EXPECT_EQ(back.colorSet.Id, "id");
  ASSERT_EQ(back.colorSet.classes.size(), 6u);
  // The list index is the class type minus 1, so Bone is at 2. The shift of 0.1 / 4096 appears a
  // hundred times larger because these limits are in percent.
  EXPECT_NEAR(back.colorSet.classes[2].Max, 70 - 10.0 / 4096, 1e-9);
  EXPECT_EQ(back.colorSet.light.Ambient, 0.25);
}

TEST(Lights, LightSetFromTheVolumeGeometry) {
  const int dims[3] = {512, 512, 400};
  const double spacing[3] = {0.2, 0.2, 0.2};
  LightSet set(dims, spacing);
  // The centre is half the distance between the first and last voxel, not half the voxel count:
  // (512 - 1) * 0.2 / 2 = 51.1, and (400 - 1) * 0.2 / 2 = 39.9 along z.
  EXPECT_NEAR(set.GetCentre()[0], 51.1, 1e-9);
  EXPECT_NEAR(set.GetCentre()[2], 39.9, 1e-9);
  // Index 7 falls back to the first entry, the very same object, instead of giving null.
  EXPECT_EQ(set.Get(0), set.Get(7));
  std::vector<vtkLight*> lights;
  set.Get(2)->GetLights(lights);
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(lights[0]->GetLightType(), kHeadLight);
  EXPECT_EQ(lights[0]->GetIntensity(), 0.5);
  double* p = lights[1]->GetPosition();
  EXPECT_NEAR(std::hypot(p[0], p[1]), 61.42, 0.01);
  EXPECT_EQ(lights[1]->GetLightType(), kCameraLight);
  EXPECT_EQ(lights[1]->GetIntensity(), 0.25);
  EXPECT_EQ(lights[1]->GetConeAngle(), 20.0);
  // The same vector is passed again. Its sizes of 3, 7 and 1 show that GetLights replaces the
  // content instead of adding to it.
  set.Get(3)->GetLights(lights);
  ASSERT_EQ(lights.size(), 7u);
  p = lights[1]->GetPosition();
  EXPECT_NEAR(std::hypot(p[0], p[1]), 51.1, 1e-9);
  EXPECT_EQ(lights[1]->GetDiffuseColor()[2], 1.0);  // blue first
  EXPECT_EQ(lights[3]->GetDiffuseColor()[0], 1.0);  // then green, red
  set.Get(1)->GetLights(lights);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0]->GetIntensity(), 1.0);

  XRayLight xray;
  xray.GetLights(lights);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0]->GetPosition()[2], -1.0);
  EXPECT_EQ(lights[0]->GetAmbientColor()[0], 1.0);
}

TEST(ModelManager, R3DModelsElementRoundTrips) {
  RecordingObserver observer;
  ModelManager manager("", &observer);
  std::unique_ptr<TiXmlElement> element = manager.ToXml();
  ASSERT_TRUE(element);
  EXPECT_EQ(element->ValueStr(), "R3DModels");
  const TiXmlElement* model = element->FirstChildElement();
  ASSERT_TRUE(model);
  EXPECT_STREQ(model->Value(), "Model");
  EXPECT_STREQ(model->Attribute("name"), "Zarirav");
  EXPECT_STREQ(model->Attribute("version"), "2.0");
  const TiXmlElement* limits = FindChildElement(model, "ClassesLimits");
  ASSERT_TRUE(limits);
  // These are the default class boundaries divided by 4096, for example 342 / 4096 =
  // 0.08349609375.
  const double expected[] = {0, 0.08349609375, 0.3515625, 0.615234375, 0.758056640625,
                             0.8790283203125, 1.0};
  int k = 0;
  for (const TiXmlElement* c = limits->FirstChildElement(); c; c = c->NextSiblingElement(), ++k) {
    // Neighbouring classes share a boundary, so class k runs from expected[k] to expected[k + 1].
    // The fallback of -1 matches no expected value, so a missing attribute fails the check.
    EXPECT_NEAR(GetDoubleAttribute(c, "min", -1), expected[k], 1e-6);
    EXPECT_NEAR(GetDoubleAttribute(c, "max", -1), expected[k + 1], 1e-6);
  }
  EXPECT_EQ(k, 6);
  ASSERT_TRUE(FindChildElement(model, "ColorSet"));

  auto controller = std::dynamic_pointer_cast<RealistController>(manager.GetCurrentController());
  ASSERT_TRUE(controller);
  controller->SetOpacity(0.4, false);
  controller->SetClassLimits(kClassDentin, 0.65, 0.7);
  const double colour[4] = {120, 40, 30, 20};
  controller->SetClassColor(kClassEnamel, colour);
  std::unique_ptr<TiXmlElement> changed = manager.ToXml();

  ModelManager other("", nullptr);
  other.FromXml(changed.get());
  auto otherController = std::dynamic_pointer_cast<RealistController>(other.GetCurrentController());
  EXPECT_NEAR(otherController->GetOpacity(), 0.4, 1e-9);
  double min, max;
  otherController->GetClassLimits(kClassDentin, min, max);
  // The stored limit was already lowered once when it was set. Reading the element must not lower
  // it again: a second shift of about 0.000024 would exceed the tolerance.
  EXPECT_NEAR(min, 0.65 - 0.1 / 4096, 1e-6);
  double hsva[4];
  otherController->GetClassColor(kClassEnamel, hsva);
  EXPECT_NEAR(hsva[0], 120, 1e-4);

  // An empty element, or only other names and versions, applies the palette.
  TiXmlElement empty("R3DModels");
  other.FromXml(&empty);
  EXPECT_EQ(otherController->GetOpacity(), 1.0);
  TiXmlElement versions("R3DModels");
  // Clone allocates a new node and LinkEndChild takes ownership of it, so the copies are freed
  // with versions and must not be deleted here.
  TiXmlElement* v1 = static_cast<TiXmlElement*>(changed->FirstChildElement()->Clone());
  v1->SetAttribute("version", "1.0");
  versions.LinkEndChild(v1);
  TiXmlElement* lower = static_cast<TiXmlElement*>(changed->FirstChildElement()->Clone());
  // The name is compared with its case, so "zarirav" does not count as "Zarirav".
  lower->SetAttribute("name", "zarirav");
  versions.LinkEndChild(lower);
  other.FromXml(&versions);
  EXPECT_EQ(otherController->GetOpacity(), 1.0);
  // The matching entry comes third, so the search has to go past the two that do not fit. The
  // controller obtained earlier shows the new values without being fetched again.
  versions.LinkEndChild(changed->FirstChildElement()->Clone());
  other.FromXml(&versions);
  EXPECT_NEAR(otherController->GetOpacity(), 0.4, 1e-9);

  EXPECT_EQ(ModelManager::GetLegacyModelElementNames(),
            (std::vector<std::string>{"Rendering3D", "Lut3D"}));
}

TEST(ModelManager, LightsComeFromTheFirstImage) {
  ModelManager manager("", nullptr);
  vtkNew<vtkImageData> first;
  first->SetDimensions(101, 201, 51);
  first->SetSpacing(0.5, 0.5, 0.5);
  ASSERT_TRUE(manager.InitLights(first));
  IModel& model = *manager.GetCurrentModel();
  ASSERT_TRUE(model.GetLight(0));
  EXPECT_FALSE(model.GetLight(3));
  vtkNew<vtkImageData> second;
  second->SetDimensions(11, 11, 11);
  manager.InitLights(second);
  // The centre still belongs to the first image: (201 - 1) * 0.5 / 2 = 50. The second image would
  // give 5.
  EXPECT_NEAR(manager.GetLightSet()->GetCentre()[1], 50.0, 1e-12);
  std::vector<vtkLight*> lights;
  // The model numbers its lights differently from the light set: its index 2 gives seven lights,
  // the number LightSet has at index 3.
  model.GetLight(2)->GetLights(lights);
  EXPECT_EQ(lights.size(), 7u);
}

TEST(VolumeAnisotropicFilter, RunsOnlyWhenEnabledAndLargeEnough) {
  const std::string enabled =
      "<Constructor name=\"M\"><Processing EnableFilter=\"1\"/></Constructor>";
  RealistModel model(enabled, nullptr);
  EXPECT_EQ(model.GetParameters().GetRampWidth(), 10.0);
  IVolumeFilter* filter = model.GetSmoothingFilter();
  ASSERT_TRUE(filter);

  ZDVolumeMemory thin;
  // Nine voxels along one axis are too few for the filter. It then plans no steps, and Execute
  // still succeeds because there is nothing to do.
  ASSERT_TRUE(thin.SetLayout({9, 64, 64}, 2, 12, false, true));
  EXPECT_EQ(filter->GetStepCount(thin), 0);
  EXPECT_TRUE(filter->Execute(thin, nullptr));

  ZDVolumeMemory volume;
  ASSERT_TRUE(volume.SetLayout({24, 24, 24}, 2, 12, false, true));
  auto* v = reinterpret_cast<uint16_t*>(volume.voxels);
  // A repeatable pattern in which neighbours differ strongly. The values stay below 4000 and so
  // fit in 12 bits, and the largest product, 13823 * 7919, still fits in an int.
  for (int i = 0; i < 24 * 24 * 24; ++i) v[i] = static_cast<uint16_t>((i * 7919) % 4000);
  EXPECT_EQ(filter->GetStepCount(volume), 320);
  double width = -1;
  // The filter runs on another thread and the ramp width is read there, directly after Execute.
  // The join has to come before width is used on the test's own thread.
  std::thread worker([&] {
    filter->Execute(volume, nullptr);
    width = model.GetParameters().GetRampWidth();
  });
  worker.join();
  auto* anisotropic = static_cast<VolumeAnisotropicFilter*>(filter);
  EXPECT_GT(anisotropic->GetLastThreshold(), 0.0f);
  EXPECT_DOUBLE_EQ(width, anisotropic->GetLastThreshold() / 2.0);
  // The model is brought up to date from the 3D image the filtered volume became: the width
  // the filter stored stays.
  vtkNew<vtkImageData> image;
  image->SetDimensions(24, 24, 24);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  // The image gets the filtered voxels, not the original pattern, because Execute changed the
  // volume in place.
  std::copy(v, v + 24 * 24 * 24, static_cast<uint16_t*>(image->GetScalarPointer()));
  model.UpdateFromImage(image, nullptr);
  EXPECT_DOUBLE_EQ(model.GetParameters().GetRampWidth(), anisotropic->GetLastThreshold() / 2.0);

  RealistModel disabled("<Constructor name=\"M\"><Processing EnableFilter=\"0\"/></Constructor>",
                        nullptr);
  // The same volume needed 320 steps with the filter enabled, so the zero here comes from the
  // setting and not from the size.
  EXPECT_EQ(disabled.GetSmoothingFilter()->GetStepCount(volume), 0);
  EXPECT_EQ(disabled.GetParameters().GetRampWidth(), 0.0);
  ZDVolumeMemory none;
  // A volume without a layout is a failure, unlike the thin one above, which was valid but too
  // small.
  EXPECT_FALSE(filter->Execute(none, nullptr));
}
