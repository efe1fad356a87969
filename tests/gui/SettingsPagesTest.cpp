// The preferences dialog and its pages without a user: each page's controls against its setting,
// nothing written or broadcast before OK or Apply, Cancel (and closing the window) bringing back
// the values of the opening and leaving no copies behind, the unit handed to the pages, and the
// export folder check.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "WithoutWriteOverride.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "gui/printing/OutputFolder.h"
#include "gui/printing/PrintHelper.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsPage.h"
#include "gui/settings/SettingsPage3DScene.h"
#include "gui/settings/SettingsPageAdvance.h"
#include "gui/settings/SettingsPageColours.h"
#include "gui/settings/SettingsPageExport.h"
#include "gui/settings/SettingsPageMPR.h"
#include "gui/settings/SettingsPageTemplates.h"
#include "gui/settings/SettingsPageUnits.h"
#include "gui/settings/SettingsPageViewOrientation.h"
#include "gui/tools/ToolExport.h"
#include "widgets/basics/ToggleButton.h"

namespace {

using namespace ZenaraDental;

// The groups that SetUp saves and clears, that TearDown restores, and in which AnyMemento looks
// for copies. Settings kept in a group that is not listed would leak from one test into the next.
const char* const kPrefGroups[] = {"/Units",    "/Colors", "/Templates",       "/MPR",
                                   "/3DScene",  "/Advance", "/Export",         "/Application",
                                   "/ViewOrientation"};

// What the pages broadcast, as the views of the volume hear it.
struct PrefListener : VoruzoNotificationHandlerDefault {
  // Each handler notes its code and, where a test looks at it, copies the value out of the
  // parameter, so the value can still be read after the broadcast is over.
  void OnColors(const VoruzoParamColors* p, bool) override {
    codes.push_back(kNotifyColors);
    colors = *p;
  }
  void OnUnits(const VoruzoParamUnits* p, bool) override {
    codes.push_back(kNotifyUnits);
    unit = p->GetUnit();
  }
  void OnTemplates(const VoruzoParamTemplates*, bool) override { codes.push_back(kNotifyTemplates); }
  void On3DScene(const VoruzoParam3DScene* p, bool) override {
    codes.push_back(kNotify3DScene);
    quality = p->m_quality;
  }
  void OnViewOrientation(const VoruzoParamViewOrientation* p, bool) override {
    codes.push_back(kNotifyViewOrientation);
    frontToBack = p->IsFrontToBack();
  }
  // Empties the list as it returns it, so each call reports only what was broadcast since the
  // previous one. Two checks in a row therefore never count the same notification twice.
  std::vector<int> Take() {
    std::vector<int> out;
    out.swap(codes);
    return out;
  }
  std::vector<int> codes;
  VoruzoParamColors colors;
  // -1 means that nothing has been heard yet; the units met in these tests are 0 for millimetres,
  // 1 for mil and 2 for inches.
  int unit = -1;
  int quality = -1;
  bool frontToBack = false;
};

wxString Stored(const wxString& group, const wxString& key) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  config->SetPath(group);
  wxString value;
  if (!config->ReadString(key, &value)) value = "<none>";
  return value;
}

bool HasGroup(const wxString& group) {
  // A group with at least one of its values.
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  // The group is recognised by these keys alone: one that holds only other values counts as
  // absent. A setting group added to kPrefGroups needs one of its keys here for its copies to be
  // noticed.
  for (const char* key : {"LengthUnit", "Background3D", "Template4Views", "MPRSpacing", "Quality",
                          "Debug Dialog", "Use Export Directory", "Easy Mode", "FrontToBack"}) {
    config->SetPath(group);
    wxString value;
    if (config->ReadString(key, &value)) return true;
  }
  return false;
}

