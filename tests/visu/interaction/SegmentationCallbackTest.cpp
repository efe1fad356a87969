// A tooth segmented from a click in an axial view: only in segmentation mode, only a creation
// runs it, a click beside the image is left alone, and every run ends in one creation report.
#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkFeatureEdges.h>
#include <vtkMassProperties.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../toothseg/HeadCt.h"
#include "../../toothseg/ToothPhantom.h"
#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "processing/surface/Object3DDocument.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "toothseg/ToothObject3D.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/SegmentationCallback.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kSegmentationCallbackLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class Creations : public CVisuInterfaceNotification {
 public:
  void OnObjectCreation(int event, CGraphicObjectContainer* record, int status) override {
    if (event == 2 && record) reports.push_back({record->objectType, status});
  }
  struct Report {
    int type, status;
  };
  std::vector<Report> reports;
};

// What reaches observers below the callbacks' priority.
struct PressCounter {
  static void Count(vtkObject*, unsigned long, void* self, void*) { ++*static_cast<int*>(self); }
};

class Segmentation : public ::testing::Test {
 protected:
  void SetUp() override {
    // A bright upright cylinder (a tooth) of radius 5 voxels in the middle of a dark volume.
    m_volume = pltest::LoadVisuVolume({48, 40, 40, {0.5, 0.5, 0.5}, 1200, 2400},
                                      [](int x, int y, int z) {
                                        const double r = std::hypot(x - 24, y - 20);
                                        return uint16_t(r <= 5 && z >= 6 && z <= 33 ? 2400 : 300);
                                      });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = pltest::OpenLayout(m_volume, m_host, kSegmentationCallbackLayout);
    ASSERT_NE(m_layout, nullptr);
    m_layout->SetGOFlag(e_Segmentation, true);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    m_axial = m_manager->FindPipeline2D(PL_Z);
    ASSERT_NE(m_axial, nullptr);
    m_axial->Render(true);
    m_callback = m_manager->GetCallbacks()->Get<CSegmentationCallback>(VisuCallbackKind::Segmentation);
    ASSERT_NE(m_callback, nullptr);
    m_counter->SetCallback(&PressCounter::Count);
    m_counter->SetClientData(&m_presses);
    m_axial->GetInteractor()->AddObserver(vtkCommand::LeftButtonPressEvent, m_counter, 0.5f);
  }
  void TearDown() override {
    if (m_axial) m_axial->GetInteractor()->RemoveObserver(m_counter);
    pltest::CloseVolume(m_volume, m_layout);
  }
  void Click(int x, int y) {
    pltest::RaiseAt(m_axial->GetInteractor(), vtkCommand::LeftButtonPressEvent, x, y);
    pltest::RaiseAt(m_axial->GetInteractor(), vtkCommand::LeftButtonReleaseEvent, x, y);
  }
  // The display point of voxel (x, y) of the axial slice.
  void VoxelToDisplay(double x, double y, int out[2]) {
    vtkRenderer* r = m_axial->GetRenderer();
    double centre[3];
    ASSERT_TRUE(m_axial->GetCutLinesCenter(centre));
    // The cut lines cross at the volume's middle voxel (23, 19); half a millimetre a voxel.
    r->SetWorldPoint(centre[0] + (x - 23) * 0.5 * m_axial->GetFlipSigns()[0],
                     centre[1] + (y - 19) * 0.5 * m_axial->GetFlipSigns()[1], 0, 1);
    r->WorldToDisplay();
    double d[3];
    r->GetDisplayPoint(d);
    out[0] = static_cast<int>(std::lround(d[0]));
    out[1] = static_cast<int>(std::lround(d[1]));
  }

  Creations m_notes;
  pltest::NotificationScope m_scope{&m_notes};
  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  COffscreenViewWindow m_host{240, 240};
  std::unique_ptr<CVisuLayout> m_layout;
  CPipeline2D* m_axial = nullptr;
  CSegmentationCallback* m_callback = nullptr;
  vtkNew<vtkCallbackCommand> m_counter;
  int m_presses = 0;
};

}  // namespace

