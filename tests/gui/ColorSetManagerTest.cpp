// The colour-set manager on a copy of the rendering configuration: the library page's rows and
// default choice, deletions kept until the page is confirmed, the five commands of the pages,
// the edition page's rows, new colour sets and defaults, and what reaches the views.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/clrpicker.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "RenderingControllerTestAccess.h"
#include "TestData.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParameters.h"
#include "common/ProgramPaths.h"
#include "gui/colorsets/Adjustement3dMngrDlg.h"
#include "gui/colorsets/Adjustement3dMngrEdition.h"
#include "gui/colorsets/Adjustement3dMngrSelection.h"
#include "gui/colorsets/ClassesPanel.h"
#include "gui/colorsets/ClassesPanelItem.h"
#include "gui/colorsets/ColorSetComboBox.h"
#include "gui/colorsets/ColorSetListItem.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "presets/VoruzoRenderingManager.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/ToggleButton.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental;

// What the 3D views of the volume receive (code 49).
struct ColourSetListener : VoruzoNotificationHandlerDefault {
  // Stores a copy of the adjustment, not the pointer, so a test can count the notifications and
  // read an earlier one once the call has returned.
  void On3DAdjustmentChanged(const VoruzoParam3DAdjustment* p, bool) override { received.push_back(*p); }
  std::vector<VoruzoParam3DAdjustment> received;
};

// Builds six classes in a fixed order, so index 2 is the bone class throughout the tests. It takes
// the given colour while the other five share one, so a test can recognise a colour set by its
// bone colour. No key is set here.
ColorSetData MakeColourSet(const std::string& label, const wxColour& bone) {
  ColorSetData data;
  VoruzoParam3DAdjustment adjustment;
  for (const char* name : {"Skin", "Flesh", "Bone", "Dentin", "Enamel", "Amalgam"}) {
    TissueClassEntry entry;
    entry.name = name;
    entry.colour = std::string(name) == "Bone" ? bone : wxColour(200, 180, 150);
    entry.opacity = 0.5;
    adjustment.m_classes.push_back(entry);
  }
  adjustment.m_opacity = 1.0;
  ConvertAdjustmentToColorSetData(adjustment, data);
  // Set after the conversion, so that this label replaces whatever the conversion wrote there.
  data.label = label;
  return data;
}

