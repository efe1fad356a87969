// Fragment program text, gradient data against central differences, view events and double
// clicks.
#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkGenericRenderWindowInteractor.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "image/ZDVolume.h"
#include "vtkext/ARBProgramGenerator.h"
#include "vtkext/GradientData.h"
#include "vtkext/InteractorEvents.h"
#include "vtkext/MemoryManager.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Threader.h"

using namespace VtkExtensionsAPI;

TEST(ARBProgram, LightDeclarationsAndIndices) {
  EXPECT_EQ(ARBProgramGenerator::GenerateLightCode(0), "");
  // Light n owns the five parameters from 5n - 2 to 5n + 2: 3 to 7 for light 1, 8 to 12 for light
  // 2, and up to 47 for light 9. The caller that fills the parameters must use the same layout.
  const std::string one = ARBProgramGenerator::GenerateLightCode(1);
  EXPECT_EQ(one,
            "# - Light 1\n"
            "TEMP lightResult1;\n"
            "PARAM lightDirection1 = program.local[3];\n"
            "PARAM halfwayVector1  = program.local[4];\n"
            "PARAM coefficient1    = program.local[5];\n"
            "PARAM lightDiffColor1 = program.local[6];\n"
            "PARAM lightSpecColor1 = program.local[7];\n");
  const std::string two = ARBProgramGenerator::GenerateLightCode(2);
  EXPECT_NE(two.find("PARAM lightDirection2 = program.local[8];"), std::string::npos);
  EXPECT_NE(two.find("PARAM lightSpecColor2 = program.local[12];"), std::string::npos);
  EXPECT_NE(ARBProgramGenerator::GenerateLightCode(9).find("program.local[47]"),
            std::string::npos);
}

