// A view kind has one colour: the cut line that stands for it in a 2D view and the plane that
// stands for it in the 3D view are drawn alike, in the straight, oriented and panoramic layouts.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>

#include <string>

#include "PlanesTestSupport.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/PlanesRepresentation3DCurved.h"
#include "visu/interaction/PlanesRepresentation3DPlanes.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

namespace {

// One parameter row of the suite. `layout` is a borrowed pointer, so the string behind it has to
// live until the tests have run; `name` ends up in the test's name.
struct ColourCase {
  const char* name;
  const char* layout;
  bool arch;  // the panoramic views need a curve
};

// Adds the 3D view to the given 2D views in the right quarter of the window, so `views` has to
// stay within x = 0 to 0.75.
std::string KindColourLayout(const char* type, const char* views) {
  return std::string("<LayoutDescription><LayoutType type=\"") + type + "\"/><Group>" + views +
         "<View type=\"PL_3D\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
         "</Group></LayoutDescription>";
}

const std::string kStraight = KindColourLayout("LYT_3DACS",
    "<View type=\"PL_X\" posX=\"0\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.25\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_Z\" posX=\"0.5\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>");
const std::string kOriented = KindColourLayout("LYT_ORIENTED",
    "<View type=\"PL_O1\" posX=\"0\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_O2\" posX=\"0.25\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_O3\" posX=\"0.5\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>");
// Only two 2D views here, 0.4 + 0.35 = 0.75 of the width, which leaves the last quarter to the 3D
// view as in the other layouts.
const std::string kPanoramic = KindColourLayout("LYT_PANORAMIC",
    "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.4\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.4\" posY=\"0\" sizeX=\"0.35\" sizeY=\"1\"/>");

class ViewKindColours : public pltest::LayoutTest,
                        public ::testing::WithParamInterface<ColourCase> {
 protected:
  ViewKindColours() : LayoutTest(800, 200) {}

  // The colour the 3D view draws the plane of `kind` in; false when it draws none.
  bool PlaneColour(CPipeline3D* view, int kind, double rgb[3]) {
    CPlanesRepresentation3D* drawn = view->GetPlanesRepresentation();
    vtkActor* actor = nullptr;
    // The concrete class of the representation tells how the planes are held: image planes for the
    // straight and oriented layouts, one axial plane plus two outlines for the panoramic one.
    if (auto* planes = dynamic_cast<CPlanesRepresentation3DImagePlanes*>(drawn)) {
      // The index counts from the first kind of the family, so PL_X and PL_O1 both give plane 0.
      // This needs each family to be numbered consecutively, with the oriented kinds above the
      // straight ones.
      const int first = kind >= PL_O1 ? PL_O1 : PL_X;
      if (CImagePlane* plane = planes->GetImagePlane(kind - first)) actor = plane->GetOutlineActor();
    } else if (auto* curved = dynamic_cast<CPlanesRepresentation3DCurved*>(drawn)) {
      if (kind == PL_Z && curved->GetAxialPlane()) actor = curved->GetAxialPlane()->GetOutlineActor();
      if (kind == PL_PATH) actor = curved->GetOutlineActor(CPlanesRepresentation3DCurved::kPath);
      if (kind == PL_PANO) actor = curved->GetOutlineActor(CPlanesRepresentation3DCurved::kPano);
    }
    // `rgb` stays unwritten here, so a caller may read it only after a true result.
    if (!actor) return false;
    actor->GetProperty()->GetColor(rgb);
    return true;
  }
};

}  // namespace

TEST_P(ViewKindColours, CutLinesAndThreeDPlanesShareTheKindsColour) {
  const ColourCase& c = GetParam();
  OpenViews(pltest::SmallVolume(), [](int x, int, int) { return uint16_t(1000 + 40 * x); },
            c.layout);
  // A fatal assertion inside a helper ends only that helper, so the test has to stop itself before
  // it uses the manager and the layout.
  ASSERT_FALSE(HasFatalFailure());
  if (c.arch) {
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    RunPendingVisuTasks(true);
  }
  CPipeline3D* view3D = m_manager->FindPipeline3D(PL_3D);
  ASSERT_NE(view3D, nullptr);
  view3D->Render(true);
  int compared = 0;
  for (CPipelineWnd* v : m_layout->GetViews()) {
    // The layout's list holds the 3D view too; the cast drops it.
    auto* view = dynamic_cast<CPipeline2D*>(v);
    if (!view) continue;
    view->Render(true);
    for (int line = 0; line < 2; ++line) {
      // The kind is that of the view the line stands for, not of the view it is drawn in.
      const int kind = GetPipelineTypeOfAxis(view, line);
      SCOPED_TRACE(std::to_string(view->GetPipelineType()) + " line " + std::to_string(line) +
                   " kind " + std::to_string(kind));
      vtkActor2D* drawn = view->GetCutLineActor(line);
      ASSERT_NE(drawn, nullptr);
      double in3D[3], table[3];
      ASSERT_TRUE(PlaneColour(view3D, kind, in3D));
      GetPipelineTypeColor(kind, table);
      const double* in2D = drawn->GetProperty()->GetColor();
      for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(in2D[i], in3D[i]) << i;
        // Comparing with the table as well catches a wrong colour that both views share, which the
        // first check would let through.
        EXPECT_DOUBLE_EQ(in2D[i], table[i]) << i;
      }
      ++compared;
    }
  }
  // Skipped views raise no failure, so the count proves that something was compared: three 2D
  // views with two lines each give 6, the panoramic layout's two give 4.
  EXPECT_GE(compared, 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ViewKindColours,
                         ::testing::Values(ColourCase{"straight", kStraight.c_str(), false},
                                           ColourCase{"oriented", kOriented.c_str(), false},
                                           ColourCase{"panoramic", kPanoramic.c_str(), true}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique, so a case name may hold no spaces.
                           return std::string(info.param.name);
                         });
