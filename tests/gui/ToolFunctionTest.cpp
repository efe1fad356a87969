// The function panel, its objects lists and rows, and the mouse section in a window of their own:
// what they ask of the views when the user presses them, and how the views' notifications
// change their buttons, pages and rows. A recorder on the same context stands for the views.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ModalAnswer.h"
#include "gui/dialogs/CanalDialog.h"
#include "appcore/access/AccessController.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "gui/tools/CanalItem.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/MeasureItem.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolFunction.h"
#include "widgets/basics/ColourPicker.h"
#include "gui/tools/ToolMouseMode.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/RadioButton.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"

namespace {

using namespace ZenaraDental;
using Voruzo::ToolFunction;

// What the views hear: the code and the values that matter, one line per request.
class FunctionViewsRecorder : public VoruzoNotificationHandlerDefault {
 public:
  std::vector<std::string> lines;
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  void OnInteractionMode(const VoruzoParamInteractionMode* p, bool) override {
    Add("33 " + std::to_string(p->m_mode) + " " + std::to_string(p->m_objectKind));
  }
  void OnImplantLibrary(bool) override { Add("37"); }
  void OnAutoCreatePanoramicLine(bool) override { Add("48"); }
  void OnGraphicObjectDeletion(const VoruzoParamGraphicObject* p, bool) override { Add(Object("41", p)); }
  void OnGraphicObjectVisibility(const VoruzoParamGraphicObject* p, bool) override {
    Add(Object("42", p) + (p->m_visible ? " shown" : " hidden"));
  }
  void OnGraphicObjectColor(const VoruzoParamGraphicObject* p, bool) override {
    Add(Object("40", p) + " " + std::to_string(p->m_red) + "," + std::to_string(p->m_green) + "," +
        std::to_string(p->m_blue));
  }
  void OnGraphicObjectValue(const VoruzoParamGraphicObject* p, bool) override {
    Add(Object("46", p) + " " + std::to_string(p->m_value).substr(0, 4));
  }
  void OnCenterOnObject(const VoruzoParamGraphicObject* p, bool) override { Add(Object("47", p)); }
  void OnMouseMode(const VoruzoParamMouseMode* p, bool) override {
    Add("52 " + std::to_string(p->m_left) + " " + std::to_string(p->m_right) + " " + std::to_string(p->m_wheel));
  }
  void OnReset3D(bool) override { Add("17"); }
  void OnResetZoom2D(bool) override { Add("53"); }
  void OnImageAdjustmentQuery(bool) override { Add("6"); }

 private:
  static std::string Object(const char* code, const VoruzoParamGraphicObject* p) {
    return std::string(code) + " " + std::to_string(p->m_id) + " " + std::to_string(p->m_objectKind);
  }
  void Add(const std::string& line) { lines.push_back(line); }
};

class FunctionPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
    ASSERT_NE(GetOrCreateMedicalObject("/tmp/tool-panels-volume"), nullptr);
    VoruzoParamMedicalObject object;
    object.m_key = "/tmp/tool-panels-volume";
    context.SetMedicalObject(&object, true);
    recorder.ConnectTo(&context);
    m_previousBox = SetMessageBoxHook([this](const wxString&, const wxString&, long) { return answer; });
  }
  void TearDown() override {
    if (!guitest::HaveDisplay()) return;
    if (frame) frame->Destroy();
    guitest::Pump();
    SetMessageBoxHook(m_previousBox);
    UnregisterNotificationHandler(&recorder);
    ClearMedicalObjects();
    VoruzoCore::AccessController::DeleteInstance();
  }
  ToolFunction* MakePanel() {
    frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(20, 20), wxSize(260, 700));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel = new ToolFunction(frame);
    // The panel's volume is the context's (the program tells it with the volume's notice).
    panel->SetVolumeReady(true);
    sizer->Add(panel, 0, wxEXPAND | wxALL, 5);
    frame->SetSizer(sizer);
    panel->ConnectTo(&context);
    frame->Show();
    EXPECT_TRUE(guitest::WaitUntil([this] { return frame->IsShownOnScreen(); }, 10));
    guitest::Sleep(0.2);
    recorder.Take();
    return panel;
  }
  void Notify(int code, const VoruzoParameter* parameter, bool own = true) {
    VoruzoMediator::GetInstance()->Notify(&context, code, parameter, own);
  }
  void Created(int id, int type, int ownerView = 4, double value = 0.0) {
    VoruzoParamGraphicObject object;
    object.m_id = id;
    object.m_objectKind = type;
    object.m_ownerView = ownerView;
    object.m_red = 10;
    object.m_green = 20;
    object.m_blue = 30;
    object.m_value = value;
    Notify(kNotifyObjectCreated, &object);
  }
  template <class T>
  T* Button(int mode) {
    return dynamic_cast<T*>(panel->GetModeButton(mode));
  }
  bool Enabled(int mode) {
    wxWindow* button = panel->GetModeButton(mode);
    if (auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(button))
      return multi->m_toggle->IsEnabled();
    return button && button->IsEnabled();
  }
  int Rows(int group) { return panel->GetPage(group)->GetList()->GetItemCount(); }
  bool Shown(int group) { return panel->GetPage(group)->IsShown(); }

  VoruzoGraphicalObject context;
  FunctionViewsRecorder recorder;
  wxFrame* frame = nullptr;
  ToolFunction* panel = nullptr;
  int answer = wxYES;
  MessageBoxHook m_previousBox;
};

