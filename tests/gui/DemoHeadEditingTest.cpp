// What the views do while a practitioner edits on the demo head, checked on the screen: the views
// redraw at once after a split, a change of unit and a slab (a measure stays drawn, the slice
// positions change their unit), the layout's screen shot holds what the screen shows, the
// panoramic curve's section segment follows its arrows and the curve, a placed implant follows
// the pointer from a few pixels around its handle and is taken before a distance drawn under its
// handles, a canal's row and handles are those of the canal only and a canal drawn along the
// panoramic view is drawn there whole, and the Oblique Slicing page's views write the patient's
// directions.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/uiaction.h>

#include <vtkImageData.h>
#include <vtkProp3D.h>
#include <vtkRenderWindow.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "VisuProbe.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/ImageGallery.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/StatusBar.h"
#include "gui/tools/CanalItem.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolExport.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantListPanel.h"
#include "implantgui/ImplantRenderPanel.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/VisuTypes.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/ToggleButton.h"

namespace {

using guitest::ChooseFromList;
using guitest::CountColour;
using guitest::OfHue;
using guitest::WaitUntil;

// Columns of a region of an RGB picture (rows from the top) in which at least `least` pixels
// pass the test: where a vertical line or dashed line is drawn.
std::vector<int> ColumnsOf(const unsigned char* rgb, int width, const wxRect& region, int least,
                           const std::function<bool(const unsigned char*)>& test) {
  std::vector<int> columns;
  for (int x = region.x; x < region.GetRight(); ++x) {
    int count = 0;
    for (int y = region.y; y < region.GetBottom(); ++y)
      if (test(rgb + (static_cast<size_t>(y) * width + x) * 3)) ++count;
    if (count >= least) columns.push_back(x);
  }
  return columns;
}

class DemoHeadEditing : public guitest::DemoHeadWindow {
 protected:
  // The view of a kind that the page's layout draws whole (a split's first member when split).
  CPipeline2D* View2D(int kind) {
    const int type = GetViewKindPipeline(kind);
    for (CPipelineWnd* window : Canvas()->GetLayoutViews()->GetLayout()->GetViews())
      if (window->GetPipelineType() == type && window->GetSliceOffset() == 0 && window->GetFrameState() != 1)
        return dynamic_cast<CPipeline2D*>(window);
    return nullptr;
  }
  // The slice position written in a view's upper left corner.
  std::string SliceText(int kind) {
    CPipeline2D* view = View2D(kind);
    return view && view->GetAnnotations() ? view->GetAnnotations()->GetCornerText(2) : std::string();
  }
  // Pixels of a view in a colour.
  int ColourIn(int kind, int r, int g, int b) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    return Capture(kind, rgb, w, h) ? CountColour(rgb, r, g, b) : -1;
  }
  // Presses at a panel's pixel, moves by the steps (each checked by `step` when given) and
  // releases.
  void DragPanel(int kind, const wxPoint& from, const std::vector<wxPoint>& steps,
                 const std::function<void(size_t)>& step = nullptr) {
    VtkGLPanel* panel = ViewPanel(kind);
    ASSERT_NE(panel, nullptr);
    wxUIActionSimulator sim;
    sim.MouseMove(panel->ClientToScreen(from));
    guitest::Sleep(0.2);
    sim.MouseDown();
    guitest::Sleep(0.1);
    for (size_t i = 0; i < steps.size(); ++i) {
      sim.MouseMove(panel->ClientToScreen(steps[i]));
      guitest::Sleep(0.1);
      if (step) step(i);
    }
    sim.MouseUp();
    guitest::Sleep(0.4);
  }
  // On the curved page, a canal of three points clicked down along the panoramic view, the last
  // twice; null when it was not made.
  CRootCanal* DrawCanalAlongThePanoramic() {
    if (!LoadCurvedPage(guitest::DemoHeadSeries())) return nullptr;
    ChooseMode(Voruzo::kModeCanal, 0);
    ClickIn(kViewKindPanoramic, 0.3, 0.45);
    ClickIn(kViewKindPanoramic, 0.5, 0.6);
    ClickIn(kViewKindPanoramic, 0.7, 0.75, true);
    if (!WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20)) return nullptr;
    auto* canal = dynamic_cast<CRootCanal*>(LibraryObject(Row(Voruzo::kGroupCanal, 0)->m_id));
    return canal && canal->GetSpline()->GetControlPointCount() == 3 ? canal : nullptr;
  }
  std::string StatusText() {
    auto* bar = dynamic_cast<Voruzo::StatusBar*>(m_frame->GetStatusBar());
    return bar ? std::string(bar->GetStatusText(Voruzo::StatusBar::kTextField).utf8_str()) : std::string();
  }
};

}  // namespace

