// Pictures of the panoramic and path views: the path sections' ticks travel with a raw panoramic
// image beside other views, the rendered panoramic picture draws them with their numbers, and
// the rendered path picture carries its slice number. The raw capture of every 2D view kind is
// laid out as the view shows it.
#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../interaction/PlanesTestSupport.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kPanoPathLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.6\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.6\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.8\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// The graphic objects of overlay layer `id`.
std::vector<const TiXmlElement*> LayerObjects(const TiXmlDocument& document, int id) {
  std::vector<const TiXmlElement*> objects;
  const TiXmlElement* all = document.FirstChildElement("Layers");
  for (const TiXmlElement* l = all ? all->FirstChildElement("Layer") : nullptr; l;
       l = l->NextSiblingElement("Layer")) {
    int layer = -1;
    if (l->QueryIntAttribute("id", &layer) != TIXML_SUCCESS || layer != id) continue;
    const TiXmlElement* list = l->FirstChildElement("GraphicObjects");
    for (const TiXmlElement* o = list ? list->FirstChildElement("GraphicObject") : nullptr; o;
         o = o->NextSiblingElement("GraphicObject"))
      objects.push_back(o);
  }
  return objects;
}

std::vector<std::array<int, 2>> PointsOf(const TiXmlElement* object) {
  std::vector<std::array<int, 2>> points;
  for (const TiXmlElement* p = object->FirstChildElement("Point"); p;
       p = p->NextSiblingElement("Point")) {
    std::array<int, 2> point{0, 0};
    p->QueryIntAttribute("x", &point[0]);
    p->QueryIntAttribute("y", &point[1]);
    points.push_back(point);
  }
  return points;
}

class PanoramicCapture : public pltest::LayoutTest {
 protected:
  PanoramicCapture() : LayoutTest(640, 220) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(), [](int, int, int) { return uint16_t(1000); }, kPanoPathLayout);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_pano = dynamic_cast<CPipeline2DPano*>(m_manager->FindPipeline2D(PL_PANO));
    m_path = dynamic_cast<CPipeline2DPath*>(m_manager->FindPipeline2D(PL_PATH));
    ASSERT_NE(m_pano, nullptr);
    ASSERT_NE(m_path, nullptr);
    auto* curved =
        dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(curved, nullptr);
    ASSERT_TRUE(curved->Reset());
    ASSERT_TRUE(m_manager->GetCutPlanes()->GetCurvedSliceIndices(m_indices));
    GetPipelineTypeColor(PL_PATH, m_pathColour);
  }
  // Pixels of a colour picture within 2 of the path view's colour, in a rectangle (rows from
  // the top).
  int PathColoured(const ZDImage& image, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
          same = same && std::abs(int(image.planes[c][image.RowOffset(y) + x]) -
                                  int(std::lround(m_pathColour[c] * 255))) <= 40;
        count += same;
      }
    return count;
  }

  // Pixels in a rectangle whose channel that is strongest in the path colour exceeds the other
  // two by more than 30.
  int PathTinted(const ZDImage& image, int x0, int y0, int x1, int y1) const {
    const int c = static_cast<int>(std::max_element(m_pathColour, m_pathColour + 3) - m_pathColour);
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
        const int v = image.planes[c][image.RowOffset(y) + x];
        count += v > image.planes[(c + 1) % 3][image.RowOffset(y) + x] + 30 &&
                 v > image.planes[(c + 2) % 3][image.RowOffset(y) + x] + 30;
      }
    return count;
  }

  CPipeline2DPano* m_pano = nullptr;
  CPipeline2DPath* m_path = nullptr;
  int m_indices[3] = {0, 0, 0};
  double m_pathColour[3] = {1, 1, 1};
};

}  // namespace

