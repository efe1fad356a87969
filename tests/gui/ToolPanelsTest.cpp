// The panels of the tools column on their own: what each control sends on the bus (codes and
// values, in order), how the panels follow the views' answers, which sections the user's mode
// gives, and the folding of the title row.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "appcore/access/AccessController.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "gui/tools/Tool3DView.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustment3D.h"
#include "gui/tools/ToolAdjustmentMPR.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "gui/tools/ToolBase.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/ToggleButton.h"

namespace {

using namespace ZenaraDental;
using Texts = std::vector<std::string>;
using Voruzo::ToolAdjustment;

std::string Fmt(const char* format, double a, double b = 0) {
  return std::string(wxString::Format(format, a, b).utf8_str());
}

// Everything the context broadcasts that the panels' sections ask for, as short texts.
class BusRecorder : public VoruzoNotificationHandlerDefault {
 public:
  void OnImageAdjustment(const VoruzoParamImageAdjustment* p, bool) override {
    texts.push_back(Fmt("4 %.2f %.2f", p->m_brightness, p->m_contrast));
  }
  void OnLut2DChanged(const VoruzoParamImageAdjustment* p, bool) override {
    texts.push_back(Fmt("5 %.2f %.2f", p->m_brightness, p->m_contrast));
  }
  void OnImageAdjustmentQuery(bool) override { texts.push_back("6"); }
  void OnShowPlanes(const VoruzoParamShowPlanes* p, bool) override {
    texts.push_back(Fmt("16 %g %g", p->m_planes2D, p->m_planes3D));
  }
  void OnReset3D(bool) override { texts.push_back("17"); }
  void OnShowCropTool(const VoruzoParamShowCropTool* p, bool) override { texts.push_back(Fmt("18 %g", p->m_visible)); }
  void OnResetCropTool(bool) override { texts.push_back("19"); }
  void OnInteractionStart(bool) override { texts.push_back("27"); }
  void OnInteractionEnd(bool) override { texts.push_back("28"); }
  void OnCutPlaneMode(const VoruzoParamCutPlaneMode* p, bool) override { texts.push_back(Fmt("35 %g", p->m_mode)); }
  void On3DAdjustmentChanged(const VoruzoParam3DAdjustment* p, bool) override {
    texts.push_back("49 " + std::string(p->m_colorSetId.utf8_str()) + Fmt(" %.2f %.2f", p->m_opacity, p->m_gradient));
  }
  void On3DTools(const VoruzoParam3DTools* p, bool) override { texts.push_back(Fmt("56 %g", p->m_visible)); }
  void OnQuery3dAdjustementManager(const VoruzoParam3DAdjustment* p, bool) override {
    texts.push_back("58 " + std::string(p->m_colorSetId.utf8_str()));
  }
  Texts Take() {
    Texts out;
    out.swap(texts);
    return out;
  }
  Texts texts;
};

VoruzoParam3DAdjustment ColorSet(const char* key, const char* label, int classes) {
  VoruzoParam3DAdjustment set;
  set.m_colorSetId = key;
  set.m_colorSetName = label;
  for (int i = 0; i < classes; ++i) {
    TissueClassEntry entry;
    entry.name = wxString::Format("class %d", i);
    entry.colour = wxColour(40 * i, 255 - 40 * i, 100);
    set.m_classes.push_back(entry);
  }
  set.m_opacity = 0.8;
  set.m_gradient = 0.2;
  return set;
}

// A frame holding the panel under test, and a context that shows a medical object, so that the
// panel's requests travel; the recorder hears what the context broadcasts.
class ToolPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
    ASSERT_NE(GetOrCreateMedicalObject("/tmp/tool-panels-volume"), nullptr);
    VoruzoParamMedicalObject object;
    object.m_key = "/tmp/tool-panels-volume";
    context.SetMedicalObject(&object, true);
    recorder.ConnectTo(&context);
    frame = new wxFrame(nullptr, wxID_ANY, "tools", wxDefaultPosition, wxSize(260, 700));
  }
  void TearDown() override {
    if (!frame) return;
    frame->Destroy();
    guitest::Pump();
    recorder.Take();
    UnregisterNotificationHandler(&recorder);
    ClearMedicalObjects();
    VoruzoCore::AccessController::DeleteInstance();
  }
  ToolAdjustment* MakeDisplayPanel() {
    auto* panel = new ToolAdjustment(frame);
    panel->ConnectTo(&context);
    frame->Show();
    guitest::Pump();
    return panel;
  }
  static void Scroll(wxWindow* slider, wxEventType type, int position) {
    wxScrollEvent event(type, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
  }
  static void Toggle(ZediduGUIFramework::Basics::ToggleButton* toggle) {
    // A click as the button raises it: the value flips, then the event goes out.
    toggle->SetValue(!toggle->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(toggle->GetValue());
    toggle->GetEventHandler()->ProcessEvent(event);
  }
  static void Press(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  VoruzoGraphicalObject context;
  BusRecorder recorder;
  wxFrame* frame = nullptr;
};

TEST(ToolValues, SliderPositionsAndScrollCodes) {
  struct Case {
    double value;
    int mpr, threeD;
  } cases[] = {{0.5, 50, 50}, {0.125, 13, 13}, {0.004, 0, 0}, {1.0, 100, 100}, {0.994, 99, 99},
               // Below zero the two rules part: the MPR one truncates toward zero.
               {-0.006, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Voruzo::ToolAdjustmentMPR::PositionOfValue(c.value), c.mpr) << c.value;
    EXPECT_EQ(Voruzo::ToolAdjustment3D::PositionOfValue(c.value), c.threeD) << c.value;
  }
  EXPECT_EQ(Voruzo::ToolAdjustmentMPR::CodeOfScrollEvent(wxEVT_SCROLL_THUMBTRACK), 4);
  EXPECT_EQ(Voruzo::ToolAdjustmentMPR::CodeOfScrollEvent(wxEVT_SCROLL_CHANGED), 5);
  for (int crop : {5, 8, 9, 16, 21}) EXPECT_TRUE(Voruzo::ToolAdjustmentPlanes::LayoutHasCropBox(crop)) << crop;
  for (int plain : {0, 4, 7, 10, 15, 22}) EXPECT_FALSE(Voruzo::ToolAdjustmentPlanes::LayoutHasCropBox(plain)) << plain;
}

TEST_F(ToolPanels, MprSlidersSendBothValuesAndFollowTheViews) {
  ToolAdjustment* panel = MakeDisplayPanel();
  Voruzo::ToolAdjustmentMPR* mpr = panel->GetSectionMPR();
  ASSERT_NE(mpr, nullptr);
  EXPECT_EQ(mpr->GetBrightnessText()->GetLabel(), "000");
  EXPECT_EQ(mpr->GetBrightnessSlider()->GetValue(), 50);

  // Dragging sends code 4 at each move, the end of the scroll code 5; both values every time.
  mpr->GetBrightnessSlider()->SetValue(70);
  Scroll(mpr->GetBrightnessSlider(), wxEVT_SCROLL_THUMBTRACK, 70);
  mpr->GetBrightnessSlider()->SetValue(72);
  Scroll(mpr->GetBrightnessSlider(), wxEVT_SCROLL_THUMBTRACK, 72);
  Scroll(mpr->GetBrightnessSlider(), wxEVT_SCROLL_CHANGED, 72);
  mpr->GetContrastSlider()->SetValue(30);
  Scroll(mpr->GetContrastSlider(), wxEVT_SCROLL_CHANGED, 30);
  EXPECT_EQ(recorder.Take(), (Texts{"4 0.70 0.50", "4 0.72 0.50", "5 0.72 0.50", "5 0.72 0.30"}));
  // The bus's answer came back to the panel: the texts show the positions.
  EXPECT_EQ(mpr->GetBrightnessText()->GetLabel(), "72");
  EXPECT_EQ(mpr->GetContrastText()->GetLabel(), "30");

  // Reset asks the views (code 6) and moves nothing by itself.
  Press(mpr->GetResetButton());
  EXPECT_EQ(recorder.Take(), (Texts{"6"}));
  EXPECT_EQ(mpr->GetBrightnessSlider()->GetValue(), 72);

  // The views' answer, from any context, moves the sliders without a request.
  const VoruzoParamImageAdjustment answer(0.125, 0.004);
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyLut2D, &answer, false);
  EXPECT_EQ(mpr->GetBrightnessSlider()->GetValue(), 13);
  EXPECT_EQ(mpr->GetContrastSlider()->GetValue(), 0);
  EXPECT_EQ(mpr->GetBrightnessText()->GetLabel(), "13");
  EXPECT_EQ(mpr->GetContrastText()->GetLabel(), "0");
  EXPECT_EQ(recorder.Take(), (Texts{"5 0.12 0.00"}));  // only the notification itself (0.125)
}

TEST_F(ToolPanels, PlaneTogglesSendCropModeAndPlanesInOrder) {
  ToolAdjustment* panel = MakeDisplayPanel();
  Voruzo::ToolAdjustmentPlanes* planes = panel->GetSectionPlanes();
  ASSERT_NE(planes, nullptr);
  const VoruzoParamMode3D layout16(16);
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyMode3D, &layout16, true);
  ASSERT_TRUE(planes->m_crop->IsEnabled());

  Toggle(planes->m_crop);
  EXPECT_EQ(recorder.Take(), (Texts{"18 1", "35 3", "16 1 0"}));
  // The plain toggle releases the crop toggle; the views' answers press it again.
  Toggle(planes->m_plain);
  EXPECT_FALSE(planes->m_crop->GetValue());
  EXPECT_EQ(recorder.Take(), (Texts{"18 0", "35 0", "16 1 1"}));
  EXPECT_TRUE(planes->m_plain->GetValue());
  EXPECT_FALSE(planes->m_wire->GetValue());

  Press(planes->m_reset);
  EXPECT_EQ(recorder.Take(), (Texts{"19", "17"}));

  // A layout without a 3D view of its own: no crop box, the reset only resets the planes.
  Toggle(planes->m_plain);  // released again: mode 3, no crop
  recorder.Take();
  Toggle(planes->m_crop);
  recorder.Take();
  const VoruzoParamMode3D layout4(4);
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyMode3D, &layout4, true);
  EXPECT_FALSE(planes->m_crop->IsEnabled());
  EXPECT_FALSE(planes->m_crop->GetValue());
  Press(planes->m_reset);
  EXPECT_EQ(recorder.Take(), (Texts{"17"}));
  // Another context's layout is not the panel's.
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyMode3D, &layout16, false);
  EXPECT_FALSE(planes->m_crop->IsEnabled());

  // The views' state: the wire mode shows only while the planes are shown in 3D.
  const VoruzoParamShowPlanes hidden(true, false), shown(true, true);
  const VoruzoParamCutPlaneMode wire(1);
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyShowPlanes, &hidden, false);
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyCutPlaneMode, &wire, false);
  EXPECT_FALSE(planes->m_wire->GetValue());
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyShowPlanes, &shown, false);
  EXPECT_TRUE(planes->m_wire->GetValue());
  const VoruzoParamShowCropTool crop(true);
  VoruzoMediator::GetInstance()->Notify(&context, kNotifyShowCropTool, &crop, false);
  EXPECT_TRUE(planes->m_crop->GetValue());
}