TEST(ARBProgram, ProgramForZeroAndThreeLights) {
  const std::string zero = ARBProgramGenerator::GenerateProgram(0);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. An ARB fragment program must begin with this header.
  EXPECT_EQ(zero.rfind("!!ARBfp1.0\n", 0), 0u);
  // Without lights the per-light blocks shrink to blank lines, and the fixed text around them must
  // still join up.
  EXPECT_NE(zero.find("PARAM globalAmbient  = program.local[2];\n\n\n##### Texture Operations"),
            std::string::npos);
  EXPECT_NE(zero.find("##### End of Texture Operations\n\n\n\n#\n"
                      "  ADD finalColor, finalColor, globalAmbient;\n"),
            std::string::npos);
  // The expected tail is 14 characters long; nothing, not even a line break, follows END.
  EXPECT_EQ(zero.substr(zero.size() - 14), "\n##### End\nEND");

  const std::string three = ARBProgramGenerator::GenerateProgram(3);
  const size_t texture = three.find("##### End of Texture Operations");
  const size_t shade1 = three.find("### Light 1 Shading");
  const size_t shade3 = three.find("### Light 3 Shading");
  const size_t ambient3 = three.find("### Light 3 Ambient");
  const size_t diffuse1 = three.find("### Light 1 Diffuse");
  const size_t specular1 = three.find("### Light 1 Specular");
  const size_t specular3 = three.find("### Light 3 Specular");
  // The text is grouped by stage, not by light: light 3's shading and ambient parts both come
  // before light 1's diffuse part.
  EXPECT_LT(texture, shade1);
  EXPECT_LT(shade3, ambient3);
  EXPECT_LT(ambient3, diffuse1);
  EXPECT_LT(diffuse1, specular1);
  EXPECT_LT(specular1, specular3);
  EXPECT_NE(three.find("  LIT lightResult3, lightInfo;\n"), std::string::npos);
  // Every light's LIT takes light 1's specular power.
  size_t count = 0;
  // The ".w" keeps the declaration of coefficient1 out of the count, which leaves one use for each
  // of the three lights.
  for (size_t at = three.find("coefficient1.w"); at != std::string::npos;
       at = three.find("coefficient1.w", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  // No placeholder of the templates may be left in the finished program.
  EXPECT_EQ(three.find("@@"), std::string::npos);
}

TEST(ARBProgram, ReplaceAll) {
  EXPECT_EQ(ARBProgramGenerator::ReplaceAll("a@@N@@b@@N@@", "@@N@@", "7"), "a7b7");
  // Inserted text is not searched again; otherwise a replacement that contains the pattern would
  // never come to an end.
  EXPECT_EQ(ARBProgramGenerator::ReplaceAll("xx", "x", "xx"), "xxxx");
  EXPECT_EQ(ARBProgramGenerator::ReplaceAll("none", "@@", "z"), "none");
  EXPECT_EQ(ARBProgramGenerator::NumberText(-12), "-12");
  EXPECT_EQ(ARBProgramGenerator::ReplaceByNumber("c@@L@@,@@L@@", "@@L@@", -3), "c-3,-3");
  // The second argument is the first number and the third is how many copies follow, so 2 and 3
  // give 2, 3 and 4. A count of 0 gives an empty text.
  EXPECT_EQ(ARBProgramGenerator::RepeatPerLight("L@@N@@;", 2, 3), "L2;L3;L4;");
  EXPECT_EQ(ARBProgramGenerator::RepeatPerLight("L@@N@@;", 1, 0), "");
}

namespace {

// A 16-bit test volume filled from a function of x, y and z. The voxels are declared before the
// volume attached to their buffer, so they are destroyed after it.
struct VolumeFixture {
  std::vector<uint16_t> voxels;
  ZDVolumeMemory volume;
  template <class F>
  VolumeFixture(int w, int h, int d, F f) : voxels(static_cast<size_t>(w) * h * d) {
    // x runs fastest, then y, then z; the gradient tests index their expected values in the same
    // order.
    for (int z = 0; z < d; ++z)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) voxels[(static_cast<size_t>(z) * h + y) * w + x] = f(x, y, z);
    volume.Attach(reinterpret_cast<uint8_t*>(voxels.data()), {w, h, d}, 2, 16, false);
  }
  // The body runs while the volume still exists. Releasing must also cope with a volume that has
  // no gradient data left, as after a test that released it itself.
  ~VolumeFixture() { ReleaseGradientData(volume); }
};

// Asks to stop at each report and keeps the fractions, so their number tells whether work went on
// after the first request.
class StopAfterFirst : public FilterProgress {
 public:
  void Notify(double* fraction, bool* cancel) override {
    fractions.push_back(*fraction);
    *cancel = true;
  }
  std::vector<double> fractions;
};

}  // namespace

TEST(GradientData, CentralDifferencesAndEncoding) {
  // Three different side lengths and slopes make a mix-up of axes show, and the square in x makes
  // the gradient vary along a row.
  VolumeFixture f(6, 5, 4, [](int x, int y, int z) { return 100 + 3 * x * x + 7 * y + 11 * z; });
  VtkVolumeGradientDir filter;
  EXPECT_EQ(filter.GetStepCount(f.volume), 4);
  ASSERT_TRUE(filter.Execute(f.volume, nullptr));
  VtkGradientData* data = GetGradientData(f.volume);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Dimensions[2], 4);
  // Lengths of 1023.75 or more reach the top byte value 255. At (2, 2, 1) the gradient is (-12,
  // -7, -11), its length about 17.7, and the stored magnitude 4.
  const double scale = 255.0 / 1023.75;
  auto v = [&](int x, int y, int z) {
    // Neighbours outside the volume are replaced by the edge voxel, so the difference there is
    // half a one-sided step: at x = 0 it is 0.5 * (100 - 103) = -1.5 for y = z = 0.
    x = std::clamp(x, 0, 5), y = std::clamp(y, 0, 4), z = std::clamp(z, 0, 3);
    return static_cast<double>(f.voxels[(z * 5 + y) * 6 + x]);
  };
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        float g[3] = {static_cast<float>(0.5 * (v(x - 1, y, z) - v(x + 1, y, z))),
                      static_cast<float>(0.5 * (v(x, y - 1, z) - v(x, y + 1, z))),
                      static_cast<float>(0.5 * (v(x, y, z - 1) - v(x, y, z + 1)))};
        const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        const int magnitude = static_cast<int>(std::min(255.0, length * scale) + 0.5);
        // The byte may differ by one through rounding, while the direction code below must match
        // exactly.
        ASSERT_NEAR(data->MagnitudeSlices[z][y * 6 + x], magnitude, 1) << x << y << z;
        // The length cannot be zero here, since the slope in y gives at least 3.5 even at the
        // edges.
        for (float& c : g) c = static_cast<float>(c / length);
        ASSERT_EQ(data->NormalSlices[z][y * 6 + x], EncodeGradientDirection(g));
      }
}