// The 4 Views page: a distance and an angle on the coronal view stay drawn while the axial view
// is split 3 x 3 and then 5 x 5; after the unit is switched to inches in the preferences every
// view writes its slice position in inches at once, and the start dialog the voxel size; with a
// five-slice coronal slab, the export panel's screen shot shows the sagittal view as the screen
// does, the slab's borders where the screen has them.
TEST_F(DemoHeadEditing, FourViewsRedrawAtOnceAndTheScreenShotIsWhatTheScreenShows) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  ASSERT_NE(Panel(), nullptr);

  // A distance and an angle on the coronal view, in the measures' green.
  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindCoronal, 0.35, 0.35);
  ClickIn(kViewKindCoronal, 0.65, 0.35);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  ChooseMode(Voruzo::kModeAngle, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeAngle);
  ClickIn(kViewKindCoronal, 0.35, 0.6);
  ClickIn(kViewKindCoronal, 0.5, 0.75);
  ClickIn(kViewKindCoronal, 0.65, 0.6);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 2; }, 10));
  ASSERT_TRUE(WaitUntil([this] { return ColourIn(kViewKindCoronal, 0, 255, 0) > 150; }, 10))
      << ColourIn(kViewKindCoronal, 0, 255, 0);
  const int drawn = ColourIn(kViewKindCoronal, 0, 255, 0);
  Shot("editing-0-coronal-measures");

  VoruzoViewContainer* axial = Container(kViewKindAxial);
  ASSERT_NE(axial, nullptr);
  for (const auto& split : {std::pair<int, const char*>{1, "3x3"}, {2, "5x5"}}) {
    ASSERT_TRUE(ChooseFromList(axial->GetSplitList(), split.first)) << split.second;
    EXPECT_TRUE(WaitUntil([&] { return ColourIn(kViewKindCoronal, 0, 255, 0) >= drawn * 3 / 4; }, 3))
        << "axial split " << split.second << ": " << ColourIn(kViewKindCoronal, 0, 255, 0) << " of "
        << drawn << " measure pixels left in the coronal view";
    Shot(std::string("editing-1-axial-") + split.second);
  }
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 2);
  // A larger split spacing from the toolbar: the twenty-five axial views show slices that far
  // apart, the layout keeps it, the toolbar shows it, and the coronal view keeps its measures.
  const std::vector<int>& spacings = axial->GetSpacingValues();
  const auto wider = std::find_if(spacings.begin(), spacings.end(), [](int v) { return v >= 2; });
  ASSERT_NE(wider, spacings.end());
  ASSERT_TRUE(ChooseFromList(axial->GetSpacingList(), static_cast<int>(wider - spacings.begin())));
  const int axialType = GetViewKindPipeline(kViewKindAxial);
  std::vector<int> slices;
  EXPECT_TRUE(WaitUntil([&] {
    slices.clear();
    for (const visuprobe::ViewSample& v : visuprobe::SampleViews(
             axialType, [](vtkRenderWindow*, std::vector<unsigned char>&, int&, int&) { return false; }))
      if (!v.splitSource) slices.push_back(v.slice);
    if (slices.size() != 25) return false;
    for (size_t k = 1; k < slices.size(); ++k)
      if (slices[k] != slices[k - 1] + *wider) return false;
    return true;
  }, 3)) << slices.size() << " views, first two at " << (slices.size() > 1 ? slices[0] : -1) << " and "
         << (slices.size() > 1 ? slices[1] : -1) << " for a spacing of " << *wider;
  EXPECT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetStep(axialType), *wider);
  EXPECT_EQ(axial->GetSplitSpacing(), *wider);
  EXPECT_GE(ColourIn(kViewKindCoronal, 0, 255, 0), drawn * 3 / 4);
  Shot("editing-1-axial-5x5-spaced");
  ASSERT_TRUE(ChooseFromList(axial->GetSplitList(), 0));

  // Inches, chosen in the preferences.
  for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal})
    ASSERT_TRUE(wxString::FromUTF8(SliceText(kind)).EndsWith(" mm")) << SliceText(kind);
  std::vector<unsigned char> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindCoronal, before, w, h));
  ASSERT_TRUE(guitest::WithPreferences(m_frame, [](Voruzo::SettingsDialog* dialog) {
    guitest::ChooseInches(dialog);
    guitest::Click(dialog->FindWindow(wxID_OK));
  }));
  for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal})
    EXPECT_TRUE(WaitUntil([&] { return wxString::FromUTF8(SliceText(kind)).EndsWith(" in"); }, 2))
        << GetViewKindKeyword(kind) << ": " << SliceText(kind);
  // The coronal view's corner shows it (its picture changed in its upper left corner).
  ASSERT_TRUE(Capture(kViewKindCoronal, after, w, h));
  int changed = 0;
  for (int y = 0; y < std::min(h, 30); ++y)
    for (int x = 0; x < std::min(w, 150); ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 3;
      if (std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) > 60) ++changed;
    }
  EXPECT_GT(changed, 10) << "the slice position's text in the coronal view";
  Shot("editing-2-inches");
  // The start dialog writes the voxel size of the volume it checks in the unit too.
  {
    auto dialog = std::make_unique<Voruzo::PatientDialog>(m_frame);
    dialog->Initialize(wxFileName(), wxFileName());
    dialog->Show();
    ASSERT_TRUE(WaitUntil([&] { return dialog->IsShownOnScreen(); }, 10));
    dialog->SelectPath(wxString::FromUTF8(demo));
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    ASSERT_TRUE(ok && WaitUntil([ok] { return ok->IsEnabled(); }, 10));
    guitest::Click(ok);
    ASSERT_TRUE(WaitUntil([&] { return dialog->GetState() == Voruzo::PatientDialog::Analyses; }, 20));
    const wxString voxel = dialog->GetPatientInformation().texts[MedicalObjectInfo::kVoxelSize];
    EXPECT_TRUE(voxel.Contains("mil") && !voxel.Contains(wxString::FromUTF8("\xC2\xB5m"))) << voxel;
    guitest::SaveScreenshot(dialog.get(), "editing-3-start-dialog-inches");
    dialog->Hide();
  }
  // Back to millimetres for what follows in this program.
  ZenaraDental::VoruzoParamUnits millimetres;
  millimetres.Load(wxString());
  millimetres.SetUnit(0);
  millimetres.Save(wxString());
  SetCurrentLengthUnit(0);

  // A five-slice coronal slab: the sagittal view draws its borders in the coronal colour.
  VoruzoViewContainer* coronal = Container(kViewKindCoronal);
  ASSERT_NE(coronal, nullptr);
  const std::vector<int>& thicknesses = coronal->GetThicknessValues();
  const auto five = std::find(thicknesses.begin(), thicknesses.end(), 5);
  ASSERT_NE(five, thicknesses.end());
  ASSERT_TRUE(ChooseFromList(coronal->GetSlabList(), static_cast<int>(five - thicknesses.begin())));
  guitest::Sleep(0.5);
  const wxColour line = ZenaraDental::VoruzoParamColors().Get(ZenaraDental::VoruzoParamColors::Coronal);
  const auto isSlabLine = [&](const unsigned char* p) { return OfHue(p, line); };
  VtkGLPanel* sagittal = ViewPanel(kViewKindSagittal);
  const wxRect sagittalRect = sagittal->GetScreenRect();
  const int grab[4] = {sagittalRect.x, sagittalRect.y, sagittalRect.width, sagittalRect.height};
  const std::string screen = guitest::GrabScreen(grab, "editing-4-sagittal-screen");
  ASSERT_EQ(screen.size(), static_cast<size_t>(grab[2]) * grab[3] * 3);
  const auto* screenRgb = reinterpret_cast<const unsigned char*>(screen.data());
  // Between the corner texts, away from the edges' letters.
  const wxRect inside(30, 40, grab[2] - 60, grab[3] - 80);
  const std::vector<int> onScreen = ColumnsOf(screenRgb, grab[2], inside, inside.height / 5, isSlabLine);
  ASSERT_GE(onScreen.size(), 2u) << "the slab's borders in the sagittal view";

  // The export panel's camera.
  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(exportPanel, nullptr);
  const auto& register_ = VoruzoCore::SnapshotManager::GetInstance()->GetSnapshots();
  const auto known = register_;
  guitest::Click(exportPanel->GetScreenShotButton());
  ASSERT_TRUE(WaitUntil([&] { return register_.size() == known.size() + 1; }, 30));
  wxString file;
  for (const auto& entry : register_)
    if (!known.count(entry.first)) file = entry.first;
  wxImage shot;
  ASSERT_TRUE(shot.LoadFile(file)) << file;
  ASSERT_EQ(shot.GetWidth(), 800);
  ASSERT_EQ(shot.GetHeight(), 600);
  // The views keep their places among the layout's views in the picture, each view's picture
  // scaled alike in both directions and centred in its place.
  wxRect all;
  for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D})
    all = all.IsEmpty() ? ViewPanel(kind)->GetScreenRect() : all.Union(ViewPanel(kind)->GetScreenRect());
  const double placeX = (sagittalRect.x - all.x) * 800.0 / all.width;
  const double placeY = (sagittalRect.y - all.y) * 600.0 / all.height;
  const double placeW = sagittalRect.width * 800.0 / all.width, placeH = sagittalRect.height * 600.0 / all.height;
  const double scale = std::min(placeW / sagittalRect.width, placeH / sagittalRect.height);
  const double left = placeX + (placeW - sagittalRect.width * scale) / 2;
  const double top = placeY + (placeH - sagittalRect.height * scale) / 2;
  const wxRect shotInside(static_cast<int>(left + inside.x * scale), static_cast<int>(top + inside.y * scale),
                          static_cast<int>(inside.width * scale), static_cast<int>(inside.height * scale));
  const std::vector<int> inShot =
      ColumnsOf(shot.GetData(), 800, shotInside, shotInside.height / 5, isSlabLine);
  // Every line of the screen is in the shot where the screen has it, and no other.
  for (int x : onScreen) {
    const double expected = left + x * scale;
    EXPECT_TRUE(std::any_of(inShot.begin(), inShot.end(), [&](int c) { return std::fabs(c - expected) <= 3; }))
        << "screen column " << x << " is not at " << expected << " in " << file;
  }
  for (int c : inShot)
    EXPECT_TRUE(std::any_of(onScreen.begin(), onScreen.end(), [&](int x) { return std::fabs(left + x * scale - c) <= 3; }))
        << "the shot has a line at " << c << " that the screen has not";
  // The picture itself is the screen's, scaled.
  double difference = 0;
  int samples = 0;
  for (int y = inside.y; y < inside.GetBottom(); y += 3)
    for (int x = inside.x; x < inside.GetRight(); x += 3) {
      const int sx = static_cast<int>(left + (x + 0.5) * scale), sy = static_cast<int>(top + (y + 0.5) * scale);
      const unsigned char* a = screenRgb + (static_cast<size_t>(y) * grab[2] + x) * 3;
      for (int c = 0; c < 3; ++c) difference += std::abs(a[c] - shot.GetData()[(static_cast<size_t>(sy) * 800 + sx) * 3 + c]);
      samples += 3;
    }
  EXPECT_LT(difference / samples, 12.0) << "the sagittal view in " << file;
  shot.SaveFile(wxString(ZD_SCREENSHOT_DIR) + "/editing-5-layout-shot.png", wxBITMAP_TYPE_PNG);
  EXPECT_TRUE(VoruzoCore::SnapshotManager::GetInstance()->Remove(wxFileName(file), false));
}