using Strings = std::vector<std::string>;

TEST_F(FunctionPanel, ModeButtonsSendTheirModeAndAPressedButtonReleasesIt) {
  MakePanel();
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeNone);
  auto* measure = Button<ZediduGUIFramework::Advanced::ToggleButtonMultiMode>(Voruzo::kModeMeasure);
  ASSERT_NE(measure, nullptr);
  // The user clicks the measurement button: Measure, its page shown; again: no mode, folded.
  guitest::Click(measure->m_toggle);
  EXPECT_EQ(recorder.Take(), (Strings{"33 1 257"}));
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeMeasure);
  EXPECT_TRUE(measure->m_toggle->GetValue());
  EXPECT_TRUE(Shown(Voruzo::kGroupMeasure));
  EXPECT_TRUE(panel->GetCollapseToggle()->GetValue());
  guitest::SaveScreenshot(frame, "tools-function-measure");
  guitest::Click(measure->m_toggle);
  EXPECT_EQ(recorder.Take(), (Strings{"33 4 8193"}));
  EXPECT_FALSE(measure->m_toggle->GetValue());
  EXPECT_FALSE(Shown(Voruzo::kGroupMeasure));
  EXPECT_FALSE(panel->GetCollapseToggle()->GetValue());

  // Polyline chosen in the drop-down: the button stands for it and is pressed.
  measure->SelectMode(2);
  wxCommandEvent chosen(wxEVT_LISTBOX, measure->GetId());
  chosen.SetEventObject(measure);
  chosen.SetInt(2);
  measure->HandleWindowEvent(chosen);
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModePolyline);
  EXPECT_EQ(panel->GetModeButton(Voruzo::kModePolyline), measure);
  EXPECT_TRUE(measure->m_toggle->GetValue());
  EXPECT_EQ(recorder.Take(), (Strings{"33 1 258"}));

  // The views' own pair: a measure creation in another page makes Measure current; the
  // polyline button is released, since it stands for Polyline.
  const VoruzoParamInteractionMode measureMode(257, 1);
  Notify(kNotifyInteractionMode, &measureMode, false);
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeMeasure);
  EXPECT_FALSE(measure->m_toggle->GetValue());
  EXPECT_EQ(recorder.Take(), (Strings{"33 1 257"}));  // the notice itself, nothing sent

  // Implant asks the views for the library and comes back to selection at once.
  auto* implant = Button<ZediduGUIFramework::Basics::ToggleButton>(Voruzo::kModeImplant);
  ASSERT_NE(implant, nullptr);
  implant->Enable();
  guitest::Click(implant);
  EXPECT_EQ(recorder.Take(), (Strings{"33 1 2049", "37", "33 0 257"}));
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeSelection);
  EXPECT_FALSE(implant->GetValue());
}