TEST(GradientData, ConstantVolumeAndZGradient) {
  VolumeFixture flat(4, 4, 4, [](int, int, int) { return 700; });
  VtkVolumeGradientDir filter;
  filter.Execute(flat.volume, nullptr);
  VtkGradientData* data = GetGradientData(flat.volume);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(data->MagnitudeSlices[2][i], 0);
    // 65280 is 255 * 256: the high byte is 255, one above the 254 that the +z direction gets
    // below. A zero gradient has no direction to normalise and so needs this fixed code.
    EXPECT_EQ(data->NormalSlices[2][i], 65280);
  }
  const float up[3] = {0.f, 0.f, 1.f};
  EXPECT_EQ(EncodeGradientDirection(up) >> 8, 254);
  // With a width of 1 both x neighbours clamp to the same voxel, so x adds nothing to the
  // gradient.
  VolumeFixture thin(1, 3, 3, [](int, int y, int) { return y * 10; });
  filter.Execute(thin.volume, nullptr);
  data = GetGradientData(thin.volume);
  // Only y changes: the direction is -y (previous minus next).
  const float minusY[3] = {0.f, -1.f, 0.f};
  EXPECT_EQ(data->NormalSlices[1][1], EncodeGradientDirection(minusY));
  // Without a range the magnitude is the gradient's length unscaled: half of 0 - 20 in y.
  uint16_t* normals[3] = {data->NormalSlices[0], data->NormalSlices[1], data->NormalSlices[2]};
  uint8_t* magnitudes[3] = {data->MagnitudeSlices[0], data->MagnitudeSlices[1],
                            data->MagnitudeSlices[2]};
  const int dims[3] = {1, 3, 3};
  // The equal bounds 5 and 5 make the range empty, so no scale can be formed from it. The results
  // overwrite the slices the filter filled just before.
  ComputeGradientDirections(thin.voxels.data(), dims, 5, 5, normals, magnitudes, nullptr);
  EXPECT_EQ(magnitudes[1][1], 10);
  EXPECT_EQ(normals[1][1], EncodeGradientDirection(minusY));
}

TEST(GradientData, RegistrationReleaseAndStop) {
  VolumeFixture f(4, 4, 40, [](int x, int, int z) { return x + z; });
  EXPECT_FALSE(HasGradientData(f.volume));
  // Taken before any gradient data exists, so that both the growth and the return to this level
  // can be checked.
  const size_t before = GetMemoryManager()->TotalAllocated();
  {
    AutoRef<VtkGradientData> ref = GetOrCreateGradientData(f.volume);
    ASSERT_NE(ref.get(), nullptr);
    // The reference does not own registered data, so the end of this block must leave it in place.
    EXPECT_FALSE(ref.owns());
    EXPECT_TRUE(ref.get()->NormalsContiguous);
  }
  EXPECT_TRUE(HasGradientData(f.volume));
  // Three bytes for each voxel, a 16-bit direction and an 8-bit magnitude: 4 * 4 * 40 * 3 = 1920.
  EXPECT_EQ(GetMemoryManager()->TotalAllocated(), before + 4 * 4 * 40 * 3);
  StopAfterFirst stop;
  VtkGradientData* data = GetGradientData(f.volume);
  // A stopped run returns false, and no second report may follow the one that asked for the stop.
  EXPECT_FALSE(ComputeGradientDirections(f.voxels.data(), data->Dimensions, 0, 4095,
                                         data->NormalSlices, data->MagnitudeSlices, &stop));
  EXPECT_EQ(stop.fractions.size(), 1u);
  ReleaseGradientData(f.volume);
  EXPECT_FALSE(HasGradientData(f.volume));
  EXPECT_EQ(GetMemoryManager()->TotalAllocated(), before);
  AutoRef<VtkGradientData> empty = GetGradientDataRef(f.volume);
  // An empty reference says that it owns, unlike the filled one above, so owns() cannot serve as a
  // test for data.
  EXPECT_TRUE(empty.owns());
}

