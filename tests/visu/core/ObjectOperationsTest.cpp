// What the application does to one graphic object by id through the library's entry points
// (colour, visibility, deletion, a catalogue implant brought in), and the split lines the other
// views draw where a split view's slices lie.
#include <gtest/gtest.h>

#include <vtkRenderer.h>

#include <vtkActor.h>
#include <vtkCylinderSource.h>
#include <vtkProperty.h>
#include <vtkTriangleFilter.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../pipelines/PipelineProbes.h"
#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuNotification.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Object3DXml.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// An 8 mm cylinder standing along z.
vtkSmartPointer<vtkPolyData> Cylinder() {
  vtkNew<vtkCylinderSource> cylinder;
  cylinder->SetRadius(1.5);
  cylinder->SetHeight(8.0);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cylinder->GetOutputPort());
  triangles->Update();
  return triangles->GetOutput();
}

// The application's side: a model document for the catalogue reference it knows, and the
// events it receives.
struct Application : CVisuInterfaceNotification {
  std::string knownReference = "C-4510";
  std::string model;
  std::vector<int> events;
  std::vector<std::string> implants;
  void GetImplantModelFile(std::string* reference, double, double, double,
                           std::string* out) override {
    if (reference && *reference == knownReference) *out = model;
  }
  void OnObjectCreation(int event, CGraphicObjectContainer*, int status) override {
    events.push_back(event * 10 + status);
  }
  void OnImplant(CImplantObjectContainer* record) override { implants.push_back(record->name); }
};

// A 40 x 32 x 24 volume of 0.5 mm voxels in an axial, a 3D, a sagittal and a coronal view.
class ObjectOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    m_volume = pltest::LoadVisuVolume({40, 32, 24, {0.5, 0.5, 0.5}, 1100, 500},
                                      [](int x, int, int) { return uint16_t(900 + 5 * x); });
    ASSERT_NE(m_volume, nullptr);
    m_layout = pltest::OpenLayout(m_volume, m_host, pltest::kFourViewsLayout);
    ASSERT_NE(m_layout, nullptr);
    m_manager = m_volume->GetManager();
    m_layout->SetGOFlag(e_Implant, true);
  }
  void TearDown() override { pltest::CloseVolume(m_volume, m_layout); }

  CImplant* AddImplant(const double centre[3]) {
    CImplant* implant = CreateImplantObject(e_Implant_Cylinder);
    if (!implant) return nullptr;
    implant->SetSpacing(m_volume->GetSpacing().data());
    implant->SetGeometry(Cylinder(), 8.0, 1.5, 1.5);
    const double matrix[16] = {1, 0, 0, centre[0], 0, 1, 0, centre[1],
                               0, 0, 1, centre[2], 0, 0, 0, 1};
    implant->SetMatrix(matrix);
    m_manager->GetGraphicObjectsLists()->AddImplant(implant);
    AddObjectActors(m_manager, implant);
    return implant;
  }
  // The actors showing the implant's body, in every view.
  std::vector<vtkActor*> BodyActors(CImplant* implant) {
    std::vector<vtkActor*> out;
    PropMap* props = nullptr;
    PropViewMap* views = nullptr;
    if (!m_manager->GetGraphicObjectsLists()->GetTypeMaps(e_Implant, props, views)) return out;
    auto items = implant->GetItems();
    for (int i = 0; items && items[i]; ++i) {
      if (items[i]->kind != kItemBody) continue;
      std::set<vtkProp3D*> found;
      props->Find(items[i], found);
      for (vtkProp3D* p : found)
        if (auto* a = vtkActor::SafeDownCast(p)) out.push_back(a);
    }
    return out;
  }

  COffscreenViewWindow m_host{320, 320};
  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  std::unique_ptr<CVisuLayout> m_layout;
};

}  // namespace

