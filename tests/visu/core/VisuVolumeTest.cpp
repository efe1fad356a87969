// The displayed volume: one at a time, the loading protocol over its registered buffer, the
// 2D image laid over the voxels, geometry, and the 3D build with its factors, its hand-over to
// the GUI thread, stopping and replacing a build.
#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkPointData.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "presets/IController.h"
#include "presets/ModelManager.h"
#include "processing/VolumeFilter.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/PipelineOblique.h"

namespace {

// Owns the one volume a test may have. The release comes first and the queue is drained after it,
// so a hand-over still waiting runs inside this test and not in the next one. The volume is null
// if another one still exists, hence the check before the release.
struct VolumeScope {
  CVisuVolume* volume = CreateVisuVolume();
  ~VolumeScope() {
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
};

// Fills the volume through the loader's protocol with value(x, y, z).
template <class T, class F>
bool LoadVoxels(CVisuVolume* v, int x, int y, int z, bool isSigned, F value) {
  // The order is fixed: the reset yields a registered buffer, the allocation gives it its size,
  // the slices are copied in, and the load publishes it. Each refusal ends the helper with false.
  CVolumeBuffer* buffer = v->ResetVolumeMemory();
  if (!v->AllocateVolumeBuffer(buffer, x, y, z, sizeof(T), 8 * sizeof(T), isSigned)) return false;
  std::vector<T> slice(static_cast<size_t>(x) * y);
  // x runs fastest, then y: in a slice 6 wide, voxel (3, 2) lands at 2 * 6 + 3 = 15.
  for (int k = 0; k < z; ++k) {
    for (int j = 0; j < y; ++j)
      for (int i = 0; i < x; ++i) slice[static_cast<size_t>(j) * x + i] = value(i, j, k);
    // The length is in bytes, not voxels, and has to fit the slice laid out by the allocation.
    if (!v->CopyVolumeSlice(buffer, k, slice.data(), static_cast<int64_t>(slice.size() * sizeof(T))))
      return false;
  }
  return v->LoadVolumeBuffer(buffer);
}

// Gives the volume its geometry and window, which also starts the 3D build when the voxels allow
// one. Callers therefore wait for the worker before they look at the 3D image. The six orientation
// numbers are two direction vectors, here x and y, whose cross product is +z.
bool SetData(CVisuVolume* v, double level = 1000, double width = 2000) {
  const double spacing[3] = {0.25, 0.25, 0.5};
  const double orientation[6] = {1, 0, 0, 0, 1, 0};
  const double origin[3] = {0, 0, 0};
  double slope = 1, intercept = 0;
  return v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", "");
}

// The build's chain run directly on the volume's voxels: median resampling at factor 1 (a copy),
// then the filters of a fresh rendering model (normalisation, smoothing).
bool DirectChain(const CVolumeBuffer& source, CVolumeBuffer& out) {
  // The updater below is a bare pointer into the current model, so the manager has to stay in
  // scope until the last filter has run.
  R3D::ModelManager models("", nullptr);
  auto* updater = dynamic_cast<R3D::IModelUpdater*>(models.GetCurrentModel().get());
  if (!updater) return false;
  VolumeMedianResampleFilter median(source, 1.0);
  // This step writes the copy into out; the two filters after it work on out in place, so the
  // source voxels stay as they were and their order matters.
  if (!median.Execute(out, nullptr)) return false;
  if (!updater->GetNormalizationFilter()->Execute(out, nullptr)) return false;
  // A model without a smoothing filter is a valid case and counts as success.
  return !updater->GetSmoothingFilter() || updater->GetSmoothingFilter()->Execute(out, nullptr);
}

// Waits for the worker and runs the hand-over on this (the GUI) thread.
vtkImageData* WaitFor3D(CVisuVolume* v) {
  auto* loader = static_cast<AsyncVolume3DCharger*>(v->GetLoader());
  // The wait has to come before the queue is run: the worker's result reaches port 1 through a
  // task for the GUI thread, and draining the queue too early could miss it. The result is null
  // when no build was started.
  loader->Wait();
  RunPendingVisuTasks(true);
  return vtkImageData::SafeDownCast(v->GetOutputPort(1, 0));
}

}  // namespace

TEST(VisuVolume, OneAtATime) {
  CVisuVolume* first = CreateVisuVolume();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetCurrentVisuVolume(), first);
  // While the first volume lives, a second request gets null, not the existing volume; the release
  // frees the place again.
  EXPECT_EQ(CreateVisuVolume(), nullptr);
  ASSERT_NE(first->GetManager(), nullptr);
  ReleaseVisuVolume(first);
  EXPECT_EQ(GetCurrentVisuVolume(), nullptr);
  CVisuVolume* second = CreateVisuVolume();
  ASSERT_NE(second, nullptr);
  ReleaseVisuVolume(second);
}

