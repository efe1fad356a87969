// The 3D view frames the volume the same way wherever the volume sits in patient space and
// whatever its voxel size: the first camera of the view looks at the centre of the volume.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ExtensionParameters.h"

namespace {

const char kFraming3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct LitCentre {
  int count = 0;
  double x = 0, y = 0;
};

// Centre of the pixels brighter than the background (the orientation cube's corner left out).
LitCentre FindLitCentre(const pltest::Pixels& p) {
  LitCentre c;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (x < p.width / 4 && y < p.height / 4) continue;
      const unsigned char* rgb = p.At(x, y);
      if (rgb[0] + rgb[1] + rgb[2] < 150) continue;
      ++c.count;
      c.x += x;
      c.y += y;
    }
  if (c.count) {
    c.x /= c.count;
    c.y /= c.count;
  }
  return c;
}

}  // namespace

// Thin slices of small pixels (as a CT series) with a bright block in the middle, at the origin
// and far from it: the block is drawn in the middle of a 128 x 128 view with its cut planes.
TEST(View3DFraming, VolumeCentredWhateverItsOrigin) {
  // The view selects its levels itself (the automatic level-of-detail switch off).
  struct FramingAutoLODOff {
    bool saved = VtkExtensionsAPI::GetAutoLODSwitch();
    FramingAutoLODOff() {
      VtkExtensionsAPI::SetCopiedSwitches(false,
                                          VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
    }
    ~FramingAutoLODOff() {
      VtkExtensionsAPI::SetCopiedSwitches(saved,
                                          VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
    }
  } autoLODOff;
  const double origins[][3] = {{0, 0, 0}, {-115.5, -1.85, 696.21}, {400, -900, -250}};
  LitCentre first;
  for (const auto& origin : origins) {
    SCOPED_TRACE(testing::Message() << "origin " << origin[0] << ", " << origin[1] << ", "
                                    << origin[2]);
    pltest::VolumeShape shape{64, 64, 12, {0.45, 0.45, 2.5}, 2000, 2000};
    for (int i = 0; i < 3; ++i) shape.origin[i] = origin[i];
    CVisuVolume* volume = pltest::LoadVisuVolume(shape, [](int x, int y, int z) {
      const bool inside = x >= 24 && x < 40 && y >= 24 && y < 40 && z >= 4 && z < 8;
      return uint16_t(inside ? 3000 : 0);
    });
    ASSERT_NE(volume, nullptr);
    COffscreenViewWindow host(128, 128);
    std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, kFraming3DLayout);
    ASSERT_NE(layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    CPipeline3D* view = volume->GetManager()->FindPipeline3D(PL_3D);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);
    view->SetPlanesVisibility(false);
    view->Render(true);
    const pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
    const LitCentre c = FindLitCentre(pixels);
    if (origin[0] != 0) pltest::SavePng(pixels, "framing_3D_far_origin");
    EXPECT_GT(c.count, 30);
    // Within a few pixels: the block's lit faces are shaded unevenly.
    EXPECT_NEAR(c.x, 63.5, 6.0);
    EXPECT_NEAR(c.y, 63.5, 6.0);
    if (first.count == 0) {
      first = c;
    } else {
      // The same picture as at the origin.
      EXPECT_NEAR(c.count, first.count, 0.1 * first.count);
      EXPECT_NEAR(c.x, first.x, 1.0);
      EXPECT_NEAR(c.y, first.y, 1.0);
    }
    pltest::CloseVolume(volume, layout);
  }
}