TEST_F(ObjectOperations, ColourVisibilityAndDeletionByIdReachTheActors) {
  const double centre[3] = {20, 16, 12};
  CImplant* implant = AddImplant(centre);
  ASSERT_NE(implant, nullptr);
  const int id = implant->GetId();
  std::vector<vtkActor*> bodies = BodyActors(implant);
  ASSERT_EQ(bodies.size(), 4u);  // the 3D surface and a section in each 2D view

  ASSERT_TRUE(CVisuInterface::SetGraphicObjectColor(m_volume, id, 0.2, 0.4, 0.6, e_Implant));
  for (vtkActor* a : bodies) EXPECT_NEAR(a->GetProperty()->GetColor()[2], 0.6, 1e-9);
  EXPECT_FALSE(CVisuInterface::SetGraphicObjectColor(m_volume, id + 50, 1, 1, 1, e_Implant));
  EXPECT_FALSE(CVisuInterface::SetGraphicObjectColor(nullptr, id, 1, 1, 1, e_Implant));

  ASSERT_TRUE(CVisuInterface::SetGraphicObjectVisibility(m_volume, id, false, e_Implant));
  for (vtkActor* a : bodies) EXPECT_FALSE(a->GetVisibility());
  // A hidden family keeps the object hidden even when the object itself is shown again.
  ASSERT_TRUE(CVisuInterface::SetGraphicObjectsVisibility(m_volume, e_Implant, false));
  EXPECT_FALSE(m_manager->GetContext()->GetFamilyFlag(e_Implant));
  ASSERT_TRUE(CVisuInterface::SetGraphicObjectVisibility(m_volume, id, true, e_Implant));
  for (vtkActor* a : bodies) EXPECT_FALSE(a->GetVisibility());
  ASSERT_TRUE(CVisuInterface::SetGraphicObjectsVisibility(m_volume, e_Implant, true));
  EXPECT_TRUE(bodies.front()->GetVisibility());

  // Deleted by id (row 0 finds it in any family): the object and its actors leave.
  EXPECT_FALSE(CVisuInterface::DeleteGraphicObject(m_volume, id + 50, 0));
  ASSERT_TRUE(CVisuInterface::DeleteGraphicObject(m_volume, id, 0));
  EXPECT_EQ(m_manager->GetGraphicObjectsLists()->FindObject(id, 0), nullptr);
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  m_manager->GetGraphicObjectsLists()->GetTypeMaps(e_Implant, props, views);
  EXPECT_TRUE(views->empty());
  // A canal radius is refused for an object that is not a canal.
  EXPECT_FALSE(CVisuInterface::SetObjectRadius(m_volume, id, 2.0, true));
}

// The manager letting a layout go takes the objects' actors off its views first.
TEST_F(ObjectOperations, ALayoutTheManagerLetsGoKeepsNoObjectActor) {
  const double centre[3] = {20, 16, 12};
  CImplant* implant = AddImplant(centre);
  ASSERT_NE(implant, nullptr);
  ASSERT_EQ(BodyActors(implant).size(), 4u);
  // The layout shows implants, so it shows this one (a cylinder implant of that family).
  EXPECT_TRUE(m_layout->GetGOFlag(implant));
  EXPECT_FALSE(m_layout->GetGOFlag(static_cast<const CGraphicObject*>(nullptr)));
  std::vector<vtkRenderer*> renderers;
  for (CPipelineWnd* view : m_layout->GetViews()) renderers.push_back(view->GetRenderer());
  const std::vector<vtkActor*> bodies = BodyActors(implant);
  ASSERT_TRUE(m_manager->RemoveLayout(m_layout.get()));
  EXPECT_TRUE(BodyActors(implant).empty());
  for (vtkRenderer* renderer : renderers)
    for (vtkActor* body : bodies) EXPECT_FALSE(renderer->HasViewProp(body));
}