TEST(VisuVolume, GeometryIsValidatedAndKept) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  // One zero component is enough for the whole spacing to be refused, and a refused value leaves
  // the spacing unset.
  const double bad[3] = {1, 0, 1}, good[3] = {0.2, 0.3, 0.4};
  EXPECT_FALSE(v->SetSpacing(bad));
  EXPECT_FALSE(v->IsSpacingSet());
  EXPECT_TRUE(v->SetSpacing(good));
  EXPECT_EQ(v->GetSpacing()[1], 0.3);
  const double zeroRow[6] = {0, 0, 0, 0, 1, 0}, tilted[6] = {0, 1, 0, 0, 0, 1};
  EXPECT_FALSE(v->SetOrientation(zeroRow));
  // The refused orientation left the default normal +z in place.
  EXPECT_EQ(v->GetNormal()[2], 1.0);
  EXPECT_TRUE(v->SetOrientation(tilted));
  // The normal is the cross product of the two directions: y x z = +x.
  EXPECT_EQ(v->GetNormal()[0], 1.0);
  // No voxels yet: false, but the geometry stays.
  const double spacing[3] = {0.5, 0.5, 0.5}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {1, 2, 3};
  double slope = 1, intercept = 0, level = 0, width = 1;
  EXPECT_FALSE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""));
  EXPECT_EQ(v->GetSpacing()[0], 0.5);
  EXPECT_EQ(v->GetOrigin()[2], 3.0);
  // A port without an image answers null, so callers have to test the result before using it.
  EXPECT_EQ(v->GetOutputPort(2, 0), nullptr);
  EXPECT_EQ(v->GetOutputPort(0, 0), nullptr);
  EXPECT_EQ(v->GetOutputPort(14, 0), nullptr);
}

TEST(VisuVolume, BufferRegistryGuardsTheProtocol) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  // Built here and not obtained from ResetVolumeMemory, so it is not registered, and all three
  // steps of the protocol refuse it.
  CVolumeBuffer stranger;
  EXPECT_FALSE(v->AllocateVolumeBuffer(&stranger, 4, 4, 4, 2, 16, false));
  // 16 voxels of 2 bytes are 32 bytes, exactly one 4 x 4 slice.
  uint16_t data[16] = {};
  EXPECT_FALSE(v->CopyVolumeSlice(&stranger, 0, data, sizeof data));
  EXPECT_FALSE(v->LoadVolumeBuffer(&stranger));
  CVolumeBuffer* own = v->ResetVolumeMemory();
  ASSERT_TRUE(IsVolumeBufferRegistered(own));
  // One slice becomes two.
  ASSERT_TRUE(v->AllocateVolumeBuffer(own, 4, 4, 1, 2, 16, false));
  int32_t dims[3];
  ASSERT_TRUE(GetRegisteredDimensions(own, dims));
  EXPECT_EQ(dims[2], 2);
  // Index 1 is valid although one slice was asked for, because the allocation doubled it.
  EXPECT_TRUE(v->CopyVolumeSlice(own, 1, data, sizeof data));
  // Past the end, or longer than a slice: refused instead of writing past the voxels.
  EXPECT_FALSE(v->CopyVolumeSlice(own, 2, data, sizeof data));
  // 64 bytes against a slice of 32.
  EXPECT_FALSE(v->CopyVolumeSlice(own, 0, data, 2 * sizeof data));
  EXPECT_FALSE(v->CopyVolumeSlice(own, 0, nullptr, sizeof data));
}

// A slice the loader never fills shows 0, not the voxels of the volume laid out before, whether
// the buffer is laid out again over the kept block or after a reset.
TEST(VisuVolume, SlicesLeftUnfilledShowZero) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  // Without the reset the second allocation gets the same buffer with its old block; with it the
  // block comes from a fresh start. Both ways have to hide the old voxels.
  for (const bool reset : {false, true}) {
    // The sides give blocks of 384 bytes and of 6 MiB, so both a small and a large allocation are
    // covered.
    for (const int32_t side : {8, 1024}) {
      CVolumeBuffer* buffer = v->ResetVolumeMemory();
      ASSERT_TRUE(v->AllocateVolumeBuffer(buffer, side, side, 3, 2, 16, false));
      const size_t sliceBytes = static_cast<size_t>(side) * side * 2;
      // A non-zero pattern, so that any byte surviving the second allocation is counted below.
      const std::vector<uint8_t> stale(sliceBytes, 0x5A);
      for (int z = 0; z < 3; ++z)
        ASSERT_TRUE(v->CopyVolumeSlice(buffer, z, stale.data(), static_cast<int64_t>(sliceBytes)));
      // The pointer is taken again, since the reset decides which buffer is the registered one.
      if (reset) buffer = v->ResetVolumeMemory();
      ASSERT_TRUE(v->AllocateVolumeBuffer(buffer, side, side, 3, 2, 16, false));
      const std::vector<uint8_t> first(sliceBytes, 0x11);
      // In the second round just slice 0 is filled; slices 1 and 2 are the ones under test.
      ASSERT_TRUE(v->CopyVolumeSlice(buffer, 0, first.data(), static_cast<int64_t>(sliceBytes)));
      ASSERT_TRUE(v->LoadVolumeBuffer(buffer));
      const auto* voxels = static_cast<const uint8_t*>(v->GetImage2D()->GetScalarPointer());
      ASSERT_NE(voxels, nullptr);
      EXPECT_EQ(std::memcmp(voxels, first.data(), sliceBytes), 0);
      size_t nonZero = 0;
      // Starts behind slice 0 and counts bytes, not voxels, so half a stale voxel shows as well.
      for (size_t i = sliceBytes; i < 3 * sliceBytes; ++i) nonZero += voxels[i] != 0;
      EXPECT_EQ(nonZero, 0u) << "side " << side << (reset ? " after a reset" : " kept block");
    }
  }
}