// The values stored under a group and its sub-groups, by full key, as the user's file holds
// them (every write reaches the file at once).
using StoredValues = std::vector<std::pair<wxString, wxString>>;
// Walks the group depth first, its own values before those of its sub-groups. Names are full paths
// such as "/Colors/Axial", so TearDown can write them back without setting a path.
void CollectStored(wxFileConfig& file, const wxString& group, StoredValues& out) {
  if (!file.HasGroup(group)) return;
  file.SetPath(group);
  wxString name;
  long index = 0;
  for (bool more = file.GetFirstEntry(name, index); more; more = file.GetNextEntry(name, index))
    out.emplace_back(group + "/" + name, file.Read(name, wxString()));
  // The sub-group names are gathered before any is entered, because the recursive call moves the
  // file's current path, on which GetNextGroup depends.
  std::vector<wxString> groups;
  for (bool more = file.GetFirstGroup(name, index); more; more = file.GetNextGroup(name, index))
    groups.push_back(group + "/" + name);
  for (const wxString& sub : groups) CollectStored(file, sub, out);
}
// Reads the user's file through a configuration object of its own, so the path and state of the
// shared VoruzoConfig stay untouched.
StoredValues StoredUnder(const char* const* groups, size_t count) {
  wxLogNull quiet;  // no file yet is no value
  wxFileConfig file(wxEmptyString, wxEmptyString, wxString::FromUTF8(VoruzoConfig::UserFile()),
                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  // Without this a stored text such as "$HOME/x" would be read with the variable replaced, and
  // TearDown would write the replaced text back.
  file.SetExpandEnvVars(false);
  StoredValues values;
  for (size_t i = 0; i < count; ++i) CollectStored(file, groups[i], values);
  return values;
}

// Setting a check box, slider or choice from code sends no event in wxWidgets, so the tests first
// change the control and then use this to run the page's handler. ProcessEvent is synchronous: the
// handler has finished when this returns. The value is what GetInt gives, a checked state or a
// selected index.
template <class Control>
void Fire(Control* control, wxEventType type, int value) {
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  event.SetInt(value);
  control->GetEventHandler()->ProcessEvent(event);
}

// The page's Reset button (its only window named "Button").
void ClickReset(wxWindow* page) {
  // FindWindow searches the page's descendants by window name, not by label. A failed assertion
  // here leaves only this helper; the calling test goes on.
  wxWindow* reset = page->FindWindow("Button");
  ASSERT_NE(reset, nullptr);
  Fire(reset, wxEVT_BUTTON, 0);
}

void SelectRadio(wxRadioButton* radio) {
  radio->SetValue(true);
  Fire(radio, wxEVT_RADIOBUTTON, 1);
}

// The colour is given twice: the picker is what the page shows, and the event carries the colour
// for a handler that reads it from there.
void PickColour(wxColourPickerCtrl* picker, const wxColour& colour) {
  picker->SetColour(colour);
  wxColourPickerEvent event(picker, picker->GetId(), colour);
  picker->GetEventHandler()->ProcessEvent(event);
}

class SettingsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    // What the run stored there before (the start dialog's reformat step switched off among
    // them) comes back after the test, for the window tests that follow in this process.
    m_before = StoredUnder(kPrefGroups, std::size(kPrefGroups));
    // Clears the groups only after they have been copied to m_before, so that each test starts
    // from the defaults of the parameters.
    for (const char* group : kPrefGroups) VoruzoConfig::GetInstance()->DeleteGroup(group);
    // Three settings are written by the first Apply even at their defaults: stored beforehand,
    // so that each test sees only what it changes.
    VoruzoParamUnits().Save(wxString());
    VoruzoParam3DScene().Save(wxString());
    VoruzoParamTemplates().Save(wxString());
    // The volume must exist under the same key that the context is given next. The listener is
    // connected to this context, and Open hands the context to the dialog, so the broadcasts of
    // the pages arrive at the listener.
    ASSERT_NE(GetOrCreateMedicalObject("/tmp/prefs-volume"), nullptr);
    VoruzoParamMedicalObject object;
    object.m_key = "/tmp/prefs-volume";
    context.SetMedicalObject(&object, true);
    listener.ConnectTo(&context);
    frame = new wxFrame(nullptr, wxID_ANY, "prefs", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
  }
  void TearDown() override {
    // The dialog is a child of the frame but is owned by the pointer, so it has to go first;
    // otherwise the frame would delete it and the pointer would delete it again.
    dialog.reset();
    if (frame) frame->Destroy();
    // Destroy only schedules the deletion of a top-level window; handling the pending events lets
    // it take place before the next test.
    guitest::Pump();
    // The groups are deleted before the old values are written, since writing alone would leave
    // behind keys that the test added.
    for (const char* group : kPrefGroups) VoruzoConfig::GetInstance()->DeleteGroup(group);
    for (const auto& [key, value] : m_before) VoruzoConfig::GetInstance()->WriteString(key, value);
    ClearMedicalObjects();
  }
  // The new dialog is built before the assignment destroys the previous one, so a test ends the
  // previous one with OnOK or OnCancel first. Pointers to the old pages are invalid afterwards and
  // have to be fetched again.
  Voruzo::SettingsDialog* Open() {
    dialog = std::make_unique<Voruzo::SettingsDialog>(frame, "Preferences", "VoruzoSettingsDialog");
    dialog->ConnectPages({&context});
    // Drops whatever connecting the pages broadcast, so that a test sees only the effects of its
    // own steps.
    listener.Take();
    return dialog.get();
  }
  // Gives null when the page at that position is of another type, so the null checks in the tests
  // also guard the order of the pages.
  template <class Page>
  Page* PageAt(int position) {
    return dynamic_cast<Page*>(dialog->GetSettingsPage(position));
  }
  // The values of the opening are kept in a "Memento" sub-group of each setting group while the
  // dialog is open; one that is still there after closing is a leftover.
  bool AnyMemento() {
    for (const char* group : kPrefGroups)
      if (HasGroup(wxString(group) + "/Memento")) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the listener goes before the context it is
  // connected to.
  VoruzoGraphicalObject context;
  PrefListener listener;
  wxFrame* frame = nullptr;
  std::unique_ptr<Voruzo::SettingsDialog> dialog;
  StoredValues m_before;
};

TEST_F(SettingsPages, FactoryKindsAndTheAdvancedPageOnlyWhenSwitchedOn) {
  for (int kind : {0, 10}) EXPECT_EQ(VoruzoSettingsPage::CreatePage(frame, wxID_ANY, kind), nullptr);
  Open();
  ASSERT_EQ(dialog->GetPageCountMade(), 8);
  // The order is that of the positions used throughout these tests: 2 is colours, 3 units, 4
  // templates, 5 MPR, 6 view orientation and 7 export. Moving a page means changing those numbers
  // too.
  const char* const names[8] = {"VoruzoSettingsPageApplication", "VoruzoSettingsPage3DScene",
                                "VoruzoSettingsPageColours",     "VoruzoSettingsPageUnit",
                                "VoruzoSettingsPageTemplates",   "VoruzoSettingsPageMPR",
                                "VoruzoSettingsPagevieworientation", "VoruzoSettingsPageExport"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog->GetSettingsPage(i)->GetName(), names[i]) << i;
  dialog->OnCancel();
  EXPECT_FALSE(AnyMemento());

  // The switch is saved straight to the store because the dialog decides on its pages when it is
  // built; the advanced page then comes last, at position 8.
  VoruzoParamAdvance advance;
  advance.Set(VoruzoParamAdvance::SettingPage, true);
  advance.Save(wxString());
  Open();
  ASSERT_EQ(dialog->GetPageCountMade(), 9);
  auto* page = PageAt<VoruzoSettingsPageAdvance>(8);
  ASSERT_NE(page, nullptr);
  // Unticking "Show this setting page" and OK: the next opening has eight pages again.
  page->GetBox(VoruzoParamAdvance::SettingPage)->SetValue(false);
  Fire(page->GetBox(VoruzoParamAdvance::SettingPage), wxEVT_CHECKBOX, 0);
  page->GetBox(VoruzoParamAdvance::UniqueInstance)->SetValue(false);
  Fire(page->GetBox(VoruzoParamAdvance::UniqueInstance), wxEVT_CHECKBOX, 0);
  dialog->OnOK();
  EXPECT_EQ(Stored("/Advance", "Unique Instance"), "0");
  EXPECT_TRUE(listener.Take().empty()) << "the advanced page only persists";
  Open();
  EXPECT_EQ(dialog->GetPageCountMade(), 8);
  dialog->OnCancel();
}

TEST_F(SettingsPages, UnitsWrittenAndBroadcastOnlyOnApplyAndCancelRestoresTheOpening) {
  Open();
  auto* units = PageAt<VoruzoSettingsPageUnits>(Voruzo::SettingsDialog::kUnitsPosition);
  ASSERT_NE(units, nullptr);
  EXPECT_TRUE(units->GetMillimetreRadio()->GetValue());
  SelectRadio(units->GetInchRadio());
  // The "mm" is already there because SetUp saved the default units; without that the key would be
  // absent.
  EXPECT_EQ(Stored("/Units", "LengthUnit"), "mm") << "nothing written before Apply";
  EXPECT_TRUE(listener.Take().empty());

  dialog->OnApply();
  EXPECT_EQ(Stored("/Units", "LengthUnit"), "in");
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyUnits}));
  EXPECT_EQ(listener.unit, 2);
  dialog->OnApply();
  EXPECT_TRUE(listener.Take().empty()) << "an unchanged Apply writes and sends nothing";

  // Cancel after Apply: the opening's millimetres come back, to the store and to the views.
  dialog->OnCancel();
  EXPECT_EQ(Stored("/Units", "LengthUnit"), "mm");
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyUnits}));
  EXPECT_EQ(listener.unit, 0);
  EXPECT_FALSE(AnyMemento());
}