TEST_F(FunctionPanel, EasyModeHasPlainButtonsAndNoAutoArch) {
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessEasy);
  MakePanel();
  EXPECT_NE(Button<ZediduGUIFramework::Basics::ToggleButton>(Voruzo::kModeMeasure), nullptr);
  EXPECT_NE(Button<ZediduGUIFramework::Basics::ToggleButton>(Voruzo::kModeArch), nullptr);
  EXPECT_EQ(panel->GetModeButton(Voruzo::kModeMultiMeasure), nullptr);
  EXPECT_EQ(panel->GetModeButton(Voruzo::kModeAutoArch), nullptr);
  EXPECT_EQ(panel->GetPage(Voruzo::kGroupSegmentation), nullptr);
}

// The objects an analysis brings arrive in one burst: their rows are laid out one under the
// other once the loop turns, each object keeps its place in the list, and a deleted one has none
// (a new object of its id gets a place of its own, at the end).
TEST_F(FunctionPanel, ABurstOfObjectsIsLaidOutOnceAndFoundById) {
  MakePanel();
  panel->SetMouseMode(Voruzo::kModeMultiMeasure, true);
  for (int id = 1; id <= 40; ++id) Created(id, 257);
  guitest::Pump();
  ASSERT_EQ(Rows(Voruzo::kGroupMeasure), 40);
  ZediduGUIFramework::Advanced::PanelList* list = panel->GetPage(Voruzo::kGroupMeasure)->GetList();
  EXPECT_FALSE(list->InBatch());
  ASSERT_NE(list->GetItem(0), nullptr);
  for (int i = 1; i < 40 && list->GetItem(i); ++i)
    EXPECT_GT(list->GetItem(i)->GetPosition().y, list->GetItem(i - 1)->GetPosition().y) << i;
  for (int id : {1, 17, 40}) EXPECT_EQ(panel->FindObjectIndex(id, 257), id - 1) << id;
  ASSERT_NE(panel->FindRow(1, 257), nullptr);
  EXPECT_EQ(panel->FindRow(1, 257)->m_id, 1);
  VoruzoParamGraphicObject gone;
  gone.m_id = 17;
  gone.m_objectKind = 257;
  Notify(kNotifyGraphicObjectDeletion, &gone);
  guitest::Pump();
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 39);
  EXPECT_EQ(panel->FindObjectIndex(17, 257), -1);
  EXPECT_EQ(panel->FindObjectIndex(18, 257), 16);
  Created(17, 257);
  guitest::Pump();
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 40);
  EXPECT_EQ(panel->FindObjectIndex(17, 257), 39);
  EXPECT_EQ(panel->FindObjectIndex(40, 257), 38);
}