// The curved page on the demo head: the section segment's arrow dragged in the axial view widens
// the cross-sections to where the pointer is, the curve dragged carries the segment along; an
// implant placed from the library (the status bar says how to move it) is dragged by a press a
// few pixels beside its centre handle and follows the pointer one to one from the first move; a
// canal drawn in the cross-section has the row its kind has, and its point handles drawn whole.
TEST_F(DemoHeadEditing, TheSectionTheImplantAndTheCanalFollowThePointer) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  m_frame->GetNotebook()->SetSelection(1);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180));
  auto* arch = dynamic_cast<CResample*>(LibraryObject(Row(Voruzo::kGroupArch, 0)->m_id));
  ASSERT_NE(arch, nullptr);
  CSegmentWidget* segment = arch->GetSegmentWidget();
  ASSERT_NE(segment, nullptr);
  guitest::Sleep(0.5);
  Shot("editing-6-curved");

  // The arrow at the segment's second end dragged 12 pixels further out.
  double a[3], b[3];
  segment->GetEndPoint(0, a);
  segment->GetEndPoint(1, b);
  const double widthBefore = arch->GetWidth();
  wxPoint from, end0;
  ASSERT_TRUE(ItemOnScreen(kViewKindAxial, arch->GetSegmentArrowsItem(), from, b));
  ASSERT_TRUE(ItemOnScreen(kViewKindAxial, arch->GetSegmentArrowsItem(), end0, a));
  const double dx = from.x - end0.x, dy = from.y - end0.y, length = std::hypot(dx, dy);
  ASSERT_GT(length, 4.0);
  const wxPoint to(from.x + static_cast<int>(std::lround(12 * dx / length)),
                   from.y + static_cast<int>(std::lround(12 * dy / length)));
  std::vector<wxPoint> steps;
  for (int i = 1; i <= 4; ++i) steps.push_back(from + (to - from) * i / 4);
  DragPanel(kViewKindAxial, from, steps);
  segment->GetEndPoint(0, a);
  segment->GetEndPoint(1, b);
  const double widthAfter = std::hypot(b[0] - a[0], b[1] - a[1]);
  EXPECT_GT(widthAfter, widthBefore + 2) << "the cross-sections widened";
  EXPECT_NEAR(arch->GetWidth(), widthAfter, 0.01);
  wxPoint reached;
  ASSERT_TRUE(ItemOnScreen(kViewKindAxial, arch->GetSegmentArrowsItem(), reached, b));
  EXPECT_LE(std::hypot(reached.x - to.x, reached.y - to.y), 3.0) << "the arrow is under the pointer";
  CPipeline2D* section = View2D(kViewKindOblique);
  ASSERT_TRUE(section && section->GetInput());
  EXPECT_NEAR(section->GetInput()->GetDimensions()[0], widthAfter, 1.5) << "the cross-section's columns";
  Shot("editing-7-section-widened");

  // The curve dragged by its point farthest from its control points and the segment carries
  // the segment.
  CSpline* spline = arch->GetSpline();
  vtkPolyData* curve = spline->GetLinePolyData();
  ASSERT_TRUE(curve && curve->GetNumberOfPoints() > 10);
  std::vector<wxPoint> avoid;
  for (int i = 0; i < spline->GetControlPointCount(); ++i) {
    wxPoint p;
    if (ItemOnScreen(kViewKindAxial, spline->GetControlItem(i), p)) avoid.push_back(p);
  }
  avoid.push_back(from);
  avoid.push_back(end0);
  wxPoint grip;
  double farthest = 0;
  for (vtkIdType k = 0; k < curve->GetNumberOfPoints(); ++k) {
    double onCurve[3];
    curve->GetPoint(k, onCurve);
    wxPoint p;
    if (!ItemOnScreen(kViewKindAxial, spline->GetLineItem(), p, onCurve)) continue;
    double nearest = 1e9;
    for (const wxPoint& q : avoid) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
    if (nearest > farthest) {
      farthest = nearest;
      grip = p;
    }
  }
  ASSERT_GT(farthest, 15.0) << "a stretch of the curve away from its handles";
  double first[3], a0[3], b0[3];
  for (int i = 0; i < 3; ++i) first[i] = spline->GetControlPoint(0)[i];
  segment->GetEndPoint(0, a0);
  segment->GetEndPoint(1, b0);
  DragPanel(kViewKindAxial, grip, {grip + wxPoint(4, 3), grip + wxPoint(8, 6), grip + wxPoint(12, 9)});
  const double moved[3] = {spline->GetControlPoint(0)[0] - first[0], spline->GetControlPoint(0)[1] - first[1], 0};
  EXPECT_GT(std::hypot(moved[0], moved[1]), 2.0) << "the curve moved";
  segment->GetEndPoint(0, a);
  segment->GetEndPoint(1, b);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(a[i] - a0[i], moved[i], 1e-3) << i;
    EXPECT_NEAR(b[i] - b0[i], moved[i], 1e-3) << i;
  }
  Shot("editing-8-curve-moved");

  // An implant from the library, at the centre of the cross-section.
  ASSERT_TRUE(OpenCatalogue());
  LibraryPick pick;
  PickInLibraryWhenShown(1, pick, "editing-9-implant-library");
  const guitest::StatusRecorder status;
  guitest::Click(Panel()->GetModeButton(Voruzo::kModeImplant));
  ASSERT_TRUE(WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60));
  // Told through the status bar, which the 3D view's still frame may have set to "Ready" since.
  EXPECT_TRUE(WaitUntil([&] { return status.Saw("drag its centre"); }, 5)) << StatusText();
  auto* implant = dynamic_cast<CImplant*>(LibraryObject(Row(Voruzo::kGroupImplant, 0)->m_id));
  ASSERT_NE(implant, nullptr);
  guitest::Sleep(0.5);
  wxPoint centre;
  wxRect handle;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), centre, nullptr, &handle));
  // Drawn whole, the size it has, not edge-on.
  EXPECT_GE(handle.height, 3) << "the centre handle is " << handle.width << " x " << handle.height;
  EXPECT_GE(handle.width, 3) << "the centre handle is " << handle.width << " x " << handle.height;
  Shot("editing-10-implant-placed");
  // Pressed 3 pixels beside its rim, dragged 70 pixels in steps of 10: from the first step on,
  // the handle is where the pointer took it.
  const wxPoint press(centre.x, centre.y + handle.height / 2 + 3);
  std::vector<wxPoint> path;
  for (int i = 1; i <= 7; ++i) path.push_back(press + wxPoint(10 * i, 0));
  std::vector<int> followed;
  DragPanel(kViewKindOblique, press, path, [&](size_t) {
    guitest::Pump();
    wxPoint now;
    followed.push_back(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), now) ? now.x - centre.x : -999);
  });
  ASSERT_EQ(followed.size(), path.size());
  for (size_t i = 0; i < followed.size(); ++i)
    EXPECT_NEAR(followed[i], 10 * static_cast<int>(i + 1), 2) << "after step " << i + 1;
  wxPoint dropped;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), dropped));
  EXPECT_NEAR(dropped.x - centre.x, 70, 2);
  EXPECT_NEAR(dropped.y - centre.y, 0, 2);
  Shot("editing-11-implant-dragged");

  // A canal clicked in the cross-section, beside the implant.
  ChooseMode(Voruzo::kModeCanal, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeCanal);
  ClickIn(kViewKindOblique, 0.3, 0.35);
  ClickIn(kViewKindOblique, 0.32, 0.5);
  ClickIn(kViewKindOblique, 0.34, 0.65, true);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));
  auto* row = dynamic_cast<Voruzo::CanalItem*>(Row(Voruzo::kGroupCanal, 0));
  ASSERT_NE(row, nullptr);
  auto* canal = dynamic_cast<CRootCanal*>(LibraryObject(row->m_id));
  ASSERT_NE(canal, nullptr);
  guitest::Sleep(0.5);
  Shot("editing-12-canal");
  // The row: shown, the canal's colour, the canal icon carrying the diameter, the diameter
  // button and the delete button.
  EXPECT_TRUE(row->m_visibility->GetValue());
  const wxColour orange = row->m_colour->GetColour();
  EXPECT_EQ(orange.Red(), 255);
  EXPECT_NEAR(orange.Green(), 128, 1);
  EXPECT_EQ(orange.Blue(), 0);
  ASSERT_NE(row->m_typeIcon, nullptr);
  EXPECT_TRUE(row->m_typeIcon->GetBitmap().IsOk());
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  EXPECT_EQ(row->m_typeIcon->GetToolTipText(), Voruzo::FormatLengthValue(2 * canal->GetRadius(), true, units.GetUnit()));
  EXPECT_TRUE(row->m_diameterButton && row->m_diameterButton->IsShownOnScreen());
  EXPECT_TRUE(row->m_remove && row->m_remove->IsShownOnScreen());
  // Its points are drawn whole over the cross-section, and nothing orange lies outside the
  // canal's section and points.
  std::vector<wxRect> canalBoxes;
  wxPoint at;
  wxRect box;
  if (ItemOnScreen(kViewKindOblique, canal->GetBodyItem(), at, nullptr, &box)) canalBoxes.push_back(box);
  int points = 0;
  for (int i = 0; i < canal->GetSpline()->GetControlPointCount(); ++i)
    if (ItemOnScreen(kViewKindOblique, canal->GetSpline()->GetControlItem(i), at, nullptr, &box)) {
      ++points;
      canalBoxes.push_back(box);
      EXPECT_GE(box.height, 3) << "point " << i << " is drawn " << box.width << " x " << box.height;
      EXPECT_GE(box.width, 3) << "point " << i << " is drawn " << box.width << " x " << box.height;
    }
  EXPECT_EQ(points, 3) << "the three points lie on the cross-section";
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindOblique, rgb, w, h));
  int stray = 0;
  for (int y = 40; y < h - 40; ++y)
    for (int x = 40; x < w - 40; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (std::abs(p[0] - 255) + std::abs(p[1] - 128) + std::abs(p[2]) > 60) continue;
      if (std::none_of(canalBoxes.begin(), canalBoxes.end(), [&](const wxRect& r) { return wxRect(r).Inflate(2).Contains(x, y); }))
        ++stray;
    }
  EXPECT_LE(stray, 2) << "orange pixels of the cross-section outside the canal";
}

