// Graphic objects shown by the views of a real layout: actors checked by the pixels they cover.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCylinderSource.h>
#include <vtkIdList.h>
#include <vtkCellArray.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "../interaction/CylinderImplant.h"
#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/VisuCallback.h"
#include "visu/objects/CutPlaneLines.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/IntersectionDashboard.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kObjectViewsLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// The same views with a sagittal one between them, in a panoramic layout.
const char kObjectViewsPanoramicLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.34\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.67\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct ObjectViewsRgb {
  int r = -1, g = -1, b = -1;
};

// The arch views with an axial and a 3D view, in a panoramic layout.
const char kArchLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.25\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.5\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// The actor that shows an item in one view, null when the view has none.
vtkActor* ActorOfItemIn(CGraphicObjectsLists* lists, CGraphicItem* item, CPipelineWnd* view) {
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  if (!lists->GetTypeMapsOfItem(item, props, views) || !props) return nullptr;
  std::set<vtkProp3D*> found;
  props->Find(item, found);
  for (vtkProp3D* prop : found) {
    auto where = views->find(prop);
    if (where != views->end() && where->second == view) return vtkActor::SafeDownCast(prop);
  }
  return nullptr;
}

// Colour of a pixel of a view, at a fraction of its viewport (from its bottom-left corner).
ObjectViewsRgb ObjectViewsPixelOf(CPipelineWnd* view, double fx, double fy) {
  vtkRenderWindow* window = view->GetRenderWindow();
  view->Render(true);
  const int* size = window->GetSize();
  const int px = static_cast<int>(fx * (size[0] - 1) + 0.5);
  const int py = static_cast<int>(fy * (size[1] - 1) + 0.5);
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(px, py, px, py, 0, pixels);
  if (pixels->GetNumberOfTuples() < 1) return {};
  return {pixels->GetValue(0), pixels->GetValue(1), pixels->GetValue(2)};
}

// Where a view shows red (an object coloured red over a grey image).
struct ObjectViewsRedBox {
  int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, width = 0, height = 0;
};
ObjectViewsRedBox ObjectViewsRedPixels(CPipelineWnd* view) {
  vtkRenderWindow* window = view->GetRenderWindow();
  view->Render(true);
  const int* size = window->GetSize();
  ObjectViewsRedBox box;
  box.width = size[0];
  box.height = size[1];
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
  for (int y = 0; y < size[1]; ++y)
    for (int x = 0; x < size[0]; ++x) {
      const unsigned char* c = pixels->GetPointer(3 * (y * size[0] + x));
      if (c[0] > 120 && c[1] < 60 && c[2] < 60) {
        ++box.count;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
    }
  return box;
}

// A 48 x 40 x 20 volume of 0.5 mm voxels, dark, shown by an axial and a 3D view.
class ObjectViews : public ::testing::Test {
 protected:
  explicit ObjectViews(const char* layout = kObjectViewsLayout) : m_layoutXml(layout) {}
  void SetUp() override {
    m_volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 0.5}, 2000, 1000},
                                      [](int, int, int) { return uint16_t(0); });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = pltest::OpenLayout(m_volume, m_host, m_layoutXml);
    ASSERT_NE(m_layout, nullptr);
    for (int family : {e_Measure2D, e_Measure3D, e_Resample, e_Implant, e_RootCanal})
      m_layout->SetGOFlag(family, true);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    m_axial = m_manager->FindPipelineWnd(PL_Z);
    m_view3D = m_manager->FindPipeline3D(PL_3D);
    ASSERT_NE(m_axial, nullptr);
    ASSERT_NE(m_view3D, nullptr);
  }
  void TearDown() override {
    pltest::CloseVolume(m_volume, m_layout);
  }

  const char* m_layoutXml;
  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  COffscreenViewWindow m_host{256, 128};
  std::unique_ptr<CVisuLayout> m_layout;
  CPipelineWnd* m_axial = nullptr;
  CPipeline3D* m_view3D = nullptr;
};

class ArchLayoutObjects : public ObjectViews {
 protected:
  ArchLayoutObjects() : ObjectViews(kArchLayout) {}
};

