// The curved cut plane on a real panoramic layout: bound to the panoramic curve, moved from the
// panoramic and path views, its path window dragged and tilted, and following a curve edit.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCollection.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PlanesTestSupport.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kCutPlaneCurvedLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.34\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.67\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// A 48 x 40 x 20 volume of 0.5 mm voxels with an arch drawn on it, in an axial, a panoramic and
// a path view.
class CurvedCutPlane : public pltest::LayoutTest {
 protected:
  CurvedCutPlane() : LayoutTest(360, 120) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(), [](int, int, int) { return uint16_t(500); }, kCutPlaneCurvedLayout);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_axial = m_manager->FindPipelineWnd(PL_Z);
    m_pano = m_manager->FindPipelineWnd(PL_PANO);
    m_path = m_manager->FindPipelineWnd(PL_PATH);
    ASSERT_NE(m_axial, nullptr);
    ASSERT_NE(m_pano, nullptr);
    ASSERT_NE(m_path, nullptr);
    m_planes = m_manager->GetCutPlanes();
    m_curved = dynamic_cast<CCutPlaneCurved*>(m_planes->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(m_curved, nullptr);
  }
  CPipelinePath* Path() const { return m_volume->GetPathPipelineData(); }
  double LineY(int i) const { return m_curved->GetWindowLine(i)->GetPoint1()[1]; }

  CPipelineWnd* m_axial = nullptr;
  CPipelineWnd* m_pano = nullptr;
  CPipelineWnd* m_path = nullptr;
  CCutPlanes* m_planes = nullptr;
  CCutPlaneCurved* m_curved = nullptr;
};

}  // namespace

TEST_F(CurvedCutPlane, MovesFromTheArchViewsReachTheirOwnIndex) {
  CResample* resample = m_curved->GetResample();
  ASSERT_NE(resample, nullptr) << "the panoramic curve is bound";
  ASSERT_TRUE(m_curved->Reset());
  int indices[3];
  m_curved->GetSliceIndices(indices);
  const int samples = static_cast<int>(Path()->GetPointCount());
  ASSERT_GT(samples, 10);
  EXPECT_EQ(indices[0], (samples - 1) / 2) << "the path starts at the middle of the curve";
  EXPECT_EQ(indices[1], 0);
  EXPECT_EQ(indices[2], 9);

  // The panoramic view's path line: a column of the panoramic image is a curve point.
  const int axialBefore = m_axial->GetSliceIndex();
  m_planes->HandleInteraction(m_pano, 0, 7, false);
  EXPECT_EQ(m_curved->GetSliceIndex(0), 7);
  EXPECT_EQ(Path()->GetCentreIndex(), 7);
  EXPECT_EQ(resample->GetObliquePos(), 7);
  EXPECT_EQ(m_axial->GetSliceIndex(), axialBefore) << "the path position is no axial move";
  // Its axial line: the level of the axial view, stopped at the top of the volume.
  m_planes->HandleInteraction(m_pano, 1, 500, false);
  EXPECT_EQ(m_curved->GetSliceIndex(2), 19);
  EXPECT_EQ(m_axial->GetSliceIndex(), 19);
  EXPECT_EQ(m_manager->GetContext()->orthoIndices[2], 19) << "shared with the ortho z plane";
  // A step of the path view moves the path position along the curve.
  m_planes->HandleInteraction(m_path, 2, 12, false);
  EXPECT_EQ(m_curved->GetSliceIndex(0), 12);
  EXPECT_EQ(resample->GetObliquePos(), 12);
  EXPECT_EQ(m_axial->GetSliceIndex(), 19);
  // The axial view's own slice is the curved plane's level too.
  m_planes->HandleInteraction(m_axial, 2, 4, false);
  EXPECT_EQ(m_curved->GetSliceIndex(2), 4);
}

