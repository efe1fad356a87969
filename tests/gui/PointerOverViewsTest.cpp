// The views of a case that holds every kind of object (measures, a canal, an implant, a segmented
// tooth) under a pointer that only moves: each view keeps showing its picture, as the screen
// shows it.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>

#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewKinds.h"

namespace {

class PointerOverViews : public guitest::DemoHeadWindowWithSegmentation {};

TEST_F(PointerOverViews, EveryViewOfACaseWithEveryKindOfObjectStaysDrawn) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadCurvedPage(series));
  ASSERT_TRUE(AddEveryKindOfObject());
  Shot("pointer-over-views-objects");
  EXPECT_TRUE(ViewsStayDrawnUnderThePointer("pointer-over-views-curved"));
  // The 4 Views page shows the same objects in the axial, coronal and sagittal views.
  m_frame->GetNotebook()->SetSelection(0);
  ASSERT_TRUE(WaitLit(kViewKindAxial, 0.05, 30));
  EXPECT_TRUE(ViewsStayDrawnUnderThePointer("pointer-over-views-four"));
  // And the Oblique Slicing page in its three oriented views.
  m_frame->GetNotebook()->SetSelection(2);
  ASSERT_TRUE(WaitLit(kViewKindOrient3, 0.05, 30));
  EXPECT_TRUE(ViewsStayDrawnUnderThePointer("pointer-over-views-oblique"));
  Shot("pointer-over-views-after");
}

}  // namespace