namespace {

// An implant edited on the "Curved Slicing" page as a user sees it under a window manager: the
// panoramic view stays drawn while the implant is dragged in it and behind the implant library
// opened over it, its outline there follows a turn made in the cross-section while the button is
// held, and the turned axis end stays under the pointer.
class ImplantDragWindow : public DemoHeadEditing {
 protected:
  // What the screen shows of a view kind's panel (not drawn again for the test).
  std::vector<unsigned char> Screen(int kind) {
    VtkGLPanel* panel = ViewPanel(kind);
    if (!panel) return {};
    const wxRect at = panel->GetScreenRect();
    const int rect[4] = {at.x, at.y, at.width, at.height};
    const std::string pixels = guitest::GrabScreen(rect, std::string());
    return std::vector<unsigned char>(pixels.begin(), pixels.end());
  }
  // Pixels of the implant's colour in a capture, as a mask.
  static std::vector<bool> ImplantMask(const std::vector<unsigned char>& rgb) {
    std::vector<bool> mask(rgb.size() / 3);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = OfHue(&rgb[3 * i], wxColour(240, 200, 40));
    return mask;
  }
  // Pixels set in one mask and not the other, over those set in either.
  static double MaskChange(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t either = 0, one = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      either += a[i] || b[i];
      one += a[i] != b[i];
    }
    return either ? double(one) / either : 0.0;
  }
  // Turns the implant by an axis end along a circle about its centre in a view, in six steps of
  // 0.1 radian; `held` runs at the last step, before the release. The gap between the end and
  // the pointer at that step, -1 when the end is not drawn.
  double TurnByAxisEnd(int kind, CImplant* implant, const std::function<void(size_t)>& step) {
    wxPoint c, end;
    if (!ItemOnScreen(kind, implant->GetAxisEndItem(0), end) || !ItemOnScreen(kind, implant->GetAxisEndItem(1), c))
      return -1;
    // The axis' middle: halfway between its two ends.
    c = wxPoint((c.x + end.x) / 2, (c.y + end.y) / 2);
    const double radius = std::hypot(end.x - c.x, end.y - c.y);
    EXPECT_GT(radius, 10.0);
    const double start = std::atan2(end.y - c.y, end.x - c.x);
    std::vector<wxPoint> arc;
    for (int i = 1; i <= 6; ++i) {
      const double a = start + i * 0.1;
      arc.push_back(wxPoint(c.x + int(std::lround(radius * std::cos(a))), c.y + int(std::lround(radius * std::sin(a)))));
    }
    double gap = -1;
    DragPanel(kind, end, arc, [&](size_t i) {
      if (step) step(i);
      if (i + 1 != arc.size()) return;
      wxPoint now;
      if (ItemOnScreen(kind, implant->GetAxisEndItem(0), now)) gap = std::hypot(now.x - arc.back().x, now.y - arc.back().y);
    });
    return gap;
  }
  CImplant* PlaceImplant() {
    const std::string demo = guitest::DemoHeadSeries();
    if (demo.empty()) return nullptr;
    EXPECT_TRUE(LoadShown(demo));
    m_frame->GetNotebook()->SetSelection(1);
    if (!WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180)) return nullptr;
    if (!OpenCatalogue()) return nullptr;
    LibraryPick pick;
    PickInLibraryWhenShown(1, pick, "implant-drag-library");
    guitest::Click(Panel()->GetModeButton(Voruzo::kModeImplant));
    if (!WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60)) return nullptr;
    guitest::Sleep(0.5);
    return dynamic_cast<CImplant*>(LibraryObject(Row(Voruzo::kGroupImplant, 0)->m_id));
  }
};

}  // namespace