TEST_F(ToolPanels, ColourSetSectionSendsTheSelectedSetWithTheSliders) {
  ToolAdjustment* panel = MakeDisplayPanel();
  Voruzo::ToolAdjustment3D* section = panel->GetSection3D();
  ASSERT_NE(section, nullptr);
  auto* combo = section->GetPaletteCombo();
  EXPECT_FALSE(combo->IsEnabled());
  section->SetColorSets({ColorSet("bone", "Bone", 6), ColorSet("skin", "Skin", 3)});
  EXPECT_TRUE(combo->IsEnabled());
  EXPECT_EQ(combo->GetCount(), 2u);
  EXPECT_EQ(combo->GetSelection(), 0);
  // The swatches: three classes of 4 by 8 with margins of 1 make a 14 by 10 picture.
  EXPECT_EQ(combo->GetItemBitmap(1).GetSize(), wxSize(14, 10));
  EXPECT_FALSE(DrawColorSetBitmap({}, *wxBLACK, 4, 8, 1, 1).IsOk());

  // Dragging the opacity: 27 and the set with the sliders at each move, 28 at the end.
  section->GetOpacitySlider()->SetValue(40);
  Scroll(section->GetOpacitySlider(), wxEVT_SCROLL_THUMBTRACK, 40);
  Scroll(section->GetOpacitySlider(), wxEVT_SCROLL_CHANGED, 40);
  EXPECT_EQ(recorder.Take(), (Texts{"27", "49 bone 0.40 1.00", "28", "49 bone 0.40 1.00"}));
  EXPECT_EQ(section->GetOpacityText()->GetLabel(), "40");

  // The views' colour set: an unknown key is appended once and selected; opacity -1 leaves the
  // slider alone.
  VoruzoParam3DAdjustment applied = ColorSet("00CTX00", "visu color set", 6);
  applied.m_opacity = -1.0;
  applied.m_gradient = 0.25;
  for (int i = 0; i < 2; ++i) VoruzoMediator::GetInstance()->Notify(&context, kNotify3DAdjustment, &applied, false);
  EXPECT_EQ(combo->GetCount(), 3u);
  EXPECT_EQ(combo->GetSelection(), 2);
  EXPECT_EQ(section->GetOpacitySlider()->GetValue(), 40);
  EXPECT_EQ(section->GetGradientSlider()->GetValue(), 25);
  EXPECT_EQ(section->GetGradientText()->GetLabel(), "25");
  // A default set says nothing and changes nothing.
  const VoruzoParam3DAdjustment nothing;
  VoruzoMediator::GetInstance()->Notify(&context, kNotify3DAdjustment, &nothing, false);
  EXPECT_EQ(combo->GetSelection(), 2);
  recorder.Take();

  // An edit of the classes marks the entry once; reset sends the set as stored and unmarks it.
  combo->SetSelection(0);
  section->OnClassesChanged(false);
  section->OnClassesChanged(true);
  EXPECT_EQ(combo->GetString(0), "Bone*");
  EXPECT_EQ(recorder.Take(), (Texts{"27", "49 bone 0.40 0.25", "28", "49 bone 0.40 0.25"}));
  Press(section->GetResetButton());
  EXPECT_EQ(combo->GetString(0), "Bone");
  EXPECT_EQ(recorder.Take(), (Texts{"49 bone 0.80 0.20"}));
  EXPECT_EQ(section->GetOpacitySlider()->GetValue(), 80);

  // The palette controls' toggle shows the 3D views' class strip.
  EXPECT_TRUE(section->Get3DControlsToggle()->IsEnabled());
  // The manager is asked for with the set last applied; the palette controls' toggle.
  Press(section->GetManagerButton());
  Toggle(section->Get3DControlsToggle());
  EXPECT_EQ(recorder.Take(), (Texts{"58 bone", "56 1"}));
  EXPECT_TRUE(section->Get3DControlsToggle()->GetValue());

  // Another set chosen in the list while the shown one carries edits: the chosen set goes out
  // and stays chosen; the edited one loses its star.
  combo->SetSelection(0);
  section->OnClassesChanged(true);
  ASSERT_EQ(combo->GetString(0), "Bone*");
  recorder.Take();
  combo->SetSelection(1);  // as the list's click leaves it, before it tells
  wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
  chosen.SetEventObject(combo);
  chosen.SetInt(1);
  combo->GetEventHandler()->ProcessEvent(chosen);
  EXPECT_EQ(recorder.Take(), (Texts{"49 skin 0.80 0.20"}));
  EXPECT_EQ(combo->GetString(0), "Bone");
  EXPECT_EQ(combo->GetSelection(), 1);

  // An empty list keeps the entries but disables the choice.
  section->SetColorSets({});
  EXPECT_FALSE(combo->IsEnabled());
  EXPECT_EQ(combo->GetCount(), 3u);
}

