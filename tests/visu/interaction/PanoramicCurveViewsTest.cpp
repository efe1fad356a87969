// The panoramic curve and the views it drives, on a layout with the axial, panoramic, path and 3D
// views: drawing, editing and replacing the curve and dragging its section's width cut the 3D
// view's surfaces again, only the active curve is drawn, and its arrows answer the mouse.
#include <gtest/gtest.h>

#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkPolyData.h>
#include <vtkProp3D.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cmath>
#include <set>

#include "PlanesTestSupport.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/PlanesRepresentation3DCurved.h"
#include "visu/interaction/ResampleCallback.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kCurveLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.35\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.35\" posY=\"0\" sizeX=\"0.3\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.65\" posY=\"0\" sizeX=\"0.1\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// 48 x 40 x 20 voxels of 0.5 mm under the four views.
class PanoramicCurveViews : public pltest::LayoutTest {
 protected:
  PanoramicCurveViews() : LayoutTest(900, 260) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(),
              [](int x, int y, int) { return uint16_t(800 + 30 * x + 20 * y); }, kCurveLayout);
    ASSERT_FALSE(HasFatalFailure());
    m_layout->SetGOFlag(e_Resample, true);
    m_axial = m_manager->FindPipeline2D(PL_Z);
    m_view3D = m_manager->FindPipeline3D(PL_3D);
    ASSERT_NE(m_axial, nullptr);
    ASSERT_NE(m_view3D, nullptr);
    m_axial->Render(true);
  }
  CPlanesRepresentation3DCurved* Drawing() const {
    return dynamic_cast<CPlanesRepresentation3DCurved*>(m_view3D->GetPlanesRepresentation());
  }
  vtkIdType SurfacePoints(int surface) const {
    return Drawing() ? Drawing()->GetSurface(surface)->GetNumberOfPoints() : -1;
  }
  // Raises `event` on the axial view at a point of the scene (voxel units).
  void Raise(unsigned long event, const double scene[2]) {
    const double world[3] = {scene[0] * 0.5, scene[1] * 0.5, 0.0};
    double view[3], d[3];
    m_axial->UpdateTransform()->WorldToView(world, view);
    view[2] = 0;
    m_axial->WorldToDisplay(view, d);
    vtkRenderWindowInteractor* i = m_axial->GetInteractor();
    i->SetEventInformation(static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1])), 0, 0);
    i->InvokeEvent(event, nullptr);
  }
  void Drag(const double from[2], const double to[2]) {
    Raise(vtkCommand::LeftButtonPressEvent, from);
    const double mid[2] = {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
    Raise(vtkCommand::MouseMoveEvent, mid);
    Raise(vtkCommand::MouseMoveEvent, to);
    Raise(vtkCommand::LeftButtonReleaseEvent, to);
  }
  CResample* ActiveCurve() {
    GraphicObjectList curves;
    m_manager->GetGraphicObjectsLists()->GetActiveObjects(e_Resample, curves);
    return curves.size() == 1 ? dynamic_cast<CResample*>(curves.back()) : nullptr;
  }
  // The number of props that show the object's items.
  size_t PropsOf(CGraphicObject* object) {
    PropMap* props = nullptr;
    PropViewMap* views = nullptr;
    if (!m_manager->GetGraphicObjectsLists()->GetTypeMaps(e_Resample, props, views)) return 0;
    size_t n = 0;
    auto items = object->GetItems();
    for (int i = 0; items && items[i]; ++i) {
      std::set<vtkProp3D*> found;
      props->Find(items[i], found);
      n += found.size();
    }
    return n;
  }
  // Drags the end arrow of the section outwards by `by` voxels along the section; the width
  // after the drag.
  double DragArrow(CResample* curve, double by) {
    double a[3], b[3];
    curve->GetSegmentWidget()->GetEndPoint(0, a);
    curve->GetSegmentWidget()->GetEndPoint(1, b);
    const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
    const double u[2] = {(b[0] - a[0]) / length, (b[1] - a[1]) / length};
    const double to[2] = {b[0] + by * u[0], b[1] + by * u[1]};
    m_manager->SetAction(e_Inactive);
    Drag(b, to);
    return curve->GetWidth();
  }

  CPipeline2D* m_axial = nullptr;
  CPipeline3D* m_view3D = nullptr;
};

constexpr double kArch[3][2] = {{8, 30}, {24, 10}, {40, 30}};

}  // namespace