TEST_F(ImplantDragWindow, ThePanoramicStaysDrawnAndFollowsTheImplant) {
  if (guitest::DemoHeadSeries().empty()) GTEST_SKIP() << "the demo head CT is not available";
  CImplant* implant = PlaceImplant();
  ASSERT_NE(implant, nullptr);
  Shot("implant-drag-1-placed");

  // Turned in the panoramic view by an axis end: the view is drawn at every step and the end
  // stays under the pointer.
  const double litBefore = guitest::LitFraction(Screen(kViewKindPanoramic));
  ASSERT_GT(litBefore, 0.05);
  std::vector<double> lit;
  const double panoramicGap = TurnByAxisEnd(kViewKindPanoramic, implant, [&](size_t i) {
    lit.push_back(guitest::LitFraction(Screen(kViewKindPanoramic)));
    if (i == 2) Shot("implant-drag-2-panoramic-turning");
  });
  ASSERT_EQ(lit.size(), 6u);
  for (size_t i = 0; i < lit.size(); ++i)
    EXPECT_GT(lit[i], 0.5 * litBefore) << "the panoramic view is black at step " << i + 1;
  EXPECT_GT(guitest::LitFraction(Screen(kViewKindPanoramic)), 0.5 * litBefore);
  ASSERT_GE(panoramicGap, 0.0);
  EXPECT_LE(panoramicGap, 3.0) << "the axis end lags the pointer in the panoramic view";
  Shot("implant-drag-3-panoramic-turned");

  // Turned in the cross-section: the panoramic outline changes while the button is held, not at
  // the release.
  const std::vector<bool> outlineBefore = ImplantMask(Screen(kViewKindPanoramic));
  std::vector<bool> outlineHeld;
  const double sectionGap = TurnByAxisEnd(kViewKindOblique, implant, [&](size_t i) {
    if (i != 5) return;
    guitest::Sleep(0.2);
    outlineHeld = ImplantMask(Screen(kViewKindPanoramic));
    Shot("implant-drag-4-section-turning");
  });
  const std::vector<bool> outlineAfter = ImplantMask(Screen(kViewKindPanoramic));
  Shot("implant-drag-5-section-turned");
  ASSERT_GE(sectionGap, 0.0);
  EXPECT_LE(sectionGap, 3.0) << "the axis end lags the pointer in the cross-section";
  EXPECT_GT(std::count(outlineAfter.begin(), outlineAfter.end(), true), 20) << "no implant outline in the panoramic";
  // (The outline is a few dozen pixels; left as it was, under 2 % of them change.)
  EXPECT_GT(MaskChange(outlineBefore, outlineHeld), 0.04) << "the panoramic outline did not follow the turn";
  EXPECT_LT(MaskChange(outlineHeld, outlineAfter), 0.1) << "the panoramic outline jumps at the release";

  // The implant library opened again over the page: while its preview draws the implant picked
  // in its list, the part of the panoramic view it leaves uncovered shows what the view shows once
  // the library is cancelled (choosing the implant tool drops the selection first, which the
  // views may draw while the library opens).
  std::vector<unsigned char> behindLibrary;
  wxRect covered;
  int previewImplant = -1;
  bool cancelled = false;
  WhenLibraryShown([&](wxImplantLibraryDlgParameters& dialog) {
    if (ClickLibraryRow(dialog, 1)) {
      wxImplantRenderGDI3d* preview = dialog.GetImplantPanel()->GetListPanel()->GetPreview();
      const auto implantPixels = [preview] {
        const wxRect at = preview->GetScreenRect();
        const int rect[4] = {at.x, at.y, at.width, at.height};
        const std::string rgb = guitest::GrabScreen(rect, std::string());
        int count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
          count += OfHue(reinterpret_cast<const unsigned char*>(&rgb[i]), wxColour(240, 200, 40));
        return count;
      };
      WaitUntil([&] { return (previewImplant = implantPixels()) > 50; }, 20);
      WaitUntil([this] { return ViewsRest(); }, 30);
      guitest::SyncProgramDisplay();
      behindLibrary = Screen(kViewKindPanoramic);
      // With the border and shadow a window manager may draw around it.
      covered = dialog.GetScreenRect().Inflate(40);
      const wxSize screen = wxGetDisplaySize();
      const int whole[4] = {0, 0, screen.x, screen.y};
      guitest::GrabScreen(whole, "implant-drag-6-library-over-panoramic");
    }
    cancelled = true;
    guitest::Click(dialog.GetCancelButton());
  });
  guitest::Click(Panel()->GetModeButton(Voruzo::kModeImplant));
  ASSERT_TRUE(WaitUntil([&] { return cancelled; }, 60)) << "the implant library did not show";
  m_libraryPicker.reset();
  EXPECT_GT(previewImplant, 50) << "the library's preview does not draw the implant picked";
  ASSERT_TRUE(WaitUntil([this] { return ViewsRest(); }, 30));
  guitest::SyncProgramDisplay();
  const std::vector<unsigned char> closed = Screen(kViewKindPanoramic);
  ASSERT_EQ(behindLibrary.size(), closed.size());
  const wxRect panoramic = ViewPanel(kViewKindPanoramic)->GetScreenRect();
  int uncovered = 0, differing = 0;
  for (int y = 0; y < panoramic.height; ++y)
    for (int x = 0; x < panoramic.width; ++x) {
      if (covered.Contains(panoramic.x + x, panoramic.y + y)) continue;
      ++uncovered;
      const size_t i = 3 * (static_cast<size_t>(y) * panoramic.width + x);
      differing += std::abs(behindLibrary[i] - closed[i]) + std::abs(behindLibrary[i + 1] - closed[i + 1]) +
                       std::abs(behindLibrary[i + 2] - closed[i + 2]) > 60;
    }
  ASSERT_GT(uncovered, panoramic.width * panoramic.height / 10) << "the library hides the panoramic view";
  EXPECT_LT(differing, uncovered / 200) << "of the " << uncovered << " pixels of the panoramic view beside the library";
}