TEST(VisuVolume, TwoDImageShowsTheVoxelsWithoutCopy) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  // With x below 6 and y below 5 every voxel has its own value, so swapped axes would show. The
  // offset of -50 brings in negative values, which an unsigned scalar type would spoil.
  ASSERT_TRUE(LoadVoxels<int16_t>(v, 6, 5, 4, true,
                                  [](int x, int y, int z) { return int16_t(x + 10 * y + 100 * z - 50); }));
  auto* image = vtkImageData::SafeDownCast(v->GetOutputPort(2, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetScalarType(), VTK_SHORT);
  int dims[3];
  image->GetDimensions(dims);
  EXPECT_EQ(dims[0], 6);
  EXPECT_EQ(dims[2], 4);
  // The same address, not just equal values: the image borrows the buffer's block, so it depends
  // on the buffer's lifetime.
  EXPECT_EQ(image->GetScalarPointer(), v->GetVolumeBuffer()->voxels);
  // 3 + 20 + 100 - 50 = 73.
  EXPECT_EQ(image->GetScalarComponentAsDouble(3, 2, 1, 0), 3 + 20 + 100 - 50);
  // The extent holds the last index, 4 - 1 = 3, not the number of slices.
  EXPECT_EQ(v->GetExtent()[5], 3);
  // Releasing the buffer empties the image first: nothing reads freed voxels.
  EXPECT_TRUE(v->ReleaseVolumeBuffer(v->GetVolumeBuffer()));
  // The image object is still read after the release: it outlives the buffer and loses just its
  // scalars, while the port stops offering it.
  EXPECT_EQ(image->GetPointData()->GetScalars(), nullptr);
  EXPECT_EQ(v->GetOutputPort(2, 0), nullptr);
}

// Before any oriented cut plane exists, the oriented views slice the orthogonal planes through
// the centre (sagittal, coronal, axial), like the orthogonal and oblique views.
TEST(VisuVolume, OrientedPlanesStartOrthogonalThroughTheCentre) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  ASSERT_TRUE(LoadVoxels<int16_t>(v, 6, 5, 4, true, [](int x, int y, int z) { return int16_t(x + y + z); }));
  // One row per plane in the order of the three getters below. The coronal normal points to -y, so
  // a sign change there would flip that view.
  const double normals[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  CPipelineOriented* planes[3] = {v->GetOrientedPipelineData11(), v->GetOrientedPipelineData12(),
                                  v->GetOrientedPipelineData13()};
  for (int p = 0; p < 3; ++p) {
    ASSERT_NE(planes[p], nullptr) << p;
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(planes[p]->GetNormal()[i], normals[p][i]) << p << "," << i;
    EXPECT_NEAR(planes[p]->GetPlaneOffset(0), 0.0, 1e-9) << p;
  }
}

TEST(VisuVolume, SetVolumeDataSetsTheWindowAndBuildsThe3DImage) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  // The largest value is 39 * 29 + 19 = 1150, well below the 12-bit maximum.
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 40, 30, 20, false,
                                   [](int x, int y, int z) { return uint16_t(x * y + z); }));
  ASSERT_TRUE(SetData(v, 700, 300));
  CVisuManager* m = v->GetManager();
  // The window has to reach two places, the table that draws the image and the context that is
  // saved; the checks below cover both.
  EXPECT_DOUBLE_EQ(m->GetLut2D()->GetLevel(), 700);
  EXPECT_DOUBLE_EQ(m->GetLut2D()->GetWidth(), 300);
  EXPECT_EQ(m->GetContext()->lut2DActive, 1);
  EXPECT_DOUBLE_EQ(m->GetContext()->windowLevel, 700);
  vtkImageData* image3D = WaitFor3D(v);
  ASSERT_NE(image3D, nullptr);
  int dims[3];
  image3D->GetDimensions(dims);
  EXPECT_EQ(dims[0], 40);  // small volume: factor 1
  EXPECT_DOUBLE_EQ(image3D->GetSpacing()[0], 0.25);  // millimetres
  EXPECT_DOUBLE_EQ(image3D->GetSpacing()[2], 0.5);
  EXPECT_DOUBLE_EQ(v->GetImage2D()->GetSpacing()[2], 0.5);
  double range[2];
  image3D->GetScalarRange(range);
  // Normalised onto the 12-bit scale of the transfer functions.
  EXPECT_GE(range[0], 0);
  EXPECT_LE(range[1], 4095);
  // The raw voxels end at 1150, so a maximum above 2000 shows that the normalisation stretched
  // them.
  EXPECT_GT(range[1], 2000);
}

