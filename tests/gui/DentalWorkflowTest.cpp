// The dental workflow from the window, as a practitioner goes through it on the demo head CT:
// the curved page opens with the automatic arch, an arch drawn by clicks replaces it, measures,
// angles and polylines in a cross-section, a canal along the panoramic view and an implant picked
// in the implant library dialog; checked by the views' pixels and by the objects lists of the
// tools column.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ModalAnswer.h"
#include "gui/dialogs/CanalDialog.h"
#include "ImplantTestSupport.h"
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
#include "appcore/params/VoruzoParamUnits.h"
#include "gui/canvas/CanvasLayoutViews.h"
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
#include "appcore/bridge/VisuConversions.h"
#include "gui/views/WndManager.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantLibraryWindows.h"
#include "implantgui/ImplantListCtrl.h"
#include "implantgui/ImplantListPanel.h"
#include "implants/ImplantDataSet.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "gui/tools/CanalItem.h"
#include "gui/tools/FunctionModes.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/advanced/PanelList.h"

namespace {

using guitest::Difference;
using guitest::LitFraction;

// The screen box (rows from the top, as captures are) of an object's geometry in a view: the
// bounds of the view's actor drawing the geometry of the object's mapper, projected by the view's
// camera.
bool ObjectBoxIn(VtkGLPanel* panel, vtkPolyDataMapper* objectMapper, wxRect& box) {
  if (!panel || !objectMapper) return false;
  vtkRendererCollection* renderers = panel->GetRenderWindow()->GetRenderers();
  renderers->InitTraversal();
  while (vtkRenderer* renderer = renderers->GetNextItem()) {
    vtkActorCollection* actors = renderer->GetActors();
    actors->InitTraversal();
    while (vtkActor* actor = actors->GetNextActor()) {
      vtkMapper* mapper = actor->GetMapper();
      if (!mapper || mapper->GetInputAlgorithm() != objectMapper->GetInputAlgorithm() || !actor->GetVisibility())
        continue;
      const double* b = actor->GetBounds();
      const int height = renderer->GetRenderWindow()->GetSize()[1];
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (int corner = 0; corner < 8; ++corner) {
        renderer->SetWorldPoint(b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)], 1.0);
        renderer->WorldToDisplay();
        const double* d = renderer->GetDisplayPoint();
        x0 = std::min(x0, d[0]);
        x1 = std::max(x1, d[0]);
        y0 = std::min(y0, height - 1 - d[1]);
        y1 = std::max(y1, height - 1 - d[1]);
      }
      box = wxRect(wxPoint(int(std::floor(x0)) - 2, int(std::floor(y0)) - 2),
                   wxPoint(int(std::ceil(x1)) + 2, int(std::ceil(y1)) + 2));
      return box.width > 0 && box.height > 0;
    }
  }
  return false;
}

// Pixels of two captures of one size that differ clearly, inside a box and outside it.
void ChangedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width,
                   const wxRect& box, int& inside, int& outside) {
  inside = outside = 0;
  if (a.size() != b.size() || width <= 0) return;
  for (size_t i = 0; i + 2 < a.size(); i += 3) {
    int change = 0;
    for (size_t c = 0; c < 3; ++c) change += std::abs(int(a[i + c]) - int(b[i + c]));
    if (change < 30) continue;
    const int pixel = int(i / 3);
    (box.Contains(pixel % width, pixel / width) ? inside : outside)++;
  }
}

class DentalWorkflow : public guitest::DemoHeadWindow {
 protected:

  // The 3D view draws an object where it is: inside the head, the bone in front of it hides most
  // of it, so what is checked is that the view has the object's geometry in its scene and that
  // its picture changed where that geometry projects, and hardly anywhere else.
  void ExpectChangeWhereDrawn(const std::vector<unsigned char>& before, vtkPolyDataMapper* objectMapper,
                              const std::string& what) {
    std::vector<unsigned char> after;
    int w = 0, h = 0;
    wxRect box;
    int inside = 0, outside = 0;
    // Both pictures are still frames: a light frame of the 3D view differs from its still frame
    // all over.
    EXPECT_TRUE(guitest::WaitUntil([&] {
      if (!ViewsRest()) return false;
      if (!ObjectBoxIn(ViewPanel(kViewKind3DPano), objectMapper, box)) return false;
      if (!Capture(kViewKind3DPano, after, w, h) || after.size() != before.size()) return false;
      ChangedPixels(before, after, w, box, inside, outside);
      return inside >= 5;
    }, 20)) << what << ": " << inside << " pixels changed in its box " << box.width << "x" << box.height;
    EXPECT_LE(outside, inside / 4) << what << ": " << outside << " pixels changed elsewhere";
  }

};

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
  // The band of the panoramic and of the cross-sections lies at the arch's level, inside the
  // volume, not at the middle of the head (the head's series begins at the upper crowns: the
  // band starts at its first slice).
  {
    auto* found = dynamic_cast<CResample*>(LibraryObject(Row(Voruzo::kGroupArch, 0)->m_id));
    ASSERT_NE(found, nullptr);
    const double slices = GetCurrentVisuVolume()->GetDimensions()[2];
    const double half = (found->GetHeight() - 1) / 2;
    EXPECT_GE(found->GetHeightPos() - half, -1e-6);
    EXPECT_LE(found->GetHeightPos() + half, slices - 1 + 1e-6);
    EXPECT_LT(found->GetHeightPos(), (slices - 1) / 2 - 10)
        << "the band stays at slice " << found->GetHeightPos() << " of " << slices;
  }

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
  // The native colour dialog reads its colour back from its own widget, which a modal hook cannot
  // fill in: the picker's own dialog hook answers it.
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
  // The drawn arch's band is centred on the axial slice it was drawn on, inside the volume.
  {
    auto* drawn = dynamic_cast<CResample*>(LibraryObject(Row(Voruzo::kGroupArch, 0)->m_id));
    ASSERT_NE(drawn, nullptr);
    CVisuVolume* volume = GetCurrentVisuVolume();
    ASSERT_NE(volume, nullptr);
    int slice = -1;
    for (CPipelineWnd* window : Canvas()->GetLayoutViews()->GetLayout()->GetViews())
      if (window->GetPipelineType() == PL_Z && window->GetSliceOffset() == 0)
        slice = window->GetSliceIndex();
    ASSERT_GE(slice, 0);
    const double slices = volume->GetDimensions()[2];
    const double half = (drawn->GetHeight() - 1) / 2;
    EXPECT_LE(drawn->GetHeight(), slices);
    EXPECT_NEAR(drawn->GetHeightPos(), std::clamp(double(slice), half, slices - 1 - half), 0.01)
        << "drawn on slice " << slice << " of " << slices;
  }

  // Step 5: a canal clicked along the panoramic view; it shows in the 3D view; its diameter
  // changes the radius of the canal (through the canal dialog).
  std::vector<unsigned char> pano3D;
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 60));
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
  ExpectChangeWhereDrawn(pano3D, canal->GetTubeMapper(), "the canal");
  {
    zdtest::ModalAnswer choose([](wxDialog& dialog) {
      auto* canalDialog = dynamic_cast<Voruzo::CanalDialog*>(&dialog);
      if (!canalDialog) return static_cast<int>(wxID_NONE);
      canalDialog->SetDiameter(4.0);
      return static_cast<int>(wxID_OK);
    });
    guitest::Click(canalRow->m_diameterButton);
  }
  EXPECT_NEAR(canal->GetRadius(), 2.0, 1e-6);
  Shot("workflow-5-canal");

  // Step 6: the implant button opens the implant library; the implant picked there is placed
  // at the cross-section and shows in the cross-section, panoramic and 3D views.
  ASSERT_TRUE(OpenCatalogue());
  wxWindow* implantButton = Panel()->GetModeButton(Voruzo::kModeImplant);
  ASSERT_NE(implantButton, nullptr);
  ASSERT_TRUE(implantButton->IsEnabled()) << "the arch is there";
  std::vector<unsigned char> section, pano, view3D;
  int ws = 0, hs = 0, wp = 0, hp = 0;
  // The 3D view's panoramic surface stands on the arch, where the implant goes, and hides most
  // of its small body: the 3D planes are put away for the comparison.
  CVisuInterface::SetPlanesVisibility(GetCurrentVisuVolume(), true, false, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 60));
  ASSERT_TRUE(Capture(kViewKindOblique, section, ws, hs));
  ASSERT_TRUE(Capture(kViewKindPanoramic, pano, wp, hp));
  ASSERT_TRUE(Capture(kViewKind3DPano, view3D, w, h));
  m_boxes.clear();
  LibraryPick pick;
  PickInLibraryWhenShown(2, pick, "workflow-6-implant-library");
  guitest::Click(implantButton);
  ASSERT_TRUE(guitest::WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60))
      << "picked: " << pick.done << ", boxes: " << (m_boxes.empty() ? std::string() : m_boxes.front());
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  EXPECT_EQ(pick.reference, "W12");
  Voruzo::ListItem* implantRow = Row(Voruzo::kGroupImplant, 0);
  ASSERT_NE(dynamic_cast<Voruzo::ImplantItem*>(implantRow), nullptr);
  auto* implant = dynamic_cast<CImplant*>(LibraryObject(implantRow->m_id));
  ASSERT_NE(implant, nullptr);
  CImplantObjectContainer placed;
  implant->ToImplantContainer(placed);
  EXPECT_NEAR(placed.height, pick.length, 1e-6);
  EXPECT_NEAR(placed.topRadius, pick.diameter / 2, 1e-6);
  EXPECT_NEAR(placed.bottomRadius, pick.apical / 2, 1e-6);
  EXPECT_NEAR(implant->GetColor()[0], 240 / 255.0, 1e-6);
  EXPECT_EQ(implantRow->m_colour->GetColour(), wxColour(240, 200, 40));
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  EXPECT_EQ(implantRow->m_typeIcon->GetToolTipText(),
            Voruzo::FormatImplantDimensions(pick.diameter, pick.apical, pick.length, true, units.GetUnit()));
  // The 2D views draw the implant's outline and axis in its colour.
  std::vector<unsigned char> sectionImplant, panoImplant;
  EXPECT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKindOblique, sectionImplant, ws, hs) &&
           guitest::CountColour(sectionImplant, 240, 200, 40) >= guitest::CountColour(section, 240, 200, 40) + 20;
  }, 20)) << guitest::CountColour(section, 240, 200, 40) << " -> " << guitest::CountColour(sectionImplant, 240, 200, 40);
  EXPECT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKindPanoramic, panoImplant, wp, hp) &&
           guitest::CountColour(panoImplant, 240, 200, 40) >= guitest::CountColour(pano, 240, 200, 40) + 20;
  }, 20)) << guitest::CountColour(pano, 240, 200, 40) << " -> " << guitest::CountColour(panoImplant, 240, 200, 40);
  // The 3D view draws the implant where it is: inside the head, the bone in front of it hides
  // most of it, so what is checked is that the view has the implant's body in its scene and that
  // the picture changed where the body projects, and nowhere else.
  ExpectChangeWhereDrawn(view3D, implant->GetBodyMapper(), "the implant");
  CVisuInterface::SetPlanesVisibility(GetCurrentVisuVolume(), true, true, true);
  Shot("workflow-6-implant");
  EXPECT_TRUE(ViewsStayDrawnUnderThePointer("workflow-7-pointer"));
}