TEST_F(Segmentation, OnlyACreationClickOnTheImageSegments) {
  int tooth[2] = {0, 0};
  VoxelToDisplay(21, 21, tooth);
  // Not in segmentation mode: the click is not the callback's.
  ASSERT_TRUE(m_manager->SetMode(e_Measure2D));
  ASSERT_TRUE(m_manager->SetAction(e_Create));
  Click(tooth[0], tooth[1]);
  EXPECT_EQ(m_callback->GetRunCount(), 0);
  // Editing in segmentation mode: swallowed, nothing runs.
  ASSERT_TRUE(m_manager->SetMode(e_Segmentation));
  ASSERT_TRUE(m_manager->SetAction(e_Edit));
  const int presses = m_presses;
  Click(tooth[0], tooth[1]);
  EXPECT_EQ(m_callback->GetRunCount(), 0);
  EXPECT_EQ(m_presses, presses) << "the edit click is swallowed";
  // Creating, beside the image (the view's corner): left to the others.
  ASSERT_TRUE(m_manager->SetAction(e_Create));
  Click(1, 1);
  EXPECT_EQ(m_callback->GetRunCount(), 0);
  EXPECT_EQ(m_presses, presses + 1) << "a click beside the image goes on";
  EXPECT_TRUE(m_notes.reports.empty());

  // Creating on the tooth: one run, one report of a segmentation that finished one way or the
  // other, and a finished one leaves its object.
  Click(tooth[0], tooth[1]);
  EXPECT_EQ(m_callback->GetRunCount(), 1);
  EXPECT_EQ(m_presses, presses + 1) << "the seed click is swallowed";
  ASSERT_EQ(m_notes.reports.size(), 1u);
  EXPECT_EQ(m_notes.reports[0].type, e_Segmentation);
  EXPECT_TRUE(m_notes.reports[0].status == 0 ||
              m_notes.reports[0].status == CSegmentationCallback::kStatusFailed)
      << m_notes.reports[0].status;
}

namespace {

// How a test volume keeps its CT values: unsigned HU + 1024 with an intercept of -1024, or
// signed HU without one.
enum class SeedStorage { Unsigned, Signed };

// `hu1024(x, y, z)` (HU + 1024) as a displayed volume of that storage.
// Stored `turned`, its rows run to the patient's right and its slices step down.
template <class F>
CVisuVolume* LoadAs(SeedStorage storage, int nx, int ny, int nz, const double spacing[3], F hu1024,
                    bool turned = false) {
  pltest::VolumeShape shape{nx, ny, nz, {spacing[0], spacing[1], spacing[2]}, 1000, 3000};
  if (turned) shape.orientation[0] = -1;
  const bool isSigned = storage == SeedStorage::Signed;
  shape.bitsStored = isSigned ? 16 : 12;
  shape.isSigned = isSigned;
  shape.intercept = isSigned ? 0 : -1024;
  return pltest::LoadVisuVolume(shape, [&](int x, int y, int z) {
    const int value = hu1024(x, y, z);
    return isSigned ? static_cast<uint16_t>(static_cast<int16_t>(value - 1024))
                    : static_cast<uint16_t>(value);
  });
}

struct SurfaceSize {
  vtkIdType boundaryEdges = -1;
  double volume = 0;      // mm^3
  double extent[3] = {};  // mm
  double bounds[6] = {};  // mm from the first voxel, moved by the document's matrix
};

SurfaceSize Measure(const std::string& document) {
  SurfaceSize size;
  vtkSmartPointer<vtkPolyData> surface;
  surface.TakeReference(toothseg::ReadObject3DPolyData(document));
  if (!surface || surface->GetNumberOfPoints() == 0) return size;
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(surface);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->Update();
  size.boundaryEdges = edges->GetOutput()->GetNumberOfCells();
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputData(surface);
  vtkNew<vtkMassProperties> mass;
  mass->SetInputConnection(triangles->GetOutputPort());
  mass->Update();
  size.volume = mass->GetVolume();
  double b[6];
  surface->GetBounds(b);
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  object3d::ReadMatrix(document, matrix);
  for (int i = 0; i < 3; ++i) {
    size.extent[i] = b[2 * i + 1] - b[2 * i];
    size.bounds[2 * i] = b[2 * i] + matrix[4 * i + 3];
    size.bounds[2 * i + 1] = b[2 * i + 1] + matrix[4 * i + 3];
  }
  return size;
}

const char* StorageName(SeedStorage storage) {
  return storage == SeedStorage::Signed ? "signed HU" : "unsigned HU + 1024";
}

}  // namespace