// Gives every test a private copy of the configuration with four colour sets for one device: Bone
// (the default), Soft (a favourite), Plain and a shipped one. They are added in that order, which
// is also the order of the rows, so rows 0 to 2 match keys[0] to keys[2] until a row is deleted.
class ColorSetManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    folder = zdtest::MakeTempDir() + "/RenderingParameters";
    // The whole directory around the configuration file is copied, so whatever a test saves or
    // deletes lands in the temporary copy.
    fs::copy(fs::path(ProgramDataFile("RenderingParameters/RenderingConfigParameters.xml")).parent_path(),
             folder, fs::copy_options::recursive);
    config = folder + "/RenderingConfigParameters.xml";
    manager = VoruzoRenderingManager::GetInstance();
    // Path, manufacturer and model are given before Load. StoredDefault repeats the same sequence
    // on a fresh instance, so the two must stay in step.
    manager->SetConfigFilePath(config);
    manager->SetManufacturer("Maker");
    manager->SetModel("Model");
    ASSERT_TRUE(manager->Load());
    // The device is one the configuration lists.
    RenderingParametersControllerTestAccess::SetManufacturer(manager->GetController(), "7",
                                                             "constructor_default.xml");
    // Ties the name "Maker - Model" to the id "7" registered just above. The name joins the
    // manufacturer and model given to the manager, and the shipped colour set below is added under
    // the same text.
    RenderingParametersControllerTestAccess::SetManufacturerAka(manager->GetController(),
                                                                "Maker - Model", "7");
    ColorSetData bone = MakeColourSet("Bone", wxColour(250, 250, 240));
    bone.isDefault = true;
    ColorSetData soft = MakeColourSet("Soft", wxColour(200, 30, 30));
    soft.isFavorite = true;
    ColorSetData plain = MakeColourSet("Plain", wxColour(20, 200, 30));
    ASSERT_TRUE(manager->AddColorSet(bone) && manager->AddColorSet(soft) && manager->AddColorSet(plain));
    // The keys are read back from the three structures after AddColorSet, because MakeColourSet
    // gives them none.
    keys = {bone.key, soft.key, plain.key};
    // A colour set shipped with the system: never edited nor deleted.
    systemKey = manager->GetController().AddColorSet("Maker - Model", "ColorSet_default.xml", "Shipped",
                                                     false, false, true);
    // Written to the file now, because StoredDefault drops the manager and loads the configuration
    // again: colour sets held in memory alone would be lost there.
    ASSERT_TRUE(manager->Save());

    ASSERT_NE(GetOrCreateMedicalObject("/tmp/colour-sets-volume"), nullptr);
    medical.m_key = "/tmp/colour-sets-volume";
    // The dialog is given these parameters and mainView is attached to the same medical object,
    // which is how an adjustment sent by the dialog reaches the listener.
    views.Set(VoruzoParameters::MedicalObject, medical, true);
    mainView.SetMedicalObject(&medical, true);
    listener.ConnectTo(&mainView);
    frame = new wxFrame(nullptr, wxID_ANY, "colour sets", wxDefaultPosition, wxSize(900, 700));
    frame->Show();
  }
  // The dialog goes first: it is a child of the frame, and wxWidgets deletes the children with
  // their parent, so the unique_ptr would otherwise delete it a second time. Destroy only
  // schedules the frame's deletion, and the pump lets it happen before the medical objects and the
  // manager are released. The frame is still null if SetUp stopped early, as Google Test runs
  // TearDown even then.
  void TearDown() override {
    dialog.reset();
    if (frame) frame->Destroy();
    guitest::Pump();
    ClearMedicalObjects();
    VoruzoRenderingManager::ReleaseInstance();
  }
  // Shows the manager without a modal loop, with the given colour set as the one currently in the
  // views. Clearing the listener at the end drops anything sent during opening, so tests count
  // from zero. The fixture keeps ownership of the returned dialog, and a second call replaces it.
  Voruzo::Adjustement3dMngrDlg* Open(const ColorSetData& current) {
    dialog = std::make_unique<Voruzo::Adjustement3dMngrDlg>(frame);
    VoruzoParam3DAdjustment adjustment;
    ConvertColorSetDataToAdjustment(current, adjustment);
    dialog->Init(adjustment, views);
    dialog->SetSize(800, 600);
    dialog->Show();
    guitest::Pump();
    listener.received.clear();
    return dialog.get();
  }
  // The index counts the rows now in the list, not the entries: once Soft is deleted and the list
  // rebuilt, Row(1) is Plain. The result is null if there is no such item or it is of another
  // type.
  Voruzo::ColorSetListItem* Row(int index) {
    return dynamic_cast<Voruzo::ColorSetListItem*>(dialog->GetSelectionPage()->GetList()->GetItem(index));
  }
  // Reads the labels from the row controls and not from the page's entries, so a deletion shows up
  // here only after the list has been rebuilt.
  std::vector<std::string> RowLabels() {
    std::vector<std::string> labels;
    auto* list = dialog->GetSelectionPage()->GetList();
    for (int i = 0; i < list->GetItemCount(); ++i) labels.push_back(Row(i)->GetColorSet().label);
    return labels;
  }
  // Releases the manager and loads the file again, so the answer comes from what was saved and not
  // from memory. The manager member is replaced on the way: later calls through it see the
  // reloaded configuration, and a pointer taken earlier must not be used.
  std::string StoredDefault() {
    VoruzoRenderingManager::ReleaseInstance();
    manager = VoruzoRenderingManager::GetInstance();
    manager->SetConfigFilePath(config);
    manager->SetManufacturer("Maker");
    manager->SetModel("Model");
    manager->Load();
    return manager->GetDefaultColorSetKey();
  }
  // Gives an empty string when GetPalette does not find the key; the label and the three flags are
  // read but dropped.
  std::string PaletteFileOf(const std::string& key) {
    std::string xml, label;
    bool d = false, f = false, s = false;
    return manager->GetPalette(key, xml, label, d, f, s) ? xml : std::string();
  }
  template <class Control>
  static void Click(Control* control) {
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }

  std::string folder, config;
  // A shared instance that the fixture does not own; StoredDefault points this at a new one.
  VoruzoRenderingManager* manager = nullptr;
  std::vector<std::string> keys;
  std::string systemKey;
  // Kept as a member because mainView is given its address, so it has to live as long as the view.
  VoruzoParamMedicalObject medical;
  VoruzoParameters views;
  VoruzoGraphicalObject mainView;
  ColourSetListener listener;
  // A raw pointer, since a wxWidgets top-level window is disposed of through Destroy and not by
  // delete.
  wxFrame* frame = nullptr;
  std::unique_ptr<Voruzo::Adjustement3dMngrDlg> dialog;
};