TEST_F(PanoramicCurveViews, TheDrawnCurveCutsThe3DSurfacesAndAPointDragCutsThemAgain) {
  m_manager->SetMode(e_Resample);
  m_manager->SetAction(e_Create);
  for (const auto& p : kArch) {
    Raise(vtkCommand::LeftButtonPressEvent, p);
    Raise(vtkCommand::LeftButtonReleaseEvent, p);
  }
  Raise(vtkCommand::LeftButtonDoubleClickEvent, kArch[2]);
  CResample* curve = ActiveCurve();
  ASSERT_NE(curve, nullptr);
  // Without a planes reset: the panoramic ribbon and the path section are in the 3D view.
  EXPECT_GT(SurfacePoints(CPlanesRepresentation3DCurved::kPano), 0);
  EXPECT_EQ(SurfacePoints(CPlanesRepresentation3DCurved::kPath), 4);
  double before[6];
  Drawing()->GetSurface(CPlanesRepresentation3DCurved::kPano)->GetBounds(before);

  m_manager->SetAction(e_Edit);
  m_manager->SetMode(e_Resample);
  const double to[2] = {kArch[0][0] - 6, kArch[0][1] + 6};
  Drag(kArch[0], to);
  ASSERT_NEAR(curve->GetSpline()->GetControlPoint(0)[0], to[0], 0.6);
  double after[6];
  Drawing()->GetSurface(CPlanesRepresentation3DCurved::kPano)->GetBounds(after);
  // The ribbon reaches 3 mm further left, as the point moved.
  EXPECT_NEAR(before[0] - after[0], 3.0, 0.6);
  m_view3D->Render(true);
  pltest::SavePng(pltest::Grab(m_view3D->GetRenderWindow()), "panoramic_curve_3d_after_drag");
  m_axial->Render(true);
  pltest::SavePng(pltest::Grab(m_axial->GetRenderWindow()), "panoramic_curve_axial_after_drag");
}

TEST_F(PanoramicCurveViews, AReplacedCurveIsNoLongerDrawnAndTheNewOnesArrowsTakeTheMouse) {
  ASSERT_TRUE(pltest::DrawArch(m_volume));
  GraphicObjectList first;
  m_manager->GetGraphicObjectsLists()->GetItems(e_Resample, first);
  ASSERT_EQ(first.size(), 1u);
  CGraphicObject* old = first.front();
  EXPECT_EQ(SurfacePoints(CPlanesRepresentation3DCurved::kPath), 4);

  CVisuPointList arch;
  arch.emplace_back(10, 34, 0);
  arch.emplace_back(24, 12, 0);
  arch.emplace_back(38, 34, 0);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(m_volume, arch));
  CResample* curve = ActiveCurve();
  ASSERT_NE(curve, nullptr);
  ASSERT_NE(curve, old);
  EXPECT_EQ(PropsOf(old), 0u);
  EXPECT_GT(PropsOf(curve), 0u);

  // The automatic curve's section widens under the arrow drag, and the 3D section follows.
  double section[6];
  Drawing()->GetSurface(CPlanesRepresentation3DCurved::kPath)->GetBounds(section);
  const double width = curve->GetWidth();
  const double widened = DragArrow(curve, 4);
  EXPECT_GT(widened, width + 2);
  double wider[6];
  Drawing()->GetSurface(CPlanesRepresentation3DCurved::kPath)->GetBounds(wider);
  EXPECT_GT(std::hypot(wider[1] - wider[0], wider[3] - wider[2]),
            std::hypot(section[1] - section[0], section[3] - section[2]) + 1.0);
}

TEST_F(PanoramicCurveViews, TheArrowsStillTakeTheMouseAfterTheWholeCurveMoved) {
  ASSERT_TRUE(pltest::DrawArch(m_volume));
  CResample* curve = ActiveCurve();
  ASSERT_NE(curve, nullptr);
  m_manager->SetAction(e_Edit);
  m_manager->SetMode(e_Resample);
  CSpline* spline = curve->GetSpline();
  const double x0 = spline->GetControlPoint(0)[0];
  const double* onCurve = spline->GetLinePolyData()->GetPoint(spline->GetSampleCount() / 10);
  const double from[2] = {onCurve[0], onCurve[1]};
  const double by[2] = {from[0] + 3, from[1] + 2};
  Drag(from, by);
  ASSERT_NEAR(spline->GetControlPoint(0)[0], x0 + 3, 0.8);
  const double width = curve->GetWidth();
  EXPECT_GT(DragArrow(curve, 4), width + 2);
}