TEST_F(CurvedCutPlane, PathWindowStaysInsideTheVolume) {
  CPipelinePath* path = Path();
  ASSERT_NE(path, nullptr);
  ASSERT_TRUE(path->SetHeightRange(5, 19));
  ASSERT_TRUE(path->SetHeight(9));
  path->SetHeightPos(10);
  ASSERT_TRUE(m_curved->UpdatePathWindowLines(1));
  EXPECT_DOUBLE_EQ(LineY(0), 6 * 0.5);  // millimetres in the panoramic view
  EXPECT_DOUBLE_EQ(LineY(1), 14 * 0.5);

  // Carried far above: the window's top stops at the last slice, its height kept.
  EXPECT_TRUE(m_curved->DragPathWindow(m_pano, 1, -1, 100.0, true));
  EXPECT_DOUBLE_EQ(path->GetHeightPos(), 15);
  EXPECT_DOUBLE_EQ(LineY(1), 19 * 0.5);
  EXPECT_DOUBLE_EQ(path->GetHeight(), 9);
  EXPECT_FALSE(m_curved->DragPathWindow(m_pano, 1, -1, 100.0, true)) << "no change, no move";
  // Only the panoramic view's vertical axis drags the window.
  EXPECT_FALSE(m_curved->DragPathWindow(m_path, 1, -1, 2.0, true));
  EXPECT_FALSE(m_curved->DragPathWindow(m_pano, 0, -1, 2.0, true));

  // The lower line dragged up to the upper one: stops at the smallest window.
  EXPECT_TRUE(m_curved->DragPathWindow(m_pano, 1, 0, 9.5, false));
  EXPECT_DOUBLE_EQ(path->GetHeight(), 5);
  EXPECT_DOUBLE_EQ(LineY(1) - LineY(0), 4 * 0.5);
  // The lower line dragged below the volume: stops at slice 0 (then at the largest window).
  EXPECT_TRUE(m_curved->DragPathWindow(m_pano, 1, 0, -50.0, false));
  EXPECT_DOUBLE_EQ(LineY(0), 1 * 0.5);
  EXPECT_DOUBLE_EQ(path->GetHeight(), 19);
  EXPECT_DOUBLE_EQ(path->GetHeightPos(), 10);
  for (double y : {LineY(0), LineY(1)}) EXPECT_TRUE(std::isfinite(y));
}

TEST_F(CurvedCutPlane, TiltShortensTheWindowAndResets) {
  CPipelinePath* path = Path();
  ASSERT_TRUE(path->SetHeight(11));
  path->SetHeightPos(10);
  m_curved->Rotate(m_pano, 0, 0.5);
  EXPECT_DOUBLE_EQ(m_curved->GetTilt(PL_PATH), 0.5);
  EXPECT_DOUBLE_EQ(m_curved->GetTilt(PL_PANO), 0.0);
  EXPECT_DOUBLE_EQ(m_curved->GetResample()->GetObliqueAngle(), 0.5);
  double centre = 0, half = 0;
  ASSERT_TRUE(m_curved->GetPathWindow(centre, half));
  EXPECT_NEAR(half, 5 * std::cos(0.5), 1e-12);
  EXPECT_NEAR(LineY(1) - LineY(0), 2 * half * 0.5, 1e-12);
  m_curved->Rotate(m_path, 0, 0.3);  // only from the panoramic view
  EXPECT_DOUBLE_EQ(m_curved->GetTilt(PL_PATH), 0.5);
  EXPECT_TRUE(m_curved->ResetTilt());
  EXPECT_DOUBLE_EQ(m_curved->GetTilt(PL_PATH), 0.0);
  EXPECT_DOUBLE_EQ(LineY(1) - LineY(0), 10 * 0.5);

  // Shrunk under a tilt as far as it goes, the window reaches its least height: the height
  // worked out from the tilted gap is held within the limits, not refused a rounding step
  // outside them.
  ASSERT_TRUE(path->SetHeightRange(2, 30));
  for (const double tilt : {0.6, 0.3}) {
    ASSERT_TRUE(path->SetHeight(11));
    path->SetHeightPos(10);
    m_curved->Rotate(m_pano, 0, tilt);
    EXPECT_TRUE(m_curved->DragPathWindow(m_pano, 1, 1, -1000, false)) << tilt;
    EXPECT_DOUBLE_EQ(path->GetHeight(), 2) << tilt;
    EXPECT_NEAR((LineY(1) - LineY(0)) / 0.5 + 1, 2 * std::cos(tilt), 1e-9) << tilt;  // slices
  }
}