// Opened over the frame at half its client size, centred at that size.
TEST_F(ColorSetManager, OpensCentredOverTheFrameAtHalfItsSize) {
  frame->SetSize(100, 80, 1000, 800);
  guitest::Pump();
  Open(MakeColourSet("Shown", *wxBLUE));
  // Replaces the 800 by 600 size that Open has just set.
  dialog->PlaceOver(frame);
  guitest::Pump();
  const wxSize client = frame->GetClientSize();
  EXPECT_EQ(dialog->GetSize(), wxSize(client.x / 2, client.y / 2));
  const wxRect outer = frame->GetScreenRect(), own = dialog->GetScreenRect();
  const wxPoint frameCentre(outer.x + outer.width / 2, outer.y + outer.height / 2);
  const wxPoint ownCentre(own.x + own.width / 2, own.y + own.height / 2);
  // Halving whole pixels rounds down, so the centres may differ by up to two. For example, a frame
  // at x = 100 and 1000 wide has its centre at 600, and a dialog 500 wide has to start near 350.
  EXPECT_LE(std::abs(frameCentre.x - ownCentre.x), 2) << own.x << "," << own.y << " in " << outer.x << "," << outer.y;
  EXPECT_LE(std::abs(frameCentre.y - ownCentre.y), 2) << own.x << "," << own.y << " in " << outer.x << "," << outer.y;
}

TEST_F(ColorSetManager, LibraryRowsShowTheFlagsAndTheDefaultIsChosenInTheCombo) {
  Open(MakeColourSet("Shown", *wxBLUE));
  EXPECT_EQ(dialog->GetCurrentPage(), 0);
  EXPECT_FALSE(dialog->GetEditionPage()->IsShown());
  ASSERT_EQ(RowLabels(), (std::vector<std::string>{"Bone", "Soft", "Plain", "Shipped"}));
  auto* combo = dialog->GetSelectionPage()->GetDefaultCombo();
  EXPECT_EQ(combo->GetCount(), 4u);
  // The qualified name calls the wxWidgets base class version directly, bypassing any GetValue of
  // the derived combo box.
  EXPECT_EQ(combo->wxOwnerDrawnComboBox::GetValue(), "Bone");
  // The default: no favourite toggle, not deletable; the shipped one: neither edited nor deleted.
  EXPECT_FALSE(Row(0)->GetFavouriteToggle()->IsShown());
  EXPECT_FALSE(Row(0)->GetDeleteButton()->IsEnabled());
  EXPECT_TRUE(Row(0)->GetEditButton()->IsEnabled());
  EXPECT_TRUE(Row(1)->GetFavouriteToggle()->GetValue());
  EXPECT_TRUE(Row(1)->GetDeleteButton()->IsEnabled());
  EXPECT_FALSE(Row(3)->GetEditButton()->IsEnabled());
  EXPECT_FALSE(Row(3)->GetDeleteButton()->IsEnabled());

  // A favourite toggled at once, without a rebuild.
  Voruzo::ColorSetListItem* plain = Row(2);
  // The value is set first and the event then sent by hand, because the handler reacts to the
  // event and needs the new state in place.
  plain->GetFavouriteToggle()->SetValue(true);
  wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, plain->GetFavouriteToggle()->GetId());
  toggle.SetEventObject(plain->GetFavouriteToggle());
  plain->GetFavouriteToggle()->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_TRUE(dialog->GetSelectionPage()->GetEntries()[2].colorSet.isFavorite);
  EXPECT_FALSE(dialog->GetSelectionPage()->IsRebuildPending());
  // The same pointer as before the click proves that the row was kept and not recreated.
  EXPECT_EQ(Row(2), plain);
}