TEST(VisuVolume, ThreeDImageMatchesTheFilterChainRunDirectly) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  // The modulo keeps the values between -300 and 599, with negative voxels and sharp jumps that
  // the smoothing has to treat alike in both runs.
  auto value = [](int x, int y, int z) { return int16_t((x * 37 + y * 11 + z * 5) % 900 - 300); };
  ASSERT_TRUE(LoadVoxels<int16_t>(v, 33, 21, 17, true, value));
  ASSERT_TRUE(SetData(v));
  vtkImageData* built = WaitFor3D(v);
  ASSERT_NE(built, nullptr);

  CVolumeBuffer direct;
  // Runs after the build on the voxels the volume still holds, so the comparison also relies on
  // the build having left them unchanged.
  ASSERT_TRUE(DirectChain(*v->GetVolumeBuffer(), direct));
  ASSERT_EQ(built->GetNumberOfPoints(), direct.GetVoxelCount());
  // Compares raw bytes, two per voxel, since the chain yields 16-bit voxels; the point counts have
  // to agree first or the read would run past the shorter block.
  EXPECT_EQ(std::memcmp(built->GetScalarPointer(), direct.voxels,
                        static_cast<size_t>(direct.GetVoxelCount()) * 2),
            0);
}

TEST(VisuVolume, DraftModeQuartersTheFactor) {
  VisuExtensionsParameters p;
  p.draftMode = true;
  // Has to precede SetData, because the build is planned from the settings in force.
  SetVisuExtensionsParameters(p);
  {
    // The inner block ends the volume and its build before the settings are reset below.
    VolumeScope s;
    CVisuVolume* v = s.volume;
    ASSERT_TRUE(LoadVoxels<uint8_t>(v, 64, 48, 32, false,
                                    [](int x, int y, int z) { return uint8_t(x + y + z); }));
    ASSERT_TRUE(SetData(v));
    vtkImageData* image = WaitFor3D(v);
    ASSERT_NE(image, nullptr);
    int dims[3];
    image->GetDimensions(dims);
    // The factor 1 of a small volume becomes 0.25: 64 voxels shrink to 16 and 32 slices to 8. The
    // spacing grows fourfold to 1 mm, so the volume keeps its 16 mm width.
    EXPECT_EQ(dims[0], 16);
    EXPECT_EQ(dims[2], 8);
    EXPECT_DOUBLE_EQ(image->GetSpacing()[0], 4.0 * 0.25);
  }
  // The settings are shared by the whole process; left on, draft mode would shrink the builds of
  // later tests.
  ResetVisuExtensionsParameters(p);
}

TEST(Volume3DBuild, FactorsAndBudgetOfThePart) {
  // The budget is the larger of the voxel count and 2^25, divided by 2.55. 100^3 voxels fit into
  // 13158600 and keep factor 1. 512 * 512 * 400 = 104857600 voxels exceed 41120627, but half the
  // size on each axis leaves 13107200, which fits. Draft mode leaves factor alone and quarters
  // used: 0.5 * 0.25 = 0.125.
  const struct {
    int x, y, z;
    bool draft;
    int64_t budget;
    double factor, used;
  } cases[] = {
      {100, 100, 100, false, 13158600, 1.0, 1.0},
      {512, 512, 400, false, 41120627, 0.5, 0.5},
      {512, 512, 400, true, 41120627, 0.5, 0.125},
  };
  for (const auto& c : cases) {
    VisuExtensionsParameters p;
    p.draftMode = c.draft;
    SetVisuExtensionsParameters(p);
    const int64_t expectedBudget =
        static_cast<int64_t>(std::max<int64_t>(int64_t(c.x) * c.y * c.z, 1 << 25) / 2.55);
    EXPECT_EQ(expectedBudget, c.budget);
    const Volume3DBuildPlan plan = PlanVolume3DBuild(c.x, c.y, c.z, false);
    EXPECT_DOUBLE_EQ(plan.factor, c.factor) << c.x;
    EXPECT_DOUBLE_EQ(plan.used, c.used) << c.x;
  }
  // A 2^31-voxel volume: counts do not wrap.
  const Volume3DBuildPlan big = PlanVolume3DBuild(2048, 2048, 512, false);
  EXPECT_EQ(big.voxelCount, int64_t(1) << 31);
  EXPECT_DOUBLE_EQ(big.factor, 0.5);
  // Without "Optim MinMax" the last committed factor is reused.
  VisuExtensionsParameters p;
  p.optimMinMax = false;
  SetVisuExtensionsParameters(p);
  SetVolumeResampleFactor(0.5);
  // Ten voxels a side would get factor 1 by themselves, so 0.5 can come just from the committed
  // value.
  EXPECT_DOUBLE_EQ(PlanVolume3DBuild(10, 10, 10, false).factor, 0.5);
  VisuExtensionsParameters defaults;
  // The settings and the committed factor outlive this test, so both are set before it ends.
  ResetVisuExtensionsParameters(defaults);
  SetVolumeResampleFactor(0.5);
}

