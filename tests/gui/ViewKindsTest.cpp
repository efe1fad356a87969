// The view-kind and layout-kind tables, the built-in layout texts, the canvas-layout arithmetic
// and which layouts show the views of which.
#include <gtest/gtest.h>

#include <wx/colour.h>
#include <wx/log.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "gui/layout/CanvasLayout.h"
#include "gui/layout/LayoutManager.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/pipelines/LayoutCreator.h"
#include "TestData.h"

using namespace VoruzoCore::CanvasLayout;

namespace {
// The library's reading of a layout description: its layout type's text and its views in order;
// false when it refuses the text.
bool ReadLayout(const std::string& text, std::string& type, std::vector<CVisuViewInfo>& views) {
  // The creator is given no pointer, and only its reading of descriptions is used here.
  CVisuLayoutCreator creator(nullptr);
  // Zero means the text was refused. The type then comes back empty and the function returns
  // false.
  const int row = creator.ReadDescription(text);
  type = row ? LayoutTypeToString(row) : std::string();
  // Callers pass the same vector again for the next text, so the views of an earlier reading must
  // go first.
  views.clear();
  // The groups are joined into one list in the order of the text. The four-view text has X, Y and
  // Z in its first group and the 3D view in its second, so the 3D view is found at index 3.
  for (const CVisuViewGroup& group : creator.GetGroups())
    for (const CVisuViewInfo& view : group) views.push_back(view);
  return row != 0 && !views.empty();
}
}  // namespace

TEST(ViewKinds, KeywordsAndParsing) {
  // Each kind is a single bit, so kinds can be joined into masks. Bit order is not grouped by
  // dimension: the 3D kinds are 1 and 2 at the low end and 8192 and 16384 at the high end.
  const std::vector<std::pair<int, std::string>> kinds = {
      {1, "3D"}, {2, "3DCrop"}, {4, "Axial"}, {8, "Coronal"}, {16, "Sagittal"}, {32, "Panoramic"},
      {64, "Oblique"}, {128, "Crop1"}, {256, "Crop2"}, {512, "Crop3"}, {1024, "Orient1"},
      {2048, "Orient2"}, {4096, "Orient3"}, {8192, "3DOrient"}, {16384, "3DPano"}};
  for (const auto& k : kinds) {
    EXPECT_EQ(GetViewKindKeyword(k.first), k.second);
    EXPECT_EQ(ParseViewKindKeyword(k.second), k.first);
  }
  EXPECT_EQ(GetViewKindKeyword(0), "UnDef");
  // 3 is 1 | 2, two kinds at once, and a combination has no keyword of its own.
  EXPECT_EQ(GetViewKindKeyword(3), "UnDef");
  EXPECT_EQ(ParseViewKindKeyword("UnDef"), 0);
  // Keywords are matched with their case: "Axial" is 4, "axial" is nothing.
  EXPECT_EQ(ParseViewKindKeyword("axial"), 0);
  EXPECT_EQ(ParseViewKindKeyword(""), 0);

  // Loops over kinds visit 0 and the 15 kinds, 16 values in all.
  int visited = 0;
  // The loop starts at 0, the undefined kind, so the body of any loop written this way has to cope
  // with a value that is no view.
  for (int k = 0; k != kViewKindEnd; k = NextViewKind(k)) ++visited;
  EXPECT_EQ(visited, 16);
  // Bits 2 to 12, from Axial (4) to Orient3 (4096).
  EXPECT_EQ(ViewKinds2D, 0x1FFC);
  // 1 + 2 + 8192 + 16384. Together with the 2D mask this covers each of the 15 kinds exactly once.
  EXPECT_EQ(ViewKinds3D, 0x6003);
  EXPECT_TRUE(ViewKindInMask(2, ViewKinds3D));
  EXPECT_FALSE(ViewKindInMask(2, ViewKinds2D));
}