class PanoramicLayoutObjects : public ObjectViews {
 protected:
  PanoramicLayoutObjects() : ObjectViews(kObjectViewsPanoramicLayout) {}
  void SetUp() override {
    ObjectViews::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IsSameLayoutFamily(m_layout->GetLayoutType(), LYT_PANORAMIC));
    m_sagittal = dynamic_cast<CPipeline2D*>(m_manager->FindPipelineWnd(PL_X));
    ASSERT_NE(m_sagittal, nullptr);
  }
  CPipeline2D* m_sagittal = nullptr;
};

}  // namespace

TEST_F(ObjectViews, ImplantBodyCoversTheMiddleOfBothViews) {
  // A 4 mm wide, 12 mm long cylinder along z at the volume's centre (voxel units in the scene).
  vtkNew<vtkCylinderSource> cylinder;
  cylinder->SetRadius(2.0);
  cylinder->SetHeight(12.0);
  cylinder->SetResolution(24);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cylinder->GetOutputPort());
  triangles->Update();
  CImplant* implant = CreateImplantObject(e_Implant);
  ASSERT_NE(implant, nullptr);
  implant->SetColor(1.0, 0.0, 0.0);
  implant->SetSpacing(m_volume->GetSpacing().data());
  ASSERT_TRUE(implant->SetGeometry(triangles->GetOutput(), 12.0, 2.0, 2.0));
  // The model's axis (y) turned onto z, centred on voxel (23.5, 19.5, 9.5).
  const double matrix[16] = {1, 0, 0, 23.5, 0, 0, -1, 19.5, 0, 1, 0, 9.5, 0, 0, 0, 1};
  implant->SetMatrix(matrix);
  m_manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(m_manager, implant);

  const ObjectViewsRgb in3D = ObjectViewsPixelOf(m_view3D, 0.5, 0.5);
  EXPECT_GT(in3D.r, 60) << in3D.r << " " << in3D.g << " " << in3D.b;
  EXPECT_LT(in3D.g, in3D.r / 2);
  const ObjectViewsRgb corner3D = ObjectViewsPixelOf(m_view3D, 0.9, 0.9);
  EXPECT_LT(corner3D.r, 60);
  // The axial slice cuts the body: a red ring around the middle of the view, grey inside.
  const ObjectViewsRedBox box = ObjectViewsRedPixels(m_axial);
  pltest::SavePng(pltest::Grab(m_axial->GetRenderWindow()), "implant_axial");
  pltest::SavePng(pltest::Grab(m_view3D->GetRenderWindow()), "implant_3d");
  ASSERT_GT(box.count, 8);
  EXPECT_NEAR((box.x0 + box.x1) / 2.0, box.width / 2.0, 4);
  EXPECT_NEAR((box.y0 + box.y1) / 2.0, box.height / 2.0, 4);
  // (off the cut lines that cross at the middle)
  const ObjectViewsRgb inside = ObjectViewsPixelOf(m_axial, 0.5 + 5.0 / box.width, 0.5 + 5.0 / box.height);
  EXPECT_LT(inside.r - inside.g, 30);
}

namespace {
// Pixels of a view within `tolerance` of a colour (0..1 components).
int PixelsOfColour(CPipelineWnd* view, const double rgb[3], int tolerance = 40) {
  vtkRenderWindow* window = view->GetRenderWindow();
  view->Render(true);
  const int* size = window->GetSize();
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
  int count = 0;
  for (vtkIdType i = 0; i < pixels->GetNumberOfTuples(); ++i) {
    bool near = true;
    for (int c = 0; c < 3; ++c)
      near = near && std::abs(pixels->GetValue(3 * i + c) - static_cast<int>(255 * rgb[c])) <= tolerance;
    count += near;
  }
  return count;
}
}  // namespace