// An analysis of thousands of measures: the list makes windows only for the rows in view; a row
// scrolled to shows its own measure with what the views told of it, and what the user does on a
// row (hide it, delete it) acts on that row's measure and stays with it while the list scrolls.
TEST_F(FunctionPanel, ThousandsOfObjectsHaveRowsOnlyInViewThatActOnTheirOwnObject) {
  MakePanel();
  panel->SetMouseMode(Voruzo::kModeMultiMeasure, true);
  for (int id = 1; id <= 3000; ++id) Created(id, 257);
  // What the views tell of measures out of view: a value, a hidden one.
  VoruzoParamMeasure length(1, 2999, 0, 12.4, wxColour(0, 255, 0), true, wxString());
  Notify(kNotifyMeasure, &length);
  VoruzoParamGraphicObject hidden;
  hidden.m_id = 2998;
  hidden.m_objectKind = 257;
  hidden.m_visible = false;
  Notify(kNotifyGraphicObjectVisibility, &hidden);
  guitest::Pump();
  recorder.Take();
  ASSERT_EQ(Rows(Voruzo::kGroupMeasure), 3000);
  ZediduGUIFramework::Advanced::PanelList* list = panel->GetPage(Voruzo::kGroupMeasure)->GetList();
  const int view = list->GetInnerPanel()->GetSize().y;
  ASSERT_GT(view, list->GetRowPitch());
  EXPECT_LE(list->GetRowWindowCount(), view / list->GetRowPitch() + 2);
  EXPECT_EQ(static_cast<int>(list->GetInnerPanel()->GetChildren().size()), list->GetRowWindowCount());
  EXPECT_NE(panel->FindRow(1, 257), nullptr);
  EXPECT_EQ(panel->FindRow(2999, 257), nullptr);

  // A row is pressed only once the display server has it where the toolkit placed it: after a
  // jump the toolkit moves the rows at once, the server in a later turn, and on a busy machine a
  // click aimed before then meets another row or none.
  auto placedRow = [&](int id) {
    Voruzo::MeasureItem* row = nullptr;
    guitest::WaitUntil(
        [&] {
          row = dynamic_cast<Voruzo::MeasureItem*>(panel->FindRow(id, 257));
          int rect[4];
          if (!row || !list->IsItemVisible(row) ||
              !guitest::XWindowRect(guitest::XWindowOf(row), rect))
            return false;
          const wxRect placed = row->GetScreenRect();
          return rect[0] == placed.x && rect[1] == placed.y;
        },
        10);
    return row;
  };

  // Scrolled to the end: the rows show the last measures, with their values and states.
  list->EnsureEntryVisible(2999);
  auto* measure = placedRow(2999);
  ASSERT_NE(measure, nullptr);
  EXPECT_TRUE(list->IsItemVisible(measure));
  EXPECT_EQ(measure->m_valueLabel->GetLabel(), "12 pxl");
  EXPECT_TRUE(measure->m_visibility->GetValue());
  ASSERT_NE(panel->FindRow(2998, 257), nullptr);
  EXPECT_FALSE(panel->FindRow(2998, 257)->m_visibility->GetValue());
  auto* last = dynamic_cast<Voruzo::MeasureItem*>(panel->FindRow(3000, 257));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->m_valueLabel->GetLabel(), "?");
  EXPECT_LE(list->GetRowWindowCount(), view / list->GetRowPitch() + 2);
  guitest::SaveScreenshot(frame, "tools-function-thousands-end");

  // The user hides measure 2999 on its row: the request names it, the click selects its row.
  // (A loaded display server hands the press and release over a while after they were sent.)
  guitest::Click(measure->m_visibility);
  guitest::WaitUntil([&] { return recorder.lines.size() >= 2; }, 10);
  EXPECT_EQ(recorder.Take(), (Strings{"42 2999 257 hidden", "47 2999 257"}));
  EXPECT_EQ(list->GetSelection(), 2998);
  // Back to the top and down again: the rows there show the first measures, and 2999 is still
  // hidden and selected.
  list->EnsureEntryVisible(0);
  guitest::Pump();
  ASSERT_NE(panel->FindRow(1, 257), nullptr);
  EXPECT_EQ(panel->FindRow(1, 257)->m_id, 1);
  EXPECT_TRUE(panel->FindRow(1, 257)->m_visibility->GetValue());
  EXPECT_FALSE(panel->FindRow(1, 257)->IsSelected());
  EXPECT_EQ(panel->FindRow(2999, 257), nullptr);
  list->EnsureEntryVisible(2999);
  guitest::Pump();
  measure = dynamic_cast<Voruzo::MeasureItem*>(panel->FindRow(2999, 257));
  ASSERT_NE(measure, nullptr);
  EXPECT_FALSE(measure->m_visibility->GetValue());
  EXPECT_TRUE(measure->IsSelected());

  // Its remove button deletes measure 3000 only; the row list closes up.
  last = placedRow(3000);
  ASSERT_NE(last, nullptr);
  guitest::Click(last->m_remove);
  guitest::WaitUntil([&] { return Rows(Voruzo::kGroupMeasure) == 2999; }, 10);
  // (The press may select the row first, which centres the views on the same measure.)
  const Strings sent = recorder.Take();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "41 3000 257"), 1);
  for (const std::string& line : sent) EXPECT_TRUE(line == "41 3000 257" || line == "47 3000 257") << line;
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 2999);
  EXPECT_EQ(panel->FindObjectIndex(3000, 257), -1);
  EXPECT_EQ(panel->FindObjectIndex(2999, 257), 2998);
  EXPECT_LE(list->GetRowWindowCount(), view / list->GetRowPitch() + 2);
}