// The calling thread's share of the work held back, as a loaded machine holds it: the other
// threads take every slice first. Whoever finishes a slice reports it, and a stop asked at the
// first report is seen before the volume is done.
TEST(GradientData, AThreadHeldBackHidesNeitherTheProgressNorTheStop) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no thread to share with";
  // The mutex guards the fractions, which the reporting threads write while the held thread waits
  // for the first entry. The notification wakes that thread.
  struct HeldProgress : FilterProgress {
    explicit HeldProgress(bool stopAtFirst) : stop(stopAtFirst) {}
    void Notify(double* fraction, bool* cancel) override {
      std::lock_guard<std::mutex> lock(mutex);
      fractions.push_back(*fraction);
      reported.notify_all();
      *cancel = stop;
    }
    const bool stop;
    std::mutex mutex;
    std::condition_variable reported;
    std::vector<double> fractions;
    bool releasedByReport = false;
  };
  for (const bool stopAtFirst : {false, true}) {
    SCOPED_TRACE(stopAtFirst ? "stopped at the first report" : "run to the end");
    VolumeFixture f(4, 4, 40, [](int x, int y, int z) { return x * 50 + y * 7 + z * z; });
    AutoRef<VtkGradientData> ref = GetOrCreateGradientData(f.volume);
    VtkGradientData* data = ref.get();
    ASSERT_NE(data, nullptr);
    HeldProgress progress(stopAtFirst);
    RenderThreadPool& pool = RenderThreadPool::Instance();
    // The hook is called with each thread's index before its share of the work; index 0 is held
    // until some other thread has reported, and the rest go straight on.
    pool.SetBeforeCall([&progress](int index) {
      if (index != 0) return;
      std::unique_lock<std::mutex> lock(progress.mutex);
      // The condition is checked before sleeping, so a report that came earlier is not missed.
      // After 30 seconds the wait gives up and returns false, which fails the test instead of
      // hanging it.
      progress.releasedByReport = progress.reported.wait_for(
          lock, std::chrono::seconds(30), [&] { return !progress.fractions.empty(); });
    });
    const bool finished = ComputeGradientDirections(f.voxels.data(), data->Dimensions, 0, 4095,
                                                    data->NormalSlices, data->MagnitudeSlices,
                                                    &progress);
    // The pool is a shared instance and the hook refers to a local of this loop, so it must be
    // removed before progress goes out of scope.
    pool.SetBeforeCall(nullptr);
    EXPECT_TRUE(progress.releasedByReport) << "nobody but the held thread reports";
    EXPECT_EQ(finished, !stopAtFirst);
    if (stopAtFirst) {
      EXPECT_EQ(progress.fractions.size(), 1u);
      continue;
    }
    // One report for each of the 40 slices, in rising order whichever thread sends it. The ends
    // are 0 and 1, which a plain count of slices divided by 40 could not both give.
    ASSERT_EQ(progress.fractions.size(), 40u);
    EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    EXPECT_DOUBLE_EQ(progress.fractions.front(), 0.0);
    EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
  }
}

TEST(ViewEvents, Numbering) {
  EXPECT_STREQ(ViewEventName(28), "MouseMoveEvent");
  EXPECT_STREQ(ViewEventName(18), "LeftButtonDoublePressEvent");
  EXPECT_STREQ(ViewEventName(1000), "UserEvent");
  // Numbers in the gaps of the table, such as 79 and 999, fall back to "NoEvent"; an unknown name
  // gives 0 in the other direction.
  EXPECT_STREQ(ViewEventName(79), "NoEvent");
  EXPECT_STREQ(ViewEventName(999), "NoEvent");
  EXPECT_EQ(ViewEventNumber("VolumeMapperRenderStartEvent"), 59);
  EXPECT_EQ(ViewEventNumber("NotAnEvent"), 0);
}

namespace {
struct EventLog {
  std::vector<unsigned long> events;
  // Static, because the toolkit's callback is a plain function pointer; the log itself arrives as
  // client data.
  static void Record(vtkObject*, unsigned long id, void* client, void*) {
    static_cast<EventLog*>(client)->events.push_back(id);
  }
};
}  // namespace

TEST(ViewEvents, DoubleClickRaisesTheToolkitEvent) {
  vtkNew<vtkGenericRenderWindowInteractor> interactor;
  interactor->SetSize(100, 80);
  EventLog log;
  vtkNew<vtkCallbackCommand> callback;
  callback->SetCallback(&EventLog::Record);
  callback->SetClientData(&log);
  interactor->AddObserver(vtkCommand::LeftButtonDoubleClickEvent, callback);
  interactor->AddObserver(vtkCommand::RightButtonDoubleClickEvent, callback);
  // The interactor has not been enabled yet, so this call must leave the log empty.
  RaiseDoubleClick(interactor, true, 10, 20, false, false, false);
  EXPECT_TRUE(log.events.empty()) << "a disabled interactor raises nothing";
  interactor->Enable();
  RaiseDoubleClick(interactor, true, 10, 20, true, false, true);
  RaiseDoubleClick(interactor, false, 5, 0, false, true, false);
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0], static_cast<unsigned long>(vtkCommand::LeftButtonDoubleClickEvent));
  EXPECT_EQ(log.events[1], static_cast<unsigned long>(vtkCommand::RightButtonDoubleClickEvent));
  // The y axis is flipped against the height of 80: 80 - 1 - 0 = 79 now, and 80 - 1 - 20 = 59 for
  // the double click before. Shift comes from the latest call, whose middle flag is set.
  EXPECT_EQ(interactor->GetEventPosition()[0], 5);
  EXPECT_EQ(interactor->GetEventPosition()[1], 79);
  EXPECT_EQ(interactor->GetLastEventPosition()[1], 59);
  EXPECT_EQ(interactor->GetShiftKey(), 1);
  EXPECT_EQ(interactor->GetRepeatCount(), 0);
}