TEST(ViewKinds, LayoutKeywordsAndContents) {
  // The position in this array is the layout's number. The first seven layouts hold several views,
  // those from 7 on a single one.
  const char* const keys[] = {"4Views", "3Views", "Panoramic", "Panoramic3D", "Implant", "Orient",
                              "OrientNo3D", "Single3D", "Single3DCrop", "Single3DOrient",
                              "Single3DPano", "SingleAxial", "SingleCoronal", "SingleSagittal",
                              "SinglePanoramic", "SingleOblique", "SingleCrop1", "SingleCrop2",
                              "SingleCrop3", "SingleOrient1", "SingleOrient2", "SingleOrient3"};
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(GetLayoutKindKeyword(i), keys[i]);
    EXPECT_EQ(ParseLayoutKindKeyword(keys[i]), i);
  }
  // The undefined layout is 22, one past the last, because 0 is already "4Views". For view kinds
  // the undefined value is 0, so the two must not be mixed up.
  EXPECT_EQ(GetLayoutKindKeyword(22), "UnDef");
  EXPECT_EQ(ParseLayoutKindKeyword("UnDef"), 22);
  EXPECT_EQ(ParseLayoutKindKeyword(""), 22);
  EXPECT_EQ(std::string(GetLayoutKindLabel(7).utf8_str()), "@Single3D");

  // Layouts 0 and 1 differ in the 3D view: the four views have it, the three views do not.
  EXPECT_TRUE(LayoutContainsViewKind(0, 1));
  EXPECT_FALSE(LayoutContainsViewKind(1, 1));
  // The undefined layout contains nothing, not even the undefined kind 0 with which the loop
  // starts.
  for (int k = 0; k != kViewKindEnd; k = NextViewKind(k)) EXPECT_FALSE(LayoutContainsViewKind(22, k));

  // One pipeline, PL_3D, stands for different view kinds depending on the layout: the panoramic 3D
  // view in layout 3, the oriented one in layout 9, the plain one in layout 0.
  EXPECT_EQ(GetLayoutViewKind(PL_3D, 3), 16384);
  EXPECT_EQ(GetLayoutViewKind(PL_3D, 9), 8192);
  EXPECT_EQ(GetLayoutViewKind(PL_3D, 0), 1);
  // Layout 1 has no 3D view, so the answer is the undefined kind.
  EXPECT_EQ(GetLayoutViewKind(PL_3D, 1), 0);
  EXPECT_EQ(GetLayoutViewKind(PL_Z, 2), 4);
  EXPECT_EQ(GetLayoutViewKind(PL_Z, 7), 4);  // 2D views keep their kind
  EXPECT_EQ(GetLayoutViewKind(PL_3D, 8), 2);  // the crop layouts' 3D view is the crop view

  // Pipelines without a view kind of their own give 0, and in the other direction a value that is
  // no single kind gives PL_NONE.
  EXPECT_EQ(GetPipelineViewKind(PL_NONE), 0);
  EXPECT_EQ(GetPipelineViewKind(PL_2D), 0);
  EXPECT_EQ(GetPipelineViewKind(PL_O2), 2048);
  EXPECT_EQ(GetViewKindPipeline(16), PL_X);
  EXPECT_EQ(GetViewKindPipeline(3), PL_NONE);
}

TEST(ViewKinds, SplitsAndPrintTemplates) {
  EXPECT_EQ(SplitToLayoutFormat(1, 3), LYT_FMT_1x3);
  EXPECT_EQ(SplitToLayoutFormat(5, 5), LYT_FMT_5x5);
  // Not every pair of counts has a format; one without it gives LYT_FMT_NONE rather than a near
  // match.
  EXPECT_EQ(SplitToLayoutFormat(3, 5), LYT_FMT_NONE);
  int a = 0, b = 0;
  // No format reads back as a split of 1 x 1, so the counts are usable without a check for zero.
  LayoutFormatToSplit(LYT_FMT_NONE, a, b);
  EXPECT_EQ(a * 10 + b, 11);
  LayoutFormatToSplit(LYT_FMT_5x1, a, b);
  // Both counts are packed into one number: 51 is 5 and 1, and swapped counts would show as 15.
  EXPECT_EQ(a * 10 + b, 51);
  EXPECT_EQ(GetPrintTemplateName(1, false), "print_template_one_slot");
  // With the flag set the template has one slot fewer than the number given: 2 takes the one-slot
  // template and 3 the two-slot one.
  EXPECT_EQ(GetPrintTemplateName(2, true), "print_template_one_slot");
  EXPECT_EQ(GetPrintTemplateName(3, true), "print_template_two_slots");
  EXPECT_EQ(GetPrintTemplateName(3, false), "print_template_three_slots");
  EXPECT_EQ(GetPrintTemplateName(4, false), "print_template_four_slots");
}