TEST_F(ObjectOperations, ACatalogueImplantIsPlacedAtTheCrossingOfThePlanesAndReported) {
  Application app;
  std::string document;
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_TRUE(WriteObject3DFromPolyData(document, identity, Cylinder()));
  app.model = document;
  pltest::NotificationScope scope(&app);
  const double colour[3] = {1, 0.5, 0};

  // A reference the application has no model for: nothing is made.
  EXPECT_FALSE(CGraphicObjectSerializer::ImportImplant(m_volume, "unknown", 8, 1.5, 1.5, colour,
                                                       false));
  GraphicObjectList implants;
  m_manager->GetGraphicObjectsLists()->GetItems(e_Implant, implants);
  EXPECT_TRUE(implants.empty());
  EXPECT_TRUE(app.events.empty());

  ASSERT_TRUE(CGraphicObjectSerializer::ImportImplant(m_volume, app.knownReference, 8, 1.5, 1.5,
                                                      colour, true));
  m_manager->GetGraphicObjectsLists()->GetItems(e_Implant, implants);
  ASSERT_EQ(implants.size(), 1u);
  auto* implant = dynamic_cast<CImplant*>(implants.front());
  ASSERT_NE(implant, nullptr);
  EXPECT_EQ(implant->GetType(), e_Implant_Cylinder);
  EXPECT_DOUBLE_EQ(implant->GetColor()[1], 0.5);
  // Without a panoramic curve it stands where the three ortho planes cross.
  double p[3];
  implant->GetPosition(p);
  const int slices[3] = {m_manager->FindPipeline2D(PL_X)->GetCurrentSlice(),
                         m_manager->FindPipeline2D(PL_Y)->GetCurrentSlice(),
                         m_manager->FindPipeline2D(PL_Z)->GetCurrentSlice()};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], slices[i], 1e-9) << i;
  EXPECT_EQ(m_manager->GetContext()->GetObjectName(implant->GetId()), app.knownReference);
  EXPECT_EQ(app.events, (std::vector<int>{kVisuObjectFinished * 10}));
  EXPECT_EQ(app.implants, (std::vector<std::string>{app.knownReference}));
  EXPECT_EQ(BodyActors(implant).size(), 4u);
}

TEST_F(ObjectOperations, SplitViewsAreMarkedInTheOtherViewsAtTheirSpacing) {
  CVisuViewInfo* sagittal = m_layout->GetViewInfo(PL_X);
  ASSERT_NE(sagittal, nullptr);
  CPipeline2D* axial = m_manager->FindPipeline2D(PL_Z);
  // In the axial view cut line 0 shows the sagittal plane.
  ASSERT_TRUE(m_layout->SplitView(sagittal, LYT_FMT_1x5, false));
  EXPECT_EQ(axial->GetSplitLineCount(0), 5);
  // The coronal kind is not split: one slice, no lines beside its cut line.
  EXPECT_LT(axial->GetSplitLineCount(1), 2);
  double e1[3], e2[3];
  EXPECT_FALSE(Pipeline2DProbe::SplitLineEnds(axial, 1, 0, e1, e2));

  // Two lines on each side of the cut line, parallel to it, one slice (0.5 mm) apart.
  auto offsets = [&]() {
    std::vector<double> out;
    double c1[3], c2[3];
    axial->GetCutLineEnds(0, c1, c2);
    const double dx = c2[0] - c1[0], dy = c2[1] - c1[1];
    const double length = std::hypot(dx, dy);
    for (int k = 0;; ++k) {
      double p1[3], p2[3];
      if (!Pipeline2DProbe::SplitLineEnds(axial, 0, k, p1, p2)) break;
      // Signed distance of both ends from the cut line: equal when parallel.
      const double d1 = ((p1[0] - c1[0]) * dy - (p1[1] - c1[1]) * dx) / length;
      const double d2 = ((p2[0] - c1[0]) * dy - (p2[1] - c1[1]) * dx) / length;
      EXPECT_NEAR(d1, d2, 1e-6);
      out.push_back(d1);
    }
    return out;
  };
  const double ppu = axial->GetPixelsPerUnit();
  ASSERT_GT(ppu, 0);
  std::vector<double> at = offsets();
  ASSERT_EQ(at.size(), 4u);
  for (size_t k = 0; k < at.size(); ++k)
    EXPECT_NEAR(std::fabs(at[k]), (k == 1 || k == 2 ? 1 : 2) * 0.5 * ppu, 1e-6) << k;

  // Three slices apart: the lines follow.
  ASSERT_TRUE(m_layout->SetSplitSpacing(m_layout->GetViewInfo(PL_X), 3, false));
  at = offsets();
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(std::fabs(at[0]), 2 * 3 * 0.5 * ppu, 1e-6);

  // Back to one sagittal view: the lines go.
  ASSERT_TRUE(m_layout->SplitView(m_layout->GetViewInfo(PL_X), LYT_FMT_1x1, false));
  EXPECT_LT(axial->GetSplitLineCount(0), 2);
}