TEST_F(ObjectViews, PanoramicCurveAndCanalShowInTheAxialView) {
  double pano[3];
  GetPipelineTypeColor(PL_PANO, pano);
  const int before = PixelsOfColour(m_axial, pano);
  // An arch across the axial plane (voxel units).
  CVisuPointList arch;
  arch.emplace_back(6, 32, 0);
  arch.emplace_back(24, 8, 0);
  arch.emplace_back(42, 32, 0);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(m_volume, arch));
  const int with = PixelsOfColour(m_axial, pano);
  EXPECT_GT(with - before, 40);
  // Off the curve, the middle of the arch's opening stays as it was (above the view's lower
  // orientation letter, which stands in from the bottom edge).
  const ObjectViewsRgb inside = ObjectViewsPixelOf(m_axial, 0.5, 0.35);
  EXPECT_LT(std::abs(inside.r - inside.g), 30);

  // A vertical canal through the middle: its section is a small orange ring in the axial view
  // and its tube shows in the 3D view.
  CTubeObjectContainerList canals(1);
  canals.front().objectType = e_RootCanal;
  canals.front().r = 1.0;
  canals.front().g = 0.0;
  canals.front().b = 0.0;
  canals.front().radius = 1.5;
  canals.front().points = {CVisuPoint(24, 20, 1), CVisuPoint(24, 20.5, 10), CVisuPoint(24, 21, 19)};
  ASSERT_TRUE(CreateCanalFromContainer(m_volume, canals));
  const ObjectViewsRedBox ring = ObjectViewsRedPixels(m_axial);
  EXPECT_GT(ring.count, 8);
  const ObjectViewsRedBox tube = ObjectViewsRedPixels(m_view3D);
  EXPECT_GT(tube.count, 50);
}

// A canal's point shows over a 2D view only on the slice it lies in: less than one unit in front
// of or behind the shown plane.
TEST_F(ObjectViews, ACanalPointShowsOnlyOnItsSlice) {
  CTubeObjectContainerList canals(1);
  canals.front().objectType = e_RootCanal;
  canals.front().radius = 1.0;
  canals.front().points = {CVisuPoint(24, 20, 1), CVisuPoint(24, 20, 10), CVisuPoint(24, 20, 19)};
  ASSERT_TRUE(CreateCanalFromContainer(m_volume, canals));
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  GraphicObjectList objects;
  ASSERT_TRUE(lists->GetItems(e_RootCanal, objects));
  ASSERT_EQ(objects.size(), 1u);
  CGraphicObject* canal = objects.front();
  auto items = canal->GetItems();
  CGraphicItem* point = nullptr;
  for (int i = 0; items[i] && !point; ++i)
    if (items[i]->kind == kItemPoint) point = items[i];
  ASSERT_NE(point, nullptr);
  point->shown = 1;
  ASSERT_NE(ActorOfItemIn(lists, point, m_axial), nullptr);

  // Millimetres from the axial view's plane; the voxels are 0.5 mm deep.
  const int slice = m_axial->GetCurrentSlice();
  const struct {
    double millimetres;
    bool shown;
  } cases[] = {{0.0, true}, {0.999, true}, {1.0, false}, {-0.999, true}, {-1.0, false}, {3.0, false}};
  for (const auto& c : cases) {
    const double at[3] = {24, 20, slice + c.millimetres / 0.5};
    point->SetPosition(at);
    UpdateObjectActorsInView(m_manager, canal, m_axial);
    vtkActor* actor = ActorOfItemIn(lists, point, m_axial);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetVisibility() != 0, c.shown) << c.millimetres;
    EXPECT_EQ(actor->GetPickable() != 0, c.shown) << c.millimetres;
  }
  // Outside the image the point is hidden whatever its depth.
  const double outside[3] = {24 + 60, 20, static_cast<double>(slice)};
  point->SetPosition(outside);
  UpdateObjectActorsInView(m_manager, canal, m_axial);
  EXPECT_EQ(ActorOfItemIn(lists, point, m_axial)->GetVisibility(), 0);
}