TEST_F(ColorSetManager, DeletingFromARowWaitsForTheRebuildAndTheFileForOK) {
  Open(MakeColourSet("Shown", *wxBLUE));
  const std::string softFile = PaletteFileOf(keys[1]);
  // Counts the palette files by walking the directory; a default-constructed directory_iterator is
  // the end marker.
  const size_t palettesBefore = std::distance(fs::directory_iterator(folder + "/Palettes"),
                                              fs::directory_iterator());
  // The row's own delete button: the row must outlive its click.
  Click(Row(1)->GetDeleteButton());
  EXPECT_TRUE(dialog->GetSelectionPage()->GetEntries()[1].deleted);
  EXPECT_EQ(RowLabels().size(), 4u) << "the asking row stays until its click is over";
  // Lets the pending rebuild run. Until then the entry is marked as deleted while its row is still
  // in the list.
  guitest::Pump();
  EXPECT_EQ(RowLabels(), (std::vector<std::string>{"Bone", "Plain", "Shipped"}));
  EXPECT_EQ(dialog->GetSelectionPage()->GetDefaultCombo()->GetCount(), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/Palettes"), fs::directory_iterator()),
            static_cast<long>(palettesBefore))
      << "nothing removed before the page is confirmed";

  Click(dialog->GetSelectionPage()->GetOKButton());
  EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
  // Exactly one file fewer: Soft's palette is gone, and confirming the page has left no additional
  // file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/Palettes"), fs::directory_iterator()),
            static_cast<long>(palettesBefore) - 1);
  ColorSetData gone;
  EXPECT_FALSE(manager->GetColorSetData(keys[1], gone));
  // OK sends the colour set the manager was opened with, not the library's default.
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].m_colorSetName, "Shown");
}

TEST_F(ColorSetManager, DefaultChosenInTheComboIsStoredOnlyOnOK) {
  Open(MakeColourSet("Shown", *wxBLUE));
  auto* combo = dialog->GetSelectionPage()->GetDefaultCombo();
  // Selecting an item from code sends no event in wxWidgets, so the selection event follows by
  // hand. Index 2 is Plain.
  combo->SetSelection(2);
  wxCommandEvent selected(wxEVT_COMBOBOX, combo->GetId());
  selected.SetEventObject(combo);
  combo->GetEventHandler()->ProcessEvent(selected);
  guitest::Pump();
  EXPECT_EQ(combo->wxOwnerDrawnComboBox::GetValue(), "Plain");
  // The rules for the default have moved with it: Bone gets its favourite toggle back, and Plain
  // can no longer be deleted.
  EXPECT_TRUE(Row(0)->GetFavouriteToggle()->IsShown());
  EXPECT_FALSE(Row(2)->GetDeleteButton()->IsEnabled());

  // Cancel stores nothing, and sends back the colour set of the opening.
  Click(dialog->GetSelectionPage()->GetCancelButton());
  EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].m_colorSetName, "Shown");
  // This reloads the manager, so the dialog opened next starts from the file, where Bone is still
  // the default.
  EXPECT_EQ(StoredDefault(), keys[0]);

  Open(MakeColourSet("Shown", *wxBLUE));
  // Goes straight to the page's command instead of through the combo box, covering the second way
  // of choosing a default.
  dialog->GetSelectionPage()->Command(Voruzo::IMaster::kMakeDefault, Row(2)->GetColorSet());
  Click(dialog->GetSelectionPage()->GetOKButton());
  EXPECT_EQ(StoredDefault(), keys[2]);
}