// The 23 built-in layout texts, byte for byte.
TEST(LayoutManager, BuiltInTexts) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string root = "<LayoutDescription version=\"1.000000\">";
  // The expected text is put together here and not with BuildSingleViewLayout, so an error in that
  // function cannot hide in the expectation.
  auto single = [&](const char* view, const char* type) {
    return decl + root + "<LayoutType type=\"" + type + "\"/><Group><View type=\"" + view +
           "\" posX=\"0.0\" posY=\"0.0\" sizeX=\"1.0\" sizeY=\"1.0\"/></Group></LayoutDescription>";
  };
  const std::string four =
      decl + root + "<LayoutType type=\"LYT_3DACS\"/><Group>"
      "<View type=\"PL_X\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
      "<View type=\"PL_Y\" posX=\"0.0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
      "<View type=\"PL_Z\" posX=\"0.0\" posY=\"0.0\" sizeX=\"0.5\" sizeY=\"0.5\"/></Group><Group>"
      "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0.0\" sizeX=\"0.5\" sizeY=\"0.5\"/></Group>"
      "</LayoutDescription>";
  // The widths are 0.33, 0.33 and 0.34, so the last view ends exactly at 1.0.
  const std::string three =
      decl + root + "<LayoutType type=\"LYT_3DACS\"/><Group>"
      "<View type=\"PL_X\" posX=\"0.0\" posY=\"0.0\" sizeX=\"0.33\" sizeY=\"1.0\"/>"
      "<View type=\"PL_Y\" posX=\"0.33\" posY=\"0.0\" sizeX=\"0.33\" sizeY=\"1.0\"/>"
      "<View type=\"PL_Z\" posX=\"0.66\" posY=\"0.0\" sizeX=\"0.34\" sizeY=\"1.0\"/>"
      "</Group></LayoutDescription>";
  // The panoramic texts have a blank before "?>" and before "/>", which the others lack. The
  // comparison is by bytes, so the two spellings must stay apart.
  const std::string declB = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
  const std::string pano =
      declB + root + "<LayoutType type=\"LYT_PANORAMIC\" />"
      "<Group><View type=\"PL_PANO\" posX=\"0.0\" posY=\"0.0\" sizeX=\"1.0\" sizeY=\"0.5\" /></Group>"
      "<Group><View type=\"PL_PATH\" posX=\"0.0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\" /></Group>"
      "<Group><View type=\"PL_Z\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\" /></Group>"
      "</LayoutDescription>";
  const std::string pano3d =
      declB + root + "<LayoutType type=\"LYT_PANORAMIC\" />"
      "<Group><View type=\"PL_Z\" posX=\"0.0\" posY=\"0.0\" sizeX=\"0.3\" sizeY=\"0.5\" /></Group>"
      "<Group><View type=\"PL_PANO\" posX=\"0.3\" posY=\"0.0\" sizeX=\"0.7\" sizeY=\"0.5\" /></Group>"
      "<Group><View type=\"PL_3D\" posX=\"0.0\" posY=\"0.5\" sizeX=\"0.3\" sizeY=\"0.5\" /></Group>"
      "<Group><View type=\"PL_PATH\" posX=\"0.3\" posY=\"0.5\" sizeX=\"0.7\" sizeY=\"0.5\" /></Group>"
      "</LayoutDescription>";
  // Only the type differs between a plain layout and its oriented twin. The text is taken by
  // value, leaving the original intact, and must contain LYT_3DACS, as replace throws when find
  // returns npos.
  auto oriented = [](std::string text) {
    text.replace(text.find("LYT_3DACS"), 9, "LYT_ORIENTED");
    return text;
  };
  // Indexed by layout number. Layout 4 (Implant) and the undefined 22 have no text. Some layouts
  // share one: 8 and 9 are equal, and so are 16 to 18 and 19 to 21 pair by pair, so a text alone
  // does not tell crop views from oriented ones.
  const std::string expected[23] = {
      four, three, pano, pano3d, "", oriented(four), oriented(three),
      single("PL_3D", "LYT_3DACS"), single("PL_3D", "LYT_ORIENTED"), single("PL_3D", "LYT_ORIENTED"),
      single("PL_3D", "LYT_PANORAMIC"), single("PL_Z", "LYT_3DACS"), single("PL_Y", "LYT_3DACS"),
      single("PL_X", "LYT_3DACS"), single("PL_PANO", "LYT_PANORAMIC"),
      single("PL_PATH", "LYT_PANORAMIC"), single("PL_X", "LYT_ORIENTED"),
      single("PL_Y", "LYT_ORIENTED"), single("PL_Z", "LYT_ORIENTED"), single("PL_X", "LYT_ORIENTED"),
      single("PL_Y", "LYT_ORIENTED"), single("PL_Z", "LYT_ORIENTED"), ""};
  // The manager is a single instance shared by the tests, so each test sets the settings source
  // and calls Initialize before it relies on any text.
  GuiTestAccess::SetLayoutSettings(nullptr);
  LayoutManager* manager = LayoutManager::GetInstance();
  // False reports only that no templates were read; the built-in texts are there all the same, as
  // the loop below checks.
  EXPECT_FALSE(manager->Initialize());  // no template folder
  for (int i = 0; i < 23; ++i) EXPECT_EQ(manager->GetLayoutDescription(i), expected[i]) << "layout " << i;
  EXPECT_EQ(manager->GetLayoutDescription(23), "");

  // Pieces of the single-view text have the documented lengths.
  const std::string s = BuildSingleViewLayout("V", "L");
  // The XML declaration and the root tag take 38 characters each and the start of the LayoutType
  // tag 18, which puts the type at 94. After it come 22 characters up to the view name, and 77 to
  // the end.
  EXPECT_EQ(s.find("L\""), 94u);
  EXPECT_EQ(s.size(), 94u + 1 + 22 + 1 + 77);
}

