// The cut lines of the panoramic and path views sit where the curved cut plane's positions put
// them: in the panoramic view the path line at the column that shows the path view's section
// and the axial line at the axial slice; in the path view the panoramic surface and the axial
// level. Found by pixels in off-screen windows, on a volume of 0.5 mm voxels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <vtkCoordinate.h>
#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkRenderer.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

constexpr double kVoxel = 0.5;

// An arch inside a 64 x 64 x 32 volume of 0.5 mm voxels (world millimetres).
vtkSmartPointer<vtkPoints> Arch() {
  auto arch = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i <= 40; ++i) {
    const double a = 3.14159265 * (0.2 + 0.6 * i / 40.0);
    arch->InsertNextPoint(kVoxel * (32 + 22 * std::cos(a)), kVoxel * (50 - 30 * std::sin(a)), 0);
  }
  return arch;
}

// The panoramic and the path view side by side, 256 x 256 each, lines drawn whole.
struct ArchCanvas {
  explicit ArchCanvas(CStandaloneVisu& visu) {
    const std::string description =
        "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
        "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
        "<View type=\"PL_PATH\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
        "</Group></LayoutDescription>";
    ok = layout->CreateLayout(nullptr, description, "", false);
    layout->SetVisuManager(&visu);
    ok = ok && layout->Update();
    if (!ok) return;
    pano = dynamic_cast<CPipeline2DPano*>(layout->GetViews().front());
    path = dynamic_cast<CPipeline2DPath*>(layout->GetViews().back());
    ok = pano && path && pano->IsBuilt() && path->IsBuilt();
    if (ok) {
      pano->SetFullCutLines(true);
      path->SetFullCutLines(true);
    }
  }
  COffscreenViewWindow host{512, 256};
  std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(&host);
  CPipeline2DPano* pano = nullptr;
  CPipeline2DPath* path = nullptr;
  bool ok = false;
};

bool Near(const unsigned char* px, const double* rgb) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(px[k] - static_cast<int>(rgb[k] * 255 + 0.5)) > 40) return false;
  return true;
}

// Display x of the pixels of `rgb` along row y, averaged; -1 when there are none.
double ColumnOfColour(const pltest::Pixels& px, int y, const double* rgb) {
  double sum = 0;
  int count = 0;
  for (int x = 0; x < px.width; ++x)
    if (y >= 0 && y < px.height && Near(px.At(x, y), rgb)) {
      sum += x;
      ++count;
    }
  return count ? sum / count : -1;
}

double RowOfColour(const pltest::Pixels& px, int x, const double* rgb) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < px.height; ++y)
    if (x >= 0 && x < px.width && Near(px.At(x, y), rgb)) {
      sum += y;
      ++count;
    }
  return count ? sum / count : -1;
}

void ToDisplay(CPipeline2D* view, double x, double y, double out[2]) {
  vtkNew<vtkCoordinate> at;
  at->SetCoordinateSystemToWorld();
  at->SetValue(x, y, 0);
  const double* d = at->GetComputedDoubleDisplayValue(view->GetRenderer());
  out[0] = d[0];
  out[1] = d[1];
}

}  // namespace