TEST_F(CurvedCutPlane, WindowLinesFollowACurveEdit) {
  vtkPolyData* lines[2] = {nullptr, nullptr};
  vtkPolyData* glyphs[2] = {nullptr, nullptr};
  ASSERT_TRUE(m_curved->GetPanoLineOutputs(m_pano, lines, glyphs));
  EXPECT_FALSE(m_curved->GetPanoLineOutputs(m_path, lines, glyphs));
  CPipelinePano* pano = m_volume->GetPanoPipelineData();
  const double columns = pano->GetOffsetCurve()->GetNumberOfPoints();
  EXPECT_DOUBLE_EQ(m_curved->GetWindowLine(0)->GetPoint2()[0], columns - 1);
  EXPECT_GT(glyphs[0]->GetNumberOfPoints(), 0) << "a triangle at each end";

  // A longer arch: more columns, and the lines reach across them all.
  CResample* resample = m_curved->GetResample();
  const double further[3] = {46, 38, 0};
  ASSERT_NE(resample->AddPoint(further), nullptr);
  resample->UpdateCurve();
  ApplyResampleToViews(m_manager, resample);
  const double longer = pano->GetOffsetCurve()->GetNumberOfPoints();
  EXPECT_GT(longer, columns);
  EXPECT_DOUBLE_EQ(m_curved->GetWindowLine(1)->GetPoint2()[0], longer - 1);
  m_pano->Render(true);
  pltest::SavePng(pltest::Grab(m_pano->GetRenderWindow()), "curved_pano_window");

  // The curve's removal unbinds it.
  resample->DetachFromManager();
  EXPECT_EQ(m_curved->GetResample(), nullptr);
  EXPECT_FALSE(m_curved->Reset());
}

// A second curve takes the arch views over; the first one, no longer shown in them, may then be
// edited or deleted without touching the images the second one cut.
TEST_F(CurvedCutPlane, AnEarlierCurveLetsGoOfTheViewsASecondOneTookOver) {
  CResample* first = m_curved->GetResample();
  ASSERT_NE(first, nullptr);
  CVisuPointList arch;
  arch.emplace_back(8, 30, 0);
  arch.emplace_back(24, 12, 0);
  arch.emplace_back(40, 30, 0);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(m_volume, arch));
  CResample* second = m_curved->GetResample();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  CPipelinePano* pano = m_volume->GetPanoPipelineData();
  ASSERT_NE(pano->GetCurve(), nullptr);
  const vtkIdType samples = pano->GetCurve()->GetNumberOfPoints();
  double start[3];
  pano->GetCurve()->GetPoint(0, start);

  // An edit of the first curve stays its own.
  first->PushCurveToPipelines();
  ASSERT_NE(pano->GetCurve(), nullptr);
  double now[3];
  pano->GetCurve()->GetPoint(0, now);
  EXPECT_DOUBLE_EQ(now[0], start[0]);
  EXPECT_DOUBLE_EQ(now[1], start[1]);

  ASSERT_TRUE(m_manager->DeleteGraphicObject(first->GetId(), e_Resample));
  EXPECT_EQ(m_curved->GetResample(), second);
  ASSERT_NE(pano->GetCurve(), nullptr) << "the second curve's panoramic image stays";
  EXPECT_EQ(pano->GetCurve()->GetNumberOfPoints(), samples);
  EXPECT_GT(Path()->GetPointCount(), 0);
  EXPECT_TRUE(m_curved->Reset());
}

