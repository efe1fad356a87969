// A visual context ("VolumeContext", the analysis file's volume part) holding absurd numbers:
// read into a real volume shown by an axial and a 3D view, drawn and saved again, each without a
// crash or a hang; what the views cannot show is refused or clamped.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// An axial and a 3D view side by side; in the 128 x 64 host below each takes 64 x 64.
const char kAbsurdLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// Builds one record from raw text: nothing is escaped, so attributes and points must already be
// valid XML. Each record gets id 1 and the axial view, hence records of one family share their id.
std::string AbsurdObject(const char* element, const char* type, const std::string& attributes,
                   const std::string& points) {
  std::string text = std::string("<") + element + " id=\"1\" objecttype=\"" + type +
                     "\" pipelinetype=\"PL_Z\" " + attributes + ">";
  return text + points + "</" + element + ">";
}

// Coordinates are passed as text so that "nan" or "-inf" reach the reader as written. The same
// point is repeated `count` times, so a default segment has two coinciding ends and no length.
std::string AbsurdPoints(const char* x, const char* y, const char* z, int count = 2) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string("<Point x=\"") + x + "\" y=\"" + y + "\" z=\"" + z + "\"/>";
  return text;
}

// Wraps the records in one family element, at version 1.2 whichever family it is.
std::string AbsurdFamily(const char* element, const std::string& objects) {
  return std::string("<GraphicObjects version=\"1\"><") + element + " version=\"1.2\">" + objects +
         "</" + element + "></GraphicObjects>";
}

// Each row takes a new volume through the whole path: load, open the views, read the context,
// draw, save, close. A crash or hang shows as the test not finishing; the assertions cover only
// the saved text.
TEST(ContextAbsurdValues, AreRefusedOrClampedWithoutACrashOrAHang) {
  std::string manyMeasures;
  for (int i = 0; i < 2000; ++i)
    manyMeasures += AbsurdObject("Measure", "e_Measure2D_Segment", "", AbsurdPoints("1", "2", "3"));
  // `what` names the row in a failure and `body` goes inside the root element. The indices sit at
  // both ends of a 32-bit int, and 99999999999 lies beyond, so the parsing is tried as well as the
  // range. 1e308 is still a finite double, but twice that overflows to infinity, so a value that
  // is finite when read can turn infinite in later arithmetic.
  const struct {
    const char* what;
    std::string body;
  } rows[] = {
      {"window of 1e308 and NaN", "<Lut2D active=\"1\" windowlevel=\"1e308\" windowwidth=\"nan\"/>"},
      {"negative and huge slice indices",
       "<OrthoPositions active=\"1\" x=\"2147483647\" y=\"-2147483648\" z=\"99999999999\"/>"
       "<CurvedPositions active=\"1\" oblique=\"-5\" pano=\"2147483647\"/>"},
      {"crop box of NaN and infinities",
       "<CropBox active=\"1\" enabled=\"1\" visible=\"1\" point0=\"nan\" point1=\"inf\" "
       "point2=\"-inf\" point3=\"1e308\" point4=\"-1e308\" point5=\"1e-308\"/>"},
      {"oriented planes and camera of NaN",
       "<OrientedPositions active=\"1\" rPoint0=\"nan\" mat_0_0=\"nan\" mat_1_5=\"1e308\"/>"
       "<Camera active=\"1\" pos0=\"nan\" focal1=\"1e308\" vup0=\"0\" vup1=\"0\" vup2=\"0\"/>"},
      {"measure points far away",
       AbsurdFamily("Measures", AbsurdObject("Measure", "e_Measure2D_Segment", "", AbsurdPoints("1e308", "nan", "-inf")))},
      {"canal radii of 1e308, -5 and NaN",
       AbsurdFamily("Canals", AbsurdObject("Canal", "e_RootCanal", "radius=\"1e308\"", AbsurdPoints("1", "2", "3", 3)) +
                            AbsurdObject("Canal", "e_RootCanal", "radius=\"-5\"", AbsurdPoints("1", "2", "3", 3)) +
                            AbsurdObject("Canal", "e_RootCanal", "radius=\"nan\"", AbsurdPoints("1", "2", "3", 3)))},
      {"resample of 1e308 by -1",
       AbsurdFamily("Resamples",
              AbsurdObject("Resample", "e_Resample",
                     "obliquepos=\"2147483647\" panopos=\"-1\" width=\"1e308\" height=\"-1\" "
                     "heightpos=\"nan\" obliqueangle=\"1e308\"",
                     AbsurdPoints("1", "2", "3", 3)))},
      {"implant of 1e308 by NaN",
       AbsurdFamily("Implants", AbsurdObject("Implant", "e_Implant_Cylinder",
                                 "ID=\"x\" height=\"1e308\" topradius=\"-1\" bottomradius=\"nan\" "
                                 "mat3=\"1e308\" mat15=\"nan\"",
                                 ""))},
      {"2,000 measures", AbsurdFamily("Measures", manyMeasures)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A small volume of one grey value; with 32 x 32 x 16 voxels the last valid indices are 31, 31
    // and 15, far below the huge ones in the rows.
    CVisuVolume* volume = pltest::LoadVisuVolume({32, 32, 16, {0.5, 0.5, 0.5}, 2000, 1000},
                                                 [](int, int, int) { return uint16_t(500); });
    ASSERT_NE(volume, nullptr);
    // Declared before the layout, so that on an early return the window is destroyed after the
    // layout that was opened in it.
    COffscreenViewWindow host{128, 64};
    std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, kAbsurdLayout);
    ASSERT_NE(layout, nullptr);
    // The load has to end before the context is read: first wait for the charger, then run the
    // tasks queued so far. The cast is unchecked and relies on the loader being of this class.
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    CContextVolume* context = volume->GetManager()->GetContext();
    // The result is left unchecked because refusing a document and clamping its values are both
    // acceptable. The version matters: oriented positions are ignored before 1.04, and their row
    // would then test nothing.
    context->FromXml("<VolumeContext version=\"1.1\">" + row.body + "</VolumeContext>");
    RunPendingVisuTasks(true);
    // The two lookups return different pointer types, and a braced list needs a single one, hence
    // the cast.
    for (CPipelineWnd* view : {volume->GetManager()->FindPipelineWnd(PL_Z),
                               static_cast<CPipelineWnd*>(volume->GetManager()->FindPipeline3D(PL_3D))})
      if (view) view->Render(true);
    std::string saved;
    EXPECT_TRUE(volume->SaveContext(saved));
    // Nothing that is not a number is written back.
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved.substr(0, 400);
    // The search covers the whole text, names included, so an element or attribute name containing
    // "inf" would fail it too. Only the first 400 characters are printed, which keeps the message
    // short for the 2,000 measures.
    EXPECT_EQ(saved.find("inf"), std::string::npos) << saved.substr(0, 400);
    pltest::CloseVolume(volume, layout);
  }
}

}  // namespace