// Notches over the panoramic view step its slice away from the arch; towards the tongue the
// offset curve would fold on itself (a swallowtail, the image a zig-zag) past a bend's centre:
// the slice stops before that, and the status bar says why.
TEST_F(DentalWorkflow, ThePanoramicSliceStopsBeforeTheCurveFoldsAndTheStatusBarSaysSo) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(Load(demo));
  m_frame->GetNotebook()->SetSelection(1);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180));
  ASSERT_TRUE(WaitLit(kViewKindPanoramic, 0.2, 30)) << Lit(kViewKindPanoramic);
  CPipelinePano* pano = GetCurrentVisuVolume()->GetPanoPipelineData();
  ASSERT_NE(pano, nullptr);
  const guitest::StatusRecorder status;
  // Backwards: the panoramic surface moves towards the tongue, inside the arch's bends.
  int last = pano->GetCurveOffset();
  for (int notch = 0; notch < 200 && !status.Saw("fold"); ++notch) {
    WheelIn(kViewKindPanoramic, 0.5, 0.5, -1);
    EXPECT_TRUE(pano->IsOffsetSimple(pano->GetCurveOffset())) << pano->GetCurveOffset();
    if (pano->GetCurveOffset() == last) break;
    last = pano->GetCurveOffset();
  }
  const int stoppedAt = pano->GetCurveOffset();
  EXPECT_GT(std::abs(stoppedAt), 3) << "a few millimetres in";
  ASSERT_TRUE(status.Saw("The panoramic slice goes no further"));
  // Stopped one step before the fold: the next step there would fold.
  EXPECT_FALSE(pano->IsOffsetSimple(stoppedAt + (stoppedAt > 0 ? 1 : -1))) << stoppedAt;
  EXPECT_TRUE(WaitLit(kViewKindPanoramic, 0.05, 30)) << Lit(kViewKindPanoramic);
  Shot("workflow-panoramic-at-its-bound");
}

}  // namespace