namespace {

// Slices of 1 mm under pixels of 0.5 mm: the path view's rows are half a slice high.
class CurvedCutPlaneThickSlices : public pltest::LayoutTest {
 protected:
  CurvedCutPlaneThickSlices() : LayoutTest(360, 120) {}
  void SetUp() override {
    pltest::VolumeShape shape = pltest::SmallVolume();
    shape.spacing[2] = 1.0;
    OpenViews(shape, [](int, int, int) { return uint16_t(500); }, kCutPlaneCurvedLayout);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_pano = m_manager->FindPipelineWnd(PL_PANO);
    m_path = dynamic_cast<CPipeline2D*>(m_manager->FindPipelineWnd(PL_PATH));
    ASSERT_NE(m_pano, nullptr);
    ASSERT_NE(m_path, nullptr);
    m_planes = m_manager->GetCutPlanes();
    m_curved = dynamic_cast<CCutPlaneCurved*>(m_planes->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(m_curved, nullptr);
    ASSERT_TRUE(m_curved->Reset());
  }
  CPipelineWnd* m_pano = nullptr;
  CPipeline2D* m_path = nullptr;
  CCutPlanes* m_planes = nullptr;
  CCutPlaneCurved* m_curved = nullptr;
};

}  // namespace

// A row picked in the path view puts the axial level at the slice that row's centre lies in,
// found through the section's own axes, upright and tilted.
TEST_F(CurvedCutPlaneThickSlices, PathRowsGoToTheSliceTheyShow) {
  CPipelinePath* path = m_volume->GetPathPipelineData();
  ASSERT_TRUE(path->SetHeight(12));
  path->SetHeightPos(10);
  for (double tilt : {0.0, 0.5}) {
    SCOPED_TRACE(tilt);
    m_curved->Rotate(m_pano, 0, tilt);
    m_path->Update(true);
    vtkImageData* section = m_path->GetInput();
    vtkMatrix4x4* axes = path->GetResliceAxes(0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(axes, nullptr);
    double pixel[2];
    ASSERT_TRUE(m_path->GetPixelSpacing(pixel));
    EXPECT_DOUBLE_EQ(pixel[1], 0.5) << "square section pixels of the x spacing";
    const int rows = section->GetDimensions()[1];
    EXPECT_EQ(rows, 24) << "12 slices of 1 mm in rows of 0.5 mm";
    for (int row : {0, 5, rows / 2, rows - 1}) {
      const double y = section->GetOrigin()[1] + row * section->GetSpacing()[1];
      const double z = axes->GetElement(2, 1) * y + axes->GetElement(2, 3);
      const int expected = static_cast<int>(std::floor(z / 1.0 + 0.5));
      m_planes->HandleInteraction(m_path, 1, row, false);
      EXPECT_EQ(m_curved->GetSliceIndex(2), expected) << "row " << row;
    }
  }
}

// The marker's distance: half the length of the marker scaled about its middle to reach the
// point (the point's distance from the middle in the axial plane), -0.5 beyond the widest section;
// the marker itself is left as it was. The direction across the sections comes from the curve for
// the path view only.
TEST_F(CurvedCutPlane, DistanceToThePathMarkerAndTheDirectionAcrossTheSections) {
  CResample* resample = m_curved->GetResample();
  ASSERT_NE(resample, nullptr);
  CSegmentWidget* marker = resample->GetSegmentWidget();
  ASSERT_NE(marker, nullptr);
  double a[3], b[3];
  marker->GetEndPoint(0, a);
  marker->GetEndPoint(1, b);
  const double middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0};
  double u[3] = {b[0] - a[0], b[1] - a[1], 0};
  const double length = std::hypot(u[0], u[1]);
  ASSERT_GT(length, 0);
  for (double& v : u) v /= length;
  // A point 3 units along the marker and 4 beside it lies 5 units from its middle.
  const double aside[3] = {middle[0] + 3 * u[0] - 4 * u[1], middle[1] + 3 * u[1] + 4 * u[0], 0};
  EXPECT_NEAR(m_curved->DistanceToPathMarker(aside), 5.0, 1e-9);
  EXPECT_NEAR(m_curved->DistanceToPathMarker(middle), 0.0, 1e-9);
  double a2[3];
  marker->GetEndPoint(0, a2);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(a2[i], a[i]);
  ASSERT_TRUE(Path()->SetWidthRange(0, 8));
  EXPECT_DOUBLE_EQ(m_curved->DistanceToPathMarker(aside), -0.5);

  double direction[3];
  m_curved->GetPathDirection(PL_PANO, direction);
  EXPECT_EQ(direction[0], 1.0);
  m_curved->GetPathDirection(PL_PATH, direction);
  double expected[3];
  resample->GetPathDirection(expected);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(direction[i], expected[i]);
  EXPECT_NEAR(std::hypot(direction[0], direction[1], direction[2]), 1.0, 1e-9);

  m_curved->SetResample(nullptr);
  EXPECT_DOUBLE_EQ(m_curved->DistanceToPathMarker(middle), -1.0);
}

// One tick per section, crossing the window's centre at its place along the curve; labels the
// current section's place as the path view shows it ("15.00 mm") and, with more than two
// sections, the outer sections' numbers, at the image's top.
TEST_F(CurvedCutPlane, PathTicksStandAtTheSectionsWithTheirNumbers) {
  for (const auto& c : {std::pair<int, int>{5, 3}, {2, 4}}) {
    const int n = c.first, s = c.second;
    SCOPED_TRACE(n);
    m_manager->SetSplitCount(PL_PATH, n);
    m_manager->SetSplitSpacing(PL_PATH, s);
    ASSERT_EQ(m_manager->GetSplitCount(PL_PATH), n);
    vtkCollection* made = CreatePathTickActors(m_manager, 1.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNumberOfItems(), n > 2 ? 4 : 2);
    auto* actor = vtkActor::SafeDownCast(made->GetItemAsObject(0));
    ASSERT_NE(actor, nullptr);
    actor->GetMapper()->Update();
    auto* ticks = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
    ASSERT_NE(ticks, nullptr);
    EXPECT_EQ(ticks->GetNumberOfLines(), n);
    int indices[3];
    m_curved->GetSliceIndices(indices);
    const int first = indices[0] - s * (n / 2);
    // At the panoramic view's columns of the sections; no tilt: upright ticks.
    auto* pano = dynamic_cast<CPipeline2DPano*>(m_pano);
    ASSERT_NE(pano, nullptr);
    EXPECT_DOUBLE_EQ(ticks->GetPoint(0)[0], pano->PathIndexToViewX(first));
    EXPECT_DOUBLE_EQ(ticks->GetPoint(n - 1)[0], pano->PathIndexToViewX(first + (n - 1) * s));
    auto* zero = vtkActor2D::SafeDownCast(made->GetItemAsObject(1));
    ASSERT_NE(zero, nullptr);
    ASSERT_EQ(m_path->GetSliceIndex(), indices[0]);
    const CAnnotations* shown = m_path->GetAnnotations();
    ASSERT_NE(shown, nullptr);
    const std::string place =
        shown->FormatCornerText(CAnnotations::kSliceCorner, shown->GetSliceValue());
    EXPECT_NE(place.find(" mm"), std::string::npos) << place;
    EXPECT_EQ(vtkTextMapper::SafeDownCast(zero->GetMapper())->GetInput(), place);
    if (n > 2) {
      EXPECT_STREQ(vtkTextMapper::SafeDownCast(
                       vtkActor2D::SafeDownCast(made->GetItemAsObject(2))->GetMapper())
                       ->GetInput(),
                   "-2");
    }
    // The labels hang from the image's top row, away from the window's centre (where an
    // implant placed in the section lies), the place beginning at its tick.
    auto* image = vtkImageData::SafeDownCast(m_volume->GetOutputPort(2, 0));
    ASSERT_NE(image, nullptr);
    const double top =
        image->GetOrigin()[2] + (image->GetDimensions()[2] - 1) * image->GetSpacing()[2];
    for (int i = 1; i < made->GetNumberOfItems(); ++i) {
      const double* at =
          vtkActor2D::SafeDownCast(made->GetItemAsObject(i))->GetPositionCoordinate()->GetValue();
      EXPECT_DOUBLE_EQ(at[1], top) << i;
    }
    EXPECT_DOUBLE_EQ(zero->GetPositionCoordinate()->GetValue()[0], pano->PathIndexToViewX(indices[0]));
    EXPECT_EQ(vtkTextMapper::SafeDownCast(zero->GetMapper())->GetTextProperty()->GetJustification(),
              VTK_TEXT_LEFT);
    made->Delete();
  }
}

// Tilted sections: each tick leans as the panoramic view's path line does and reaches from the
// path window's lower line to its upper one.
TEST_F(CurvedCutPlane, PathTicksLeanWithTheSectionsAndSpanTheWindow) {
  m_manager->SetSplitCount(PL_PATH, 3);
  m_manager->SetSplitSpacing(PL_PATH, 2);
  auto* pano = dynamic_cast<CPipeline2DPano*>(m_pano);
  ASSERT_NE(pano, nullptr);
  pano->SetCutLinesAngle(0.3, true);
  m_curved->Rotate(m_pano, 0, 0.3);
  vtkCollection* made = CreatePathTickActors(m_manager, 1.0);
  ASSERT_NE(made, nullptr);
  auto* actor = vtkActor::SafeDownCast(made->GetItemAsObject(0));
  ASSERT_NE(actor, nullptr);
  actor->GetMapper()->Update();
  vtkPolyData* lines = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->GetNumberOfPoints(), 6);
  double direction[2];
  ASSERT_TRUE(pano->GetCutLineDirection(0, true, direction));
  ASSERT_GT(std::fabs(direction[0]), 0.05) << "the path line leans";
  double centre = 0, half = 0;
  ASSERT_TRUE(m_curved->GetPathWindow(centre, half));
  auto* image = vtkImageData::SafeDownCast(m_volume->GetOutputPort(2, 0));
  ASSERT_NE(image, nullptr);
  const double dz = image->GetSpacing()[2];
  ASSERT_EQ(lines->GetNumberOfCells(), 3);
  for (vtkIdType k = 0; k < 3; ++k) {
    vtkNew<vtkIdList> ends;
    lines->GetCellPoints(k, ends);
    ASSERT_EQ(ends->GetNumberOfIds(), 2);
    double a[3], b[3];
    lines->GetPoint(ends->GetId(0), a);
    lines->GetPoint(ends->GetId(1), b);
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    // (single-precision points)
    EXPECT_NEAR(dx * direction[1] - dy * direction[0], 0.0, 1e-5) << "parallel to the path line";
    EXPECT_NEAR(std::fabs(dy), 2 * half * dz, 1e-5) << "the window's height";
  }
  made->Delete();
}