TEST_F(SettingsPages, ClosingTheWindowIsCancelAndLeavesNoCopyBehind) {
  // A colour other than the default is stored first, so that bringing back the opening can be told
  // from resetting: the axial colour goes from (10, 20, 30) to (200, 0, 0) and back, never to the
  // default (255, 192, 1).
  VoruzoParamColors stored;
  stored.Set(VoruzoParamColors::Axial, wxColour(10, 20, 30));
  stored.Save(wxString());
  Open();
  EXPECT_TRUE(HasGroup("/Colors/Memento"));
  auto* colours = PageAt<VoruzoSettingsPageColours>(2);
  ASSERT_NE(colours, nullptr);
  PickColour(GuiTestAccess::Picker(*colours, 1), wxColour(200, 0, 0));
  dialog->OnApply();
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyColors}));
  EXPECT_EQ(listener.colors.Get(VoruzoParamColors::Axial), wxColour(200, 0, 0));

  // The window manager's close button.
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
  close.SetEventObject(dialog.get());
  close.SetCanVeto(true);
  dialog->GetEventHandler()->ProcessEvent(close);
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyColors}));
  EXPECT_EQ(listener.colors.Get(VoruzoParamColors::Axial), wxColour(10, 20, 30));
  // Loaded afresh, so this checks the store itself and not only the colour that was broadcast.
  VoruzoParamColors after;
  after.Load(wxString());
  EXPECT_EQ(after.Get(VoruzoParamColors::Axial), wxColour(10, 20, 30));
  EXPECT_FALSE(AnyMemento());
  EXPECT_FALSE(HasGroup("/Colors/Memento"));
}