TEST_F(ColorSetManager, WithoutADefaultTheFirstIsTheDefaultAndCommittingStoresIt) {
  // Clears the default flag on the three editable colour sets; Bone was the one that had it.
  // Saving afterwards makes the file itself start without that default.
  for (const std::string& key : keys) {
    ColorSetData data;
    ASSERT_TRUE(manager->GetColorSetData(key, data));
    data.isDefault = false;
    manager->SetColorSet(data);
  }
  manager->Save();
  Open(MakeColourSet("Shown", *wxBLUE));
  EXPECT_TRUE(dialog->GetSelectionPage()->GetEntries()[0].colorSet.isDefault);
  EXPECT_EQ(dialog->GetSelectionPage()->GetDefaultCombo()->GetSelection(), 0);
  // Commits without a click on OK, so the stored default can be put down to CommitEntries alone.
  dialog->GetSelectionPage()->CommitEntries();
  EXPECT_EQ(StoredDefault(), keys[0]);
}

TEST_F(ColorSetManager, SaveCurrentAddsANewColourSetAndMakesItTheOnlyDefault) {
  Open(MakeColourSet("Shown", wxColour(10, 20, 250)));
  Click(dialog->GetSelectionPage()->GetSaveButton());  // command 4
  ASSERT_EQ(dialog->GetCurrentPage(), 1);
  Voruzo::Adjustement3dMngrEdition* edition = dialog->GetEditionPage();
  EXPECT_EQ(edition->GetMode(), Voruzo::Adjustement3dMngrEdition::kNewMode);
  EXPECT_TRUE(edition->GetNameField()->GetValue().empty());
  EXPECT_FALSE(edition->GetOKButton()->IsEnabled());
  EXPECT_TRUE(edition->GetFavouriteBox()->GetValue());
  EXPECT_TRUE(edition->GetColorSet().key.empty());
  // The rows show the colour set the manager was opened with.
  Voruzo::ClassesPanelItem* bone = edition->GetClassesPanel()->GetRow(2);
  EXPECT_EQ(bone->GetNameLabel()->GetLabel(), "B");
  EXPECT_EQ(bone->GetColour(), wxColour(10, 20, 250));

  // SetValue on a text control sends a text event, unlike ChangeValue, and that is what lets the
  // page enable OK as soon as there is a name.
  edition->GetNameField()->SetValue("Mine");
  EXPECT_TRUE(edition->GetOKButton()->IsEnabled());
  edition->GetDefaultBox()->SetValue(true);
  listener.received.clear();
  Click(edition->GetOKButton());
  EXPECT_TRUE(dialog->IsShown()) << "the edition page's OK goes back to the library";
  EXPECT_EQ(dialog->GetCurrentPage(), 0);
  EXPECT_EQ(RowLabels(), (std::vector<std::string>{"Bone", "Soft", "Plain", "Shipped", "Mine"}));
  EXPECT_EQ(dialog->GetSelectionPage()->GetDefaultCombo()->wxOwnerDrawnComboBox::GetValue(), "Mine");
  int defaults = 0;
  // Each flag adds 0 or 1, so a total of 1 means that Bone lost the default when Mine took it.
  for (const auto& entry : dialog->GetSelectionPage()->GetEntries()) defaults += entry.colorSet.isDefault;
  EXPECT_EQ(defaults, 1);
  // The key of the new colour set is not known beforehand, so it is found as the stored default.
  // The call also reloads the manager, so the checks below read what was written to the file.
  const std::string mine = StoredDefault();
  ColorSetData stored;
  ASSERT_TRUE(manager->GetColorSetData(mine, stored));
  EXPECT_EQ(stored.label, "Mine");
  EXPECT_TRUE(stored.isFavorite);
  VoruzoParam3DAdjustment adjustment;
  ConvertColorSetDataToAdjustment(stored, adjustment);
  ASSERT_EQ(adjustment.m_classes.size(), 6u);
  EXPECT_EQ(adjustment.m_classes[2].colour, wxColour(10, 20, 250));
  EXPECT_EQ(adjustment.m_classes[2].minimum, -1.0) << "the rows carry no limits";
}

