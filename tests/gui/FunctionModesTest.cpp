// The function panel's tables and arithmetic without a window: the modes and the pairs they send,
// the buttons each access mode offers, object families and groups, which rows the layouts
// enable, and the value texts in the user's unit.
#include <gtest/gtest.h>

#include <vector>

#include "appcore/access/AccessController.h"
#include "gui/tools/FunctionModes.h"
#include "gui/views/ViewKinds.h"

namespace {

using namespace Voruzo;

TEST(FunctionModes, EachModeSendsItsPairAndShowsItsGroupAndOnlyMultiModesStay) {
  const struct {
    int mode, interaction, type, group;
    bool multi;
  } rows[] = {
      {0, 0, 257, 0, false},    {1, 1, 257, 1, false},   {2, 1, 257, 1, true},
      {3, 1, 258, 1, false},    {4, 1, 258, 1, true},    {5, 1, 260, 1, false},
      {6, 1, 260, 1, true},     {7, 1, 8192, 7, false},  {8, 1, 1024, 8, false},
      {9, 1, 1024, 8, false},   {10, 1, 4096, 10, false}, {11, 1, 2049, 11, false},
      {12, 4, 8193, 0, false},  {-1, 4, 8193, 0, false}, {13, 4, 8193, 0, false},
  };
  for (const auto& r : rows) {
    const FunctionModeRow& row = GetFunctionModeRow(r.mode);
    EXPECT_EQ(row.interaction, r.interaction) << r.mode;
    EXPECT_EQ(row.objectType, r.type) << r.mode;
    EXPECT_EQ(row.group, r.group) << r.mode;
    EXPECT_EQ(IsMultiMode(r.mode), r.multi) << r.mode;
  }
  EXPECT_STREQ(GetFunctionModeRow(9).logName, "Auto-Arch");
  EXPECT_STREQ(GetFunctionModeRow(99).logName, "None");
}

// Every mode that waits for the user's clicks says how it is used; the selection, no mode, the
// automatic arch and the implant (which opens its library) wait for none.
TEST(FunctionModes, CreationModesSayHowTheyAreUsed) {
  using namespace Voruzo;
  for (int mode = kModeSelection; mode <= kModeNone; ++mode) {
    const bool waits = mode != kModeSelection && mode != kModeNone && mode != kModeAutoArch &&
                       mode != kModeImplant;
    EXPECT_EQ(!ModeUsageText(mode).empty(), waits) << GetFunctionModeRow(mode).logName;
  }
  EXPECT_EQ(ModeUsageText(kModeMultiPolyline), ModeUsageText(kModePolyline));
}

TEST(FunctionModes, TheViewsPairGivesTheMode) {
  const struct {
    int interaction, type, mode;
  } rows[] = {
      {0, 4096, 0}, {4, 257, 12}, {1, 256, 1}, {1, 259, 1}, {1, 258, 1}, {1, 260, 5},
      {1, 512, 8},  {1, 516, 8},  {1, 1024, 8}, {1, 2048, 11}, {1, 2049, 11}, {1, 4096, 10},
      {1, 8192, 7}, {1, 8193, 12}, {2, 261, 12},
  };
  for (const auto& r : rows) EXPECT_EQ(ModeOfInteraction(r.interaction, r.type), r.mode) << r.type;
}

TEST(FunctionModes, FamiliesOfTypesAndTheirPages) {
  const struct {
    int type, family, group;
  } rows[] = {
      {257, 256, 1},  {260, 256, 1},   {513, 512, 0},  {1024, 1024, 8}, {2048, 2048, 11},
      {2049, 2048, 11}, {4096, 4096, 10}, {8192, 8192, 7}, {8193, 8192, 7}, {0, 0, 0},
      {16384, 0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(FamilyOfType(r.type), r.family) << r.type;
    EXPECT_EQ(GroupOfFamily(FamilyOfType(r.type)), r.group) << r.type;
  }
  for (int group : {0, 1}) EXPECT_EQ(FamilyOfGroup(group), 256);
  EXPECT_EQ(FamilyOfGroup(7), 8192);
  EXPECT_EQ(FamilyOfGroup(8), 1024);
  EXPECT_EQ(FamilyOfGroup(10), 4096);
  EXPECT_EQ(FamilyOfGroup(11), 2048);
  EXPECT_EQ(FamilyOfGroup(5), 8193);
}

std::vector<int> Modes(const ModeButtonList& list) {
  std::vector<int> modes;
  for (const ModeButtonDescriptor& d : list) modes.push_back(d.mode);
  return modes;
}

class FunctionModeButtons : public ::testing::Test {
 protected:
  void TearDown() override { VoruzoCore::AccessController::DeleteInstance(); }
  const VoruzoCore::AccessController& Access(int mode) {
    VoruzoCore::AccessController::GetInstance()->SetMode(mode);
    return *VoruzoCore::AccessController::GetInstance();
  }
};

TEST_F(FunctionModeButtons, EasyModeOffersSingleModesAndAdvancedTheMultiModesToo) {
  const struct {
    int access;
    bool segmentation, autoArch;
    std::vector<std::vector<int>> buttons;  // in grid order
  } cases[] = {
      {VoruzoCore::kAccessEasy, false, true, {{0}, {1}, {5}, {}, {8}, {10}, {11}}},
      {VoruzoCore::kAccessAdvanced, false, true, {{0}, {1, 2, 3, 4}, {5, 6}, {}, {8, 9}, {10}, {11}}},
      {VoruzoCore::kAccessAdvanced, true, false, {{0}, {1, 2, 3, 4}, {5, 6}, {7}, {8}, {10}, {11}}},
      {VoruzoCore::kAccessEasy, true, true, {{0}, {1}, {5}, {7}, {8}, {10}, {11}}},
  };
  for (const auto& c : cases) {
    const VoruzoCore::AccessController& access = Access(c.access);
    for (int button = 0; button < kButtonCount; ++button)
      EXPECT_EQ(Modes(BuildModeButtonList(button, access, c.segmentation, c.autoArch)), c.buttons[button])
          << "access " << c.access << " button " << button;
  }
  // A descriptor carries the mode's art and texts.
  const ModeButtonList arch = BuildModeButtonList(kButtonArch, Access(VoruzoCore::kAccessAdvanced), false, true);
  ASSERT_EQ(arch.size(), 2u);
  EXPECT_EQ(arch[1].label, "AutoArch");
  EXPECT_EQ(arch[1].icon, "wxART_FUNCTIONAUTOARCH");
  EXPECT_EQ(arch[1].tooltip, "Activate the pseudo panoramic creation mode");
  // Without a mode set nothing is offered.
  VoruzoCore::AccessController::GetInstance()->SetMode(7);
  for (int button = 0; button < kButtonCount; ++button)
    EXPECT_TRUE(BuildModeButtonList(button, *VoruzoCore::AccessController::GetInstance(), false, true).empty());
}

TEST_F(FunctionModeButtons, PageChoosersOfferTheGroupsOfTheOfferedButtons) {
  std::vector<wxString> labels;
  std::vector<int> groups;
  BuildGroupChoices(Access(VoruzoCore::kAccessEasy), false, labels, groups);
  EXPECT_EQ(groups, (std::vector<int>{1, 11, 10, 8}));
  EXPECT_EQ(labels, (std::vector<wxString>{"Measurement", "Implant", "Canal", "Arch"}));
  BuildGroupChoices(Access(VoruzoCore::kAccessAdvanced), true, labels, groups);
  EXPECT_EQ(groups, (std::vector<int>{1, 11, 10, 7, 8}));
}

TEST(FunctionModeRows, LinkedLayoutsAndSplitsDecideWhichRowsAreEnabled) {
  EXPECT_TRUE(AreLayoutsLinked(0, 11));
  EXPECT_TRUE(AreLayoutsLinked(3, 10));
  EXPECT_FALSE(AreLayoutsLinked(0, 0));
  EXPECT_TRUE(AreLayoutsLinked(14, 14));
  EXPECT_FALSE(AreLayoutsLinked(14, 15));
  EXPECT_FALSE(AreLayoutsLinked(22, 11));
  EXPECT_EQ(SplitExtent(3, 3), 4);
  EXPECT_EQ(SplitExtent(1, 3), 1);
  EXPECT_EQ(SplitExtent(1, 1), 0);
  EXPECT_EQ(SplitExtent(0, 0), 0);

  RowLayoutState state;
  state.ownLayout = kLayout4Views;
  // A measure of the axial view shows in the four views, not one of the panoramic view.
  EXPECT_TRUE(IsMeasureRowEnabled(state, kViewKindAxial, 0));
  EXPECT_FALSE(IsMeasureRowEnabled(state, kViewKindPanoramic, 0));
  // A measure made in the sub-view two steps off the centre needs a split that shows it.
  EXPECT_FALSE(IsMeasureRowEnabled(state, kViewKindAxial, 2));
  state.ownSplits[kViewKindAxial] = SplitExtent(3, 3);
  EXPECT_TRUE(IsMeasureRowEnabled(state, kViewKindAxial, -2));
  state.ownSplits.clear();
  state.otherSplits[kViewKindAxial] = 4;
  EXPECT_TRUE(IsMeasureRowEnabled(state, kViewKindAxial, 2));
  // Another context's single axial view linked to this page's axial view.
  state.ownLayout = kLayoutSingleAxial;
  state.otherLayout = kLayout4Views;
  EXPECT_TRUE(IsMeasureRowEnabled(state, kViewKindAxial, 0));
  EXPECT_TRUE(IsMeasureRowEnabled(state, kViewKindCoronal, 0));
  EXPECT_FALSE(IsMeasureRowEnabled(state, kViewKindPanoramic, 0));
  // The crop views' layout is not linked to a single axial view.
  state.otherLayout = kLayoutImplant;
  ASSERT_TRUE(LayoutContainsViewKind(kLayoutImplant, kViewKindCrop1));
  EXPECT_FALSE(IsMeasureRowEnabled(state, kViewKindCrop1, 0));

  for (int layout = 0; layout <= 22; ++layout) {
    state.ownLayout = layout;
    EXPECT_EQ(IsArchRowEnabled(state), layout == 2 || layout == 3) << layout;
  }
}

TEST(FunctionModeValues, MeasuresInDegreesPixelsOrTheUsersUnit) {
  const wxString degree = wxString::FromUTF8("\u00B0");
  const wxString micro = wxString::FromUTF8("\u00B5");
  const struct {
    int type;
    double value;
    bool millimetres;
    int unit;
    wxString text;
  } rows[] = {
      {0, 37.6, true, 0, "38 " + degree},
      {0, 37.4, false, 2, "37 " + degree},
      {1, 12.4, false, 0, "12 pxl"},
      {2, 12.5, false, 0, "13 pxl"},
      {1, 12.4, true, 0, "12.4 mm"},
      {1, 0.8, true, 0, "800 " + micro + "m"},
      // Lengths come in millimetres: 25.4 mm are 1000 mil and one inch.
      {1, 25.4, true, 1, "1000 mil"},
      {2, 50.8, true, 2, "2 in"},
      {5, 12.0, true, 0, ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FormatMeasureValue(r.type, r.value, r.millimetres, r.unit), r.text) << r.type << " " << r.value;
  EXPECT_EQ(FormatImplantDimensions(4.0, 3.5, 12.0, true, 0), "12.0 mm x 4.0 mm x 3.5 mm");
  EXPECT_EQ(FormatImplantDimensions(4.0, 3.5, 12.0, false, 0), "12 x 4 x 4");
}

}  // namespace