TEST_F(SettingsPages, ColoursPageEditsItsFourColoursAndResetRestoresAllEight) {
  Open();
  auto* colours = PageAt<VoruzoSettingsPageColours>(2);
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(GuiTestAccess::Picker(*colours, 0)->GetColour(), wxColour(32, 32, 32));
  EXPECT_EQ(GuiTestAccess::Picker(*colours, 1)->GetColour(), wxColour(255, 192, 1));
  EXPECT_EQ(GuiTestAccess::Picker(*colours, 2)->GetColour(), wxColour(192, 1, 255));
  EXPECT_EQ(GuiTestAccess::Picker(*colours, 3)->GetColour(), wxColour(1, 255, 192));
  PickColour(GuiTestAccess::Picker(*colours, 0), wxColour(0, 0, 90));
  PickColour(GuiTestAccess::Picker(*colours, 3), wxColour(9, 9, 9));
  // This colour has no picker on the page, so it is changed in the edited parameters. The
  // comparison with the defaults after Reset then fails if Reset covers only the four visible
  // colours.
  colours->GetColours()->Set(VoruzoParamColors::Crop2, wxColour(1, 2, 3));
  const VoruzoParamColors* edited = colours->GetColours();
  EXPECT_EQ(edited->Get(VoruzoParamColors::BackgroundCanvas), wxColour(0, 0, 90));
  EXPECT_EQ(edited->Get(VoruzoParamColors::Sagittal), wxColour(9, 9, 9));
  dialog->OnApply();
  // The first picker stands for two stored colours, the canvas background and the 3D background,
  // which have to stay equal.
  EXPECT_EQ(Stored("/Colors", "Background3D"), Stored("/Colors", "BackgroundCanvas"));

  ClickReset(colours);
  const VoruzoParamColors defaults;
  EXPECT_TRUE(*colours->GetColours() == defaults);
  EXPECT_EQ(GuiTestAccess::Picker(*colours, 0)->GetColour(), wxColour(32, 32, 32));
  dialog->OnCancel();
}

