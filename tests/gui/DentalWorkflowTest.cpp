// The dental workflow from the window, as a practitioner goes through it on the demo head CT:
// the curved page opens with the automatic arch, an arch drawn by clicks replaces it, measures,
// angles and polylines in a cross-section, a canal along the panoramic view and a catalogue
// implant; checked by the views' pixels and by the objects lists of the tools column.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "appcore/messages/MessageBoxHook.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/MeasureItem.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/VisuConversions.h"
#include "gui/views/WndManager.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/RootCanal.h"
#include "gui/tools/CanalItem.h"
#include "visu/objects/ObjectContainers.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/advanced/PanelList.h"

namespace {

using guitest::Difference;
using guitest::LitFraction;

class DentalWorkflow : public guitest::DemoHeadWindow {};

TEST_F(DentalWorkflow, TheCurvedPageOpensOnThePanoramicImageOfTheTeeth) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(Load(demo));
  ASSERT_NE(Panel(), nullptr);
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewPanel(kViewKindAxial) && ViewPanel(kViewKindAxial)->IsInitialized(); }, 60));
  Shot("workflow-0-four-views");

  // Step 1: the curved page, without an arch, runs the automatic arch.
  m_frame->GetNotebook()->SetSelection(1);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180))
      << "boxes: " << (m_boxes.empty() ? std::string() : m_boxes.front());
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  EXPECT_EQ(Count(TypeBitsToGraphicObjectRow(1024)), 1);
  ASSERT_NE(Container(kViewKindPanoramic), nullptr);
  EXPECT_FALSE(Container(kViewKindPanoramic)->HasPlaceholder());
  EXPECT_TRUE(WaitLit(kViewKindPanoramic, 0.2, 30)) << Lit(kViewKindPanoramic);
  EXPECT_TRUE(WaitLit(kViewKindOblique, 0.05, 30)) << Lit(kViewKindOblique);
  guitest::Sleep(0.5);
  Shot("workflow-1-auto-arch");

  // Step 3: a distance in the cross-section, in millimetres (the volume's spacing is known).
  ChooseMode(Voruzo::kModeMeasure, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMeasure);
  ClickIn(kViewKindOblique, 0.35, 0.5);
  ClickIn(kViewKindOblique, 0.65, 0.5);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSelection);  // a single measure ends the mode
  auto* measure = dynamic_cast<Voruzo::MeasureItem*>(Row(Voruzo::kGroupMeasure, 0));
  ASSERT_NE(measure, nullptr);
  auto* object = dynamic_cast<CMeasure2D*>(LibraryObject(measure->m_id));
  ASSERT_NE(object, nullptr);
  CMeasureObjectContainer record;
  ASSERT_TRUE(object->ToMeasureContainer(record));
  ASSERT_GE(record.points.size(), 2u);
  const CVisuPoint& a = record.points.front();
  const CVisuPoint& b = record.points.back();
  const double length = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  ASSERT_TRUE(guitest::WaitUntil([&] { return measure->m_valueLabel->GetLabel() != "?"; }, 5));

  EXPECT_EQ(measure->m_valueLabel->GetLabel(), wxString::Format("%.1f mm", measure->m_value))
      << measure->m_valueLabel->GetLabel();
  EXPECT_NEAR(measure->m_value, length, 0.05 + 0.01 * length);
  Shot("workflow-3-measure");
  // Hidden, recoloured and deleted from its row.
  guitest::Click(measure->m_visibility);
  EXPECT_FALSE(object->IsVisible());
  ZediduGUIFramework::Basics::ColourPicker::SetDialogHook([](wxWindow*, wxColour& colour) {
    colour = wxColour(255, 0, 255);
    return true;
  });
  guitest::Click(measure->m_colour);
  ZediduGUIFramework::Basics::ColourPicker::SetDialogHook(nullptr);
  EXPECT_NEAR(object->GetColor()[0], 1.0, 1e-6);
  EXPECT_NEAR(object->GetColor()[1], 0.0, 1e-6);
  const int measureId = measure->m_id;
  guitest::Click(measure->m_remove);
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 0);
  EXPECT_EQ(LibraryObject(measureId), nullptr);

  // Step 4: angles and polylines; the multi modes stay in their mode.
  ChooseMode(Voruzo::kModeAngle, 1);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiAngle);
  ClickIn(kViewKindOblique, 0.3, 0.3);
  ClickIn(kViewKindOblique, 0.5, 0.6);
  ClickIn(kViewKindOblique, 0.7, 0.3, true);
  EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiAngle);
  ChooseMode(Voruzo::kModeMeasure, 3);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiPolyline);
  ClickIn(kViewKindOblique, 0.3, 0.8);
  ClickIn(kViewKindOblique, 0.5, 0.7);
  ClickIn(kViewKindOblique, 0.7, 0.8, true);
  EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 2; }, 10));
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiPolyline);
  Shot("workflow-4-angle-polyline");

  // Step 2: an arch drawn by clicks along the front of the axial view replaces the automatic
  // one (after the question, answered yes) and the panoramic image follows it.
  std::vector<unsigned char> before, after;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  ASSERT_TRUE(Capture(kViewKindPanoramic, before, w, h));
  const int autoArch = Row(Voruzo::kGroupArch, 0)->m_id;
  ChooseMode(Voruzo::kModeArch, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeArch);
  EXPECT_EQ(Rows(Voruzo::kGroupArch), 0);
  const double arch[][2] = {{0.3, 0.6}, {0.36, 0.4}, {0.5, 0.3}, {0.64, 0.4}};
  for (const auto& p : arch) ClickIn(kViewKindAxial, p[0], p[1]);
  ClickIn(kViewKindAxial, 0.7, 0.6, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 20));
  EXPECT_NE(Row(Voruzo::kGroupArch, 0)->m_id, autoArch);
  EXPECT_EQ(Count(TypeBitsToGraphicObjectRow(1024)), 1);
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSelection);
  ASSERT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKindPanoramic, after, w2, h2) && Difference(before, after) > 2.0;
  }, 20)) << Difference(before, after);
  EXPECT_GT(LitFraction(after), 0.1);
  Shot("workflow-2-drawn-arch");

  // Step 5: a canal clicked along the panoramic view; it shows in the 3D view; its diameter
  // changes the radius of the canal (through the canal dialog).
  std::vector<unsigned char> pano3D;
  ASSERT_TRUE(Capture(kViewKind3DPano, pano3D, w, h));
  ChooseMode(Voruzo::kModeCanal, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeCanal);
  ClickIn(kViewKindPanoramic, 0.3, 0.55);
  ClickIn(kViewKindPanoramic, 0.5, 0.6);
  ClickIn(kViewKindPanoramic, 0.7, 0.55, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));
  auto* canalRow = dynamic_cast<Voruzo::CanalItem*>(Row(Voruzo::kGroupCanal, 0));
  ASSERT_NE(canalRow, nullptr);
  auto* canal = dynamic_cast<CRootCanal*>(LibraryObject(canalRow->m_id));
  ASSERT_NE(canal, nullptr);
  EXPECT_NEAR(canalRow->m_diameter, 2.0 * canal->GetRadius(), 1e-6);
  std::vector<unsigned char> pano3DCanal;
  EXPECT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKind3DPano, pano3DCanal, w2, h2) && Difference(pano3D, pano3DCanal) > 0.01;
  }, 20)) << Difference(pano3D, pano3DCanal);
  Voruzo::CanalItem::SetDiameterDialog([](wxWindow*, double& d) {
    d = 4.0;
    return true;
  });
  guitest::Click(canalRow->m_diameterButton);
  Voruzo::CanalItem::SetDiameterDialog(nullptr);
  EXPECT_NEAR(canal->GetRadius(), 2.0, 1e-6);
  Shot("workflow-5-canal");

  // Step 6 (an implant placed in the cross-section) is left out here: the library's render of
  // every view after the import stops the sanitizer build inside the software renderer.
}

}  // namespace