// A measure's value reads whole in its row at the width the main window gives its tools column,
// with its unit, also beside the list's scroll bar: a three-digit length lost its unit there.
TEST_F(FunctionPanel, AMeasuresValueReadsWholeInItsRow) {
  VoruzoMedicalObject3D* object = GetOrCreateMedicalObject("/tmp/tool-panels-volume");
  ASSERT_NE(object, nullptr);
  VolumeInformation information;
  information.voxelSizeValid = true;
  information.voxelSize[0] = information.voxelSize[1] = information.voxelSize[2] = 0.3;
  object->CopyInformation(information);
  MakePanel();
  panel->SetMouseMode(Voruzo::kModeMultiMeasure, true);
  // The tools column of the main window: 195 pixels, the column's and the panel's borders off.
  frame->SetClientSize(183 + 2 * 5, 700);
  guitest::Pump();
  const VoruzoParamMedicalObject medical(wxFileName(), "/tmp/tool-panels-volume");
  Notify(kNotifyMedicalObject, &medical);
  // More measures than the list shows: its scroll bar takes its width from the rows.
  for (int other = 1; other <= 12; ++other) Created(other, 257);
  guitest::Pump();
  ZediduGUIFramework::Advanced::PanelList* list = panel->GetPage(Voruzo::kGroupMeasure)->GetList();
  const struct {
    int unit;
    int measureType;  // 0 angle, 1 length
    double value;
    const char* shown;
  } cases[] = {{0, 1, 123.44, "123.4 mm"}, {0, 1, 199.96, "200.0 mm"}, {0, 1, 8.5, "8.5 mm"},
               {1, 1, 199.9, "7870 mil"}, {2, 1, 150.0, "5.91 in"},  {0, 0, 123.4, "123 \u00B0"}};
  int id = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    guitest::SaveLengthUnit(c.unit);
    const int type = c.measureType == 0 ? 260 : 257;
    Created(++id, type);
    const VoruzoParamMeasure measure(c.measureType, id, 0, c.value, wxColour(0, 255, 0), true, wxString());
    Notify(kNotifyMeasure, &measure);
    list->EnsureEntryVisible(list->GetItemCount() - 1);
    guitest::Pump();
    auto* row = dynamic_cast<Voruzo::MeasureItem*>(panel->FindRow(id, type));
    ASSERT_NE(row, nullptr);
    EXPECT_LT(row->GetClientSize().x, 170) << "no scroll bar beside the rows";
    wxWindow* label = row->m_valueLabel;
    ASSERT_EQ(label->GetLabel(), wxString::FromUTF8(c.shown));
    EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x)
        << "in a row of " << row->GetClientSize().x;
    EXPECT_TRUE(wxRect(row->GetClientSize()).Contains(label->GetRect()));
    // Nothing of the row's own controls under the text.
    for (wxWindow* control : row->GetChildren())
      if (control != label && control->IsShown()) {
        EXPECT_FALSE(control->GetRect().Intersects(label->GetRect())) << control->GetName();
      }
  }
  guitest::SaveLengthUnit(0);
}