TEST_F(ToolPanels, SectionsFollowTheModeAndTheFolding) {
  for (int mode : {VoruzoCore::kAccessEasy, VoruzoCore::kAccessAdvanced}) {
    VoruzoCore::AccessController::GetInstance()->SetMode(mode);
    ToolAdjustment* panel = MakeDisplayPanel();
    const bool advanced = mode == VoruzoCore::kAccessAdvanced;
    ASSERT_NE(panel->GetSection3D(), nullptr);
    EXPECT_EQ(panel->GetSection3D()->IsAdvanced(), advanced);
    EXPECT_NE(panel->GetSectionMPR(), nullptr);
    EXPECT_NE(panel->GetSectionPlanes(), nullptr);
    EXPECT_EQ(panel->GetSection3D()->GetManagerButton()->IsShown(), advanced);
    // Every section starts hidden, the panel folded.
    EXPECT_FALSE(panel->GetSection3D()->IsShown());
    EXPECT_FALSE(panel->GetSectionMPR()->IsShown());
    EXPECT_FALSE(panel->GetCollapseToggle()->GetValue());

    // One section opened unfolds the title row; the 3D button opens the planes too.
    Toggle(panel->GetButtonMPR());
    EXPECT_TRUE(panel->GetSectionMPR()->IsShown());
    EXPECT_TRUE(panel->GetCollapseToggle()->GetValue());
    Toggle(panel->GetButton3D());
    EXPECT_TRUE(panel->GetSectionPlanes()->IsShown());
    // Folding closes both; unfolding opens all.
    Toggle(panel->GetCollapseToggle());
    EXPECT_FALSE(panel->GetSectionMPR()->IsShown());
    EXPECT_FALSE(panel->GetSection3D()->IsShown());
    EXPECT_FALSE(panel->GetButton3D()->GetValue());
    Toggle(panel->GetCollapseToggle());
    EXPECT_TRUE(panel->GetSectionMPR()->IsShown());
    EXPECT_TRUE(panel->GetSection3D()->IsShown());
    EXPECT_TRUE(panel->GetSectionPlanes()->IsShown());
    panel->Destroy();
    guitest::Pump();
  }
}