TEST(Volume3DBuild, SecondBuildReplacesTheFirstAndResetStopsIt) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 96, 96, 64, false,
                                   [](int x, int y, int z) { return uint16_t(x ^ y ^ z); }));
  ASSERT_TRUE(SetData(v));
  auto* loader = static_cast<AsyncVolume3DCharger*>(v->GetLoader());
  // The builds receive it by pointer; it stays alive until the Reset below has ended the last of
  // them.
  VolumeNormalizerFilter normalizer(1, 12);
  // A second build while the first may still run: only the second is handed over.
  ASSERT_TRUE(loader->Load(&normalizer, nullptr, false, *v->GetVolumeBuffer()));
  loader->Wait();
  RunPendingVisuTasks(true);
  EXPECT_TRUE(loader->IsReady());
  EXPECT_NE(loader->GetOutput(), nullptr);
  // Reset stops a running build and drops the image; a hand-over still queued does nothing.
  ASSERT_TRUE(loader->Load(&normalizer, nullptr, false, *v->GetVolumeBuffer()));
  loader->Reset();
  // Runs whatever the stopped build had queued; the checks after it show that such a task does not
  // bring the image back.
  RunPendingVisuTasks(true);
  EXPECT_FALSE(loader->IsReady());
  EXPECT_EQ(loader->GetOutput(), nullptr);
}

TEST(Volume3DBuild, ImageKeepsItsVoxelsAfterTheLoaderDropsIt) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 20, 20, 20, false,
                                   [](int x, int, int) { return uint16_t(x * 100); }));
  ASSERT_TRUE(SetData(v));
  // A counted reference, unlike the bare pointer WaitFor3D returns: it keeps the image alive once
  // the loader lets go of its own.
  vtkSmartPointer<vtkImageData> held = WaitFor3D(v);
  ASSERT_NE(held, nullptr);
  v->GetLoader()->Reset();
  // A view still holding the image reads valid voxels.
  EXPECT_GT(held->GetScalarComponentAsDouble(19, 10, 10, 0),
            held->GetScalarComponentAsDouble(0, 10, 10, 0));
}

TEST(VisuManager, ContextDefaultsAndFamilyFlags) {
  VolumeScope s;
  CContextVolume* c = s.volume->GetManager()->GetContext();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->windowLevel, 1024.0);
  EXPECT_EQ(c->windowWidth, 4096.0);
  EXPECT_TRUE(c->planes2DVisible && c->planes3DVisible && c->cropBoxVisible);
  EXPECT_EQ(c->planes3DMode, 1);
  EXPECT_EQ(c->cameraPosition[2], 1.0);
  EXPECT_EQ(c->cameraViewUp[1], 1.0);
  // Entry 5 of a 4 x 4 matrix is on the diagonal, 1 in the identity.
  EXPECT_EQ(c->GetOrientedMatrix(1)[5], 1.0);
  // These six rows are the ones with a stored flag. Row 13 has none: it reads as true and a write
  // to it changes nothing, so the list keeps its size of 6.
  for (int row : {1, 6, 11, 12, 14, 15}) EXPECT_TRUE(c->GetFamilyFlag(row));
  EXPECT_TRUE(c->GetFamilyFlag(13));
  c->SetFamilyFlag(13, false);  // not a family entry: ignored
  EXPECT_TRUE(c->GetFamilyFlag(13));
  EXPECT_EQ(c->GetFamilyFlags().size(), 6u);
  c->SetObjectName(4, "implant");
  c->SetCurvedPositions(1, 2, 3);
  EXPECT_EQ(c->orthoIndices[2], 3);
  const double pos[3] = {1, 2, 3};
  c->SetCameraPosition(pos);
  EXPECT_EQ(c->cameraActive, 1);
  // Setting the position marks the camera as active but leaves the view-up vector alone.
  EXPECT_EQ(c->cameraViewUp[1], 1.0);
  c->Init(s.volume);
  // Names survive Init, so a second initialisation does not lose them; a row without a name reads
  // as an empty string.
  EXPECT_EQ(c->GetObjectName(4), "implant");
  EXPECT_EQ(c->GetObjectName(5), "");
}

TEST(VisuManager, CropBoxReferenceThatExpiredIsHarmless) {
  VolumeScope s;
  CContextVolume* c = s.volume->GetManager()->GetContext();
  std::weak_ptr<CropBoxData> expired;
  {
    auto data = std::make_shared<CropBoxData>();
    // The weak reference does not keep the data alive: it expires at the end of this block, before
    // the context sees it.
    expired = data;
  }
  EXPECT_NO_THROW(c->SetCropBoxData(expired));
  auto live = std::make_shared<CropBoxData>();
  c->SetCropBoxData(live);
  double points[18];
  for (int i = 0; i < 18; ++i) points[i] = i;
  // The points are set after the data was attached, so the context has to see later changes and
  // not just the state at SetCropBoxData.
  live->SetFacePoints(points);
  EXPECT_EQ(c->cropBoxActive, 1);
  // Active and enabled are separate flags: the crop box has data to keep but is not switched on.
  EXPECT_EQ(c->cropBoxEnabled, 0);
  EXPECT_EQ(c->GetCropBoxPoints()[17], 17.0);
}