// A canal drawn through the implant's centre, a point of it on the centre: a press there takes
// the implant that was selected (last pressed), not the canal drawn over it.
TEST_F(ImplantDragWindow, APressOnTheSelectedImplantsCentreUnderACanalPointTakesTheImplant) {
  if (guitest::DemoHeadSeries().empty()) GTEST_SKIP() << "the demo head CT is not available";
  CImplant* implant = PlaceImplant();
  ASSERT_NE(implant, nullptr);
  wxPoint centre;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), centre));
  // Selected as a user selects it: a click on its centre.
  DragPanel(kViewKindOblique, centre, {});
  VtkGLPanel* panel = ViewPanel(kViewKindOblique);
  ASSERT_NE(panel, nullptr);
  const wxSize size = panel->GetScreenRect().GetSize();
  const auto fraction = [&](const wxPoint& p) {
    return std::make_pair((p.x + 0.5) / size.x, (p.y + 0.5) / size.y);
  };
  ChooseMode(Voruzo::kModeCanal, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeCanal);
  const auto above = fraction(centre + wxPoint(-30, -60)), on = fraction(centre), below = fraction(centre + wxPoint(30, 60));
  ClickIn(kViewKindOblique, above.first, above.second);
  ClickIn(kViewKindOblique, on.first, on.second);
  ClickIn(kViewKindOblique, below.first, below.second, true);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));
  auto* canal = dynamic_cast<CRootCanal*>(LibraryObject(Row(Voruzo::kGroupCanal, 0)->m_id));
  ASSERT_NE(canal, nullptr);
  guitest::Sleep(0.5);
  wxPoint point;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, canal->GetSpline()->GetControlItem(1), point));
  ASSERT_LE(std::hypot(point.x - centre.x, point.y - centre.y), 2.0) << "the canal's point is not on the centre";
  Shot("implant-press-1-canal-over-centre");
  std::vector<std::array<double, 3>> canalBefore;
  for (int i = 0; i < canal->GetSpline()->GetControlPointCount(); ++i) {
    const double* p = canal->GetSpline()->GetControlPoint(i);
    canalBefore.push_back({p[0], p[1], p[2]});
  }

  DragPanel(kViewKindOblique, centre, {centre + wxPoint(10, 0), centre + wxPoint(20, 0), centre + wxPoint(30, 0)});
  wxPoint moved;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), moved));
  EXPECT_NEAR(moved.x - centre.x, 30, 3) << "the implant's centre was not taken";
  for (int i = 0; i < canal->GetSpline()->GetControlPointCount(); ++i)
    for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(canal->GetSpline()->GetControlPoint(i)[a], canalBefore[i][a]) << "canal point " << i;
  Shot("implant-press-2-implant-moved");
}

