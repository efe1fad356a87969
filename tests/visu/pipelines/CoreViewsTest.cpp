// The views on the visualisation core's displayed volume: the phantom loaded through the
// volume's loading protocol, shown in a layout through the core's shared window/level table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <vtkImageData.h>
#include <vtkLookupTable.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "VisuCoreViewSource.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

// Copies a phantom into a core volume slice by slice, shows it as a single axial view in an
// off-screen layout and compares the centre pixel with what the core's lookup table gives for the
// voxels around it. The order matters: fill and load the buffer, set the geometry and rescale
// values, attach the source to the layout, then update and render. The layout is torn down before
// the volume it displays.
TEST(CoreViews, PhantomThroughTheCoreVolume) {
  auto phantom = pltest::LoadPhantom();
  if (!phantom) GTEST_SKIP() << "shared test data not found beside the clone (../shared/testdata)";
  CVisuVolume* volume = CreateVisuVolume();
  ASSERT_NE(volume, nullptr);
  {
    // The copy loop indexes the phantom with these sizes, so it must hold at least 512 x 512 x 28
    // short values.
    const int w = 512, h = 512, z = 28;
    CVolumeBuffer* buffer = volume->ResetVolumeMemory();
    ASSERT_TRUE(volume->AllocateVolumeBuffer(buffer, w, h, z, 2, 12, false));
    std::vector<uint16_t> slice(static_cast<size_t>(w) * h);
    const auto* hu = static_cast<const short*>(phantom->GetScalarPointer());
    for (int k = 0; k < z; ++k) {
      // Adding 1024 keeps the stored values unsigned: -1000 is stored as 24, and the intercept of
      // -1024 set below turns it back into -1000.
      for (size_t i = 0; i < slice.size(); ++i)
        slice[i] = static_cast<uint16_t>(hu[static_cast<size_t>(k) * slice.size() + i] + 1024);
      ASSERT_TRUE(volume->CopyVolumeSlice(buffer, k, slice.data(), int64_t(w) * h * 2));
    }
    ASSERT_TRUE(volume->LoadVolumeBuffer(buffer));
    const double spacing[3] = {0.451171875, 0.451171875, 5.0}, orientation[6] = {1, 0, 0, 0, 1, 0};
    const double origin[3] = {0, 0, 0};
    double slope = 1, intercept = -1024, level = 250, width = 1500;
    ASSERT_TRUE(volume->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width,
                                      "", ""));

    CVisuCoreViewSource source(volume);
    COffscreenViewWindow host(256, 256);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(
        nullptr,
        "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
        "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group>"
        "</LayoutDescription>",
        "", false));
    layout->SetVisuManager(&source);
    ASSERT_TRUE(layout->Update());
    EXPECT_EQ(volume->GetManager()->GetLayouts().size(), 1u);
    auto* axial = dynamic_cast<CPipeline2DOrtho*>(layout->GetViews().front());
    ASSERT_NE(axial, nullptr);
    axial->Render(true);
    pltest::Pixels p = pltest::Grab(axial->GetRenderWindow());
    pltest::SavePng(p, "core_axial");
    // The centre pixel is a voxel under it through the core's table (stored values).
    const double display[2] = {p.width / 2.0, p.height / 2.0};
    double world[3];
    axial->DisplayToWorld(display, world);
    vtkImageData* shown = axial->GetInput();
    ASSERT_NE(shown, nullptr);
    // Index of the voxel at or just below the point: 10 mm from the origin at a spacing of
    // 0.451171875 gives 22.16, so 22.
    const int i = static_cast<int>(std::floor((world[0] - shown->GetOrigin()[0]) / shown->GetSpacing()[0]));
    const int j = static_cast<int>(std::floor((world[1] - shown->GetOrigin()[1]) / shown->GetSpacing()[1]));
    vtkLookupTable* table = volume->GetManager()->GetLut2D()->GetLookupTable();
    // Both start outside 0..255, so the first sample replaces them.
    double lo = 256, hi = -1;
    // Offsets -1 to 2 cover a 4 x 4 neighbourhood, so an interpolated pixel is compared with the
    // range of its neighbours rather than one exact value.
    for (int dj = -1; dj <= 2; ++dj)
      for (int di = -1; di <= 2; ++di) {
        double rgb[3];
        table->GetColor(shown->GetScalarComponentAsDouble(i + di, j + dj, 0, 0), rgb);
        lo = std::min(lo, 255 * rgb[0]);
        hi = std::max(hi, 255 * rgb[0]);
      }
    const unsigned char* c = p.At(p.width / 2, p.height / 2);
    // Two grey levels of tolerance; the sum is computed as int, so 255 + 2 does not wrap.
    EXPECT_GE(c[0] + 2, lo);
    EXPECT_LE(c[0] - 2, hi);
    // Destroying the layout must also remove it from the manager's list, which the next line
    // checks.
    layout.reset();
    EXPECT_TRUE(volume->GetManager()->GetLayouts().empty());
  }
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);
}