TEST(VisuManager, SmallRulesOfThePart) {
  VolumeScope s;
  CVisuManager* m = s.volume->GetManager();
  double slope, intercept;
  m->GetLutScaleShift(slope, intercept);
  // Without volume data the scale is the identity, so stored values read unchanged.
  EXPECT_EQ(slope, 1.0);
  EXPECT_EQ(intercept, 0.0);
  double rgb[3];
  for (int row : {0, 1, 2}) {
    GetPipelineTypeColor(row, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3.0);
  }
  GetPipelineTypeColor(11, rgb);
  EXPECT_EQ(rgb[1], 0.5);
  // O1 shares the X entry.
  const double green[3] = {0, 1, 0};
  double saved[3];
  // Row colours outlive the volume, so the old one is kept and put back. Writing row 3 also
  // changes row 11, as both use one entry.
  GetPipelineTypeColor(3, saved);
  SetPipelineTypeColor(3, green);
  GetPipelineTypeColor(11, rgb);
  EXPECT_EQ(rgb[1], 1.0);
  SetPipelineTypeColor(3, saved);
  ASSERT_TRUE(LoadVoxels<uint16_t>(s.volume, 100, 100, 100, false,
                                   [](int, int, int) { return uint16_t(1); }));
  EXPECT_NEAR(m->GetDefaultActorScale(), 3.4641016, 1e-6);
  // Modes are refused while an object is being created.
  SetCreationInProgress(1);
  EXPECT_FALSE(m->SetMode(3));
  SetCreationInProgress(0);
  EXPECT_TRUE(m->SetMode(3));
  double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  // The angle runs from the second argument to the first, counter-clockwise about the axis: from x
  // to y about z is +pi/2, and swapping the vectors flips the sign.
  EXPECT_NEAR(SignedAngleAbout(b, a, z), 1.5707963, 1e-6);
  EXPECT_NEAR(SignedAngleAbout(a, b, z), -1.5707963, 1e-6);
}

TEST(VisuInterface, RenderingControllerOfTheModel) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  EXPECT_EQ(CVisuInterface::GetRenderingController(v), nullptr);  // no model before data
  // The call reports failure while there is no model to change; the same kind of call succeeds
  // once data is set.
  EXPECT_FALSE(CVisuInterface::SetOpacity(v, 0.5, false));
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 16, 16, 4, false,
                                   [](int x, int, int) { return uint16_t(x * 100); }));
  ASSERT_TRUE(SetData(v));
  auto* c = dynamic_cast<R3D::RealistController*>(CVisuInterface::GetRenderingController(v));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(CVisuInterface::SetOpacity(v, 0.4, false));
  EXPECT_DOUBLE_EQ(c->GetOpacity(), 0.4);
  EXPECT_TRUE(CVisuInterface::ResetRendering3DValues(v, false));
  EXPECT_DOUBLE_EQ(c->GetOpacity(), 1.0);
  // A model change is recorded in the visual context.
  EXPECT_NE(v->GetManager()->GetContext()->GetR3DModelsElement(), nullptr);
  // SetData started a build, which is finished and handed over here, before the scope releases the
  // volume.
  WaitFor3D(v);
}

namespace {
class LoadRecorder : public CVisuInterfaceNotification {
 public:
  void OnLut2D(double* bc) override { luts.push_back({bc[0], bc[1]}); }
  void On3DAdjustment(R3D::Container::Rendering* rendering) override {
    // Reports with a null rendering are not counted.
    if (rendering) ++renderings;
  }
  std::vector<std::vector<double>> luts;
  int renderings = 0;
};
}  // namespace

namespace {
class RefusalRecorder : public CVisuInterfaceNotification {
 public:
  void OnVolume3DRefused(int bits) override { refused.push_back(bits); }
  std::vector<int> refused;
};
}  // namespace