// A distance measured in the cross-section along the implant's axis, from beyond one end to beyond
// the other, its line under the axis' ends and the centre: a press on an end turns the implant
// and a press on the centre moves it; the distance stays where it was drawn.
TEST_F(ImplantDragWindow, TheImplantsHandlesAreTakenBeforeADistanceLineUnderThem) {
  if (guitest::DemoHeadSeries().empty()) GTEST_SKIP() << "the demo head CT is not available";
  CImplant* implant = PlaceImplant();
  ASSERT_NE(implant, nullptr);
  wxPoint ends[2], centre;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetAxisEndItem(0), ends[0]));
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetAxisEndItem(1), ends[1]));
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), centre));
  const double length = std::hypot(ends[0].x - ends[1].x, ends[0].y - ends[1].y);
  ASSERT_GT(length, 20.0);
  const double ux = (ends[0].x - ends[1].x) / length, uy = (ends[0].y - ends[1].y) / length;
  const wxSize size = ViewPanel(kViewKindOblique)->GetScreenRect().GetSize();
  // 30 pixels beyond each end along the axis.
  for (double side : {1.0, -1.0}) {
    const wxPoint& end = side > 0 ? ends[0] : ends[1];
    const double x = end.x + side * 30 * ux, y = end.y + side * 30 * uy;
    ASSERT_TRUE(x > 0 && y > 0 && x < size.x && y < size.y) << "the distance does not fit the view";
  }
  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindOblique, (ends[0].x + 30 * ux + 0.5) / size.x, (ends[0].y + 30 * uy + 0.5) / size.y);
  ClickIn(kViewKindOblique, (ends[1].x - 30 * ux + 0.5) / size.x, (ends[1].y - 30 * uy + 0.5) / size.y);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  if (Panel()->GetMouseMode() != Voruzo::kModeSelection) ChooseMode(Voruzo::kModeSelection, 0);
  auto* distance = dynamic_cast<CMeasure2D*>(LibraryObject(Row(Voruzo::kGroupMeasure, 0)->m_id));
  ASSERT_NE(distance, nullptr);
  ASSERT_EQ(distance->GetLine()->GetControlPointCount(), 2);
  std::vector<std::array<double, 3>> drawn;
  for (int i = 0; i < 2; ++i) {
    const double* p = distance->GetLine()->GetControlPoint(i);
    drawn.push_back({p[0], p[1], p[2]});
  }
  const auto expectDistanceKept = [&](const char* after) {
    for (int i = 0; i < 2; ++i)
      for (int a = 0; a < 3; ++a)
        EXPECT_DOUBLE_EQ(distance->GetLine()->GetControlPoint(i)[a], drawn[i][a]) << "point " << i << " after " << after;
  };
  guitest::Pump();
  Shot("implant-under-distance-0-drawn");

  const double gap = TurnByAxisEnd(kViewKindOblique, implant, nullptr);
  ASSERT_GE(gap, 0.0);
  EXPECT_LE(gap, 3.0) << "the axis end was not taken";
  expectDistanceKept("the turn");
  Shot("implant-under-distance-1-turned");

  wxPoint at;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), at));
  ASSERT_LE(std::hypot(at.x - centre.x, at.y - centre.y), 2.0) << "the turn moved the centre";
  // Across the distance's line.
  const wxPoint across(int(std::lround(-uy * 30)), int(std::lround(ux * 30)));
  DragPanel(kViewKindOblique, centre, {centre + across / 3, centre + across * 2 / 3, centre + across});
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), at));
  EXPECT_LE(std::hypot(at.x - (centre + across).x, at.y - (centre + across).y), 3.0) << "the centre was not taken";
  expectDistanceKept("the move");
  Shot("implant-under-distance-2-moved");
}

// A canal drawn along the panoramic view: once it is made (the tool hands back to the selection
// arrow, whose edit shows the handles), its points show over the axial view and the cross-section
// only where they lie on the slice those views show. Every canal point was drawn in every 2D view
// until the next scroll.
TEST_F(DemoHeadEditing, ACanalsHandlesShowOnlyOnTheirSlice) {
  if (guitest::DemoHeadSeries().empty()) GTEST_SKIP() << "the demo head CT is not available";
  CRootCanal* canal = DrawCanalAlongThePanoramic();
  ASSERT_NE(canal, nullptr);
  ASSERT_TRUE(WaitUntil([this] { return Panel()->GetMouseMode() == Voruzo::kModeSelection; }, 10));
  guitest::Pump();
  Shot("editing-canal-handles-on-their-slice");

  CVisuVolume* volume = Canvas()->GetVolume();
  CPipeline2D* axial = volume->GetManager()->FindPipeline2D(PL_Z);
  ASSERT_NE(axial, nullptr);
  const double depth = volume->GetSpacing()[2];
  int offAxial = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CGraphicItem* point = canal->GetSpline()->GetControlItem(i);
    const double millimetres = std::abs(canal->GetSpline()->GetControlPoint(i)[2] - axial->GetCurrentSlice()) * depth;
    wxPoint at;
    if (millimetres > 1.5) {
      ++offAxial;
      EXPECT_FALSE(ItemOnScreen(kViewKindAxial, point, at)) << millimetres << " mm off the axial slice";
    }
    // Drawn on the panoramic image, the points lie on it.
    EXPECT_TRUE(ItemOnScreen(kViewKindPanoramic, point, at)) << "over the panoramic view";
    // The cross-section stands at the middle of the panoramic view: the two ends are far from it.
    if (i != 1) {
      EXPECT_FALSE(ItemOnScreen(kViewKindOblique, point, at)) << "in the cross-section";
    }
  }
  EXPECT_GE(offAxial, 2) << "the canal's points lie too near the axial slice to tell";
}

// The Oblique Slicing page's three views write the patient's directions at the middles of their
// edges, as the 4 Views page's do: each, while the planes are not turned, the letters of the
// orthogonal view it starts as, drawn where the letters stand; once the oblique planes are
// turned a quarter turn about the third one's normal (its line's disc dragged round the
// crossing), the two turned views write the directions they show now.
TEST_F(DemoHeadEditing, TheObliquePagesViewsWriteThePatientsDirections) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  const auto lettersOf = [this](int kind) {
    CPipeline2D* view = View2D(kind);
    COrientationLetters2D* letters = view ? view->GetOrientationLetters() : nullptr;
    std::string text;
    for (int place = 0; letters && place < 4; ++place) text += letters->GetLetter(place) + ",";
    return text;
  };
  const std::string sagittal = lettersOf(kViewKindSagittal), coronal = lettersOf(kViewKindCoronal),
                    axial = lettersOf(kViewKindAxial);
  ASSERT_EQ(axial, "R,L,P,A,");

  m_frame->GetNotebook()->SetSelection(2);
  for (int kind : {kViewKindOrient1, kViewKindOrient2, kViewKindOrient3})
    ASSERT_TRUE(WaitLit(kind, 0.05, 30)) << "view kind " << kind << " stays dark";
  ASSERT_TRUE(WaitUntil([this] { return ViewsRest(); }, 30));
  Shot("oblique-page-letters-0");
  EXPECT_EQ(lettersOf(kViewKindOrient1), sagittal);
  EXPECT_EQ(lettersOf(kViewKindOrient2), coronal);
  EXPECT_EQ(lettersOf(kViewKindOrient3), axial);
  // Drawn: the letters' colour at the middles of the right and top edges (the rulers, orange
  // too, run along the other two).
  for (int kind : {kViewKindOrient1, kViewKindOrient2, kViewKindOrient3}) {
    SCOPED_TRACE(kind);
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Capture(kind, rgb, w, h));
    const auto lettered = [&](int x0, int y0) {
      int count = 0;
      for (int y = std::max(0, y0 - 25); y < std::min(h, y0 + 25); ++y)
        for (int x = std::max(0, x0 - 25); x < std::min(w, x0 + 25); ++x) {
          const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
          count += std::abs(p[0] - 255) + std::abs(p[1] - 158) + std::abs(p[2] - 64) < 60;
        }
      return count;
    };
    EXPECT_GE(lettered(w - 25, h / 2), 4) << "no letter at the right edge";
    EXPECT_GE(lettered(w / 2, 25), 4) << "no letter at the top edge";
  }

  // A quarter turn of the first oblique plane's line in the third view, by the disc beside the
  // line's end, dragged round the lines' crossing.
  CPipeline2D* third = View2D(kViewKindOrient3);
  ASSERT_NE(third, nullptr);
  double ends[2][2][3];
  for (int line = 0; line < 2; ++line) ASSERT_TRUE(third->GetCutLineEnds(line, ends[line][0], ends[line][1]));
  // Where the lines cross, in the view's pixels from its bottom left.
  const auto cross = [&](double out[2]) {
    const double* a = ends[0][0];
    const double* b = ends[0][1];
    const double* c = ends[1][0];
    const double* d = ends[1][1];
    const double den = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0]);
    const double t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / den;
    out[0] = a[0] + t * (b[0] - a[0]);
    out[1] = a[1] + t * (b[1] - a[1]);
  };
  double centre[2];
  cross(centre);
  const double* end = ends[0][0][1] > ends[0][1][1] ? ends[0][0] : ends[0][1];
  const int height = third->GetRenderWindow()->GetSize()[1];
  const auto panelPoint = [&](double x, double y) {
    return wxPoint(int(std::lround(x)), int(std::lround(height - 1 - y)));
  };
  const double disc[2] = {end[0] + 18, end[1] - 2};
  const double radius = std::hypot(disc[0] - centre[0], disc[1] - centre[1]);
  const double start = std::atan2(disc[1] - centre[1], disc[0] - centre[0]);
  std::vector<wxPoint> arc;
  for (int i = 1; i <= 12; ++i) {
    const double a = start - i * (M_PI / 2) / 12;
    arc.push_back(panelPoint(centre[0] + radius * std::cos(a), centre[1] + radius * std::sin(a)));
  }
  DragPanel(kViewKindOrient3, panelPoint(disc[0], disc[1]), arc);
  ASSERT_TRUE(WaitUntil([this] { return ViewsRest(); }, 30));
  Shot("oblique-page-letters-1-turned");
  const std::string first = lettersOf(kViewKindOrient1), second = lettersOf(kViewKindOrient2);
  // The first view now runs across the patient, the second from front to back.
  EXPECT_TRUE(first.rfind("R,L,", 0) == 0 || first.rfind("L,R,", 0) == 0) << first;
  EXPECT_TRUE(second.rfind("A,P,", 0) == 0 || second.rfind("P,A,", 0) == 0) << second;
  EXPECT_EQ(lettersOf(kViewKindOrient3), axial);
}