TEST_F(ColorSetManager, EditingAnEntryPreviewsEveryChangeAndCancelStoresNothing) {
  Open(MakeColourSet("Shown", *wxBLUE));
  Click(Row(1)->GetEditButton());  // command 0, then the dialog's command 5
  ASSERT_EQ(dialog->GetCurrentPage(), 1);
  Voruzo::Adjustement3dMngrEdition* edition = dialog->GetEditionPage();
  EXPECT_EQ(edition->GetMode(), Voruzo::Adjustement3dMngrEdition::kEditMode);
  EXPECT_EQ(edition->GetNameField()->GetValue(), "Soft");
  EXPECT_TRUE(edition->GetOKButton()->IsEnabled());
  ASSERT_FALSE(listener.received.empty()) << "the entry is shown as soon as it is opened";
  EXPECT_EQ(listener.received.back().m_colorSetName, "Soft");

  // A colour picked in the bone row: previewed once; a dragged opacity: at every move.
  listener.received.clear();
  Voruzo::ClassesPanelItem* bone = edition->GetClassesPanel()->GetRow(2);
  // This event type takes its source in the constructor, so no SetEventObject call is needed here.
  wxColourPickerEvent picked(bone->GetPicker(), bone->GetPicker()->GetId(), wxColour(0, 255, 0));
  bone->GetPicker()->GetEventHandler()->ProcessEvent(picked);
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].m_classes[2].colour, wxColour(0, 255, 0));
  for (int position : {40, 60}) {
    // The slider itself is not moved, so the opacity has to come from the position in the event:
    // 60 out of 100 gives 0.6. With the picked colour and two drag steps, the listener holds 1 + 2
    // = 3 adjustments.
    wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, bone->GetSlider()->GetId(), position);
    drag.SetEventObject(bone->GetSlider());
    bone->GetSlider()->GetEventHandler()->ProcessEvent(drag);
  }
  ASSERT_EQ(listener.received.size(), 3u);
  EXPECT_DOUBLE_EQ(listener.received[2].m_classes[2].opacity, 0.6);
  EXPECT_EQ(bone->GetOpacityText()->GetLabel(), "60");

  Click(edition->GetCancelButton());
  EXPECT_EQ(dialog->GetCurrentPage(), 0);
  ColorSetData stored;
  ASSERT_TRUE(manager->GetColorSetData(keys[1], stored));
  VoruzoParam3DAdjustment adjustment;
  ConvertColorSetDataToAdjustment(stored, adjustment);
  // Still Soft's own red and not the green that was previewed: previews reach the views without
  // touching the stored colour set.
  EXPECT_EQ(adjustment.m_classes[2].colour, wxColour(200, 30, 30));
}