// A known section index and offset: the panoramic view marks the column whose curve point is
// the centre of the section the path view shows, and the path view marks the panoramic
// surface where that surface crosses the section; both mark the same axial level.
TEST(ArchCutLines, LinesAtTheCurvedPositions) {
  auto ramp = pltest::MakeRamp(64, 64, 32, kVoxel, kVoxel, kVoxel);
  CStandaloneVisu visu;
  visu.SetImage(ramp);
  visu.SetWindowLevel(100, -2000);  // a white image: the lines stand out
  visu.SetArchCurve(Arch());
  auto* panoData = dynamic_cast<CPipelinePano*>(visu.GetPipelineData(PL_PANO));
  auto* pathData = dynamic_cast<CPipelinePath*>(visu.GetPipelineData(PL_PATH));
  ASSERT_NE(panoData, nullptr);
  ASSERT_NE(pathData, nullptr);
  // The path is cut at the panoramic curve's own points: index i is column i at offset 0.
  ASSERT_EQ(pathData->GetPointCount(), panoData->GetOffsetCurve()->GetNumberOfPoints());

  const struct {
    int section, offset, level;
  } cases[] = {{9, 0, 20}, {16, 4, 7}, {13, -3, 12}};
  for (const auto& k : cases) {
    SCOPED_TRACE("section " + std::to_string(k.section) + " offset " + std::to_string(k.offset));
    ASSERT_TRUE(panoData->SetOffset(k.offset));
    pathData->SetCentreIndex(k.section, true);
    const int indices[3] = {k.section, k.offset, k.level};
    visu.SetCurvedSliceIndices(indices);
    ArchCanvas c(visu);
    ASSERT_TRUE(c.ok);
    c.pano->Render(true);
    c.path->Render(true);
    double colour0[3], colour1[3];
    visu.GetLineColors(c.pano, colour0, colour1);

    // The centre of the section shown, and the panoramic column whose point it is.
    vtkMatrix4x4* axes = pathData->GetResliceAxes(0);
    ASSERT_NE(axes, nullptr);
    double centre[3];
    for (int r = 0; r < 3; ++r)
      centre[r] = axes->GetElement(r, 3) + pathData->GetWidth() * kVoxel / 2 * axes->GetElement(r, 0);
    int column = -1;
    double best = 1e9;
    vtkPoints* shown = panoData->GetOffsetCurve();
    for (vtkIdType i = 0; i < shown->GetNumberOfPoints(); ++i) {
      double p[3], n[3];
      shown->GetPoint(i, p);
      panoData->GetOffsetNormals()->GetTuple(i, n);
      // The offset curve lies `offset` voxels along the normals from the path's points.
      const double d = std::hypot(p[0] - k.offset * kVoxel * n[0] - centre[0],
                                  p[1] - k.offset * kVoxel * n[1] - centre[1]);
      if (d < best) {
        best = d;
        column = static_cast<int>(i);
      }
    }
    ASSERT_LE(best, 0.5) << "the columns lie a millimetre apart";

    pltest::Pixels px = pltest::Grab(c.pano->GetRenderWindow());
    pltest::SavePng(px, "arch_lines_" + std::to_string(k.section));
    // The path line is vertical (no tilt).
    double expected[2];
    ToDisplay(c.pano, column, 0, expected);
    double level[2];
    ToDisplay(c.pano, 0, ramp->GetOrigin()[2] + k.level * kVoxel, level);
    const int row = level[1] > 128 ? static_cast<int>(level[1]) - 40 : static_cast<int>(level[1]) + 40;
    const double found = ColumnOfColour(px, row, colour0);
    EXPECT_NEAR(found, expected[0], 1.5) << "panoramic path line, row " << row;
    EXPECT_NEAR(RowOfColour(px, static_cast<int>(expected[0]) + 20, colour1), level[1], 1.5)
        << "panoramic axial line";

    // The path view (right half): the panoramic surface where the offset curve crosses the
    // section, the axial level where the slice crosses it.
    double surface[3];
    shown->GetPoint(column, surface);
    double across = 0;
    for (int r = 0; r < 2; ++r) across += (surface[r] - axes->GetElement(r, 3)) * axes->GetElement(r, 0);
    double pathColour0[3], pathColour1[3];
    visu.GetLineColors(c.path, pathColour0, pathColour1);
    double surfaceAt[2], levelAt[2];
    ToDisplay(c.path, across, 0, surfaceAt);
    const double z = k.level * kVoxel - axes->GetElement(2, 3);  // no tilt: straight up
    ToDisplay(c.path, 0, z, levelAt);
    const pltest::Pixels pathPx = pltest::Grab(c.path->GetRenderWindow());
    const int pathRow = levelAt[1] > 128 ? static_cast<int>(levelAt[1]) - 40 : static_cast<int>(levelAt[1]) + 40;
    // The surface is drawn on the pixel column of its voxel offset: within half a section pixel.
    double pixel[2], origin[2];
    ToDisplay(c.path, kVoxel, 0, pixel);
    ToDisplay(c.path, 0, 0, origin);
    const double half = std::fabs(pixel[0] - origin[0]) / 2;
    EXPECT_NEAR(ColumnOfColour(pathPx, pathRow, pathColour0), surfaceAt[0], half + 1.5)
        << "path view surface";
    EXPECT_NEAR(RowOfColour(pathPx, static_cast<int>(surfaceAt[0]) + 20, pathColour1), levelAt[1], 1.5)
        << "path view axial line";
  }
}