TEST_F(SettingsPages, AStoredMilShowsAsMillimetresAndTheUnitReachesTheMprPage) {
  guitest::SaveLengthUnit(1);
  Open();
  auto* units = PageAt<VoruzoSettingsPageUnits>(3);
  auto* mpr = PageAt<VoruzoSettingsPageMPR>(5);
  ASSERT_TRUE(units && mpr);
  // There is no radio for mil, so the page shows millimetres while the edited value is still 1.
  // Only choosing a radio changes it; otherwise an Apply would silently turn a stored mil into mm.
  EXPECT_TRUE(units->GetMillimetreRadio()->GetValue());
  EXPECT_EQ(units->GetEditedUnits()->GetUnit(), 1) << "kept until a radio is chosen";
  dialog->OnApply();
  EXPECT_EQ(Stored("/Units", "LengthUnit"), "mil") << "an untouched unit is not rewritten";
  EXPECT_TRUE(listener.Take().empty());

  // Millimetres chosen: the MPR page shows its spacings in the unit once the units page is
  // selected again; the selected spacing stays.
  SelectRadio(units->GetMillimetreRadio());
  wxComboBox* spacing = mpr->GetSpacingBox();
  // Index 5 of SpacingValues is 750, the value expected in the parameters and later in the store;
  // index 6, whose label is compared below, is 1000.
  spacing->SetSelection(5);
  Fire(spacing, wxEVT_COMBOBOX, 5);
  EXPECT_EQ(mpr->GetMPR()->m_spacing, 750);
  // Selecting the colours page must leave the MPR page at its old unit 1; only selecting the units
  // page at position 3 passes the chosen 0 on.
  GuiTestAccess::ShowSettingsPage(*dialog, 2);
  EXPECT_EQ(mpr->GetUnits().GetUnit(), 1) << "only the units page hands its unit on";
  GuiTestAccess::ShowSettingsPage(*dialog, 3);
  EXPECT_EQ(mpr->GetUnits().GetUnit(), 0);
  const wxString millimetres = spacing->GetString(6);
  SelectRadio(units->GetInchRadio());
  GuiTestAccess::ShowSettingsPage(*dialog, 3);
  // The labels are rebuilt in inches, which must not lose the selection: it is the index that
  // leads to the stored 750, not the label.
  EXPECT_EQ(spacing->GetSelection(), 5);
  EXPECT_EQ(spacing->GetString(6), mpr->FormatSpacing(1000));
  EXPECT_NE(spacing->GetString(6), millimetres);
  dialog->OnOK();
  EXPECT_EQ(Stored("/MPR", "MPRSpacing"), "750");
  EXPECT_EQ(Stored("/Units", "LengthUnit"), "in");
  // Both settings were stored by this OK, but only the units have a notification.
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyUnits}));
}

TEST_F(SettingsPages, MprDefaultsSpacingsAndDeviceBoxes) {
  EXPECT_EQ(VoruzoSettingsPageMPR::SpacingValues(),
            (std::array<int, 20>{100, 200, 300, 400, 500, 750, 1000, 1500, 2000, 2500, 3000, 3500,
                                 4000, 4500, 5000, 6000, 7000, 8000, 9000, 10000}));
  Open();
  auto* mpr = PageAt<VoruzoSettingsPageMPR>(5);
  ASSERT_NE(mpr, nullptr);
  // Index 6 is the spacing of 1000, the default.
  EXPECT_EQ(mpr->GetSpacingBox()->GetSelection(), 6);
  EXPECT_FALSE(GuiTestAccess::DeviceBox(*mpr, 1)->GetValue());
  EXPECT_TRUE(GuiTestAccess::DeviceBox(*mpr, 2)->GetValue());
  EXPECT_EQ(GuiTestAccess::DeviceBox(*mpr, 3), nullptr) << "the other maker's model has no box";
  EXPECT_TRUE(GuiTestAccess::DeviceBox(*mpr, 4)->GetValue());
  wxCheckBox* first = GuiTestAccess::DeviceBox(*mpr, 1);
  first->SetValue(true);
  Fire(first, wxEVT_CHECKBOX, 1);
  dialog->OnOK();
  VoruzoParamMPR stored;
  stored.Load(wxString());
  EXPECT_TRUE(stored.m_activation.at(1));
  // A device without a box still has its entry: at() throws if saving the page dropped it, so this
  // checks both that the entry is present and that it is off.
  EXPECT_FALSE(stored.m_activation.at(3)) << "kept with the others";
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(SettingsPages, SceneQualityAndShading) {
  Open();
  auto* scene = PageAt<VoruzoSettingsPage3DScene>(1);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetSlider()->GetValue(), 1);
  EXPECT_TRUE(scene->GetShadingBox()->GetValue());
  EXPECT_TRUE(scene->GetSlider()->IsEnabled());
  scene->GetSlider()->SetValue(0);
  Fire(scene->GetSlider(), wxEVT_SLIDER, 0);
  dialog->OnApply();
  EXPECT_EQ(Stored("/3DScene", "Quality"), "Low");
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotify3DScene}));
  EXPECT_EQ(listener.quality, 0);
  // The values were already written by the Apply, so an OK without further changes has nothing
  // left to send.
  dialog->OnOK();
  EXPECT_TRUE(listener.Take().empty());

  // Switched off in the store: the quality controls are disabled until Reset.
  VoruzoParam3DScene off;
  off.m_activate = false;
  off.Save(wxString());
  Open();
  // Open has replaced the dialog, so the earlier pointer leads to a destroyed page and must be
  // fetched again.
  scene = PageAt<VoruzoSettingsPage3DScene>(1);
  EXPECT_FALSE(scene->GetSlider()->IsEnabled());
  EXPECT_FALSE(scene->GetShadingBox()->IsEnabled());
  ClickReset(scene);
  EXPECT_TRUE(scene->GetSlider()->IsEnabled());
  dialog->OnCancel();
}

