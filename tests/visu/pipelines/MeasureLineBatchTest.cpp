// The measure lines drawn together by their renderer's batch look as they do drawn one by one,
// follow the lines' visibility, geometry and colour, and stay pickable one by one.
#include <gtest/gtest.h>

#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropPicker.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "visu/pipelines/MeasureLineBatch.h"

namespace {

constexpr int kWidth = 200, kHeight = 100;

struct Line {
  vtkSmartPointer<vtkPolyData> data;
  vtkSmartPointer<vtkActor2D> actor;
  void Place(double x0, double y0, double x1, double y1) {
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(x0, y0, 0.0);
    points->InsertNextPoint(x1, y1, 0.0);
    vtkNew<vtkCellArray> cells;
    const vtkIdType ids[2] = {0, 1};
    cells->InsertNextCell(2, ids);
    data->SetPoints(points);
    data->SetLines(cells);
  }
};

struct LineScene {
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  std::vector<Line> lines;

  LineScene() {
    window->SetOffScreenRendering(1);
    window->SetSize(kWidth, kHeight);
    window->AddRenderer(renderer);
    // World units are pixels: x from 0 to 200, y from 0 to 100.
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetPosition(kWidth / 2.0, kHeight / 2.0, 100.0);
    camera->SetFocalPoint(kWidth / 2.0, kHeight / 2.0, 0.0);
    camera->SetParallelScale(kHeight / 2.0);
  }
  Line& Add(double x0, double y0, double x1, double y1, const double rgb[3]) {
    Line line{vtkSmartPointer<vtkPolyData>::New(), vtkSmartPointer<vtkActor2D>::New()};
    line.Place(x0, y0, x1, y1);
    vtkNew<CMeasureLineMapper> mapper;
    mapper->SetInputData(line.data);
    mapper->ScalarVisibilityOff();
    vtkNew<vtkCoordinate> world;
    world->SetCoordinateSystemToWorld();
    mapper->SetTransformCoordinate(world);
    line.actor->SetMapper(mapper);
    line.actor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
    line.actor->GetProperty()->SetLineWidth(3.0f);
    renderer->AddActor2D(line.actor);
    lines.push_back(line);
    return lines.back();
  }
  std::vector<unsigned char> Frame() {
    window->Render();
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetRGBACharPixelData(0, 0, kWidth - 1, kHeight - 1, 0, pixels);
    const unsigned char* p = pixels->GetPointer(0);
    return std::vector<unsigned char>(p, p + kWidth * kHeight * 4);
  }
};

// Pixels where the channel is lit and the other two are dark.
int LitAnywhere(const std::vector<unsigned char>& frame, int channel) {
  int count = 0;
  for (size_t i = 0; i < frame.size(); i += 4)
    if (frame[i + channel] > 100 && frame[i + (channel + 1) % 3] < 60 &&
        frame[i + (channel + 2) % 3] < 60)
      ++count;
  return count;
}

// The batch colours a line's cells with its actor's colour in whole levels, where a line drawn
// alone takes it unrounded: the two may differ by one level.
int LargestLineDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

TEST(MeasureLineBatch, DrawsTheLinesAsTheyDrawThemselvesFollowsThemAndLeavesThemPickable) {
  const double red[3] = {0.9, 0.1, 0.1}, green[3] = {0.1, 0.8, 0.15};
  LineScene scene;
  scene.Add(10, 20, 90, 80, red);
  Line& second = scene.Add(110, 80, 190, 20, green);
  const std::vector<unsigned char> alone = scene.Frame();
  ASSERT_GT(LitAnywhere(alone, 0), 50);
  ASSERT_GT(LitAnywhere(alone, 1), 50);

  EnsureMeasureLineBatch(scene.renderer);
  ASSERT_TRUE(HasMeasureLineBatch(scene.renderer));
  EXPECT_LE(LargestLineDifference(scene.Frame(), alone), 1)
      << "the batch draws other pixels than the lines themselves";

  // Each line is still picked as itself, where it lies, and nothing where none lies.
  vtkNew<vtkPropPicker> picker;
  ASSERT_TRUE(picker->Pick(150, 50, 0, scene.renderer));
  EXPECT_EQ(picker->GetActor2D(), second.actor.GetPointer());
  ASSERT_TRUE(picker->Pick(50, 50, 0, scene.renderer));
  EXPECT_EQ(picker->GetActor2D(), scene.lines[0].actor.GetPointer());
  picker->Pick(100, 95, 0, scene.renderer);
  EXPECT_EQ(picker->GetActor2D(), nullptr);

  // Hidden, the line leaves the batch's drawing; shown again it is back.
  second.actor->SetVisibility(0);
  EXPECT_EQ(LitAnywhere(scene.Frame(), 1), 0);
  second.actor->SetVisibility(1);
  EXPECT_LE(LargestLineDifference(scene.Frame(), alone), 1);

  // Moved and coloured anew, it is drawn where and as it now is: the same pixels as drawn alone.
  second.Place(110, 50, 190, 50);
  second.actor->GetProperty()->SetColor(red[0], red[1], red[2]);
  const std::vector<unsigned char> batched = scene.Frame();
  EXPECT_EQ(LitAnywhere(batched, 1), 0);
  scene.renderer->RemoveAllViewProps();
  EXPECT_FALSE(HasMeasureLineBatch(scene.renderer));
  for (Line& line : scene.lines) scene.renderer->AddActor2D(line.actor);
  EXPECT_LE(LargestLineDifference(scene.Frame(), batched), 1);
}

// What the renderer draws after a measure line (its point markers) lies over it, wherever the
// batch itself stands in the renderer's list: here after the marker.
TEST(MeasureLineBatch, LinesStayUnderWhatIsDrawnAfterThem) {
  const double green[3] = {0.1, 0.8, 0.15};
  LineScene scene;
  scene.Add(10, 50, 190, 50, green);
  vtkNew<vtkPolyData> square;
  vtkNew<vtkPoints> corners;
  const double square12[4][2] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};  // 12 pixels wide
  for (const auto& c : square12) corners->InsertNextPoint(c[0], c[1], 0.0);
  vtkNew<vtkCellArray> polygon;
  const vtkIdType ids[4] = {0, 1, 2, 3};
  polygon->InsertNextCell(4, ids);
  square->SetPoints(corners);
  square->SetPolys(polygon);
  vtkNew<vtkPolyDataMapper2D> markerMapper;
  markerMapper->SetInputData(square);
  vtkNew<vtkActor2D> marker;
  marker->SetMapper(markerMapper);
  marker->GetPositionCoordinate()->SetCoordinateSystemToWorld();
  marker->GetPositionCoordinate()->SetValue(100, 50, 0);
  marker->GetProperty()->SetColor(1.0, 1.0, 1.0);
  scene.renderer->AddActor2D(marker);
  const std::vector<unsigned char> alone = scene.Frame();
  const unsigned char* centre = &alone[(50 * kWidth + 100) * 4];
  ASSERT_EQ(centre[0] + centre[1] + centre[2], 3 * 255) << "the marker lies over the line";

  EnsureMeasureLineBatch(scene.renderer);
  ASSERT_TRUE(HasMeasureLineBatch(scene.renderer));
  for (int frame = 0; frame < 2; ++frame)
    EXPECT_LE(LargestLineDifference(scene.Frame(), alone), 1) << "frame " << frame;
}

}  // namespace