// The first steps read the seed from an Object3D document, and signed volumes are segmented on
// their Hounsfield values: a seed in a crown gives the tooth's closed surface either way (the
// callback used to pass the bare point text, and signed samples failed the initial contour).
TEST(SegmentToothOfVolume, CrownSeedGivesTheToothsClosedSurfaceWhateverTheStorage) {
  using namespace toothphantom;
  ZDVolume jaw;
  ASSERT_TRUE(MakeJaw(jaw));
  const double spacing[3] = {kSpacing, kSpacing, kSpacing};
  for (SeedStorage storage : {SeedStorage::Unsigned, SeedStorage::Signed}) {
    SCOPED_TRACE(StorageName(storage));
    CVisuVolume* volume = LoadAs(storage, kWidth, kHeight, kDepth, spacing, [&](int x, int y, int z) {
      return reinterpret_cast<const uint16_t*>(jaw.RowAddress(y, z))[x];
    });
    ASSERT_NE(volume, nullptr);
    const double seed[3] = {kToothX[1], kToothY, 21.5};
    std::string surface;
    EXPECT_TRUE(SegmentToothOfVolume(volume, seed, surface, nullptr));
    const SurfaceSize size = Measure(surface);
    std::printf("%s: %.1f mm3 (tooth %.1f), %.1f x %.1f x %.1f mm\n", StorageName(storage),
                size.volume, ToothVolume(), size.extent[0], size.extent[1], size.extent[2]);
    EXPECT_EQ(size.boundaryEdges, 0);
    EXPECT_GT(size.volume, 0.5 * ToothVolume());
    EXPECT_LT(size.volume, 1.3 * ToothVolume());
    ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
}

// Seeds in a molar, a premolar and an incisor of the real head CT, stored both ways.
TEST(SegmentToothOfVolume, HeadCtSeedsInMolarPremolarAndIncisorGiveToothSizedSurfaces) {
  ZDVolume head;
  if (!headct::LoadHead(head))
    GTEST_SKIP() << "the example head CT is not installed (" << headct::kProject
                 << ", package invesalius-examples)";
  const struct {
    const char* tooth;
    double voxel[3];
  } seeds[] = {{"molar", {158, 180, 2}}, {"premolar", {152, 199, 2}}, {"incisor", {138, 212, 3}}};
  for (SeedStorage storage : {SeedStorage::Unsigned, SeedStorage::Signed}) {
    SCOPED_TRACE(StorageName(storage));
    CVisuVolume* volume =
        LoadAs(storage, headct::kWidth, headct::kHeight, headct::kDepth, headct::kSpacing,
               [&](int x, int y, int z) {
                 return reinterpret_cast<const uint16_t*>(head.RowAddress(y, z))[x];
               });
    ASSERT_NE(volume, nullptr);
    for (const auto& s : seeds) {
      SCOPED_TRACE(s.tooth);
      const double seed[3] = {s.voxel[0] * headct::kSpacing[0], s.voxel[1] * headct::kSpacing[1],
                              s.voxel[2] * headct::kSpacing[2]};
      std::string surface;
      EXPECT_TRUE(SegmentToothOfVolume(volume, seed, surface, nullptr));
      const SurfaceSize size = Measure(surface);
      std::printf("%s %s: %.1f mm3, %.1f x %.1f x %.1f mm\n", StorageName(storage), s.tooth,
                  size.volume, size.extent[0], size.extent[1], size.extent[2]);
      EXPECT_EQ(size.boundaryEdges, 0);
      EXPECT_GT(size.volume, 50);
      EXPECT_LT(size.volume, 2000);
      EXPECT_LT(size.extent[0], 20);
      EXPECT_LT(size.extent[1], 20);
    }
    ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
}

// The head stored upright (unsigned) and turned (signed, its rows running to the patient's right
// and its slices stepping down, as many scanners write them) gives each tooth the same surface,
// which holds the seed. Seeds lie between slices as clicks do: the segmentation used to start one
// slice lower than the nearest, and to propagate by the storage's slice order, so that the
// upright head gave a surface beside the seed and the turned one another tooth piece.
TEST(SegmentToothOfVolume, HeadCtToothIsTheSameWhicheverWayTheSeriesIsStored) {
  ZDVolume head;
  if (!headct::LoadHead(head))
    GTEST_SKIP() << "the example head CT is not installed (" << headct::kProject
                 << ", package invesalius-examples)";
  const double* s = headct::kSpacing;
  const double last[3] = {(headct::kWidth - 1) * s[0], (headct::kHeight - 1) * s[1],
                          (headct::kDepth - 1) * s[2]};
  const struct {
    const char* tooth;
    double voxel[3];
  } seeds[] = {{"molar", {158, 180, 1.98}}, {"incisor", {138, 212, 2.7}}};
  // One volume is displayed at a time: every seed on the upright head, then on the turned one.
  std::vector<std::string> surfaces[2];
  for (bool turned : {false, true}) {
    CVisuVolume* volume = LoadAs(
        turned ? SeedStorage::Signed : SeedStorage::Unsigned, headct::kWidth, headct::kHeight,
        headct::kDepth, s,
        [&](int x, int y, int z) {
          if (turned) x = headct::kWidth - 1 - x, z = headct::kDepth - 1 - z;
          return reinterpret_cast<const uint16_t*>(head.RowAddress(y, z))[x];
        },
        turned);
    ASSERT_NE(volume, nullptr);
    for (const auto& seed : seeds) {
      double point[3] = {seed.voxel[0] * s[0], seed.voxel[1] * s[1], seed.voxel[2] * s[2]};
      if (turned) point[0] = last[0] - point[0], point[2] = last[2] - point[2];
      std::string surface;
      // The same draws of the segmentation's samples for both.
      const uint32_t draws = 5;
      EXPECT_TRUE(SegmentToothOfVolume(volume, point, surface, nullptr, &draws)) << seed.tooth;
      surfaces[turned].push_back(surface);
    }
    ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
  for (size_t i = 0; i < std::size(seeds); ++i) {
    const auto& seed = seeds[i];
    SCOPED_TRACE(seed.tooth);
    const double point[3] = {seed.voxel[0] * s[0], seed.voxel[1] * s[1], seed.voxel[2] * s[2]};
    const SurfaceSize a = Measure(surfaces[0][i]), b = Measure(surfaces[1][i]);
    std::printf("%s: %.1f x %.1f x %.1f mm upright, %.1f x %.1f x %.1f mm turned\n", seed.tooth,
                a.extent[0], a.extent[1], a.extent[2], b.extent[0], b.extent[1], b.extent[2]);
    EXPECT_EQ(a.boundaryEdges, 0);
    EXPECT_EQ(b.boundaryEdges, 0);
    EXPECT_GT(a.volume, 50);
    EXPECT_NEAR(a.volume, b.volume, 0.01 * a.volume);
    // The turned surface, brought into the upright storage, covers the same voxels.
    const double back[6] = {last[0] - b.bounds[1], last[0] - b.bounds[0], b.bounds[2],
                            b.bounds[3],           last[2] - b.bounds[5], last[2] - b.bounds[4]};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.bounds[k], back[k], 0.01) << "bound " << k;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(point[axis], a.bounds[2 * axis]) << "axis " << axis;
      EXPECT_LE(point[axis], a.bounds[2 * axis + 1]) << "axis " << axis;
    }
  }
}