TEST_F(SettingsPages, ViewOrientationPreviewsFollowTheRadios) {
  Open();
  auto* page = PageAt<VoruzoSettingsPageViewOrientation>(6);
  ASSERT_NE(page, nullptr);
  // Letters top, left, right, bottom.
  EXPECT_TRUE(page->GetRadio(1)->GetValue());  // feet to head
  EXPECT_TRUE(page->GetRadio(3)->GetValue());  // face to back
  // Read as top, left, right, bottom: A above, R on the left, L on the right, P below. Radios 0
  // and 1 choose between head and feet, radios 2 and 3 between back and face, each pair on its
  // own.
  EXPECT_EQ(GuiTestAccess::AxialLetters(*page), "ARLP");
  EXPECT_EQ(page->AxialArt(), "wxART_VIEWORIENTATIONA1");
  EXPECT_EQ(GuiTestAccess::CoronalLetters(*page), "HRLF");
  SelectRadio(page->GetRadio(2));  // back to face
  EXPECT_FALSE(page->GetOrientation()->IsFrontToBack());
  EXPECT_EQ(GuiTestAccess::AxialLetters(*page), "PLRA") << "both off";
  EXPECT_EQ(page->AxialArt(), "wxART_VIEWORIENTATIONA2");
  // Looking from the back swaps only left and right here, from HRLF to HLRF; head stays above
  // feet.
  EXPECT_EQ(GuiTestAccess::CoronalLetters(*page), "HLRF");
  EXPECT_EQ(page->CoronalArt(), "wxART_VIEWORIENTATIONC2");
  SelectRadio(page->GetRadio(0));  // head to feet
  // Head to feet turns the axial picture's top and bottom back, from PLRA to ALRP, while L stays
  // on the left because the back to face choice still holds.
  EXPECT_EQ(GuiTestAccess::AxialLetters(*page), "ALRP");
  dialog->OnApply();
  // Two radios were changed, but one Apply sends a single notification for the whole orientation.
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyViewOrientation}));
  EXPECT_FALSE(listener.frontToBack);
  dialog->OnCancel();
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyViewOrientation}));
  EXPECT_TRUE(listener.frontToBack);
}

