// Extension switches, point lists, the light set file and the texture size rule.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "TestData.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Geometry.h"
#include "vtkext/TextureSize.h"
#include "vtkext/VisualizationLights.h"

using namespace VtkExtensionsAPI;

namespace {
// A file-level counter, as the registered callbacks take no argument through which a test could
// hand them one.
int g_calls = 0;
void CountCall() { ++g_calls; }
void Throwing() { throw std::runtime_error("clean-up failed"); }
}  // namespace

TEST(ExtensionParameters, DefaultsSwitchesAndLightCount) {
  // The switches are process-wide, so these first checks hold while no earlier test in the process
  // has left them changed.
  EXPECT_FALSE(IsVtkExtensionsInstalled());
  EXPECT_TRUE(GetAutoLODSwitch());
  EXPECT_TRUE(GetOriginalImageSampleDistanceSwitch());
  VtkExtensionsParameters p;
  // Two fields start away from their defaults, so the checks below show that the call overwrites
  // old values.
  p.AutoRegister = false;
  p.SampleDistanceFactor = 3.0;
  InitVtkExtensionsParameters(p);
  EXPECT_TRUE(p.AutoRegister);
  EXPECT_FALSE(p.AutoLOD);
  EXPECT_FALSE(p.OriginalImageSampleDistance);
  EXPECT_TRUE(p.NativeVisu);
  EXPECT_TRUE(p.CacheRayCast);
  EXPECT_FALSE(p.AlignVolumes);
  EXPECT_FALSE(p.CenterPaddedVolumes);
  EXPECT_TRUE(p.OptimMinMax);
  EXPECT_TRUE(p.OptimNormalize);
  EXPECT_EQ(p.SampleDistanceFactor, 1.0);
  EXPECT_FALSE(p.DraftMode);
  EXPECT_EQ(p.Reserved, 1);

  // 2.0 differs from the default 1.0, so a read that merely returned defaults would fail. The
  // defaults are stored again afterwards for later tests.
  p.SampleDistanceFactor = 2.0;
  SetVtkExtensionsParameters(p);
  VtkExtensionsParameters back;
  GetVtkExtensionsParameters(back);
  EXPECT_EQ(back.SampleDistanceFactor, 2.0);
  InitVtkExtensionsParameters(p);
  SetVtkExtensionsParameters(p);

  // The count is held between 1 and 7: 0 is raised to 1, 12 is cut to 7.
  SetVtkExtensionsLightCount(0);
  EXPECT_EQ(GetVtkExtensionsLightCount(), 1);
  SetVtkExtensionsLightCount(12);
  EXPECT_EQ(GetVtkExtensionsLightCount(), 7);
  SetVtkExtensionsLightCount(3);
}

TEST(ExtensionParameters, ExitCallbacksRunInOrderAndSurviveThrows) {
  // Empties whatever was registered before; the counter is reset after this, so those calls are
  // not counted.
  RunExitCallbacks();
  g_calls = 0;
  RegisterExitCallback(nullptr);  // not added: running it would end the test
  RegisterExitCallback(&CountCall);
  // The throw sits between two counting callbacks: a run that ended at the throw would count 1,
  // not 2. It also shows that a function registered twice runs twice.
  RegisterExitCallback(&Throwing);
  RegisterExitCallback(&CountCall);
  RunExitCallbacks();
  EXPECT_EQ(g_calls, 2);
  // The list is empty afterwards.
  RunExitCallbacks();
  EXPECT_EQ(g_calls, 2);
}

TEST(PointCollection, PlaneHelpers) {
  ::Geometry::_Point zero;
  // A vector without length gives 0 and stays as it was, instead of becoming NaN through a
  // division by zero.
  EXPECT_EQ(::Geometry::Normalize2D(zero), 0.0);
  EXPECT_EQ(zero.x, 0.0);
  ::Geometry::_Point a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0};
  // b lies on the straight line from a to c, so dropping it costs nothing but rounding.
  EXPECT_NEAR(::Geometry::RemovalCost(a, b, c, 1.0), 0.0, 1e-7);
  ::Geometry::_Point r{0, 0, 7};
  ::Geometry::Interpolate2D(a, c, 0.25, r);
  // 0 + 0.25 * (2 - 0) = 0.5. The output's z keeps its 7 although both ends have z 0: the plane
  // alone is interpolated.
  EXPECT_EQ(r.x, 0.5);
  EXPECT_EQ(r.z, 7);
}

TEST(PointCollection, DecimateKeepsFiveAndEnds) {
  ::Geometry::PointCollection points(100);
  for (int i = 0; i < 40; ++i) points.AddPoint(i, std::sin(i * 0.3) * 5.0, i);
  // Copies, taken before the collection is thinned in place.
  const ::Geometry::_Point first = points[0], second = points[1], last = points.back();
  ::Geometry::DecimatePointCollection(points, 2);
  // The 2 asked for is below the floor, so thinning stops at 5 points.
  ASSERT_EQ(points.Count(), 5);
  EXPECT_EQ(points[0].x, first.x);
  EXPECT_EQ(points[1].y, second.y);
  EXPECT_EQ(points.back().z, last.z);  // the last point may move in the plane, never go

  ::Geometry::PointCollection line;
  for (int i = 0; i < 10; ++i) line.AddPoint(i, 0, 0);
  ::Geometry::DecimatePointCollection(line, 6);
  // A target above the floor is met exactly, even where the points lie on one line and inner ones
  // cost equally little.
  EXPECT_EQ(line.Count(), 6);
}