TEST(LayoutManager, FourViewCornersAndTemplates) {
  std::vector<CVisuViewInfo> views;
  std::string type;
  // Corner 1 puts the 3D view at the origin, where corner 0 has the axial view, and moves the
  // axial view to x = 0.5.
  ASSERT_TRUE(ReadLayout(BuildFourViewsLayout(1), type, views));
  EXPECT_EQ(type, "LYT_3DACS");
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[3].m_kind, PL_3D);
  EXPECT_FLOAT_EQ(views[3].m_posX, 0.0f);
  EXPECT_FLOAT_EQ(views[3].m_posY, 0.0f);
  EXPECT_EQ(views[2].m_kind, PL_Z);
  EXPECT_FLOAT_EQ(views[2].m_posX, 0.5f);
  // A corner number outside the known ones falls back to corner 0, which is also the built-in text
  // of layout 0.
  EXPECT_EQ(BuildFourViewsLayout(7), BuildFourViewsLayout(0));
  EXPECT_EQ(BuildFourViewsLayout(0), GetBuiltInLayoutDescription(0));

  // A template folder replaces a layout's text; a folder part of the entry is ignored, a
  // file that is not XML is skipped, and a template for index 0 wins over the corner setting.
  const std::string dir = zdtest::MakeTempDir();
  // Each template differs visibly from the built-in text it replaces: the axial one is of the
  // oriented type, and the one for four views holds a single view.
  std::ofstream(dir + "/axial.xml") << BuildSingleViewLayout("PL_Z", "LYT_ORIENTED");
  std::ofstream(dir + "/broken.xml") << "<LayoutDescription";
  std::ofstream(dir + "/four.xml") << BuildSingleViewLayout("PL_3D", "LYT_3DACS");
  // The folder name is captured by value, so the stored function keeps its own copy.
  GuiTestAccess::SetLayoutSettings([dir] {
    LayoutTemplateSettings s;
    s.template4Views = 2;
    s.templateDirectory = dir;
    s.visuTemplates = {{0, "four.xml"}, {11, "/elsewhere/axial.xml"}, {12, "broken.xml"}};
    return s;
  });
  LayoutManager* manager = LayoutManager::GetInstance();
  EXPECT_TRUE(manager->Initialize());
  // The template's axial view in an oriented layout: the library makes it the third oriented view.
  ASSERT_TRUE(ReadLayout(manager->GetLayoutDescription(11), type, views));
  EXPECT_EQ(type, "LYT_2DO3");
  EXPECT_EQ(views[0].m_kind, PL_O3);
  // A template that cannot be read leaves its layout with the built-in text and does not spoil the
  // others.
  EXPECT_EQ(manager->GetLayoutDescription(12), GetBuiltInLayoutDescription(12));
  ASSERT_TRUE(ReadLayout(manager->GetLayoutDescription(0), type, views));
  // One view instead of four shows that four.xml was used and not the text for corner 2.
  EXPECT_EQ(views.size(), 1u);
  const std::string first = manager->GetLayoutDescription(11);
  // Initializing again reads the same settings anew and must end in the same texts.
  manager->Initialize();
  EXPECT_EQ(manager->GetLayoutDescription(11), first);
  // The settings source is removed and the manager initialized again, so that the templates of
  // this test do not reach later ones.
  GuiTestAccess::SetLayoutSettings(nullptr);
  manager->Initialize();
}

