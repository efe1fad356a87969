// The 3D view's cut-plane drawing: which kinds the factory makes, the defaults of the base, and
// the order in which the 3D view sets a representation up and hands it plane changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkRenderer.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PlanesRepresentation3D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Records the calls it gets; overrides only the abstract operations.
class LoggingRepresentation : public CPlanesRepresentation3D {
 public:
  explicit LoggingRepresentation(std::vector<std::string>* log) : m_log(log) {}
  void SetDisplayMode(int mode) override { Log("mode " + std::to_string(mode)); }
  bool UpdateFromCutPlanes() override {
    Log("update");
    return true;
  }
  void SetPlanePosition(int plane, int position) override {
    Log("position " + std::to_string(plane) + " " + std::to_string(position));
  }
  void SetVisibility(bool visible) override { Log(visible ? "shown" : "hidden"); }
  void UpdateColors() override { Log("colours"); }
  // Adds a single entry keyed by this object's own address, which the last check of the 3D view
  // test counts.
  void CollectPlaneIdentifiers(std::map<const void*, int>& ids) override { ids[this] = 2; }
  void SetRenderer(vtkRenderer* renderer) override {
    // Stored as well as logged, since the test compares GetRenderer() with the view's renderer.
    m_renderer = renderer;
    Log("renderer");
  }

 private:
  void Log(const std::string& s) {
    if (m_log) m_log->push_back(s);
  }
  // Not owned, and null turns logging off. A log that is given must outlive the representation.
  std::vector<std::string>* m_log;
};

// Records the input and table as well.
class FullLoggingRepresentation : public LoggingRepresentation {
 public:
  using LoggingRepresentation::LoggingRepresentation;
  // Kept in a field and not logged, so the expected logs do not mention the input or the table.
  // Returns true where the base returns false.
  bool SetInput(vtkImageData* image) override {
    input = image;
    return true;
  }
  bool SetLookupTable(vtkScalarsToColors* table) override {
    lut = table;
    return true;
  }
  vtkImageData* input = nullptr;
  vtkScalarsToColors* lut = nullptr;
};

// Installs a maker for kind 1 only, and removes it at the end so that later tests find that kind
// empty again.
struct MakerScope {
  explicit MakerScope(PlanesRepresentation3DMaker maker) {
    SetPlanesRepresentation3DMaker(1, std::move(maker));
  }
  ~MakerScope() { SetPlanesRepresentation3DMaker(1, nullptr); }
};

}  // namespace

TEST(PlanesRepresentation3D, FactoryKindsAndDefaults) {
  int made = 0;
  auto maker = [&made](CVisuManager*) {
    ++made;
    return std::make_unique<LoggingRepresentation>(nullptr);
  };
  for (int kind : {0, 3, 5, -1}) {
    EXPECT_FALSE(SetPlanesRepresentation3DMaker(kind, maker)) << kind;
    EXPECT_EQ(CreatePlanesRepresentation3D(nullptr, kind), nullptr) << kind;
  }
  // Kind 2 can take a maker, unlike the kinds above, but gives null until one is installed.
  EXPECT_EQ(CreatePlanesRepresentation3D(nullptr, 2), nullptr) << "no curved maker installed";
  for (int kind : {1, 2, 4}) {
    ASSERT_TRUE(SetPlanesRepresentation3DMaker(kind, maker));
    // The address of the counter serves only as a recognisable non-null pointer. The maker drops
    // its argument, so GetVisuManager() can return it only if the factory sets it on the finished
    // object.
    auto r = CreatePlanesRepresentation3D(reinterpret_cast<CVisuManager*>(&made), kind);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetVisuManager(), reinterpret_cast<CVisuManager*>(&made));
    EXPECT_FALSE(r->SetInput(nullptr));
    EXPECT_FALSE(r->SetLookupTable(nullptr));
    EXPECT_FALSE(r->TransformPlane(0, nullptr));
    EXPECT_TRUE(r->Initialize());
    // Removing the maker each time is what lets the last check find kind 1 empty.
    SetPlanesRepresentation3DMaker(kind, nullptr);
  }
  // One call for each accepted kind; the refused kinds never reached the maker.
  EXPECT_EQ(made, 3);
  EXPECT_EQ(CreatePlanesRepresentation3D(nullptr, 1), nullptr);
}

// The 3D view gives a new representation its image, the 2D table, the planes' visibility and
// its renderer, then the planes mode and a reset; later changes are handed over as they come.
TEST(PlanesRepresentation3D, ThreeDViewDrivesItsRepresentation) {
  std::vector<std::string> log;
  FullLoggingRepresentation* made = nullptr;
  // Must be in place before the layout is built, as the view gets its representation from this
  // maker. The log is declared earlier and so outlives both the scope and the layout.
  MakerScope scope([&](CVisuManager*) {
    auto r = std::make_unique<FullLoggingRepresentation>(&log);
    // Only observed here; ownership passes to the caller of the maker, so the pointer is valid
    // while the view keeps the representation.
    made = r.get();
    return r;
  });
  auto ramp = pltest::MakeRamp(24, 20, 16);
  CStandaloneVisu visu;
  visu.SetImage(ramp);
  COffscreenViewWindow host(128, 64);
  auto layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(
      nullptr,
      "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
      "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "<View type=\"PL_Z\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "</Group></LayoutDescription>",
      "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  CPipeline3D* view = nullptr;
  // Searched by type, so the test does not depend on the order of the views.
  for (CPipelineWnd* v : layout->GetViews())
    if (auto* v3 = dynamic_cast<CPipeline3D*>(v)) view = v3;
  ASSERT_NE(view, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(view->GetPlanesRepresentation(), made);
  EXPECT_EQ(log, (std::vector<std::string>{"shown", "renderer", "mode 1", "update"}));
  EXPECT_EQ(made->input, ramp.GetPointer());
  EXPECT_EQ(made->lut, visu.GetLut2D());
  EXPECT_EQ(made->GetRenderer(), view->GetRenderer());

  log.clear();
  // Mode 1 was already set during the setup, so this call succeeds without reaching the
  // representation. Only the change to 3 is logged.
  EXPECT_TRUE(view->SetPlanesModeIfChanged(1));
  EXPECT_TRUE(view->SetPlanesModeIfChanged(3));
  EXPECT_EQ(view->GetPlanesMode(), 3);
  view->SetPlanesVisibility(false);
  view->UpdateCutLineColors(false);
  const double point[3] = {1, 2, 3};
  view->MovePlanes(0, point, false, false);  // not moved: nothing
  view->SetPlanePosition(2, 7, true, false);
  EXPECT_FALSE(view->RotatePlane(1, 0.1, nullptr, false));
  // The comparison covers the whole log, so it also proves that the repeated mode, the unmoved
  // planes and the refused rotation left no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"mode 3", "hidden", "colours", "position 2 7"}));
  std::map<const void*, int> ids;
  view->CollectPlaneIdentifiers(ids);
  // The one entry is the representation's own, which shows that the view passes the map on to it.
  EXPECT_EQ(ids.size(), 1u);
}