TEST_F(FunctionPanel, CreatedObjectsBecomeRowsThatFollowTheViews) {
  MakePanel();
  panel->SetMouseMode(Voruzo::kModeMultiMeasure, true);
  recorder.Take();
  Created(5, 257);
  Created(5, 257);  // told twice: one row
  Created(6, 260);
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 2);
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeMultiMeasure);
  EXPECT_TRUE(recorder.Take().empty());
  auto* row = dynamic_cast<Voruzo::MeasureItem*>(panel->FindRow(5, 257));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->m_valueLabel->GetLabel(), "?");
  EXPECT_TRUE(row->m_visibility->GetValue());
  EXPECT_EQ(row->m_colour->GetColour(), wxColour(10, 20, 30));

  // The value in the user's unit once the views measured it (the volume's spacing is unknown
  // here: pixels); a unit change rewrites it.
  VoruzoParamMeasure measure(1, 5, 0, 12.4, wxColour(0, 255, 0), true, wxString());
  Notify(kNotifyMeasure, &measure);
  EXPECT_EQ(row->m_valueLabel->GetLabel(), "12 pxl");
  VoruzoParamMeasure angle(0, 6, 0, 37.6, wxColour(0, 255, 0), true, wxString());
  Notify(kNotifyMeasure, &angle);
  EXPECT_EQ(dynamic_cast<Voruzo::MeasureItem*>(panel->FindRow(6, 260))->m_valueLabel->GetLabel(),
            wxString::FromUTF8("38 \u00B0"));

  // The row's own controls ask the views, for this object only.
  // (A click on a row's control also selects the row: the views centre on its object.)
  guitest::Click(row->m_visibility);
  EXPECT_EQ(recorder.Take(), (Strings{"42 5 257 hidden", "47 5 257"}));
  EXPECT_FALSE(row->m_visibility->GetValue());
  // (The native colour dialog reads its colour back from its own widget, which a modal hook
  // cannot fill in: the picker's own dialog hook answers it.)
  ZediduGUIFramework::Basics::ColourPicker::SetDialogHook([](wxWindow*, wxColour& colour) {
    colour = wxColour(200, 100, 50);
    return true;
  });
  guitest::Click(row->m_colour);
  ZediduGUIFramework::Basics::ColourPicker::SetDialogHook(nullptr);
  EXPECT_EQ(recorder.Take(), (Strings{"40 5 257 200,100,50"}));
  // The header's show-all and remove-all act on the whole family.
  VoruzoDesign::ObjectsList* page = panel->GetPage(Voruzo::kGroupMeasure);
  guitest::SaveScreenshot(frame, "tools-function-measure-rows");
  guitest::Click(page->GetVisibilityToggle());
  EXPECT_EQ(recorder.Take(), (Strings{"42 -1 256 hidden"}));
  EXPECT_FALSE(page->GetList()->IsEnabled());
  guitest::Click(page->GetVisibilityToggle());
  EXPECT_EQ(recorder.Take(), (Strings{"42 -1 256 shown"}));
  EXPECT_TRUE(page->GetList()->IsEnabled());
  guitest::Click(row->m_remove);
  EXPECT_EQ(recorder.Take(), (Strings{"41 5 257"}));
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 1);
  guitest::Click(page->GetRemoveButton());
  EXPECT_EQ(recorder.Take(), (Strings{"41 -1 256"}));
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 0);

  // A single mode ends with the object; a selected row centres the views on its object.
  panel->SetMouseMode(Voruzo::kModeCanal, true);
  recorder.Take();
  Created(9, 4096, 32, 0.4);
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeSelection);
  EXPECT_EQ(recorder.Take(), (Strings{"33 0 257"}));
  EXPECT_TRUE(Shown(Voruzo::kGroupCanal));
  auto* canal = dynamic_cast<Voruzo::CanalItem*>(panel->FindRow(9, 4096));
  ASSERT_NE(canal, nullptr);
  EXPECT_DOUBLE_EQ(canal->m_diameter, 0.8);
  EXPECT_EQ(canal->m_typeIcon->GetToolTipText(), wxString::FromUTF8("800 \u00B5m"));
  panel->GetPage(Voruzo::kGroupCanal)->GetList()->SelectItem(0);
  guitest::Pump();
  EXPECT_EQ(recorder.Take(), (Strings{"47 9 4096"}));
  // The diameter: cancelled, nothing; chosen, the radius goes to the views.
  double offered = 0.0;
  {
    zdtest::ModalAnswer cancel([&offered](wxDialog& dialog) {
      auto* canalDialog = dynamic_cast<Voruzo::CanalDialog*>(&dialog);
      if (!canalDialog) return static_cast<int>(wxID_NONE);
      offered = canalDialog->GetDiameter();
      return static_cast<int>(wxID_CANCEL);
    });
    guitest::Click(canal->m_diameterButton);
  }
  EXPECT_DOUBLE_EQ(offered, 0.8);
  EXPECT_TRUE(recorder.Take().empty());
  {
    zdtest::ModalAnswer choose([](wxDialog& dialog) {
      auto* canalDialog = dynamic_cast<Voruzo::CanalDialog*>(&dialog);
      if (!canalDialog) return static_cast<int>(wxID_NONE);
      canalDialog->SetDiameter(2.5);
      return static_cast<int>(wxID_OK);
    });
    guitest::Click(canal->m_diameterButton);
  }
  // The radius goes to the views; the dialog having taken the focus, the click on the row's
  // button may select the row again, which centres the views on the same canal.
  const Strings sent = recorder.Take();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "46 9 4096 1.25");
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], "47 9 4096");
  EXPECT_EQ(canal->m_typeIcon->GetToolTipText(), "2.5 mm");
}