// Entering edit shows a canal's handles, and hiding and showing the canal shows its points again,
// with the same rule as the views' own updates: over the axial view only the point on its slice
// (they showed every point in every 2D view until the next plane move).
TEST_F(ObjectViews, ACanalsHandlesAndShownPointsKeepToTheirSlice) {
  const int slice = m_axial->GetCurrentSlice();
  CTubeObjectContainerList canals(1);
  canals.front().objectType = e_RootCanal;
  canals.front().radius = 1.0;
  canals.front().points = {CVisuPoint(20, 20, 1), CVisuPoint(24, 20, static_cast<double>(slice)),
                           CVisuPoint(28, 20, 19)};
  ASSERT_TRUE(CreateCanalFromContainer(m_volume, canals));
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  GraphicObjectList objects;
  ASSERT_TRUE(lists->GetItems(e_RootCanal, objects));
  ASSERT_EQ(objects.size(), 1u);
  CGraphicObject* canal = objects.front();
  std::vector<CGraphicItem*> points;
  auto items = canal->GetItems();
  for (int i = 0; items[i]; ++i)
    if (items[i]->kind == kItemPoint) points.push_back(items[i]);
  ASSERT_EQ(points.size(), 3u);
  const auto shownOverAxial = [&] {
    std::vector<bool> shown;
    for (CGraphicItem* point : points) {
      vtkActor* actor = ActorOfItemIn(lists, point, m_axial);
      shown.push_back(actor && actor->GetVisibility() != 0 && actor->GetPickable() != 0);
    }
    return shown;
  };
  const std::vector<bool> onItsSlice = {false, true, false};

  ASSERT_TRUE(m_manager->SetMode(e_None));
  ASSERT_TRUE(m_manager->SetAction(e_Edit));
  EXPECT_EQ(shownOverAxial(), onItsSlice) << "entering edit";
  ViewList views;
  ASSERT_TRUE(lists->SetObjectVisibility(canal->GetId(), e_RootCanal, false, views));
  EXPECT_EQ(shownOverAxial(), std::vector<bool>(3, false)) << "hidden";
  ASSERT_TRUE(lists->SetObjectVisibility(canal->GetId(), e_RootCanal, true, views));
  EXPECT_EQ(shownOverAxial(), onItsSlice) << "shown again";
  ASSERT_TRUE(lists->SetFamilyVisibility(e_RootCanal, false, views));
  ASSERT_TRUE(lists->SetFamilyVisibility(e_RootCanal, true, views));
  EXPECT_EQ(shownOverAxial(), onItsSlice) << "the family shown again";
  lists->ShowObjectHandles(canal, true, true);
  EXPECT_EQ(shownOverAxial(), onItsSlice) << "its handles shown";
  ASSERT_TRUE(m_manager->SetAction(e_Create));
  EXPECT_EQ(shownOverAxial(), std::vector<bool>(3, false)) << "leaving edit";
}

// A 3D measure shows in the axial and 3D views of a panoramic layout, never over the panoramic
// image or the path sections.
TEST_F(ArchLayoutObjects, A3DMeasureStaysOutOfThePanoramicAndPathViews) {
  CVisuPointList arch;
  arch.emplace_back(6, 32, 10);
  arch.emplace_back(24, 8, 10);
  arch.emplace_back(42, 32, 10);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(m_volume, arch));
  CPipelineWnd* pano = m_manager->FindPipelineWnd(PL_PANO);
  CPipelineWnd* path = m_manager->FindPipelineWnd(PL_PATH);
  ASSERT_TRUE(pano && path);

  CMeasure3D* measure = CMeasure3D::New(e_Measure3D_Segment);
  ASSERT_NE(measure, nullptr);
  measure->SetSpacing(m_volume->GetSpacing().data());
  const double a[3] = {20, 10, 10}, b[3] = {28, 10, 10};
  measure->AddPoint(a);
  measure->AddPoint(b);
  CGraphicObjectsLists* lists = m_manager->GetGraphicObjectsLists();
  lists->AddMeasure3D(measure);
  AddObjectActors(m_manager, measure);
  EXPECT_TRUE(lists->IsFamilyInView(m_axial, e_Measure3D));
  EXPECT_TRUE(lists->IsFamilyInView(m_view3D, e_Measure3D));
  EXPECT_FALSE(lists->IsFamilyInView(pano, e_Measure3D));
  EXPECT_FALSE(lists->IsFamilyInView(path, e_Measure3D));
  // A point added later follows the same rule.
  const double c[3] = {28, 14, 10};
  AddItemActors(m_manager, measure->AddPoint(c));
  EXPECT_FALSE(lists->IsFamilyInView(pano, e_Measure3D));
  EXPECT_FALSE(lists->IsFamilyInView(path, e_Measure3D));
}