// Without a settings provider the manager reads the configuration: the template folder from
// the installer's machine-wide settings, the layout files and the four-view corner from the
// user's template settings.
TEST(LayoutManager, TemplatesFromTheMachineAndTheUsersSettings) {
  ZD_REQUIRE_DISPLAY();  // the user's settings go to the test run's folder
  // Two separate folders: one stands for the machine's configuration, the other holds the
  // templates and is found only through the TemplateDir entry.
  const std::string machine = zdtest::MakeTempDir();
  const std::string templates = zdtest::MakeTempDir();
  std::filesystem::create_directories(machine + "/ZEDIDU");
  std::ofstream(machine + "/ZEDIDU/Classes.conf") << "[Morvantis]\nTemplateDir=" << templates << "\n";
  std::ofstream(templates + "/axial.xml") << BuildSingleViewLayout("PL_Z", "LYT_ORIENTED");
  const char* previous = std::getenv("ZD_MACHINE_CONFIG_DIR");
  // The value is copied because setenv may invalidate the pointer that getenv returned. Afterwards
  // the pointer only tells whether the variable was set at all.
  const std::string saved = previous ? previous : "";
  setenv("ZD_MACHINE_CONFIG_DIR", machine.c_str(), 1);

  ZenaraDental::VoruzoParamTemplates user;
  user.m_template4Views = 1;
  // Only the file name counts; the file is looked up in the machine's template folder, not in
  // /anywhere.
  user.m_visuTemplates[11] = wxFileName(wxString::FromUTF8("/anywhere/axial.xml"));
  ASSERT_TRUE(user.Save(wxString()));
  GuiTestAccess::SetLayoutSettings(nullptr);
  LayoutManager* manager = LayoutManager::GetInstance();
  EXPECT_TRUE(manager->Initialize());
  EXPECT_EQ(manager->GetLayoutDescription(0), BuildFourViewsLayout(1));
  std::vector<CVisuViewInfo> views;
  std::string type;
  ASSERT_TRUE(ReadLayout(manager->GetLayoutDescription(11), type, views));
  EXPECT_EQ(type, "LYT_2DO3");

  // Without the machine's folder no template is read.
  std::filesystem::remove(machine + "/ZEDIDU/Classes.conf");
  EXPECT_FALSE(manager->Initialize());
  EXPECT_EQ(manager->GetLayoutDescription(11), GetBuiltInLayoutDescription(11));
  // The corner choice comes from the user's settings, so it still holds when the template folder
  // is gone.
  EXPECT_EQ(manager->GetLayoutDescription(0), BuildFourViewsLayout(1));

  // The user's settings and the environment are put back before the last Initialize, which then
  // loads the manager from them again.
  ZenaraDental::VoruzoParamTemplates defaults;
  defaults.SetDefaults();
  defaults.Save(wxString());
  // A variable that was not set before is removed, since an empty value would not be the same as
  // none.
  if (previous) setenv("ZD_MACHINE_CONFIG_DIR", saved.c_str(), 1);
  else unsetenv("ZD_MACHINE_CONFIG_DIR");
  manager->Initialize();
}