TEST_F(SettingsPages, TemplatesCornerFiresAndTheCurvedRowStoresUnderItsLayout) {
  {
    // No template folder: nothing to choose from; each row shows the name the settings hold,
    // which stays.
    Open();
    auto* page = PageAt<VoruzoSettingsPageTemplates>(4);
    ASSERT_NE(page, nullptr);
    for (int row = 0; row < 5; ++row) {
      // The single entry is the stored name itself, shown in a disabled list so that OK writes it
      // back unchanged.
      EXPECT_EQ(page->GetChoice(row)->GetCount(), 1u) << row;
      EXPECT_FALSE(page->GetChoice(row)->IsEnabled()) << row;
    }
    EXPECT_EQ(page->GetChoice(1)->GetStringSelection(), "A4 black - 1to1 - Curved");
    dialog->OnOK();
    // The map is stored as one text of "layout|template|" pairs, and row 1 belongs to the layout
    // "Oblique Slicing". Searching for the pair leaves the order of the other rows open.
    EXPECT_NE(Stored("/Templates", "PrintTemplates").Find("Oblique Slicing|A4 black - 1to1 - Curved|"), wxNOT_FOUND)
        << Stored("/Templates", "PrintTemplates");
  }
  // The composer's template folder: its templates, as printing finds them.
  const std::string templates = zdtest::MakeTempDir();
  // Both .rpt and .xml files count as templates and are listed without their extension; readme.txt
  // is passed over, which gives the three entries expected below.
  for (const char* file : {"A4 black - 1to1 - 4views.rpt", "A4 black - 1to1 - Curved.xml",
                           "A4 black - 1to1 - Single View.rpt", "readme.txt"})
    std::ofstream(templates + "/" + file) << "template";
  // Has to stand before Open, since the page fills its lists from this folder, and has to live
  // until the end of the test.
  guitest::ScopedMachineConfig machine("[Tavimorandex]\nTemplateDir=" + templates + "\n");
  Open();
  auto* page = PageAt<VoruzoSettingsPageTemplates>(4);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetChoice(0)->GetCount(), 3u);
  EXPECT_EQ(page->GetChoice(0)->GetStringSelection(), "A4 black - 1to1 - 4views");
  EXPECT_EQ(page->GetChoice(1)->GetStringSelection(), "A4 black - 1to1 - Curved");
  page->GetChoice(1)->SetSelection(2);
  Fire(page->GetChoice(1), wxEVT_CHOICE, 2);
  EXPECT_EQ(page->GetTemplates()->m_printTemplates.at("Oblique Slicing"),
            "A4 black - 1to1 - Single View");
  dialog->OnApply();
  EXPECT_NE(Stored("/Templates", "PrintTemplates").Find("Oblique Slicing|A4 black - 1to1 - Single View|"),
            wxNOT_FOUND);
  EXPECT_TRUE(listener.Take().empty()) << "only the 3D corner is broadcast";

  auto* bottomLeft = page->GetCornerToggle(3);
  // The second click switches the pressed toggle off before the event is sent, and the page must
  // switch it on again: exactly one corner is chosen at any time, as with radio buttons.
  for (int click = 0; click < 2; ++click) {
    bottomLeft->SetValue(!bottomLeft->GetValue());
    Fire(bottomLeft, wxEVT_TOGGLEBUTTON, 1);
    EXPECT_EQ(page->GetTemplates()->m_template4Views, 3);
    for (int corner = 0; corner < 4; ++corner)
      EXPECT_EQ(page->GetCornerToggle(corner)->GetValue(), corner == 3) << corner;
  }
  dialog->OnApply();
  EXPECT_EQ(listener.Take(), (std::vector<int>{kNotifyTemplates}));
  // Cancel brings the stored corner back to that of the opening but, unlike the units and colours
  // pages, sends no notification.
  dialog->OnCancel();
  EXPECT_TRUE(listener.Take().empty()) << "the opening's corner is not broadcast";
  EXPECT_EQ(Stored("/Templates", "Template4Views"), "3D Top Right");
}