// Voxels of 32 bits are shown in 2D; the 3D build is not started, and the application is told.
TEST(VisuVolume, WideVoxelsAreRefusedFor3DAndTheApplicationIsTold) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  ASSERT_TRUE(LoadVoxels<uint32_t>(v, 16, 16, 4, false, [](int x, int, int) { return uint32_t(x * 1000); }));
  RefusalRecorder recorder;
  CVisuInterface::SetNotificationHandler(&recorder);
  // The result is kept and asserted after the handler is cleared: an ASSERT in between would leave
  // the test with the library still pointing at the dead recorder.
  const bool set = SetData(v, 700, 300);
  CVisuInterface::SetNotificationHandler(nullptr);
  ASSERT_TRUE(set);
  // One report carrying the bit depth, while SetData still succeeds because the 2D image is
  // usable.
  EXPECT_EQ(recorder.refused, std::vector<int>{32});
  EXPECT_EQ(WaitFor3D(v), nullptr);

  // A 16-bit volume is built and nothing is said.
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 16, 16, 4, false, [](int x, int, int) { return uint16_t(x * 100); }));
  CVisuInterface::SetNotificationHandler(&recorder);
  recorder.refused.clear();
  const bool again = SetData(v, 700, 300);
  CVisuInterface::SetNotificationHandler(nullptr);
  ASSERT_TRUE(again);
  EXPECT_TRUE(recorder.refused.empty());
  EXPECT_NE(WaitFor3D(v), nullptr);
}

TEST(VisuManager, ALoadTellsTheTableTwiceAndTheRenderingOnce) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 16, 16, 4, false,
                                   [](int x, int, int) { return uint16_t(x * 100); }));
  LoadRecorder recorder;
  CVisuInterface::SetNotificationHandler(&recorder);
  // A saved context whose window differs from the volume's: the second report carries it.
  const std::string context =
      "<VolumeContext version=\"1.1\"><Lut2D active=\"1\" windowlevel=\"300\" windowwidth=\"100\"/>"
      "</VolumeContext>";
  const double spacing[3] = {0.25, 0.25, 0.5};
  const double orientation[6] = {1, 0, 0, 0, 1, 0};
  const double origin[3] = {0, 0, 0};
  double slope = 1, intercept = 0, level = 700, width = 300;
  const bool set =
      v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", context);
  CVisuInterface::SetNotificationHandler(nullptr);
  ASSERT_TRUE(set);
  ASSERT_EQ(recorder.luts.size(), 2u);
  // The table is reported for the volume's window and again for the saved one, but the rendering
  // just once for the whole load.
  EXPECT_EQ(recorder.renderings, 1);
  CVisuManager* m = v->GetManager();
  EXPECT_DOUBLE_EQ(recorder.luts[1][0], m->GetLut2D()->GetBrightness());
  EXPECT_DOUBLE_EQ(recorder.luts[1][1], m->GetLut2D()->GetContrast());
  WaitFor3D(v);
}