TEST_F(ToolPanels, ThePanelBaseFoldsOnlyWhenTold) {
  std::vector<std::string> boxes;
  MessageBoxHook previous = SetMessageBoxHook([&boxes](const wxString& text, const wxString& caption, long) {
    boxes.push_back(std::string((caption + ": " + text).utf8_str()));
    return wxOK;
  });
  auto* fixed = new VoruzoDesign::ToolBase(frame, "Export", false);
  EXPECT_EQ(fixed->GetCollapseToggle(), nullptr);
  auto* folding = new VoruzoDesign::ToolBase(frame, "A title far too long to fit in the tools column", true);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(fixed, 0, wxEXPAND);
  sizer->Add(folding, 0, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  frame->Layout();
  guitest::Pump();
  // The toggle keeps the right edge; the title takes the rest of the row.
  auto* toggle = folding->GetCollapseToggle();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->GetSize(), wxSize(16, 16));
  EXPECT_LE(folding->GetClientSize().x - (toggle->GetPosition().x + toggle->GetSize().x), 2);
  EXPECT_LE(folding->GetTitleLabel()->GetPosition().x + folding->GetTitleLabel()->GetSize().x,
            toggle->GetPosition().x);
  // A folding panel that does not fold says so.
  Toggle(toggle);
  EXPECT_EQ(boxes, (std::vector<std::string>{"ToolBase::OnCollapse: ToolBase::OnCollapse"}));
  SetMessageBoxHook(previous);
}