namespace {
// Collects the messages of the toolkit's log.
class LogRecorder : public wxLog {
 public:
  // The recorder is the active log target for as long as it lives; the destructor puts the earlier
  // target back, so it works by scope.
  LogRecorder() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~LogRecorder() override { wxLog::SetActiveTarget(m_previous); }
  std::vector<std::string> messages;

 protected:
  // Messages are kept here and not passed on to the earlier target.
  void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
    messages.push_back(std::string(msg.utf8_str()));
  }

 private:
  wxLog* m_previous;
};
}  // namespace

TEST(CanvasLayout, PercentRectangles) {
  LogRecorder log;
  // The left edge of -0.2 becomes 0 and the width of 1.5 becomes 1, with one message for each. The
  // limits 0.0 and 1.0 themselves are accepted silently, although the message reads otherwise.
  const dRectPercent clamped(-0.2, 0.0, 1.5, 1.0);
  wxLog::FlushActive();
  EXPECT_EQ(clamped.left, 0.0);
  EXPECT_EQ(clamped.width, 1.0);
  EXPECT_EQ(log.messages.size(), 2u);
  // The count above is only an EXPECT, so the test runs on after a failure and must not index an
  // empty list.
  if (!log.messages.empty()) {
    EXPECT_EQ(log.messages[0], "Invalid value, entry must be greater than 0. and less than 1.");
  }

  // Touching rectangles do not overlap; a corner inside does.
  EXPECT_FALSE(dRectPercent(0.0, 0.0, 0.5, 0.5).Overlaps(dRectPercent(0.5, 0.0, 0.5, 0.5)));
  EXPECT_TRUE(dRectPercent(0.0, 0.0, 0.5, 0.5).Overlaps(dRectPercent(0.4, 0.4, 0.5, 0.5)));
  // Equal rectangles have no corner strictly inside each other, yet they count as overlapping.
  EXPECT_TRUE(dRectPercent(0.0, 0.0, 0.33, 1.0).Overlaps(dRectPercent(0.0, 0.0, 0.33, 1.0)));
  // Crossing without a corner inside either is not reported.
  EXPECT_FALSE(dRectPercent(0.4, 0.0, 0.2, 1.0).Overlaps(dRectPercent(0.0, 0.4, 1.0, 0.2)));
}

TEST(Conversions, LayoutContainsLayout) {
  // Row a lists the single-view layouts whose view is part of layout a. Row 0, the four views, has
  // the 3D, axial, coronal and sagittal ones.
  const std::vector<std::vector<int>> table = {{7, 11, 12, 13}, {11, 12, 13}, {11, 14, 15},
                                               {10, 11, 14, 15}, {8, 16, 17, 18}, {9, 19, 20, 21},
                                               {19, 20, 21}};
  for (int a = 0; a < 23; ++a) {
    for (int b = 0; b < 23; ++b) {
      // A layout of several views does not contain itself, as its own number is not in its row.
      // Those from 7 to 21 contain just themselves, and the undefined 22 contains nothing, itself
      // included.
      bool expected = false;
      if (a < 7) for (int x : table[a]) expected |= x == b;
      else if (a < 22) expected = a == b;
      EXPECT_EQ(LayoutContainsLayout(a, b), expected) << a << " " << b;
    }
  }
}