TEST_F(SettingsPages, ExportFolderMustExistAndBeWritable) {
  const std::string folder = zdtest::MakeTempDir();
  EXPECT_TRUE(VoruzoSettingsPageExport::IsUsableFolder(folder));
  EXPECT_FALSE(VoruzoSettingsPageExport::IsUsableFolder(folder + "/missing"));
  EXPECT_FALSE(VoruzoSettingsPageExport::IsUsableFolder(wxString()));

  std::vector<wxString> boxes;
  // Takes the place of the real message box, which would wait for a user. It refers to the local
  // list above, so the previous hook is put back before the test ends.
  const MessageBoxHook previous = SetMessageBoxHook([&](const wxString& text, const wxString& caption, long) {
    boxes.push_back(caption + ": " + text);
    return wxOK;
  });
  Open();
  auto* page = PageAt<VoruzoSettingsPageExport>(7);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->GetPicker()->IsEnabled());
  // Ticked with no folder stored: the working folder.
  page->GetUseBox()->SetValue(true);
  Fire(page->GetUseBox(), wxEVT_CHECKBOX, 1);
  // DirName reads the whole path as a folder, so the full path ends in a separator; comparing with
  // the bare text of wxGetCwd would fail.
  EXPECT_EQ(page->GetExport()->m_directory.GetFullPath(),
            wxFileName::DirName(wxGetCwd()).GetFullPath());
  EXPECT_TRUE(page->GetPicker()->IsEnabled());
  EXPECT_EQ(page->GetText()->GetValue(), page->GetExport()->m_directory.GetFullPath());

  // Sends the event without moving the picker, so the page has to take the folder from the event's
  // path.
  auto choose = [&](const wxString& path) {
    wxFileDirPickerEvent event(wxEVT_DIRPICKER_CHANGED, page->GetPicker(), page->GetPicker()->GetId(),
                               path);
    page->GetPicker()->GetEventHandler()->ProcessEvent(event);
  };
  choose(folder);
  EXPECT_EQ(page->GetExport()->m_directory.GetFullPath(), wxFileName::DirName(folder).GetFullPath());
  EXPECT_TRUE(boxes.empty());
  choose(folder + "/missing");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Warning: Invalid directory.\nThe directory must exist and must be writable.");
  // A refused folder leaves the last accepted one in place, in the text as well as in the settings
  // stored by the OK further down.
  EXPECT_EQ(page->GetText()->GetValue(), wxFileName::DirName(folder).GetFullPath());
  // A folder that cannot be written is refused as a missing one is (the box above); what decides
  // it is met in a child without the super-user's right to write through permissions, since the
  // window cannot be driven from a forked child.
  const std::string locked = zdtest::MakeTempDir();
  // Mode 0500 lets the owner read and enter the folder but not write to it. The super-user ignores
  // such permissions, hence the child process.
  chmod(locked.c_str(), 0500);
  // The writable folder is checked in the same child, so that a child in which every folder is
  // refused does not pass.
  EXPECT_TRUE(zdtest::HoldsWithoutWriteOverride([&] {
    return !VoruzoSettingsPageExport::IsUsableFolder(locked) && VoruzoSettingsPageExport::IsUsableFolder(folder);
  }));
  chmod(locked.c_str(), 0700);
  dialog->OnOK();
  VoruzoParamExport stored;
  stored.Load(wxString());
  EXPECT_TRUE(stored.m_useDirectory);
  EXPECT_EQ(stored.m_directory.GetFullPath(), wxFileName::DirName(folder).GetFullPath());
  EXPECT_TRUE(listener.Take().empty());
  SetMessageBoxHook(previous);
}

// The export folder as a settings file may hold it, with or without its trailing separator: the
// copy into it, the folder the export panel opens and the folder of printed pages are one folder.
TEST_F(SettingsPages, EveryReaderOfTheExportFolderFindsTheSameFolder) {
  const std::string folder = zdtest::MakeTempDir() + "/export";
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
  const std::string source = zdtest::MakeTempDir() + "/shot.dcm";
  std::ofstream(source) << "shot";
  // A frame of this test's own, which hides the fixture's member of the same name. It owns the
  // panel, so destroying the frame at the end removes both.
  auto* frame = new wxFrame(nullptr, wxID_ANY, "export");
  auto* panel = new Voruzo::ToolExport(frame, Voruzo::ExportPrograms());
  for (const std::string& stored : {folder + "/", folder}) {
    // Saved off first: a save that changes nothing writes nothing, and the two texts name one
    // folder.
    VoruzoParamExport settings;
    // The two texts parse differently: "/a/export/" is a folder with an empty file name, while
    // "/a/export" is the folder "/a" with the file name "export". Every reader must still arrive
    // at "/a/export".
    settings.m_directory = wxFileName(wxString::FromUTF8(stored));
    settings.Save(wxString());
    settings.m_useDirectory = true;
    ASSERT_TRUE(settings.Save(wxString()));
    EXPECT_EQ(VoruzoCore::ExportFolder(), folder) << stored;
    EXPECT_EQ(VoruzoCore::UserOutputFolder(), folder) << stored;
    EXPECT_EQ(std::string(panel->GetFolderToOpen().utf8_str()), folder) << stored;
    // Removes the copy of the previous round, so that the file found below was written with the
    // spelling under test.
    std::remove((folder + "/shot.dcm").c_str());
    ASSERT_TRUE(VoruzoCore::PrintHelper::CopyToExportDirectory(source)) << stored;
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(folder + "/shot.dcm"))) << stored;
  }
  // The default settings have the export folder switched off: the folder then reads as empty, and
  // the copy answers false.
  VoruzoParamExport off;
  ASSERT_TRUE(off.Save(wxString()));
  EXPECT_EQ(VoruzoCore::ExportFolder(), "");
  EXPECT_FALSE(VoruzoCore::PrintHelper::CopyToExportDirectory(source));
  frame->Destroy();
  guitest::Pump();
}

}  // namespace