TEST_F(ColorSetManager, ClassRowsShowInitialsPercentagesAndRefuseOutOfRange) {
  // Tested without the dialog. The frame is the parent and deletes the panel in TearDown, so
  // nothing here frees it.
  auto* panel = new Voruzo::ClassesPanel(frame, "ClassesPanel");
  panel->Reset();
  ASSERT_EQ(panel->GetRowCount(), 6);
  Voruzo::ClassesPanelItem* row = panel->GetRow(0);
  EXPECT_EQ(row->GetOpacityText()->GetLabel(), "0");
  TissueClassEntry enamel;
  enamel.name = "Enamel";
  enamel.colour = wxColour(1, 2, 3);
  // Chosen to tell the shown value from the kept one: 99.9 percent is displayed as 100, while
  // GetOpacity still returns 0.999. The refused 1.2 below must leave both as they are.
  enamel.opacity = 0.999;
  row->SetClass(enamel);
  EXPECT_EQ(row->GetNameLabel()->GetLabel(), "E");
  EXPECT_EQ(row->GetNameLabel()->GetToolTipText(), "Enamel");
  EXPECT_EQ(row->GetOpacityText()->GetLabel(), "100");
  EXPECT_FALSE(row->SetOpacity(1.2));
  EXPECT_DOUBLE_EQ(row->GetOpacity(), 0.999);
  // A list that does not match the rows changes nothing.
  panel->SetClasses(std::vector<TissueClassEntry>(5, enamel));
  EXPECT_EQ(panel->GetRow(1)->GetNameLabel()->GetLabel(), " ");
  std::vector<TissueClassEntry> classes;
  panel->GetClasses(classes);
  ASSERT_EQ(classes.size(), 6u);
  EXPECT_EQ(classes[0].name, "Enamel");
  EXPECT_EQ(classes[0].maximum, -1.0);
}

// A favourite toggled on a row and then that row edited: the edition starts from the toggled
// entry, and its OK keeps the favourite.
TEST_F(ColorSetManager, EditingARowKeepsTheFavouriteJustToggledOnIt) {
  Open(MakeColourSet("Shown", *wxBLUE));
  Voruzo::ColorSetListItem* plain = Row(2);
  ASSERT_EQ(plain->GetColorSet().label, "Plain");
  ASSERT_FALSE(plain->GetColorSet().isFavorite);
  plain->GetFavouriteToggle()->SetValue(true);
  wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, plain->GetFavouriteToggle()->GetId());
  toggle.SetEventObject(plain->GetFavouriteToggle());
  plain->GetFavouriteToggle()->GetEventHandler()->ProcessEvent(toggle);
  Click(plain->GetEditButton());
  ASSERT_EQ(dialog->GetCurrentPage(), 1);
  Voruzo::Adjustement3dMngrEdition* edition = dialog->GetEditionPage();
  EXPECT_TRUE(edition->GetFavouriteBox()->GetValue());
  Click(edition->GetOKButton());
  guitest::Pump();
  // Called for its reload and not for its result; the favourite flag below is then read from the
  // file, under a key that editing has not changed.
  StoredDefault();  // reloads the configuration as written
  std::string xml, label;
  bool isDefault = false, favourite = false, system = false;
  ASSERT_TRUE(manager->GetPalette(keys[2], xml, label, isDefault, favourite, system));
  EXPECT_TRUE(favourite);
}

TEST_F(ColorSetManager, ClosingTheWindowSendsBackTheOpeningColourSet) {
  Open(MakeColourSet("Shown", *wxBLUE));
  // Opening the edition page previews Soft in the views, so closing from here has something to
  // undo. The listener is cleared next, leaving only what the close event sends.
  Click(Row(1)->GetEditButton());
  listener.received.clear();
  // Handed directly to the dialog's handler, so the close logic runs at once and its single
  // notification can be checked on the next line.
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
  close.SetEventObject(dialog.get());
  dialog->GetEventHandler()->ProcessEvent(close);
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].m_colorSetName, "Shown");
  EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
}

}  // namespace