TEST_F(ToolPanels, ClassStripReportsTheLimitsBetweenItsThumbs) {
  struct Report : VoruzoCore::IIntegratedToolsNotificationHanlder {
    void OnIntegrated3DClasses(const VoruzoParam3DClasses& c) override { classes = c; ++count; }
    void OnIntegratedInteraction(bool inProgress) override { interactions.push_back(inProgress); }
    VoruzoParam3DClasses classes;
    int count = 0;
    std::vector<bool> interactions;
  } report;
  auto* strip = new Voruzo::Tool3DView(frame);
  strip->m_viewHandler = &report;
  frame->Show();
  EXPECT_EQ(strip->GetSlider()->GetValues(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

  // Classes without a valid colour leave the bands alone.
  VoruzoParam3DAdjustment invalid = ColorSet("x", "x", 2);
  for (auto& entry : invalid.m_classes) entry.colour = wxNullColour;
  strip->SetParameter(invalid);
  EXPECT_TRUE(strip->GetRanges().empty());
  strip->SetParameter(ColorSet("bone", "Bone", 6));
  ASSERT_EQ(strip->GetRanges().size(), 8u);
  EXPECT_EQ(strip->GetRanges().front().name, "Trimmed");
  EXPECT_EQ(strip->GetRanges().back().name, "Trimmed");

  // Lower limits rounded, then the last upper limit; all -1 lower limits change nothing.
  VoruzoParam3DClasses limits;
  for (double lower : {10.4, 30.5, 60.0}) {
    TissueClassEntry entry;
    entry.minimum = lower;
    entry.maximum = lower == 60.0 ? 90.2 : -1.0;
    limits.m_classes.push_back(entry);
  }
  strip->SetParameter(limits);
  EXPECT_EQ(strip->GetSlider()->GetValues(), (std::vector<int>{10, 31, 60, 90}));
  VoruzoParam3DClasses none;
  none.m_classes.resize(2);
  strip->SetParameter(none);
  EXPECT_EQ(strip->GetSlider()->GetValues(), (std::vector<int>{10, 31, 60, 90}));

  // Six bands over four thumbs: consecutive pairs, then -1 where the thumbs run out.
  strip->SendClassLimits();
  ASSERT_EQ(report.classes.m_classes.size(), 6u);
  const double expected[6][2] = {{10, 31}, {31, 60}, {60, 90}, {90, -1}, {-1, -1}, {-1, -1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(report.classes.m_classes[i].minimum, expected[i][0]) << i;
    EXPECT_EQ(report.classes.m_classes[i].maximum, expected[i][1]) << i;
    EXPECT_EQ(report.classes.m_classes[i].name, wxString::Format("class %d", i));
  }
  // A drag reports the interaction, then the limits; the release ends it.
  ZediduGUIFramework::Basics::MultiRangeEvent drag(ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBTRACK,
                                                   strip->GetSlider()->GetId(), {});
  ZediduGUIFramework::Basics::MultiRangeEvent release(ZediduGUIFramework::Basics::wxEVT_MULTIRANGE_THUMBRELEASE,
                                                      strip->GetSlider()->GetId(), {});
  strip->GetSlider()->GetEventHandler()->ProcessEvent(drag);
  strip->GetSlider()->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(report.interactions, (std::vector<bool>{true, false}));
  EXPECT_EQ(report.count, 3);
}

}  // namespace