// Beside other views the raw panoramic image's overlay carries the ticks the rendered picture
// draws, as lines and texts in layer 1: one tick a section, as tall as the path window (not the
// whole image), the current one by its place as the path view shows it ("12.00 mm"), the outer
// ones -n/2 and n/2. The only view asked for carries none.
TEST_F(PanoramicCapture, RawPictureCarriesTheRenderedTicksBesideOtherViews) {
  ASSERT_EQ(m_manager->SetSplitCount(PL_PATH, 3), 3);
  ASSERT_TRUE(m_manager->SetSplitSpacing(PL_PATH, 4));
  CPipelinePath* pathData = m_volume->GetPathPipelineData();
  ASSERT_TRUE(pathData->SetHeightRange(5, 19));
  ASSERT_TRUE(pathData->SetHeight(9));
  pathData->SetHeightPos(11);
  auto* curved =
      dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
  ASSERT_TRUE(curved->UpdatePathWindowLines(1));

  CVisuImageContainerList shared;
  ASSERT_TRUE(AppendWindowImage(m_pano, shared, true, false));
  ASSERT_EQ(shared.size(), 1u);
  TiXmlDocument document;
  document.Parse(shared[0].overlayXml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const std::vector<const TiXmlElement*> marks = LayerObjects(document, 1);
  std::vector<const TiXmlElement*> ticks;
  std::map<std::string, const TiXmlElement*> labels;
  for (const TiXmlElement* o : marks) {
    const std::string type = o->Attribute("type") ? o->Attribute("type") : "";
    if (type == "polyline") ticks.push_back(o);
    if (type == "text") labels[o->Attribute("value") ? o->Attribute("value") : ""] = o;
  }
  ASSERT_EQ(ticks.size(), 3u) << shared[0].overlayXml;
  ASSERT_EQ(labels.size(), 3u) << shared[0].overlayXml;
  const std::string place = m_path->GetAnnotations()->FormatCornerText(
      CAnnotations::kSliceCorner, m_path->GetAnnotations()->GetSliceValue());
  ASSERT_NE(place.find(' '), std::string::npos) << "no unit: " << place;
  ASSERT_TRUE(labels.count("-1") && labels.count(place) && labels.count("1"))
      << shared[0].overlayXml;
  vtkImageData* input = m_pano->GetInput();
  const double* spacing = input->GetSpacing();
  std::vector<int> columns;
  for (const TiXmlElement* tick : ticks) {
    const std::vector<std::array<int, 2>> ends = PointsOf(tick);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0][0], ends[1][0]) << "an upright tick";
    // The window reaches 4 slices either way of its centre.
    EXPECT_NEAR(std::abs(ends[1][1] - ends[0][1]), 8.0, 1.0);
    columns.push_back(ends[0][0]);
  }
  std::sort(columns.begin(), columns.end());
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(columns[k] - columns[1],
                (m_pano->PathIndexToViewX(m_indices[0] + 4 * (k - 1)) -
                 m_pano->PathIndexToViewX(m_indices[0])) / spacing[0],
                1.0)
        << "tick " << k;
  EXPECT_EQ(PointsOf(labels[place]).at(0)[0], columns[1]);
  EXPECT_EQ(PointsOf(labels["-1"]).at(0)[0], columns[0]);
  EXPECT_EQ(PointsOf(labels["1"]).at(0)[0], columns[2]);

  // The only view of its kind asked for: no marks.
  CVisuImageContainerList alone;
  ASSERT_TRUE(AppendWindowImage(m_pano, alone, true, true));
  ASSERT_EQ(alone.size(), 1u);
  TiXmlDocument single;
  single.Parse(alone[0].overlayXml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  EXPECT_TRUE(LayerObjects(single, 1).empty()) << alone[0].overlayXml;
}