// A canal drawn by three clicks along the panoramic view is drawn there whole along the points
// placed: from its first point to its last, every column of the view holds its band, open (its
// two sides apart, not pinched to a line), and the band passes through each point. The panoramic
// surface is curved: the canal between two points clicked on it was drawn where its straight run
// met the surface only, pinched and broken between the first two.
TEST_F(DemoHeadEditing, ACanalDrawnInThePanoramicIsDrawnWholeThere) {
  if (guitest::DemoHeadSeries().empty()) GTEST_SKIP() << "the demo head CT is not available";
  CRootCanal* canal = DrawCanalAlongThePanoramic();
  ASSERT_NE(canal, nullptr);
  ASSERT_TRUE(WaitUntil([this] { return ViewsRest(); }, 30));
  Shot("canal-in-panoramic-whole");
  wxPoint points[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ItemOnScreen(kViewKindPanoramic, canal->GetSpline()->GetControlItem(i), points[i]));
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKindPanoramic, rgb, w, h));
  const auto orange = [&](int x, int y) {
    const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
    return p[0] > 180 && p[1] > 70 && p[1] < 170 && p[2] < 60;
  };
  // The band's top and bottom rows in a column, -1 without any.
  const auto band = [&](int x, int& top, int& bottom) {
    top = bottom = -1;
    for (int y = 0; y < h; ++y)
      if (orange(x, y)) {
        if (top < 0) top = y;
        bottom = y;
      }
  };
  int missing = 0, pinched = 0;
  for (int x = points[0].x + 1; x < points[2].x; ++x) {
    int top = 0, bottom = 0;
    band(x, top, bottom);
    if (top < 0)
      ++missing;
    else if (bottom - top < 3)
      ++pinched;
  }
  EXPECT_EQ(missing, 0) << "columns without the canal between " << points[0].x << " and " << points[2].x;
  EXPECT_EQ(pinched, 0) << "columns where the canal is pinched";
  for (const wxPoint& point : points) {
    int top = 0, bottom = 0;
    band(point.x, top, bottom);
    EXPECT_LE(std::abs((top + bottom) / 2 - point.y), 3) << "the band misses the point at " << point.x << "," << point.y;
  }
}

// A screen shot taken with the export panel's camera is named in the status bar; erased in the
// gallery (its row selected, Erase, Yes), its file goes and the status bar says it was erased,
// no longer naming the file as saved.
TEST_F(DemoHeadEditing, AScreenShotErasedInTheGalleryIsNoLongerNamedInTheStatusBar) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  // The views at rest: the 3D image handed over late says "Ready" over what the bar said.
  ASSERT_TRUE(WaitUntil([this] { return ViewsRest(); }, 30));
  Voruzo::ImageGallery* strip = m_frame->GetGallery();
  ASSERT_NE(strip, nullptr);
  guitest::Click(m_frame->GetGalleryToggle());
  ASSERT_TRUE(WaitUntil([&] { return strip->IsShown(); }, 5));
  auto* snapshots = VoruzoCore::SnapshotManager::GetInstance();
  const auto known = snapshots->GetSnapshots();
  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(exportPanel, nullptr);
  guitest::Click(exportPanel->GetScreenShotButton());
  ASSERT_TRUE(WaitUntil([&] { return snapshots->GetSnapshots().size() == known.size() + 1; }, 30));
  std::string file;
  for (const auto& entry : snapshots->GetSnapshots())
    if (!known.count(entry.first)) file = entry.first.utf8_string();
  const std::string name = wxFileName(wxString::FromUTF8(file)).GetFullName().utf8_string();
  ASSERT_TRUE(WaitUntil([&] { return StatusText().find(name) != std::string::npos; }, 10)) << StatusText();
  Gallery::GUI::ListPanelGallery* list = strip->GetListPanel();
  ASSERT_TRUE(WaitUntil([&] { return list->GetController()->FindItem(file) >= 0; }, 30));
  list->GetList()->DeselectAll();
  list->GetList()->SelectItem(list->GetController()->FindItem(file));
  guitest::Click(list->GetEraseButton());
  ASSERT_TRUE(WaitUntil([&] { return list->GetController()->FindItem(file) < 0; }, 10));
  EXPECT_FALSE(std::filesystem::exists(file));
  guitest::Pump();
  Shot("gallery-erased-status");
  EXPECT_EQ(StatusText().find(name), std::string::npos) << StatusText();
  EXPECT_NE(StatusText().find("erased"), std::string::npos) << StatusText();
}