// A point of the panoramic image maps back onto the curve point of its column, at its height;
// above, below or beside the image it maps to zeros and false.
TEST_F(CurvedCutPlane, PanoramicPointsMapBackOntoTheCurveInsideTheImageOnly) {
  auto* pano = dynamic_cast<CPipeline2DPano*>(m_pano);
  ASSERT_NE(pano, nullptr);
  CTransform* transform = pano->GetViewTransform();
  ASSERT_NE(transform, nullptr);
  vtkImageData* image = pano->GetInput();
  ASSERT_NE(image, nullptr);
  CPipelinePano* data = m_volume->GetPanoPipelineData();
  vtkPoints* curve = data->GetOffsetCurve() ? data->GetOffsetCurve() : data->GetCurve();
  ASSERT_NE(curve, nullptr);
  const double bottom = image->GetOrigin()[1];
  const double top = bottom + image->GetDimensions()[1] * image->GetSpacing()[1];
  const double middle = (bottom + top) / 2;
  const double inside[3] = {5.2, middle, 0};
  double out[3], expected[3];
  ASSERT_TRUE(transform->ViewToWorld(inside, out));
  curve->GetPoint(5, expected);
  EXPECT_DOUBLE_EQ(out[0], expected[0]);
  EXPECT_DOUBLE_EQ(out[1], expected[1]);
  EXPECT_DOUBLE_EQ(out[2], middle);
  const double columns = static_cast<double>(curve->GetNumberOfPoints());
  const double outside[][3] = {{5, bottom - 1, 0}, {5, top + 1, 0}, {-1, middle, 0},
                               {columns + 1, middle, 0}};
  for (const auto& p : outside) {
    out[0] = out[1] = out[2] = 7;
    EXPECT_FALSE(transform->ViewToWorld(p, out)) << p[0] << ", " << p[1];
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
  }
}

