// Implants and stored 3D surfaces through their exchange records and the visual context: the
// application's answers drive the restore, every saved object comes back, and the objects show
// in the 2D and 3D views of a real layout.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkCubeSource.h>
#include <vtkPolyData.h>
#include <vtkProp3D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkVolume.h>
#include <vtkLightCollection.h>
#include <cstdio>
#include <algorithm>
#include <vtkVolumeCollection.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include "OffscreenViewWindow.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuNotification.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Object3DXml.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "../pipelines/PipelineTestSupport.h"

namespace {

// The cube is centred on the origin, so a size of 6 spans -3 to 3 on each axis. With the identity
// matrix the same kind of document serves as an implant model and as a stored surface.
std::string CubeDocument(double size) {
  auto c = vtkSmartPointer<vtkCubeSource>::New();
  c->SetXLength(size);
  c->SetYLength(size);
  c->SetZLength(size);
  c->Update();
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::string text;
  WriteObject3DFromPolyData(text, identity, c->GetOutput());
  return text;
}

// The application: implant models by reference, stored 3D objects by name.
class ExchangeApplication : public CVisuInterfaceNotification {
 public:
  // Logs the calls in order; a call without a record is logged with id -1.
  void OnObjectCreation(int event, CGraphicObjectContainer* record, int status) override {
    events.push_back({event, record ? record->id : -1, status});
  }
  // An unknown reference leaves the output untouched, which is how this application says it has no
  // such model. The count comes first because operator[] would add an empty entry for the missing
  // key.
  void GetImplantModelFile(std::string* reference, double, double, double,
                           std::string* out) override {
    if (models.count(*reference)) *out = models[*reference];
  }
  // The name is taken from the store's size before the insertion, so the first surface becomes
  // "stored-0". The size of the store therefore tells how many surfaces were handed over.
  void StoreObject3D(std::string* xml, std::string* name) override {
    *name = "stored-" + std::to_string(store.size());
    store[*name] = *xml;
  }
  // As with the models, an unknown name leaves the output as it was.
  void LoadObject3D(std::string* name, std::string* xml) override {
    if (store.count(*name)) *xml = store[*name];
  }
  struct Event {
    int event, id, status;
  };
  std::vector<Event> events;
  std::map<std::string, std::string> models, store;
};

void pltest_save(CPipelineWnd* view, const char* name) {
  pltest::SavePng(pltest::Grab(view->GetRenderWindow()), name);
}

using pltest::NotificationScope;

// A 40 x 40 x 20 volume of 0.5 mm voxels.
struct ExchangeVolume : pltest::ScopedVisuVolume {
  ExchangeVolume() : ScopedVisuVolume({40, 40, 20, {0.5, 0.5, 0.5}, 1000, 2000}, 100) {}
};

// The reference doubles as the record's name, by which the application is asked for the model.
// Only x differs between records made here, so matrix[3] tells the objects apart.
CImplantObjectContainer ImplantRecord(const std::string& reference, double x) {
  CImplantObjectContainer r;
  r.objectType = e_Implant_Cylinder;
  r.name = reference;
  r.height = 10;
  r.topRadius = 2;
  r.bottomRadius = 1.5;
  r.matrix[3] = x;
  r.matrix[7] = 20;
  r.matrix[11] = 10;
  r.g = 0.5;
  return r;
}

}  // namespace