// A layout's panoramic curve comes with the lines of the panoramic offsets its split views show,
// drawn beside the path view's cut line of the panoramic plane.
TEST_F(ArchLayoutObjects, APanoramicCurveBringsTheSplitLinesOfThePanoramicKind) {
  auto* path = dynamic_cast<CPipeline2D*>(m_manager->FindPipelineWnd(PL_PATH));
  ASSERT_NE(path, nullptr);
  m_manager->SetSplitLineCount(PL_PANO, 3);
  EXPECT_LT(path->GetSplitLineCount(0), 2);
  CVisuPointList arch;
  arch.emplace_back(6, 32, 10);
  arch.emplace_back(24, 8, 10);
  arch.emplace_back(42, 32, 10);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(m_volume, arch));
  EXPECT_EQ(path->GetSplitLineCount(0), 3);
  // Put back with the layout's objects after the view lost them.
  path->SetSplitLines(PL_PANO, 1);
  AddGraphicObjectsToLayout(m_manager, m_layout.get(), e_Resample, false);
  EXPECT_EQ(path->GetSplitLineCount(0), 3);
}

// A panoramic curve is drawn with its object's own flag: hiding the family does not hide a
// curve made afterwards.
TEST_F(ObjectViews, APanoramicCurveShowsWhateverItsFamilysFlagSays) {
  double pano[3];
  GetPipelineTypeColor(PL_PANO, pano);
  const int before = PixelsOfColour(m_axial, pano);
  ViewList changed;
  ASSERT_TRUE(m_manager->GetGraphicObjectsLists()->SetFamilyVisibility(e_Resample, false, changed));
  CVisuPointList arch;
  arch.emplace_back(6, 32, 0);
  arch.emplace_back(24, 8, 0);
  arch.emplace_back(42, 32, 0);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(m_volume, arch));
  EXPECT_GT(PixelsOfColour(m_axial, pano) - before, 40);
}

TEST_F(ObjectViews, CutLinesOfTheViewKinds) {
  // Line 0 and line 1 of each 2D kind.
  EXPECT_EQ(GetLineOfPipelineType(PL_Z, PL_X), 0);
  EXPECT_EQ(GetLineOfPipelineType(PL_Z, PL_Y), 1);
  EXPECT_EQ(GetLineOfPipelineType(PL_Z, PL_Z), -1);
  EXPECT_EQ(GetLineOfPipelineType(PL_PATH, PL_PANO), 0);
  EXPECT_EQ(GetLineOfPipelineType(PL_O3, PL_O2), 1);
  EXPECT_EQ(GetLineOfPipelineType(PL_A, PL_B), -1);
  EXPECT_EQ(GetLineOfPipelineType(m_axial, PL_Y), 1);
  EXPECT_EQ(GetLineOfPipelineType(nullptr, PL_Y), -1);
  // The axial view shows world x and y along its axes, z across.
  for (int i = 0; i < 3; ++i) {
    const int w = MapViewAxis(m_axial, i, true);
    ASSERT_GE(w, 0);
    EXPECT_EQ(MapViewAxis(m_axial, w, false), i);
  }
  EXPECT_EQ(MapViewAxis(m_axial, 2, true), 2);
  EXPECT_EQ(GetPipelineTypeOfAxis(m_axial, 2), PL_Z);
  EXPECT_EQ(GetPipelineTypeOfAxis(m_axial, 3), 0);
  EXPECT_EQ(GetPipelineTypeOfAxis(m_view3D, 0), 0);
  EXPECT_EQ(MapViewAxis(nullptr, 0, true), -1);
}