// The rendered panoramic picture carries the path sections' ticks: at their columns, as tall as
// the path window (not the whole image), numbered -n/2 and n/2 at the outer ones.
TEST_F(PanoramicCapture, RenderedPicturesCarryMarksAndSliceNumber) {
  ASSERT_EQ(m_manager->SetSplitCount(PL_PATH, 3), 3);
  ASSERT_TRUE(m_manager->SetSplitSpacing(PL_PATH, 6));
  CPipelinePath* pathData = m_volume->GetPathPipelineData();
  ASSERT_TRUE(pathData->SetHeightRange(5, 19));
  ASSERT_TRUE(pathData->SetHeight(9));
  pathData->SetHeightPos(11);
  auto* curved =
      dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
  ASSERT_TRUE(curved->UpdatePathWindowLines(1));
  const int panoProps = m_pano->GetOverlayRenderer()->GetViewProps()->GetNumberOfItems();
  ZDImage pano;
  double factor = 1;
  ASSERT_TRUE(RenderViewAtNativeSize(m_pano, true, &pano, factor));
  ASSERT_EQ(factor, 1.0);
  {
    // Saved to look at: rows of the picture from the top, the screenshot's from the bottom.
    pltest::Pixels shot;
    shot.width = pano.width;
    shot.height = pano.height;
    shot.rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
    shot.rgb->SetNumberOfComponents(3);
    shot.rgb->SetNumberOfTuples(vtkIdType(pano.width) * pano.height);
    for (int y = 0; y < pano.height; ++y)
      for (int x = 0; x < pano.width; ++x)
        for (int c = 0; c < 3; ++c)
          shot.rgb->SetValue((vtkIdType(pano.height - 1 - y) * pano.width + x) * 3 + c,
                             pano.planes[c][pano.RowOffset(y) + x]);
    pltest::SavePng(shot, "panoramic_capture_marks");
  }
  EXPECT_EQ(m_pano->GetOverlayRenderer()->GetViewProps()->GetNumberOfItems(), panoProps);
  vtkImageData* input = m_pano->GetInput();
  // Output pixels are square: as wide as an image row is high.
  const double ox = input->GetOrigin()[0], sx = input->GetSpacing()[1];
  EXPECT_EQ(pano.width, std::lround(input->GetDimensions()[0] * input->GetSpacing()[0] / sx));
  // Rows from the top of the picture of the window's centre and its ends (4 slices either way).
  const double top = input->GetOrigin()[1] + (input->GetDimensions()[1] - 0.5) * sx;
  auto row = [&](double level) {
    return static_cast<int>(std::lround((top - (input->GetOrigin()[1] + level * sx)) / sx - 0.5));
  };
  const int centreRow = row(11), upperRow = row(15), lowerRow = row(7);
  for (int position : {m_indices[0] - 6, m_indices[0] + 6}) {
    const int column = static_cast<int>(std::lround((m_pano->PathIndexToViewX(position) - ox) / sx));
    SCOPED_TRACE(position);
    EXPECT_GT(PathColoured(pano, column - 1, upperRow + 1, column + 2, lowerRow),
              (lowerRow - upperRow) / 2)
        << "a tick inside the path window at column " << column;
    EXPECT_EQ(PathColoured(pano, column - 1, 0, column + 2, upperRow - 2), 0)
        << "nothing above the window at column " << column;
  }
  // The outer labels hang from the picture's top, "-1" to the left of its
  // tick, "1" to the right (their smoothed text counted by the path colour's strongest channel
  // standing out); none below the window's centre.
  const int left = static_cast<int>(std::lround((m_pano->PathIndexToViewX(m_indices[0] - 6) - ox) / sx));
  const int right = static_cast<int>(std::lround((m_pano->PathIndexToViewX(m_indices[0] + 6) - ox) / sx));
  EXPECT_GT(PathTinted(pano, left - 14, 0, left - 1, 14), 3);
  EXPECT_GT(PathTinted(pano, right + 2, 0, right + 14, 14), 3);
  EXPECT_EQ(PathTinted(pano, left - 14, centreRow + 1, left - 1, centreRow + 14), 0);
  EXPECT_EQ(PathTinted(pano, right + 2, centreRow + 1, right + 14, centreRow + 14), 0);

  const int propsBefore = m_path->GetOverlayRenderer()->GetViewProps()->GetNumberOfItems();
  ZDImage path;
  ASSERT_TRUE(RenderViewAtNativeSize(m_path, true, &path, factor));
  // The slice number in the top-left corner, in the path view's colour.
  EXPECT_GT(PathColoured(path, 0, 0, 24, 16), 4);
  // Nothing of it stays in the view afterwards.
  EXPECT_EQ(m_path->GetOverlayRenderer()->GetViewProps()->GetNumberOfItems(), propsBefore);
}