// Kept slice positions outside the volume, or no numbers at all, start at the volume's centre
// with a note naming them; the others stay where the analysis left them.
TEST(VisuManager, SlicePositionsOutsideTheVolumeStartAtItsCentreWithANote) {
  // The volume is 16 x 16 x 4, so the centre indices are 15 / 2 = 7, 7 and 3 / 2 = 1. Valid
  // indices end at 15, 15 and 3: "16" is one too far, "15" and "3" still pass. "1e400" overflows a
  // double and "nan" and "abc" are no usable numbers. "-0" counts as 0, and "2.9" is cut to 2, not
  // rounded. Each axis is judged alone, so good ones are kept.
  const struct {
    const char *x, *y, *z;
    std::array<int, 3> indices;
    const char* moved;  // the axes the note names, or null for no note
  } cases[] = {
      {"1e400", "-0", "nan", {7, 0, 1}, "(x, z)"},
      {"3", "16", "-1", {3, 7, 1}, "(y, z)"},
      {"abc", "2.9", "1e6", {7, 2, 1}, "(x, z)"},
      {"15", "0", "3", {15, 0, 3}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y + " " + c.z);
    VolumeScope s;
    CVisuVolume* v = s.volume;
    ASSERT_TRUE(LoadVoxels<uint16_t>(v, 16, 16, 4, false,
                                     [](int x, int, int) { return uint16_t(x * 100); }));
    const std::string context = std::string("<VolumeContext version=\"1.1\"><OrthoPositions active=\"1\" x=\"") +
                                c.x + "\" y=\"" + c.y + "\" z=\"" + c.z + "\"/></VolumeContext>";
    const double spacing[3] = {0.25, 0.25, 0.5};
    const double orientation[6] = {1, 0, 0, 0, 1, 0};
    const double origin[3] = {0, 0, 0};
    double slope = 1, intercept = 0, level = 700, width = 300;
    ASSERT_TRUE(
        v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", context));
    const CContextVolume* kept = v->GetManager()->GetContext();
    EXPECT_EQ(kept->orthoIndices, c.indices);
    std::string notes;
    for (const std::string& note : kept->GetNotes()) notes += note + "\n";
    // Without a moved axis there may be no note at all, not just none about slices.
    if (c.moved)
      EXPECT_NE(notes.find(std::string("slice position ") + c.moved), std::string::npos) << notes;
    else
      EXPECT_EQ(notes, "");
    WaitFor3D(v);
  }
}

TEST(VisuInterface, BrightnessAndContrastReachTheContext) {
  VolumeScope s;
  CVisuVolume* v = s.volume;
  EXPECT_FALSE(CVisuInterface::SetMouseWheel2DToZoom(nullptr));
  ASSERT_TRUE(LoadVoxels<uint16_t>(v, 16, 16, 4, false,
                                   [](int x, int, int) { return uint16_t(x * 100); }));
  ASSERT_TRUE(SetData(v));
  CVisuInterface::SetBrightness(v, 0.1, false, false);
  double width, level;
  ASSERT_TRUE(CVisuInterface::GetBrightnessContrast(v, width, level));
  // Brightness 0.1 stands for level 6500, and the query and the context have to agree on it.
  EXPECT_DOUBLE_EQ(level, 6500);
  EXPECT_DOUBLE_EQ(v->GetManager()->GetContext()->windowLevel, 6500);
  CVisuInterface::SetContrast(v, 1.0, false, false);
  // Full contrast gives a window of width 1, not 0.
  EXPECT_DOUBLE_EQ(v->GetManager()->GetContext()->windowWidth, 1.0);
  EXPECT_TRUE(CVisuInterface::SetCutPlaneMode(v, 3, false));
  EXPECT_EQ(v->GetManager()->GetContext()->planes3DMode, 3);
  // Deleting a family refused while it is being created.
  ASSERT_TRUE(CVisuInterface::SetMode(v, 2));
  SetCreationInProgress(1);
  EXPECT_FALSE(CVisuInterface::DeleteAllMeasures(v));
  // Implants are not the family being created, so their deletion goes through.
  EXPECT_TRUE(CVisuInterface::DeleteAllImplants(v));
  SetCreationInProgress(0);
}

#include <dirent.h>

#include <algorithm>
#include <string>

#include "DicomTestFrames.h"
#include "TestData.h"

namespace {

// The slices of the phantom series as DCMTK decodes them (file order: the 3D image does not
// depend on it).
std::vector<zdtest::DicomPixels> PhantomSlices() {
  std::vector<zdtest::DicomPixels> slices;
  const std::string dir = zdtest::TestDataDir() + "/ct-head-phantom-28";
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list, which the caller's check for 28 slices
  // catches.
  if (DIR* d = opendir(dir.c_str())) {
    // Hidden entries and names with a dot are skipped, so files with an extension are not taken
    // for slices.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && std::string(e->d_name).find('.') == std::string::npos)
        names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order; sorting makes the slice numbers the same on every run.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    zdtest::DicomPixels p;
    // Unreadable, multi-frame and colour files are left out without a message, so they show just
    // as a lower count.
    if (zdtest::ReadDicomPixels(dir + "/" + n, p) && p.frames == 1 && p.samples == 1)
      slices.push_back(std::move(p));
  }
  return slices;
}

}  // namespace

TEST(VisuVolumeRealData, PhantomSeriesIn2DAnd3D) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<zdtest::DicomPixels> slices = PhantomSlices();
  ASSERT_EQ(slices.size(), 28u);
  VolumeScope s;
  CVisuVolume* v = s.volume;
  const int w = slices[0].columns, h = slices[0].rows, z = static_cast<int>(slices.size());
  CVolumeBuffer* buffer = v->ResetVolumeMemory();
  // Two bytes per voxel but 12 significant bits, unlike LoadVoxels, where the bits fill the type.
  ASSERT_TRUE(v->AllocateVolumeBuffer(buffer, w, h, z, 2, 12, false));
  for (int k = 0; k < z; ++k)
    ASSERT_TRUE(v->CopyVolumeSlice(buffer, k, slices[k].values.data(), int64_t(w) * h * 2));
  ASSERT_TRUE(v->LoadVolumeBuffer(buffer));
  const double spacing[3] = {0.5, 0.5, 5.0}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
  // With this intercept a stored value v means v - 1024 Hounsfield units.
  double slope = 1, intercept = -1024, level = 40, width = 400;
  ASSERT_TRUE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""));

  // The 2D image is the decoded pixels, in place.
  auto* image2D = vtkImageData::SafeDownCast(v->GetOutputPort(2, 0));
  ASSERT_NE(image2D, nullptr);
  // The image holds the stored values, not Hounsfield units, so they equal the decoded pixels
  // without any rescaling.
  EXPECT_EQ(image2D->GetScalarComponentAsDouble(256, 200, 13, 0), slices[13].At(0, 256, 200));
  // The window is in Hounsfield units: level 40 is stored value 1064.
  EXPECT_DOUBLE_EQ(v->GetManager()->GetLut2D()->GetLookupTable()->GetTableRange()[0],
                   (2 * (40.0 + 1024) - 399) / 2);

  vtkImageData* built = WaitFor3D(v);
  ASSERT_NE(built, nullptr);
  CVolumeBuffer direct;
  // Real, noisy data goes through the same comparison as the synthetic volume above; buffer is
  // still the volume's own block, so both runs start from one source.
  ASSERT_TRUE(DirectChain(*buffer, direct));
  ASSERT_EQ(built->GetNumberOfPoints(), direct.GetVoxelCount());
  EXPECT_EQ(std::memcmp(built->GetScalarPointer(), direct.voxels,
                        static_cast<size_t>(direct.GetVoxelCount()) * 2),
            0);
}