namespace {
// The section an object's body item has in a 2D view (null when it has none there).
vtkPolyData* SectionInView(CVisuManager* manager, CGraphicItem* body, CPipelineWnd* view) {
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  if (!manager->GetGraphicObjectsLists()->GetTypeMapsOfItem(body, props, views) || !props)
    return nullptr;
  std::set<vtkProp3D*> found;
  props->Find(body, found);
  for (vtkProp3D* prop : found) {
    auto* actor = vtkActor::SafeDownCast(prop);
    if (actor && views->count(prop) && (*views)[prop] == view && actor->GetMapper())
      return vtkPolyData::SafeDownCast(actor->GetMapper()->GetInputDataObject(0, 0));
  }
  return nullptr;
}
}  // namespace

TEST_F(ObjectViews, ImplantSectionFollowsTheSliceAndIsCutOnlyWhenItMoves) {
  // A 4 mm long implant standing along z through the middle slices (voxels 5.5 to 13.5).
  const double matrix[16] = {1, 0, 0, 23.5, 0, 1, 0, 19.5, 0, 0, 1, 9.5, 0, 0, 0, 1};
  CImplant* implant = MakeCylinderImplant(2.0, 4.0, m_volume->GetSpacing().data(), matrix);
  ASSERT_NE(implant, nullptr);
  implant->SetColor(1.0, 0.0, 0.0);
  m_manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(m_manager, implant);
  auto* axial = dynamic_cast<CPipeline2D*>(m_axial);
  ASSERT_NE(axial, nullptr);

  const ObjectViewsRedBox ring = ObjectViewsRedPixels(m_axial);
  EXPECT_GT(ring.count, 8);
  vtkPolyData* section = SectionInView(m_manager, implant->GetBodyItem(), m_axial);
  ASSERT_NE(section, nullptr);
  // One closed outline of the 24-sided cylinder: a point on every side edge and on every
  // diagonal of its triangulated sides, the last point the first again.
  EXPECT_EQ(section->GetNumberOfLines(), 1);
  EXPECT_EQ(section->GetNumberOfPoints(), 48);
  vtkNew<vtkIdList> outline;
  section->GetLines()->GetCellAtId(0, outline);
  ASSERT_EQ(outline->GetNumberOfIds(), 49);
  EXPECT_EQ(outline->GetId(0), outline->GetId(48));
  // Renders without a move, even after the view updated its transform, cut nothing again.
  const vtkMTimeType cut = section->GetMTime();
  axial->UpdateTransform();
  m_axial->Render(true);
  m_axial->Render(true);
  EXPECT_EQ(section->GetMTime(), cut);

  // Below the implant the view shows no section (the slice move cut it again); back on the
  // middle slice it shows again.
  const int middle = axial->GetCurrentSlice();
  int steps = 0;
  for (; steps < 8 && axial->PreviousSlice(); ++steps) {}
  ASSERT_EQ(steps, 8);
  EXPECT_LT(ObjectViewsRedPixels(m_axial).count, ring.count - 8);
  section = SectionInView(m_manager, implant->GetBodyItem(), m_axial);
  ASSERT_NE(section, nullptr);
  EXPECT_GT(section->GetMTime(), cut);
  EXPECT_EQ(section->GetNumberOfPoints(), 0);
  for (int i = 0; i < steps; ++i) ASSERT_TRUE(axial->NextSlice());
  ASSERT_EQ(axial->GetCurrentSlice(), middle);
  const ObjectViewsRedBox back = ObjectViewsRedPixels(m_axial);
  EXPECT_EQ(back.count, ring.count);
  section = SectionInView(m_manager, implant->GetBodyItem(), m_axial);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetNumberOfPoints(), 48);
}



