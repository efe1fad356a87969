// The panoramic view of volumes of every width the loader makes: an 8-bit volume (a scanner's
// 8-bit export, a TIFF stack) draws as the same volume held in 16 bits, thin and as a slab,
// signed and unsigned. Checked by the pixels of the drawn view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kPanoramicLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// Values that change along the arch and with the height, within 8 bits (-60 .. 59 signed,
// 20 .. 119 unsigned), as 16-bit two's complement.
uint16_t Voxel(int x, int y, int z, bool isSigned) {
  const int v = (x * 5 + y * 3 + z * 7) % 100 + (isSigned ? -60 : 20);
  return static_cast<uint16_t>(static_cast<int16_t>(v));
}

struct Drawn {
  pltest::Pixels thin, slab;
  int scalarType = -1;
};

Drawn DrawPanoramic(int bytes, bool isSigned) {
  Drawn drawn;
  pltest::VolumeShape shape{48, 40, 24, {0.5, 0.5, 0.5}, 10, 120};
  shape.bytes = bytes;
  shape.isSigned = isSigned;
  CVisuVolume* volume = pltest::LoadVisuVolume(
      shape, [isSigned](int x, int y, int z) { return Voxel(x, y, z, isSigned); });
  if (!volume) return drawn;
  COffscreenViewWindow host{512, 256};
  std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, kPanoramicLayout);
  if (layout) {
    layout->SetGOFlag(e_Resample, true);
    CVisuPointList arch;
    arch.emplace_back(6, 32, 12);
    arch.emplace_back(24, 8, 12);
    arch.emplace_back(42, 32, 12);
    EXPECT_TRUE(CreatePanoramicCurveFromContainer(volume, arch));
    CPipeline2D* pano = volume->GetManager()->FindPipeline2D(PL_PANO);
    EXPECT_NE(pano, nullptr);
    if (pano) {
      pano->Render(true);
      drawn.thin = pltest::Grab(pano->GetRenderWindow());
      if (CPipelinePano* data = volume->GetPanoPipelineData())
        if (vtkImageData* shown = data->GetOutput(0)) drawn.scalarType = shown->GetScalarType();
      pano->SetThickness(5, false);
      pano->Update(false);
      pano->Render(true);
      drawn.slab = pltest::Grab(pano->GetRenderWindow());
    }
  }
  pltest::CloseVolume(volume, layout);
  return drawn;
}

// Pixels whose colour differs by more than one step in a channel, and pixels that are not black.
int Differing(const pltest::Pixels& a, const pltest::Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 1) {
          ++n;
          break;
        }
  return n;
}

int Lit(const pltest::Pixels& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.At(x, y)[0] > 40;
  return n;
}

}  // namespace

TEST(PanoramicVolumeTypes, AnEightBitVolumeDrawsAsItsSixteenBitCopy) {
  for (bool isSigned : {false, true}) {
    const Drawn wide = DrawPanoramic(2, isSigned);
    const Drawn narrow = DrawPanoramic(1, isSigned);
    EXPECT_EQ(narrow.scalarType, isSigned ? VTK_SIGNED_CHAR : VTK_UNSIGNED_CHAR);
    pltest::SavePng(narrow.thin, isSigned ? "panoramic_8bit_signed" : "panoramic_8bit");
    ASSERT_GT(Lit(wide.thin), wide.thin.width * wide.thin.height / 20) << isSigned;
    ASSERT_GT(Lit(wide.slab), wide.slab.width * wide.slab.height / 20) << isSigned;
    EXPECT_EQ(Differing(narrow.thin, wide.thin), 0) << "thin, signed " << isSigned;
    EXPECT_EQ(Differing(narrow.slab, wide.slab), 0) << "slab, signed " << isSigned;
  }
}

// A panoramic geometry given a curve without points has an image without pixels, and says so
// as a success (there is nothing wrong to report).
TEST(PanoramicVolumeTypes, ACurveWithoutPointsGivesAnEmptyImage) {
  auto volume = pltest::MakeRamp(20, 16, 6);
  auto pano = CPipelinePano::New();
  pano->SetInputData(volume);
  vtkNew<vtkPoints> none;
  ASSERT_TRUE(pano->SetCurve(none));
  EXPECT_TRUE(pano->UpdateCurvedImage());
  vtkImageData* image = pano->GetOutput(0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetNumberOfPoints(), 0);
}