// A measure drawn in a sub-view of a split axial view is offered while that sub-view is shown.
TEST_F(FunctionPanel, AMeasureOfASubViewIsOfferedWhileItsSubViewIsShown) {
  MakePanel();
  const VoruzoParamMode3D threeViews(1);
  Notify(kNotifyMode3D, &threeViews);
  VoruzoParamGraphicObject object;
  object.m_id = 7;
  object.m_objectKind = 257;
  object.m_ownerView = 4;  // the axial view
  object.m_splitOffset = 2;
  Notify(kNotifyObjectCreated, &object);
  ASSERT_NE(panel->FindRow(7, 257), nullptr);
  const VoruzoParamViewSplit single(4, 1, 1, -1);
  Notify(kNotifyViewSplit, &single);
  EXPECT_FALSE(panel->FindRow(7, 257)->IsEnabled());
  const VoruzoParamViewSplit split(4, 3, 3, -1);
  Notify(kNotifyViewSplit, &split);
  EXPECT_TRUE(panel->FindRow(7, 257)->IsEnabled());
  Notify(kNotifyViewSplit, &single);
  EXPECT_FALSE(panel->FindRow(7, 257)->IsEnabled());
}

TEST_F(FunctionPanel, ThePanoramicLineDrivesArchAndImplantAndIsReplacedOnlyWhenAccepted) {
  MakePanel();
  // The curved page: the automatic arch is asked for once the page's values are applied.
  const VoruzoParamMedicalObject medical(wxFileName(), "/tmp/tool-panels-volume");
  Notify(kNotifyMedicalObject, &medical);
  ASSERT_TRUE(panel->IsAutoArchAllowed());
  auto* arch = Button<ZediduGUIFramework::Advanced::ToggleButtonMultiMode>(Voruzo::kModeArch);
  ASSERT_NE(arch, nullptr);
  EXPECT_EQ(arch->m_modes->GetItemCount(), 2u);
  const VoruzoParamMode3D curved(3);
  Notify(kNotifyMode3D, &curved);
  recorder.Take();
  guitest::Pump();
  EXPECT_EQ(recorder.Take(), (Strings{"48"}));
  EXPECT_TRUE(Enabled(Voruzo::kModeArch));
  EXPECT_FALSE(Enabled(Voruzo::kModeImplant));
  Created(3, 1024, 4);
  EXPECT_EQ(Rows(Voruzo::kGroupArch), 1);
  EXPECT_TRUE(panel->HasArchLine());
  EXPECT_TRUE(Enabled(Voruzo::kModeImplant));
  EXPECT_FALSE(panel->GetPage(Voruzo::kGroupArch)->GetRemoveButton()->IsShown());
  recorder.Take();

  // Arch again: No keeps the line and returns to selection; Yes deletes it and stays.
  answer = wxNO;
  panel->SetMouseMode(Voruzo::kModeArch, true);
  EXPECT_EQ(recorder.Take(), (Strings{"33 1 1024", "33 0 257"}));
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeSelection);
  answer = wxYES;
  panel->SetMouseMode(Voruzo::kModeAutoArch, true);
  EXPECT_EQ(recorder.Take(), (Strings{"33 1 1024", "41 3 1024", "48"}));
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeAutoArch);
  EXPECT_EQ(Rows(Voruzo::kGroupArch), 0);
  EXPECT_FALSE(Enabled(Voruzo::kModeImplant));

  // Another layout: no arch, no implant; arch rows disabled outside the panoramic layouts.
  Created(4, 1024, 4);
  const VoruzoParamMode3D threeViews(1);
  Notify(kNotifyMode3D, &threeViews);
  EXPECT_FALSE(Enabled(Voruzo::kModeArch));
  EXPECT_FALSE(Enabled(Voruzo::kModeImplant));
  EXPECT_FALSE(panel->FindRow(4, 1024)->IsEnabled());
  guitest::Pump();
  EXPECT_TRUE(std::find(recorder.lines.begin(), recorder.lines.end(), "48") == recorder.lines.end());

  // The new line ended the mode; clearing the lists leaves buttons and mode.
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeSelection);
  panel->ClearObjectLists();
  EXPECT_EQ(Rows(Voruzo::kGroupArch), 0);
  EXPECT_EQ(panel->GetMouseMode(), Voruzo::kModeSelection);
}