// The axis of an implant is drawn over a 2D view of a panoramic layout only while the view cuts
// the implant: the sagittal view shows it on the implant's slices and not beside them, where the
// view shows no section either.
TEST_F(PanoramicLayoutObjects, AnImplantsAxisShowsOnlyInTheSlicesThatCutIt) {
  const double magenta[3] = {1.0, 0.0, 1.0};
  const int background = PixelsOfColour(m_sagittal, magenta);
  pltest::SavePng(pltest::Grab(m_sagittal->GetRenderWindow()), "implant_axis_sagittal_empty");
  // 4 mm wide, 4 mm long, standing along z through the middle (voxels 23.5, 19.5, 5.5 to 13.5).
  const double matrix[16] = {1, 0, 0, 23.5, 0, 1, 0, 19.5, 0, 0, 1, 9.5, 0, 0, 0, 1};
  CImplant* implant = MakeCylinderImplant(2.0, 4.0, m_volume->GetSpacing().data(), matrix);
  ASSERT_NE(implant, nullptr);
  implant->SetColor(1.0, 0.0, 0.0);
  implant->GetAxisItem()->SetColor(magenta);
  implant->GetAxisItem()->shown = 1;
  m_manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(m_manager, implant);

  const int onImplant = PixelsOfColour(m_sagittal, magenta) - background;
  pltest::SavePng(pltest::Grab(m_sagittal->GetRenderWindow()), "implant_axis_sagittal");
  EXPECT_GT(onImplant, 10) << "the axis along the implant";
  EXPECT_GT(ObjectViewsRedPixels(m_sagittal).count, 8) << "its section";

  // Eight slices (4 mm) aside, beyond its 2 mm radius: neither section nor axis.
  int steps = 0;
  for (; steps < 8 && m_sagittal->PreviousSlice(); ++steps) {}
  ASSERT_EQ(steps, 8);
  EXPECT_EQ(m_manager->GetGraphicObjectsLists()->GetDashboard()->GetState(implant, m_sagittal), 0);
  EXPECT_EQ(PixelsOfColour(m_sagittal, magenta) - background, 0);
  pltest::SavePng(pltest::Grab(m_sagittal->GetRenderWindow()), "implant_axis_sagittal_aside");
  EXPECT_EQ(ObjectViewsRedPixels(m_sagittal).count, 0);
  for (int i = 0; i < steps; ++i) ASSERT_TRUE(m_sagittal->NextSlice());
  EXPECT_EQ(PixelsOfColour(m_sagittal, magenta) - background, onImplant);
}

// The parts that move and turn an implant are drawn over the views that offer those moves: the
// axial view of an orthogonal layout shows the implant's section alone.
TEST_F(ObjectViews, AnImportedImplantShowsNoHandlesOverAnOrthogonalLayoutsAxialView) {
  const double matrix[16] = {1, 0, 0, 23.5, 0, 1, 0, 19.5, 0, 0, 1, 9.5, 0, 0, 0, 1};
  CImplant* implant = MakeCylinderImplant(2.0, 4.0, m_volume->GetSpacing().data(), matrix);
  ASSERT_NE(implant, nullptr);
  m_manager->GetGraphicObjectsLists()->AddImplant(implant);
  m_manager->GetGraphicObjectsLists()->ShowObjectHandles(implant, true, false);
  // An imported object is a cylinder implant (row 13) or a segmentation (row 15), active.
  EXPECT_FALSE(m_manager->AddObjectActors(implant, m_layout.get())) << "row 12";
  implant->SetType(e_Implant_Cylinder);
  implant->SetActive(false);
  EXPECT_FALSE(m_manager->AddObjectActors(implant, m_layout.get())) << "inactive";
  implant->SetActive(true);
  ASSERT_TRUE(m_manager->AddObjectActors(implant, m_layout.get()));
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  ASSERT_TRUE(m_manager->GetGraphicObjectsLists()->GetTypeMapsOfItem(implant->GetBodyItem(),
                                                                     props, views));
  for (CGraphicItem* item : {implant->GetCentreItem(), implant->GetAxisItem(),
                             implant->GetAxisEndItem(0), implant->GetAxisEndItem(1)}) {
    std::set<vtkProp3D*> found;
    props->Find(item, found);
    for (vtkProp3D* prop : found) EXPECT_NE((*views)[prop], m_axial) << item->kind;
  }
  EXPECT_TRUE(m_manager->GetGraphicObjectsLists()->IsFamilyInView(m_axial, e_Implant));
}
