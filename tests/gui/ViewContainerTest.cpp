// View containers and their toolbars: the value rules of the lists, the controls each kind
// offers and their order, and what the controls send to the view's toolbar handler.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/text/Units.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewContainerToolBar.h"
#include "gui/views/ViewKinds.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"

namespace {

TEST(ViewContainerRules, SlabThicknessesSpacingsAndOffsets) {
  // ToNextOdd keeps an odd integer part and rounds an even one up.
  for (const auto& c : std::vector<std::pair<double, int>>{{0.3, 1}, {2.7, 3}, {4.0, 5}, {7.9, 7}, {0.0, 1}})
    EXPECT_EQ(ToNextOdd(c.first), c.second) << c.first;

  EXPECT_EQ(SlabThicknessChoices(400, false),
            (std::vector<int>{1, 3, 5, 7, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 201, 401}));
  // A panoramic view of 0.25 mm voxels: at most 200 voxels (50 mm), its own steps.
  EXPECT_EQ(SlabThicknessChoices(200, true),
            (std::vector<int>{1, 3, 5, 7, 9, 13, 17, 21, 41, 61, 81, 121, 161, 201}));
  // A thin volume offers only what fits; 0 offers one slice.
  EXPECT_EQ(SlabThicknessChoices(4, false), (std::vector<int>{1, 3, 5}));

  EXPECT_EQ(SliceOffsetChoices(0.3), (std::vector<double>{0.0, 0.3, 0.4, 0.5, 1.0, 2.0}));
  EXPECT_EQ(SliceOffsetChoices(0.076),
            (std::vector<double>{0.0, 0.076, 0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 2.0}));
  EXPECT_TRUE(SliceOffsetChoices(-1.0).empty());

  const std::vector<int> spacings{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
  EXPECT_EQ(DefaultSplitSpacing(spacings, 1000, 0.076), 15);  // target 13
  EXPECT_EQ(DefaultSplitSpacing(spacings, 1000, 0.09), 10);   // target 11
  EXPECT_EQ(DefaultSplitSpacing(spacings, 1250, 0.1), 15);    // target 13
  EXPECT_EQ(DefaultSplitSpacing({4, 6}, 5000, 1.0), 4);       // a tie takes the smaller
}

TEST(ViewContainerRules, OptionBitsOfEachKind) {
  const struct {
    int kind;
    int options;
  } rows[] = {
      {kViewKind3D, 0x4B},       {kViewKind3DCrop, 0x4B},   {kViewKind3DOrient, 0x4B},
      {kViewKind3DPano, 0x4B},   {kViewKindAxial, 0x77},    {kViewKindCoronal, 0x77},
      {kViewKindSagittal, 0x77}, {kViewKindPanoramic, 0x73}, {kViewKindOblique, 0x77},
      {kViewKindCrop1, 0x43},    {kViewKindCrop2, 0x43},    {kViewKindCrop3, 0x43},
      {kViewKindOrient1, 0x77},  {kViewKindOrient2, 0x77},  {kViewKindOrient3, 0x77},
      {0, 0},                    {3, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(HonouredContainerOptions(row.kind), row.options) << row.kind;
}

// What a container asked of its view.
struct RecordingHandler : VoruzoViewToolBarNotificationHandler {
  void OnViewToolBarSingleView(int kind) override { calls.push_back("single " + std::to_string(kind)); }
  void OnViewToolBarRestoreLayout(int kind) override { calls.push_back("restore " + std::to_string(kind)); }
  void OnViewToolBarSplit(const ZenaraDental::VoruzoParamViewSplit& p) override {
    calls.push_back("split " + std::to_string(p.m_viewKind) + " " + std::to_string(p.m_first) + "x" +
                    std::to_string(p.m_second) + " " + std::to_string(p.m_step));
  }
  void OnViewToolBarIntegration(const ZenaraDental::VoruzoParamViewIntegration& p) override {
    calls.push_back("slab " + std::to_string(p.m_viewKind) + " " + std::to_string(p.m_thickness));
  }
  void OnViewToolBarSlicing(const ZenaraDental::VoruzoParamViewSlicing& p) override {
    calls.push_back("offset " + std::to_string(p.m_viewKind) + " " + wxString::FromCDouble(p.m_position).ToStdString());
  }
  void OnViewToolBarRotate(const ZenaraDental::VoruzoParam3DAngles& p) override {
    calls.push_back("rotate " + wxString::Format("%g %g %g", p.m_x, p.m_y, p.m_z).ToStdString());
  }
  void OnViewToolBarDetach(int kind, int first, int second, int spacing, int thickness) override {
    calls.push_back(wxString::Format("detach %d %dx%d %d %d", kind, first, second, spacing, thickness)
                        .ToStdString());
  }
  void OnViewToolBarSnapshot(int kind) override { calls.push_back("snapshot " + std::to_string(kind)); }
  std::vector<std::string> calls;
};

class ContainerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    guitest::SaveLengthUnit(0);
    m_frame = new wxFrame(nullptr, wxID_ANY, "containers", wxPoint(0, 0), wxSize(700, 300));
    m_frame->Show();
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
    guitest::Pump();
  }
  VoruzoViewContainer* Make(int kind, int layout = kLayout4Views, int options = 0x5F) {
    ViewContainerCreationRecord record;
    record.viewKind = kind;
    record.layoutKind = layout;
    record.toolBarHandler = &m_handler;
    record.parent = m_frame;
    record.windowId = kind;
    record.containerOptions = options;
    return CreateViewContainer(record);
  }
  // The ids of the toolbar's items in sizer order: a control's id, -1 a gap, -2 the stretch.
  static std::vector<int> Items(VoruzoViewContainer* c) {
    std::vector<int> out;
    for (wxSizerItem* item : c->GetToolBar()->GetSizer()->GetChildren()) {
      if (item->IsWindow())
        out.push_back(item->GetWindow()->GetId());
      else
        out.push_back(item->GetProportion() == 1 ? -2 : -1);
    }
    return out;
  }
  static void Choose(ZediduGUIFramework::Basics::BlackComboBox* list, int index) {
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
    event.SetInt(index);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
  }
  static void Press(VoruzoViewContainer* c, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    wxWindow* button = c->GetToolBar()->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  wxFrame* m_frame = nullptr;
  RecordingHandler m_handler;
};

TEST_F(ContainerFixture, ToolbarOrderFromEitherSide) {
  // Every option: the slice offsets too (the main window's views have no slice offsets).
  VoruzoViewContainer* axial = Make(kViewKindAxial, kLayout4Views, 0x7F);
  ASSERT_TRUE(axial->GetToolBar()->IsLeftToRight());
  EXPECT_EQ(Items(axial), (std::vector<int>{-1, kToolSnapshot, -1, kToolMaximize, -1, kToolDualScreen, -1,
                                            kToolSplit, -1, kToolSplitSpacing, -1, kToolSlab, -1,
                                            kToolSliceOffset, -2}));
  EXPECT_EQ(Make(kViewKindAxial)->GetSliceOffsetList(), nullptr);
  EXPECT_TRUE(axial->GetToolBar()->HasCorner());
  VoruzoViewContainer* view3D = Make(kViewKind3D, kLayoutSingle3D);
  EXPECT_EQ(Items(view3D), (std::vector<int>{-1, kToolSnapshot, -1, kToolMinimize, -1, kToolDualScreen, -1,
                                             kToolSagittalOrientation, -1, kToolCoronalOrientation, -1,
                                             kToolAxialOrientation, -1, kToolPerspectiveOrientation, -2}));
  EXPECT_FALSE(view3D->GetToolBar()->HasCorner());
  // A floating frame's container: no maximise, no dual screen.
  EXPECT_EQ(Items(Make(kViewKindCrop2, kLayout4Views, 0x5C)), (std::vector<int>{-1, kToolSnapshot, -2}));

  // Under a right-to-left window the controls line up from the right, the first one rightmost.
  m_frame->SetLayoutDirection(wxLayout_RightToLeft);
  wxTheApp->SetTopWindow(m_frame);
  VoruzoViewContainer* rtl = Make(kViewKindPanoramic, kLayout4Views, 0x7F);
  wxTheApp->SetTopWindow(nullptr);
  ASSERT_FALSE(rtl->GetToolBar()->IsLeftToRight());
  EXPECT_EQ(Items(rtl), (std::vector<int>{-2, kToolSliceOffset, -1, kToolSlab, -1, kToolDualScreen, -1,
                                          kToolMaximize, -1, kToolSnapshot, -1}));
}

TEST_F(ContainerFixture, ListsFollowTheSpacingAndSendTheirChoices) {
  // Only the spacing: the stored activations (the start dialog's reformat step) stay.
  ZenaraDental::VoruzoParamMPR mpr;
  mpr.Load(wxString());
  mpr.m_spacing = 1000;
  mpr.Save(wxString());
  VoruzoViewContainer* axial = Make(kViewKindAxial, kLayout4Views, 0x7F);
  // Before the volume: pixel counts, no offsets, no snapshot.
  ASSERT_EQ(axial->GetSpacingList()->GetCount(), 14u);
  EXPECT_EQ(axial->GetSpacingList()->GetString(0), "1 pxl");
  EXPECT_EQ(axial->GetSpacingList()->GetString(13), "30 pxl");
  EXPECT_EQ(axial->GetSliceOffsetList()->GetCount(), 0u);

  const double dims[3] = {256, 256, 400}, spacing[3] = {0.3, 0.3, 0.3};
  axial->SetVolumeExtent(&dims[0], &dims[1], &dims[2]);
  axial->SetVolumeSpacing(&spacing[0], &spacing[1], &spacing[2]);
  EXPECT_EQ(axial->GetMaxThickness(), 400);
  EXPECT_TRUE(axial->GetSnapshotButton()->IsEnabled());
  EXPECT_EQ(axial->GetThicknessValues().back(), 401);
  EXPECT_EQ(axial->GetSliceOffsetList()->GetString(0), "---");
  EXPECT_EQ(axial->GetOffsetValues(), (std::vector<double>{0.0, 0.3, 0.4, 0.5, 1.0, 2.0}));
  EXPECT_EQ(axial->GetSliceOffsetList()->GetCount(), 6u);
  EXPECT_EQ(axial->GetSpacingList()->GetString(0), ZenaraDental::FormatLength(0, 0.3));
  EXPECT_EQ(axial->GetSplitSpacing(), 3);  // 1 mm / 0.3 mm
  EXPECT_FALSE(axial->GetSpacingList()->IsEnabled());
  EXPECT_TRUE(axial->GetSlabList()->IsEnabled());

  // A slab of 5, then a 3 x 3 split: the split shows single slices.
  Choose(axial->GetSlabList(), 2);
  Choose(axial->GetSplitList(), 1);
  EXPECT_EQ(axial->GetThickness(), 1);
  EXPECT_FALSE(axial->GetSlabList()->IsEnabled());
  EXPECT_TRUE(axial->GetSpacingList()->IsEnabled());
  Choose(axial->GetSpacingList(), 9);
  Choose(axial->GetSliceOffsetList(), 3);
  Press(axial, kToolDualScreen);
  Press(axial, kToolSnapshot);
  Press(axial, kToolMaximize);
  EXPECT_EQ(m_handler.calls,
            (std::vector<std::string>{"slab 4 5", "split 4 3x3 3", "split 4 3x3 10", "offset 4 0.5",
                                      "detach 4 3x3 10 1", "snapshot 4", "single 4"}));

  // The canvas reports a split: the entry is selected; one not in the list clears it.
  axial->SetSplit(1, 5);
  EXPECT_EQ(axial->GetSplitList()->GetSelection(), 5);
  axial->SetSplit(2, 2);
  EXPECT_EQ(axial->GetSplitList()->GetSelection(), wxNOT_FOUND);
  int first = 0, second = 0;
  GuiTestAccess::Split(*axial, first, second);
  EXPECT_EQ(first * 10 + second, 22);
  axial->SetSplit(1, 1);
  EXPECT_TRUE(axial->GetSlabList()->IsEnabled());
  axial->SetIntegration(21);
  EXPECT_EQ(axial->GetSlabList()->GetSelection(), 5);

  // Mils are shown as mils.
  guitest::SaveLengthUnit(1);
  axial->RefreshChoices();
  EXPECT_EQ(axial->GetSpacingList()->GetString(0), "11 mil");
  guitest::SaveLengthUnit(0);
}

TEST_F(ContainerFixture, KindsTakeTheirSpacingThicknessAndOrientation) {
  const double dims[3] = {512, 300, 100}, spacing[3] = {0.25, 0.4, 0.5};
  const struct {
    int kind;
    double pixelSpacing;
    int maxThickness;
  } rows[] = {
      {kViewKindAxial, 0.5, 100},       {kViewKindCoronal, 0.25, 300}, {kViewKindSagittal, 0.4, 512},
      {kViewKindPanoramic, 0.25, 200},  {kViewKindOblique, 0.25, 200}, {kViewKindOrient2, 0.25, 512},
      {kViewKindCrop1, -1.0, 0},        {kViewKind3D, -1.0, 0},
  };
  for (const auto& row : rows) {
    VoruzoViewContainer* c = Make(row.kind);
    c->SetVolumeExtent(&dims[0], &dims[1], &dims[2]);
    c->SetVolumeSpacing(&spacing[0], &spacing[1], &spacing[2]);
    EXPECT_DOUBLE_EQ(c->GetPixelSpacing(), row.pixelSpacing) << row.kind;
    EXPECT_EQ(c->GetMaxThickness(), row.maxThickness) << row.kind;
  }
  // A crop view cannot be captured: its snapshot button is off once the spacing was given.
  VoruzoViewContainer* crop = Make(kViewKindCrop3);
  EXPECT_EQ(crop->GetSplitList(), nullptr);
  crop->SetVolumeSpacing(&spacing[0], &spacing[1], &spacing[2]);
  EXPECT_FALSE(crop->GetSnapshotButton()->IsEnabled());

  double l = 0, t = 0, w = 0, h = 0;
  const double a = 0.005, b = 0.004, c = 0.335, d = 0.33;
  crop->SetRectPercent(&a, &b, &c, &d);
  crop->GetRectPercent(&l, &t, &w, &h);
  EXPECT_DOUBLE_EQ(l, 0.01);
  EXPECT_DOUBLE_EQ(t, 0.0);
  EXPECT_DOUBLE_EQ(w, 0.34);
  EXPECT_DOUBLE_EQ(h, 0.33);

  // The orientation buttons of a 3D view turn it to fixed angles; coronal and axial follow
  // the display orientation (front to back, feet to head by default).
  VoruzoViewContainer* view3D = Make(kViewKind3D);
  m_handler.calls.clear();
  for (int id : {kToolSagittalOrientation, kToolCoronalOrientation, kToolAxialOrientation,
                 kToolPerspectiveOrientation})
    Press(view3D, id);
  EXPECT_EQ(m_handler.calls, (std::vector<std::string>{"rotate 0 90 -90", "rotate -90 0 0",
                                                       "rotate 0 180 180", "rotate -40 60 290"}));
}

// The text that stands in for a view without its data is read whole at every width the cell
// takes: wrapped to the cell, its lines inside it, no word lost.
TEST_F(ContainerFixture, AStandInTextIsWrappedToItsView) {
  const wxString text = "No dental arch yet: choose the arch mode and click along the teeth in the axial view";
  VoruzoViewContainer* c = Make(kViewKind3DPano, kLayoutPanoramic3D);
  c->ShowPlaceholder(text);
  ASSERT_NE(c->GetPlaceholder(), nullptr);
  auto* label = dynamic_cast<wxStaticText*>(c->GetPlaceholder()->GetChildren().front());
  ASSERT_NE(label, nullptr);
  for (const int width : {300, 180, 640}) {
    SCOPED_TRACE(width);
    c->SetSize(0, 0, width, 250);
    guitest::Pump();
    const wxRect cell(wxPoint(0, 0), c->GetPlaceholder()->GetClientSize());
    const wxRect shown(label->GetPosition(), label->GetSize());
    EXPECT_TRUE(cell.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height
                                      << " in " << cell.width << "x" << cell.height;
    // Every line fits the label's width.
    wxString whole = label->GetLabel();
    for (const wxString& line : wxSplit(whole, '\n'))
      EXPECT_LE(label->GetTextExtent(line).x, shown.width) << line;
    whole.Replace("\n", " ");
    EXPECT_EQ(whole, text);
    guitest::SaveScreenshot(m_frame, "stand-in-text-" + std::to_string(width));
  }
}

}  // namespace