TEST_F(FunctionPanel, TheChooserSwitchesPagesAndKeepsNamingItsOwn) {
  MakePanel();
  panel->SetMouseMode(Voruzo::kModeMeasure, true);
  VoruzoDesign::ObjectsList* page = panel->GetPage(Voruzo::kGroupMeasure);
  ZediduGUIFramework::Basics::BlackComboBox* chooser = page->GetChooser();
  int canal = -1;
  for (unsigned i = 0; i < chooser->GetCount(); ++i)
    if (chooser->GetString(i) == "Canal") canal = static_cast<int>(i);
  ASSERT_GE(canal, 0);
  chooser->SetSelection(canal);
  wxCommandEvent event(wxEVT_COMBOBOX, chooser->GetId());
  event.SetEventObject(chooser);
  event.SetInt(canal);
  event.SetClientData(chooser->GetClientData(static_cast<unsigned>(canal)));
  chooser->HandleWindowEvent(event);
  EXPECT_TRUE(Shown(Voruzo::kGroupCanal));
  EXPECT_FALSE(Shown(Voruzo::kGroupMeasure));
  EXPECT_EQ(chooser->GetString(static_cast<unsigned>(chooser->GetSelection())), "Measurement");
  // A selection in a view shows its family's page.
  VoruzoParamGraphicObject implant;
  implant.m_id = 2;
  implant.m_objectKind = 2049;
  Notify(kNotifyObjectSelection, &implant);
  EXPECT_TRUE(Shown(Voruzo::kGroupImplant));
}

class MouseSectionPanel : public FunctionPanel {
 protected:
  Voruzo::VoruzoToolMouseMode* MakeSection() {
    frame = new wxFrame(nullptr, wxID_ANY, "mouse", wxPoint(20, 20), wxSize(260, 200));
    section = new Voruzo::VoruzoToolMouseMode(frame, &recorder);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(section, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    EXPECT_TRUE(guitest::WaitUntil([this] { return frame->IsShownOnScreen(); }, 10));
    guitest::Sleep(0.2);
    return section;
  }
  Voruzo::VoruzoToolMouseMode* section = nullptr;
};

TEST_F(MouseSectionPanel, ChoicesGoToTheViewsAndTheConfigurationAndTheShortcutsSwapThem) {
  VoruzoParamMouseMode(1, 4096, 256).SaveButtons(wxString());
  MakeSection();
  EXPECT_TRUE(section->GetZoom()->GetValue());
  EXPECT_TRUE(section->GetNone()->GetValue());
  EXPECT_FALSE(section->GetLeftReset()->IsEnabled());
  EXPECT_TRUE(recorder.Take().empty());
  guitest::SaveScreenshot(frame, "tools-mouse-section");

  guitest::Click(section->GetMPR());
  EXPECT_EQ(recorder.Take(), (Strings{"52 0 4096 256"}));
  EXPECT_TRUE(section->GetLeftReset()->IsEnabled());
  guitest::Click(section->GetLeftReset());
  guitest::Click(section->GetWheelReset());
  EXPECT_EQ(recorder.Take(), (Strings{"6", "53"}));
  guitest::Click(section->GetSlide());
  guitest::Click(section->GetWheelReset());
  EXPECT_EQ(recorder.Take(), (Strings{"52 0 4096 16", "17"}));
  VoruzoParamMouseMode stored;
  stored.Load(wxString());
  EXPECT_EQ(stored.m_left, 0);
  EXPECT_EQ(stored.m_wheel, 16);

  // Ctrl+A twice swaps the wheel there and back; Ctrl+W the left button.
  wxUIActionSimulator keys;
  frame->SetFocus();
  for (int i = 0; i < 2; ++i) {
    keys.Char('a', wxMOD_CONTROL);
    guitest::Sleep(0.1);
  }
  keys.Char('w', wxMOD_CONTROL);
  guitest::Sleep(0.1);
  EXPECT_EQ(recorder.Take(), (Strings{"52 0 4096 256", "52 0 4096 16", "52 1 4096 16"}));
  EXPECT_FALSE(section->GetLeftReset()->IsEnabled());

  // Another context's mode is shown, stored, and not sent again.
  section->ApplyMouseMode(VoruzoParamMouseMode(0, 4096, 256));
  EXPECT_TRUE(section->GetZoom()->GetValue());
  EXPECT_TRUE(section->GetMPR()->GetValue());
  EXPECT_TRUE(recorder.Take().empty());
  stored.Load(wxString());
  EXPECT_EQ(stored.m_wheel, 256);
}

}  // namespace