TEST(PointCollection, SmoothWithFactorOneIsNeighbourMean) {
  ::Geometry::PointCollection points;
  points.AddPoint(0, 0, 1);
  points.AddPoint(1, 3, 2);
  points.AddPoint(2, 0, 3);
  ::Geometry::SmoothPointCollection(points, 5.0);  // clamped to 1
  // The mean takes in the point itself: (0 + 3 + 0) / 3 = 1, where the two neighbours alone would
  // give 0. z and the first point stay put.
  EXPECT_NEAR(points[1].y, 1.0, 1e-12);
  EXPECT_EQ(points[1].z, 2);
  EXPECT_EQ(points[0].y, 0);
}

namespace {
std::string WriteLights(const std::string& body) {
  const std::string path = zdtest::MakeTempDir() + "/VisualizationLights.xml";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // path is returned.
  std::ofstream(path) << body;
  return path;
}
}  // namespace

TEST(VisualizationLights, TexelBudgetRule) {
  // Small numbers count in units of 1048576 texels, with 268435456 as the ceiling: 64 gives
  // 67108864, and 512 is cut to the same budget as 256. 2000 is taken as a plain texel count and
  // raised to the floor of 1048576. "abc" follows a case that left 1048576, so unreadable text
  // yields 16777216 and does not keep the last budget.
  const struct {
    const char* text;
    int budget;
  } cases[] = {{"64", 67108864},      {"16777216", 16777216}, {"2000", 1048576},
               {"256", 268435456},    {"512", 268435456},     {"1024", 268435456},
               {"0", 1048576},        {"-5", 1048576},        {"abc", 16777216},
               {"64 texels", 67108864}};
  for (const auto& c : cases) {
    ReadVisualizationLights(WriteLights(std::string("<L><Texture3D><MaxTextureSize>") + c.text +
                                        "</MaxTextureSize></Texture3D></L>"));
    EXPECT_EQ(GetTexelBudget(), c.budget) << c.text;
  }
}

// The values of a fresh start: ambient (20, 18, 15) / 255 and 1, 16 Mi texels.
static void ReadStartLights() {
  ReadVisualizationLights(WriteLights(
      "<L><Texture3D><GlobalAmbiant r=\"0.0784313725490196\" g=\"0.0705882352941176\" "
      "b=\"0.0588235294117647\" a=\"1\"/></Texture3D></L>"));
}

TEST(VisualizationLights, AmbientAttributesAndMissingFile) {
  // Components persist from one read to the next; the alpha of 1 checked below comes from here, as
  // the next file gives none.
  ReadStartLights();
  ReadVisualizationLights(WriteLights(
      "<L><Texture3D><GlobalAmbiant r=\"0.1\" g=\"0,2\" b=\"0.3\"/></Texture3D></L>"));
  double rgba[4];
  GetGlobalAmbient(rgba);
  // The values pass through float, so the expected ones must too: 0.1f widened to double is not
  // 0.1. The comma in "0,2" is read as a decimal point.
  EXPECT_EQ(rgba[0], static_cast<double>(0.1f));
  EXPECT_EQ(rgba[1], static_cast<double>(0.2f));
  EXPECT_EQ(rgba[2], static_cast<double>(0.3f));
  EXPECT_EQ(rgba[3], 1.0);
  // Extra attributes are ignored; a bad value keeps its component.
  ReadVisualizationLights(WriteLights(
      "<L><Texture3D><GlobalAmbiant a=\"x\" b=\"0.5\" c=\"0.5\" d=\"0.5\" e=\"9\"/>"
      "</Texture3D></L>"));
  GetGlobalAmbient(rgba);
  // Attributes count by position, not by name: the first, "x", is unreadable and leaves red at
  // 0.1, while the fourth, named d, sets alpha to 0.5.
  EXPECT_EQ(rgba[0], static_cast<double>(0.1f));
  EXPECT_EQ(rgba[3], 0.5);

  // Moves the budget off 16777216, so that the fallback after the missing file can be seen.
  ReadVisualizationLights(WriteLights("<L><Texture3D><MaxTextureSize>64</MaxTextureSize>"
                                      "</Texture3D></L>"));
  ASSERT_EQ(GetTexelBudget(), 67108864);
  // A file that cannot be read resets the budget but leaves the ambient colour alone.
  ReadVisualizationLights("/nonexistent/VisualizationLights.xml");
  GetGlobalAmbient(rgba);
  EXPECT_EQ(rgba[3], 0.5);
  EXPECT_EQ(GetTexelBudget(), 16777216);
  ReadStartLights();
}

TEST(TextureSize, PowersOfTwoWithinBudget) {
  const int big[3] = {512, 512, 400};
  int out[3];
  // 256 * 256 * 256 is exactly 16777216, so a size equal to the budget is allowed. The ratio is
  // the mean of new over old size per axis, with 256 / 400 = 0.64 for the last.
  const float ratio = ComputeTextureSize(big, out, 16777216);
  EXPECT_EQ(out[0], 256);
  EXPECT_EQ(out[1], 256);
  EXPECT_EQ(out[2], 256);
  EXPECT_FLOAT_EQ(ratio, (0.5f + 0.5f + 0.64f) / 3.f);
  const int flat[3] = {20, 40, 0};
  ComputeTextureSize(flat, out, 16777216);
  // Sizes go up to the next power of two, 20 to 32 and 40 to 64; an empty axis still gets 32.
  EXPECT_EQ(out[0], 32);
  EXPECT_EQ(out[1], 64);
  EXPECT_EQ(out[2], 32);
}