TEST_F(PanoramicCurveViews, ARestoredCurvesArrowsTakeTheMouseAndOnlyTheActiveCurveIsDrawn) {
  // Two curves of a case, the second one active.
  CResampleObjectContainerList records;
  const double arches[2][3][2] = {{{8, 30}, {24, 12}, {40, 30}}, {{10, 34}, {24, 10}, {38, 34}}};
  for (int k = 0; k < 2; ++k) {
    CResampleObjectContainer record;
    record.objectType = e_Resample;
    record.pipelineType = 5;
    record.active = k == 1;
    record.obliquePos = 25;  // the section about the middle of the curve, inside the view
    for (const auto& p : arches[k]) record.points.emplace_back(p[0], p[1], 0);
    records.push_back(record);
  }
  ASSERT_TRUE(CreateResampleFromContainer(m_volume, records));
  CResample* curve = ActiveCurve();
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->GetId(), records.back().id);
  GraphicObjectList all;
  m_manager->GetGraphicObjectsLists()->GetItems(e_Resample, all);
  ASSERT_EQ(all.size(), 2u);
  for (CGraphicObject* o : all) EXPECT_EQ(PropsOf(o) > 0, o == curve) << o->GetId();
  const double width = curve->GetWidth();
  EXPECT_GT(DragArrow(curve, 4), width + 2);
}

TEST_F(PanoramicCurveViews, ARestoredTiltedCurveLeansThePanoramicPathLineAndNarrowsItsWindow) {
  // The panoramic view is shown upright first (a drawn curve), then a case's tilted curve comes.
  ASSERT_TRUE(pltest::DrawArch(m_volume));
  CPipeline2D* pano = m_manager->FindPipeline2D(PL_PANO);
  ASSERT_NE(pano, nullptr);
  pano->Render(true);
  double d[2];
  ASSERT_TRUE(pano->GetCutLineDirection(0, true, d));
  ASSERT_NEAR(d[0], 0.0, 1e-9);

  constexpr double kTilt = 0.3;
  CResampleObjectContainerList records(1);
  CResampleObjectContainer& record = records.front();
  record.objectType = e_Resample;
  record.pipelineType = 5;
  record.active = true;
  record.obliquePos = 25;
  record.obliqueAngle = kTilt;
  record.height = 11;
  record.heightPos = 9;
  for (const auto& p : kArch) record.points.emplace_back(p[0], p[1], 0);
  ASSERT_TRUE(CreateResampleFromContainer(m_volume, records));
  CResample* curve = ActiveCurve();
  ASSERT_NE(curve, nullptr);
  ASSERT_NEAR(curve->GetObliqueAngle(), kTilt, 1e-12);

  // The path line leans by the tilt, the axial line stays level, and the drawn line follows.
  ASSERT_TRUE(pano->GetCutLineDirection(0, true, d));
  EXPECT_NEAR(d[0], -std::sin(kTilt), 1e-9);
  EXPECT_NEAR(d[1], std::cos(kTilt), 1e-9);
  ASSERT_TRUE(pano->GetCutLineDirection(1, true, d));
  EXPECT_NEAR(d[1], 0.0, 1e-9);
  double p1[3], p2[3], unscaled[2];
  ASSERT_TRUE(pano->GetCutLineEnds(0, p1, p2));
  ASSERT_TRUE(pano->GetCutLineDirection(0, false, unscaled));
  const double along[2] = {p1[0] - p2[0], p1[1] - p2[1]};
  EXPECT_NEAR(along[0] * unscaled[1] - along[1] * unscaled[0], 0.0, 1e-6 * std::hypot(along[0], along[1]));
  EXPECT_GT(std::hypot(along[0], along[1]), 10.0);

  // The window lines bound the tilted sections: centre 9, half height cos(tilt) x 5 slices of
  // 0.5 mm.
  auto* curved = dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
  ASSERT_NE(curved, nullptr);
  auto* image = vtkImageData::SafeDownCast(m_volume->GetOutputPort(2, 0));
  ASSERT_NE(image, nullptr);
  const double z0 = image->GetOrigin()[2];
  const double half = std::cos(kTilt) * 5.0;
  double q[3];
  curved->GetWindowLine(0)->GetPoint1(q);
  EXPECT_NEAR(q[1], z0 + (9 - half) * 0.5, 1e-9);
  curved->GetWindowLine(1)->GetPoint2(q);
  EXPECT_NEAR(q[1], z0 + (9 + half) * 0.5, 1e-9);
  pano->Render(true);
  pltest::SavePng(pltest::Grab(pano->GetRenderWindow()), "panoramic_curve_tilted_path_line");
}