// An analysis's kept curved positions, opened with the arch of the small volume: a path position
// off the curve starts at the curve's centre and an offset farther than the volume reaches on
// the curve, each with a note and written back so; the others stay. Curved positions without a
// curve are dropped. Each shows in the panoramic and path views, their ticks and their marker.
TEST(CurvedPositions, KeptOffTheCurveStartAtItsCentreWithANote) {
  const int kCentre = -1;
  const struct {
    const char* what;
    const char *oblique, *pano;        // the curved positions kept
    const char *curveAt, *curveOffset;  // the curve's own, or null for no curve
    int path, offset;                   // as the views then stand (kCentre: the curve's centre)
    const char* note;                   // what the note names, or null for none
  } rows[] = {
      {"on the curve", "7", "4", "7", "4", 7, 4, nullptr},
      {"past the curve's end", "100000", "0", "100000", "0", kCentre, 0, "path position"},
      {"before its start", "-5", "0", "-5", "0", kCentre, 0, "path position"},
      {"past any number", "-2147483648", "0", "-2147483648", "2147483647", 0, 0, nullptr},
      {"offsets past the volume", "3", "5000", "3", "5000", 3, 0, "panoramic offset"},
      {"and on its other side", "3", "-5000", "3", "-5000", 3, 0, "panoramic offset"},
      {"kept positions, the curve's own stand", "999999", "-999999", "7", "4", 7, 4, nullptr},
      {"no curve", "-999999", "999999", nullptr, nullptr, 0, 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string xml = std::string("<VolumeContext version=\"1.1\"><CurvedPositions active=\"1\" ") +
                      "oblique=\"" + row.oblique + "\" pano=\"" + row.pano + "\"/>";
    if (row.curveAt)
      xml += std::string("<GraphicObjects version=\"1\"><Resamples version=\"1.2\"><Resample ") +
             "id=\"1\" objecttype=\"e_Resample\" pipelinetype=\"PL_Z\" active=\"1\" " +
             "visibility=\"1\" obliquepos=\"" + row.curveAt + "\" panopos=\"" + row.curveOffset +
             "\"><Point x=\"6\" y=\"32\" z=\"0\"/><Point x=\"24\" y=\"8\" z=\"0\"/>" +
             "<Point x=\"42\" y=\"32\" z=\"0\"/></Resample></Resamples></GraphicObjects>";
    xml += "</VolumeContext>";
    CVisuVolume* volume = pltest::LoadVisuVolume(
        pltest::SmallVolume(), [](int, int, int) { return uint16_t(500); }, xml);
    ASSERT_NE(volume, nullptr);
    COffscreenViewWindow host{360, 120};
    std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, kCutPlaneCurvedLayout);
    ASSERT_NE(layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    CVisuManager* manager = volume->GetManager();
    const CContextVolume* kept = manager->GetContext();
    auto* curved =
        dynamic_cast<CCutPlaneCurved*>(manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(curved, nullptr);
    ASSERT_EQ(curved->GetResample() != nullptr, row.curveAt != nullptr);
    const int samples = volume->GetPathPipelineData()->GetPointCount();
    const int path = row.path == kCentre ? (samples - 1) / 2 : row.path;
    int indices[3];
    curved->GetSliceIndices(indices);
    EXPECT_EQ(indices[0], path);
    EXPECT_EQ(indices[1], row.offset);
    EXPECT_EQ(kept->curvedActive, row.curveAt ? 1 : 0);
    std::string notes;
    for (const std::string& note : kept->GetNotes()) notes += note + "\n";
    if (row.note) {
      EXPECT_NE(notes.find(row.note), std::string::npos) << notes;
    } else {
      EXPECT_EQ(notes, "");
    }
    if (CResample* resample = curved->GetResample()) {
      EXPECT_EQ(resample->GetObliquePos(), path);
      EXPECT_EQ(resample->GetPanoPos(), row.offset);
      EXPECT_EQ(volume->GetPathPipelineData()->GetCentreIndex(), path);
      EXPECT_EQ(volume->GetPanoPipelineData()->GetCurveOffset(), row.offset);
      std::string saved;
      ASSERT_TRUE(volume->SaveContext(saved));
      EXPECT_NE(saved.find("obliquepos=\"" + std::to_string(path) + "\" panopos=\"" +
                           std::to_string(row.offset) + "\""),
                std::string::npos)
          << "the checked positions are written back";
    }
    // The sections' ticks, the marker and the views at those positions.
    manager->SetSplitCount(PL_PATH, 5);
    manager->SetSplitSpacing(PL_PATH, 3);
    if (vtkCollection* ticks = CreatePathTickActors(manager, 1.0)) ticks->Delete();
    double centre[3];
    manager->GetCutPlanes()->GetPanoRotationCentre(centre);
    for (CPipelineWnd* view : layout->GetViews()) view->Render(true);
    pltest::CloseVolume(volume, layout);
  }
}