TEST(ObjectExchange, ImplantsComeBackAndUnsuppliedModelsAreKept) {
  ExchangeApplication app;
  app.models["ref-A"] = CubeDocument(4.0);
  // Locals are destroyed in reverse order: the volume goes first, then the scope, and the
  // application last, so it outlives both of them.
  NotificationScope scope(&app);
  ExchangeVolume vol;
  // The record without a model stands between two good ones, so the test also shows that a failure
  // does not stop the records after it.
  CImplantObjectContainerList records{ImplantRecord("ref-A", 10), ImplantRecord("missing", 12),
                                      ImplantRecord("ref-A", 14)};
  // An id that came with the record must be replaced by the new object's id, as checked below.
  records.front().id = 999;
  UnresolvedGraphicObjects kept;
  EXPECT_FALSE(CreateImplantFromContainer(vol.v, records, &kept));  // one model was missing
  ASSERT_EQ(kept.implants.size(), 1u);
  EXPECT_EQ(kept.implants.front().name, "missing");
  // Each record holds the id of the object made from it.
  CGraphicObjectsLists* lists = vol.v->GetManager()->GetGraphicObjectsLists();
  EXPECT_NE(records.front().id, 999);
  EXPECT_NE(lists->FindObject(records.front().id, e_Implant), nullptr);
  // Three records but two events: the record whose model was missing raises none.
  ASSERT_EQ(app.events.size(), 2u);
  EXPECT_EQ(app.events[0].event, kVisuObjectFinished);
  EXPECT_EQ(app.events[0].id, records.front().id);

  CImplantObjectContainerList out;
  ASSERT_TRUE(GetImplantContainers(vol.v, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.front().name, "ref-A");
  // The x values 10 and 14 at the front and back show that the objects are returned in the order
  // of their records.
  EXPECT_NEAR(out.front().matrix[3], 10, 1e-9);
  EXPECT_NEAR(out.back().matrix[3], 14, 1e-9);
  EXPECT_NEAR(out.front().height, 10, 1e-9);
  EXPECT_DOUBLE_EQ(out.front().g, 0.5);
  EXPECT_EQ(out.front().objectType, e_Implant_Cylinder);

  EXPECT_TRUE(CVisuInterface::DeleteAllImplants(vol.v));
  // With no implant left the call reports false and leaves the caller's list alone, so a caller
  // must check the result before using the list.
  EXPECT_FALSE(GetImplantContainers(vol.v, out));
  EXPECT_EQ(out.size(), 2u);  // untouched
}

TEST(ObjectExchange, ContextWithObjectsSurvivesSaveAndLoad) {
  ExchangeApplication app;
  app.models["ref-A"] = CubeDocument(4.0);
  NotificationScope scope(&app);
  std::string saved;
  {
    // The first volume lives only in this block. What passes to the second case is the saved text
    // and the application's store.
    ExchangeVolume vol;
    // No list for unresolved records is passed this time, so the record "gone" is dropped instead
    // of being kept for the next save.
    CImplantObjectContainerList implants{ImplantRecord("ref-A", 10), ImplantRecord("gone", 3)};
    CreateImplantFromContainer(vol.v, implants);
    const double colour[3] = {0.2, 0.9, 0.4};
    // The surface is given without a name, so saving has to hand it to the application and use the
    // name that comes back.
    ASSERT_TRUE(CreateObject3DFromXml(vol.v, CubeDocument(6.0), e_Segmentation, colour));
    EXPECT_FALSE(CreateObject3DFromXml(vol.v, "", e_Segmentation, colour));
    ASSERT_TRUE(vol.v->SaveContext(saved));
    // The unnamed surface went to the application's store once.
    EXPECT_EQ(app.store.size(), 1u);
  }
  EXPECT_NE(saved.find("<Implant id="), std::string::npos);
  EXPECT_NE(saved.find("ID=\"ref-A\""), std::string::npos);
  EXPECT_EQ(saved.find("ID=\"gone\""), std::string::npos);  // not given to this volume at all
  EXPECT_NE(saved.find("ID=\"stored-0\""), std::string::npos);

  // A second case opens the saved context: the objects come back from the application.
  ExchangeVolume vol;
  CContextVolume* context = vol.v->GetManager()->GetContext();
  context->Init(vol.v);
  // The text holds references, not surfaces: the application is asked for "ref-A" and "stored-0"
  // again while it is read.
  ASSERT_TRUE(context->FromXml(saved));
  CGraphicObjectsLists* lists = vol.v->GetManager()->GetGraphicObjectsLists();
  GraphicObjectList objects;
  ASSERT_TRUE(lists->GetItems(e_Implant, objects));
  ASSERT_EQ(objects.size(), 1u);
  double p[3];
  objects.front()->GetPosition(p);
  EXPECT_NEAR(p[0], 10, 1e-9);  // the translation is kept in scene units
  // The same list is reused; a count of one below shows that its former content is replaced, not
  // added to.
  ASSERT_TRUE(lists->GetItems(e_Segmentation, objects));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_NEAR(objects.front()->GetColor()[1], 0.9, 1e-6);
  // Saving again does not store the surface a second time.
  std::string again;
  // The restored surface already carries the name "stored-0", so it is written by that name and
  // the store stays at one entry.
  ASSERT_TRUE(vol.v->SaveContext(again));
  EXPECT_EQ(app.store.size(), 1u);
  EXPECT_NE(again.find("ID=\"stored-0\""), std::string::npos);
}

TEST(ObjectExchange, UnsuppliedObjectsOfALoadedContextAreWrittenBack) {
  ExchangeApplication app;  // no models, no stored objects
  NotificationScope scope(&app);
  ExchangeVolume vol;
  // One record in each of two families, so that deleting one family can be shown to leave the
  // other's record alone.
  const std::string doc =
      "<VolumeContext version=\"1.1\"><GraphicObjects version=\"1\"><Implants version=\"1.1\">"
      "<Implant id=\"4\" objecttype=\"e_Implant\" pipelinetype=\"PL_NONE\" ID=\"ref-Z\" "
      "height=\"8\" mat3=\"7\"/></Implants><Segmentations><Segmentation id=\"5\" "
      "objecttype=\"e_Segmentation\" pipelinetype=\"PL_NONE\" ID=\"seg-9\"/></Segmentations>"
      "</GraphicObjects></VolumeContext>";
  CContextVolume* context = vol.v->GetManager()->GetContext();
  // Reading succeeds although the application can supply neither object; the records are kept in
  // place of the objects.
  ASSERT_TRUE(context->FromXml(doc));
  std::string saved;
  ASSERT_TRUE(vol.v->SaveContext(saved));
  EXPECT_NE(saved.find("ID=\"ref-Z\""), std::string::npos);
  // The matrix cell shows that the record's values survive, not just its reference.
  EXPECT_NE(saved.find("mat3=\"7\""), std::string::npos);
  EXPECT_NE(saved.find("ID=\"seg-9\""), std::string::npos);
  // Deleting the family drops its kept records too.
  EXPECT_TRUE(CVisuInterface::DeleteAllImplants(vol.v));
  // Saving replaces the former text, so a reference found now comes from this save.
  ASSERT_TRUE(vol.v->SaveContext(saved));
  EXPECT_EQ(saved.find("ID=\"ref-Z\""), std::string::npos);
  EXPECT_NE(saved.find("ID=\"seg-9\""), std::string::npos);
}

TEST(ObjectActors, ImplantShowsInTheSliceAndThe3DView) {
  ExchangeApplication app;
  app.models["ref-A"] = CubeDocument(6.0);
  NotificationScope scope(&app);
  ExchangeVolume vol;
  const char kLayout[] =
      "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
      "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "</Group></LayoutDescription>";
  COffscreenViewWindow host{240, 120};
  std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(nullptr, kLayout, "", false));
  // The implant family is switched on before the layout is updated and before the implant is made,
  // so the views are ready to show it.
  layout->SetGOFlag(e_Implant, true);
  layout->SetVisuManager(vol.v->GetManager()->GetViewManager());
  ASSERT_TRUE(layout->Update());
  // A cube of 6 mm (12 voxels) at voxel (20, 20, 9): the axial slice 9 cuts it.
  CImplantObjectContainer r = ImplantRecord("ref-A", 20);
  r.matrix[7] = 20;
  r.matrix[11] = 9;
  r.r = 1;
  r.g = 0.5;
  r.b = 0;
  CImplantObjectContainerList records{r};
  ASSERT_TRUE(CreateImplantFromContainer(vol.v, records));
  CGraphicObjectsLists* lists = vol.v->GetManager()->GetGraphicObjectsLists();
  CGraphicObject* implant = lists->FindObject(records.front().id, e_Implant);
  ASSERT_NE(implant, nullptr);
  CPipelineWnd* axial = vol.v->GetManager()->FindPipelineWnd(PL_Z);
  CPipelineWnd* view3D = vol.v->GetManager()->FindPipelineWnd(PL_3D);
  ASSERT_TRUE(axial && view3D);
  EXPECT_TRUE(lists->IsFamilyInView(view3D, e_Implant));
  EXPECT_TRUE(lists->IsFamilyInView(axial, e_Implant));
  // The 3D view draws once the build of its image is handed over.
  static_cast<AsyncVolume3DCharger*>(vol.v->GetLoader())->Wait();
  // This has to follow the wait: run earlier, it could come before the build has finished and
  // leave the finished image pending.
  RunPendingVisuTasks(true);
  // The section is an orange square outline in the axial view: count orange pixels.
  auto redPixels = [](CPipelineWnd* view) {
    // Rendering first makes the count reflect the current state, such as a visibility changed just
    // before the call.
    view->Render(true);
    vtkRenderWindow* w = view->GetRenderWindow();
    const int* size = w->GetSize();
    vtkNew<vtkUnsignedCharArray> px;
    // The zero after the corners selects the back buffer; the array gets three components per
    // pixel, hence the steps of three below.
    w->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 0, px);
    // The implant's colour (1, 0.5, 0) comes out near (255, 127, 0), inside the three ranges
    // tested; grey image pixels have equal components and cannot pass.
    int red = 0;
    for (vtkIdType i = 0; i < px->GetNumberOfTuples(); ++i)
      red += px->GetValue(3 * i) > 180 && px->GetValue(3 * i + 1) > 70 &&
             px->GetValue(3 * i + 1) < 170 && px->GetValue(3 * i + 2) < 60;
    return red;
  };
  const int axialShown = redPixels(axial);
  EXPECT_GT(axialShown, 100);
  // In the 3D view the surface is placed in millimetres: a 6 mm cube about (10, 10, 4.5).
  PropMap* props = nullptr;
  PropViewMap* propViews = nullptr;
  // The two maps link each prop to its item and to its view. Both are needed here, because one
  // item has a separate prop in each view that shows it.
  lists->GetTypeMaps(e_Implant, props, propViews);
  vtkProp3D* body3D = nullptr;
  for (auto& entry : *propViews)
    if (entry.second == view3D && lists->FindItemOfProp(entry.first) ==
                                      static_cast<CImplant*>(implant)->GetBodyItem())
      body3D = entry.first;
  ASSERT_NE(body3D, nullptr);
  EXPECT_TRUE(body3D->GetVisibility());
  double bounds[6];
  body3D->GetBounds(bounds);
  // Voxel 20 at 0.5 mm is 10 mm, and half the cube is 3 mm, so x runs from 7 to 13. In z, voxel 9
  // is 4.5 mm and the top lies at 7.5.
  EXPECT_NEAR(bounds[0], 7.0, 1e-6);
  EXPECT_NEAR(bounds[1], 13.0, 1e-6);
  EXPECT_NEAR(bounds[5], 7.5, 1e-6);
  pltest_save(axial, "implant_axial");
  // Hidden: gone from both views.
  ViewList views;
  // Hiding keeps the props and only switches them off, so the body found above can still be asked
  // for its visibility.
  ASSERT_TRUE(lists->SetObjectVisibility(implant->GetId(), e_Implant, false, views));
  EXPECT_LT(redPixels(axial), axialShown - 100);  // the view's own orange texts stay
  EXPECT_FALSE(body3D->GetVisibility());
  // The layout was declared after the volume and is destroyed before it, so the manager has to let
  // go of it while both still exist.
  vol.v->GetManager()->RemoveLayout(layout.get());
}