// The lines follow the curved positions: a new path index or axial level reaches the views on
// their next update or plane move, and a drag of the axial line in the panoramic view leaves a
// tilted path line's foot where it was.
TEST(ArchCutLines, FollowMovesAndKeepTheFoot) {
  auto ramp = pltest::MakeRamp(64, 64, 32, kVoxel, kVoxel, kVoxel);
  CStandaloneVisu visu;
  visu.SetImage(ramp);
  visu.SetArchCurve(Arch());
  int indices[3] = {6, 0, 16};
  visu.SetCurvedSliceIndices(indices);
  ArchCanvas c(visu);
  ASSERT_TRUE(c.ok);
  double centre[3];
  ASSERT_TRUE(c.pano->GetCutLinesCenter(centre));
  EXPECT_DOUBLE_EQ(centre[0], 6);
  EXPECT_DOUBLE_EQ(centre[1], 16 * kVoxel);

  indices[0] = 15;
  visu.SetCurvedSliceIndices(indices);
  ASSERT_TRUE(c.pano->Update(false));
  double p1[3], p2[3];
  ASSERT_TRUE(c.pano->GetCutLineEnds(0, p1, p2));
  double at[2];
  ToDisplay(c.pano, 15, 0, at);
  EXPECT_NEAR(p1[0], at[0], 0.5);
  EXPECT_NEAR(p2[0], at[0], 0.5);

  // The axial level moved by another view.
  indices[2] = 5;
  visu.SetCurvedSliceIndices(indices);
  c.pano->SetPlanePosition(2, 5, true, false);
  ASSERT_TRUE(c.pano->GetCutLineEnds(1, p1, p2));
  ToDisplay(c.pano, 0, 5 * kVoxel, at);
  EXPECT_NEAR(p1[1], at[1], 0.5);
  c.path->SetPlanePosition(2, 5, true, false);
  ASSERT_TRUE(c.path->GetCutLineEnds(1, p1, p2));
  double expected[3];
  ASSERT_TRUE(c.path->GetCutLinesCenter(expected));
  ToDisplay(c.path, 0, c.path->LevelToViewY(5), at);
  EXPECT_NEAR(p1[1], at[1], 0.5);
  EXPECT_NEAR(expected[1], c.path->LevelToViewY(5), 1e-9);

  // Tilted path line (its foot at column 15, the sections' middle height).
  c.pano->SetCutLinesAngle(0.4, true);
  double foot[3];
  ASSERT_TRUE(c.pano->GetCurvedCentre(foot));
  EXPECT_DOUBLE_EQ(foot[0], 15);
  ASSERT_TRUE(c.pano->GetCutLinesCenter(centre));
  // A drag of the path line by three columns at the present level moves the foot by three.
  int i = static_cast<int>(std::floor(centre[0] + 0.5)) + 3, j = 5;
  ASSERT_TRUE(c.pano->MoveCutLinesCenter(i, j, false));
  EXPECT_NEAR(i, 18, 1);
  // A click at another level: the crossing is the clicked pixel, the foot lies along the tilt
  // from it, and the foot's column is written back.
  for (const int row : {31, 0}) {
    int ci = 12, cj = row;
    ASSERT_TRUE(c.pano->MoveCutLinesCenter(ci, cj, false));
    // Line 0 on the display, taken at the clicked row.
    double a[3], b[3], clicked[3], footAt[3];
    ASSERT_TRUE(c.pano->GetCutLineEnds(0, a, b));
    // The panoramic image: a column per curve point, rows at the slices' heights.
    ToDisplay(c.pano, 12, ramp->GetOrigin()[2] + row * kVoxel, clicked);
    const double x = a[0] + (b[0] - a[0]) * (clicked[1] - a[1]) / (b[1] - a[1]);
    ToDisplay(c.pano, 0, 0, at);
    ToDisplay(c.pano, 1, 0, footAt);
    const double column = footAt[0] - at[0];  // a column's width on the display
    EXPECT_NEAR(x, clicked[0], 0.5 * column) << row;
    // The foot's column, written back, lies along the tilt at the sections' middle height.
    ToDisplay(c.pano, 0, foot[1], footAt);
    const double footX = a[0] + (b[0] - a[0]) * (footAt[1] - a[1]) / (b[1] - a[1]);
    EXPECT_NEAR(ci, (footX - at[0]) / column, 0.6) << row;
    EXPECT_GT(std::abs(ci - 12), 1) << "the tilt carries the foot away from the clicked column";
  }
}

// A wide panoramic view and a narrow path view in one group: each image is fitted to its own
// view, centred, instead of both being drawn at the narrow view's size in their lower-left
// corner; the panoramic image spans its view's width.
TEST(ArchCanvasZoom, ViewsOfOneGroupEachFillTheirOwnArea) {
  auto ramp = pltest::MakeRamp(64, 64, 32, kVoxel, kVoxel, kVoxel);
  CStandaloneVisu visu;
  visu.SetImage(ramp);
  visu.SetWindowLevel(100, -2000);  // every voxel white
  visu.SetArchCurve(Arch());
  COffscreenViewWindow host{640, 220};
  auto layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(
      nullptr,
      "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
      "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "<View type=\"PL_PATH\" posX=\"0.5\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
      "</Group></LayoutDescription>",
      "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  auto* pano = dynamic_cast<CPipeline2DPano*>(layout->GetViews().front());
  auto* path = dynamic_cast<CPipeline2DPath*>(layout->GetViews().back());
  ASSERT_NE(pano, nullptr);
  ASSERT_NE(path, nullptr);
  for (CPipeline2D* view : {static_cast<CPipeline2D*>(pano), static_cast<CPipeline2D*>(path)}) {
    SCOPED_TRACE(view->GetPipelineType());
    view->Render(true);
    const pltest::Pixels px = pltest::Grab(view->GetRenderWindow());
    // The white image's first and last columns along the middle row.
    int first = -1, last = -1;
    for (int x = 0; x < px.width; ++x)
      if (px.At(x, px.height / 2)[0] > 200 && px.At(x, px.height / 2)[2] > 200) {
        if (first < 0) first = x;
        last = x;
      }
    pltest::SavePng(px, "group_zoom_" + std::to_string(view->GetPipelineType()));
    ASSERT_GE(first, 0) << "the image is drawn";
    // The image is centred and no wider than its view.
    EXPECT_NEAR(first + last, px.width - 1, 4);
    if (view == pano) {
      EXPECT_GT(last - first, 0.9 * px.width) << "the panoramic image spans its view";
    }
  }
}