namespace {

const char kOrthoViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_X\" posX=\"0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "</Group></LayoutDescription>";
// Grey on the view's screen at a point of its image plane (view world units).
int ScreenGrey(CPipeline2D* view, double x, double y, double displayPoint[2]) {
  vtkRenderer* renderer = view->GetRenderer();
  renderer->SetWorldPoint(x, y, 0, 1);
  renderer->WorldToDisplay();
  const double* d = renderer->GetDisplayPoint();
  displayPoint[0] = d[0];
  displayPoint[1] = d[1];
  const int px = static_cast<int>(d[0] + 0.5), py = static_cast<int>(d[1] + 0.5);
  vtkNew<vtkUnsignedCharArray> pixels;
  view->GetRenderWindow()->GetPixelData(px, py, px, py, 0, pixels);
  if (pixels->GetNumberOfTuples() < 1) return -1;
  return pixels->GetValue(0);
}

int CaptureValue(const ZDImage& image, int x, int y) {
  const uint8_t* p = image.planes[0] + image.RowOffset(y) + x * (image.bits > 8 ? 2 : 1);
  if (image.bits <= 8) return *p;
  int16_t v;
  std::memcpy(&v, p, 2);
  return image.isUnsigned ? static_cast<uint16_t>(v) : v;
}

class CaptureScreenOrder : public pltest::LayoutTest,
                           public ::testing::WithParamInterface<int> {
 protected:
  CaptureScreenOrder() : LayoutTest(640, 440) {}
  void SetUp() override {
    const int type = GetParam();
    const bool curved = type == PL_PANO || type == PL_PATH;
    // Brighter to the right, to the back and, most, upwards: every view kind sees a slope
    // along both of its axes.
    OpenViews(pltest::SmallVolume(),
              [](int x, int y, int z) { return uint16_t(1000 + 12 * x + 14 * y + 40 * z); },
              curved ? kPanoPathLayout : kOrthoViews);
    ASSERT_FALSE(HasFatalFailure());
    if (curved) {
      ASSERT_TRUE(pltest::DrawArch(m_volume));
      auto* cut = dynamic_cast<CCutPlaneCurved*>(
          m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
      ASSERT_NE(cut, nullptr);
      ASSERT_TRUE(cut->Reset());
      RunPendingVisuTasks(true);
    }
    m_view = m_manager->FindPipeline2D(type);
    ASSERT_NE(m_view, nullptr);
    m_view->Render(true);
  }
  CPipeline2D* m_view = nullptr;
};

}  // namespace

TEST_P(CaptureScreenOrder, FirstRowsAreWhatTheViewShowsOnTopAndFirstColumnsItsLeft) {
  vtkImageData* input = m_view->GetInput();
  ASSERT_NE(input, nullptr);
  int dims[3];
  double origin[3], spacing[3];
  input->GetDimensions(dims);
  input->GetOrigin(origin);
  input->GetSpacing(spacing);
  ZDImage capture;
  int offset[2] = {-1, -1};
  ASSERT_TRUE(ExportVisibleSlice(m_view, &capture, offset));
  ASSERT_EQ(capture.width, dims[0]) << "the whole image is shown";
  ASSERT_EQ(capture.height, dims[1]);

  // Two image points a half height (then a half width) apart, through the image's centre.
  struct Probe {
    const char* axis;
    double a[2], b[2];
    int ca[2], cb[2];  // the same points as image pixels
  };
  const int qx = dims[0] / 4, qy = dims[1] / 4, mx = dims[0] / 2, my = dims[1] / 2;
  auto world = [&](int i, int j, double* p) {
    p[0] = origin[0] + i * spacing[0];
    p[1] = origin[1] + j * spacing[1];
  };
  Probe probes[2] = {{"rows", {}, {}, {mx, qy}, {mx, dims[1] - 1 - qy}},
                     {"columns", {}, {}, {qx, my}, {dims[0] - 1 - qx, my}}};
  for (Probe& probe : probes) {
    world(probe.ca[0], probe.ca[1], probe.a);
    world(probe.cb[0], probe.cb[1], probe.b);
    double da[2], db[2];
    const int greyA = ScreenGrey(m_view, probe.a[0], probe.a[1], da);
    const int greyB = ScreenGrey(m_view, probe.b[0], probe.b[1], db);
    ASSERT_NE(greyA, greyB) << probe.axis << ": the slope must show on screen";
    const bool rows = probe.axis[0] == 'r';
    // Which of the two the view shows first (on top, or on the left).
    const bool aFirstOnScreen = rows ? da[1] > db[1] : da[0] < db[0];
    const int first = aFirstOnScreen ? greyA : greyB, second = aFirstOnScreen ? greyB : greyA;
    // In the capture, the same quarter lines from its top (its left).
    const int valueFirst = rows ? CaptureValue(capture, mx, qy) : CaptureValue(capture, qx, my);
    const int valueSecond = rows ? CaptureValue(capture, mx, dims[1] - 1 - qy)
                                 : CaptureValue(capture, dims[0] - 1 - qx, my);
    EXPECT_EQ(first > second, valueFirst > valueSecond)
        << probe.axis << " of view kind " << GetParam() << ": screen " << first << " then "
        << second << ", capture " << valueFirst << " then " << valueSecond;
  }
}

INSTANTIATE_TEST_SUITE_P(ViewKinds, CaptureScreenOrder,
                         ::testing::Values(PL_Z, PL_Y, PL_X, PL_PANO, PL_PATH));

// A slice whose extent does not start at 0 is cropped where the camera looks: its first column
// and row lie at the extent's start, not at the origin.
TEST(ExportImageRegion, CropsFromTheExtentsStart) {
  vtkNew<vtkImageData> slice;
  slice->SetExtent(4, 23, 2, 17, 0, 0);
  slice->SetOrigin(0, 0, 0);
  slice->SetSpacing(1, 1, 1);
  slice->AllocateScalars(VTK_SHORT, 1);
  for (int j = 2; j <= 17; ++j)
    for (int i = 4; i <= 23; ++i)
      *static_cast<short*>(slice->GetScalarPointer(i, j, 0)) = static_cast<short>(i + 100 * j);
  // Six by four millimetres around (12, 8): columns 9 to 14, rows 6 to 9.
  const double visible[2] = {6, 4}, focal[2] = {12, 8};
  ZDImage image;
  int offset[2] = {-1, -1};
  ASSERT_TRUE(ExportImageRegion(slice, 16, &image, visible, focal, offset));
  EXPECT_EQ(image.width, 6);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(offset[0], 9 - 4);
  EXPECT_EQ(offset[1], 6 - 2);
  EXPECT_EQ(CaptureValue(image, 0, 0), 9 + 100 * 6);
  EXPECT_EQ(CaptureValue(image, 5, 3), 14 + 100 * 9);
}
