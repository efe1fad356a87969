// The implant library dialog driven as a user would under Xvfb, on a catalogue imported into a
// temporary library folder: browsing by pages, filtering by diameter, sorting by length,
// favourites, a personal implant created (its preview checked by pixels), edited and removed,
// and the chosen implant handed to the views' implant command.
#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <memory>

#include "ImplantGuiTestAccess.h"
#include "ImplantTestSupport.h"
#include "ScopedEnv.h"
#include "ShotSupport.h"
#include "TestData.h"
#include "VtkGLPanelCapture.h"
#include "WxTestEnvironment.h"
#include "appcore/constants/ProgramConstants.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/text/StringHelpers.h"
#include "common/ProgramPaths.h"
#include "implantgui/ILDecimalValidator.h"
#include "implantgui/ImplantEditPanel.h"
#include "implantgui/ImplantFilters.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantLibraryStatut.h"
#include "implantgui/ImplantLibraryWindows.h"
#include "implantgui/ImplantListCtrl.h"
#include "implantgui/ImplantListPanel.h"
#include "implantgui/ImplantRenderPanel.h"
#include "implants/ImplantDataSet.h"
#include "implants/database/DatabaseKey.h"
#include "implants/manager/ImplantManager.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/ToggleButton.h"

namespace {

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using WidgetsTest::ClickAt;
using WidgetsTest::Pump;
using WidgetsTest::PumpUntil;
namespace fs = std::filesystem;

// A second click at the same place waits out the double-click time.
void ClickAgainAt(wxWindow* window, const wxPoint& point) {
  Pump(700);
  ClickAt(window, point);
}

void ClickCentre(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

void TypeInto(wxTextCtrl* field, const std::string& text) {
  ClickCentre(field);
  field->SelectAll();
  if (text.empty()) {
    WidgetsTest::PressKey(WXK_BACK);
    return;
  }
  for (char c : text) WidgetsTest::PressKey(c, std::isupper(static_cast<unsigned char>(c)) ? wxMOD_SHIFT : 0);
}

// Saves the screen area of a window for the reviewer (ZD_SCREENSHOT_DIR).
void SaveShot(wxWindow* window, const std::string& name) {
  implantguitest::SaveWindowShot(window, name);
}

// The leftmost pixel column of the image whose pixels, in the rows from `top` to `bottom`, hold
// text: dark text on a light ground (`dark`), else light text on a dark ground; -1 when none.
int FirstTextColumn(const wxImage& image, int top, int bottom, bool dark) {
  for (int x = 0; x < image.GetWidth(); ++x)
    for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y) {
      const int grey = (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3;
      if (dark ? grey < 100 : grey > 180) return x;
    }
  return -1;
}

std::string Attributes(const std::string& name, double length, double diameter, double apical) {
  char text[200];
  std::snprintf(text, sizeof text,
                "name=\"%s\" lenght=\"%g\" upperdiameter=\"%g\" lowerdiameter=\"%g\" r=\"180\" "
                "g=\"190\" b=\"200\"",
                name.c_str(), length, diameter, apical);
  return text;
}

class ImplantLibraryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxLog::EnableLogging(false);
    m_library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(m_library + "/Implant Template/Head");
    fs::create_directories(m_library + "/Implant Template/Body");
    // Acme: 25 implants, lengths 6..30 mm, diameters 3.0..5.4 mm; Bolt: 5 more.
    std::vector<std::string> acme, bolt;
    // One reference as long as a maker's own ("Cyl 3.75 x 13 mm"), on the first page.
    for (int i = 0; i < 25; ++i)
      acme.push_back(Attributes("A" + std::to_string(100 + i) + (i == 1 ? " Cyl 3.75 x 13 mm" : ""), 30 - i,
                                3.0 + 0.1 * i, 2.5));
    for (int i = 0; i < 5; ++i)
      bolt.push_back(Attributes("B" + std::to_string(i), 8 + i, 4.0, 3.0));
    zdtest::WriteFileBytes(m_library + "/Acme.xml", zdtest::CatalogueText("Acme", "1", "Fix", acme));
    zdtest::WriteFileBytes(m_library + "/Bolt.xml", zdtest::CatalogueText("Bolt", "2", "Screw", bolt));
    m_manager = std::make_unique<CImplantManager>();
    ASSERT_TRUE(m_manager->SetLibraryPath(m_library));
    ASSERT_TRUE(m_manager->Initialize());
    ASSERT_EQ(m_manager->CountImplants(sImplantFilter(true)), 30u);
  }
  void TearDown() override {
    if (m_dialog) m_dialog->Destroy();
    Pump(20);
    m_manager.reset();
    wxLog::EnableLogging(true);
  }

  wxImplantLibraryDlgParameters* Open() {
    m_dialog = new wxImplantLibraryDlgParameters(nullptr, wxID_ANY, "Implant Library");
    m_dialog->SetManager(m_manager.get());
    m_dialog->Move(10, 10);
    m_dialog->Show();
    Pump(300);
    return m_dialog;
  }
  wxImplantListPanelEx* ListPanel() { return m_dialog->GetImplantPanel()->GetListPanel(); }
  wxImplantListEx* List() { return ListPanel()->GetList(); }
  std::vector<double> Column(int column) {
    std::vector<double> values;
    for (long row = 0; row < List()->GetItemCount(); ++row) {
      ImplantModelDataRow* model = List()->GetModelRow(row);
      values.push_back(column == 3 ? model->length.GetValue() : model->upperDiameter.GetValue());
    }
    return values;
  }
  uint64_t CountExact(const std::string& m, const std::string& b, const std::string& model) {
    sImplantFilter filter(true);
    filter.ignoreManufacturer = filter.ignoreBrand = filter.ignoreModel = false;
    filter.exactManufacturer = filter.exactBrand = filter.exactModel = true;
    filter.manufacturerName = m;
    filter.brandName = b;
    filter.modelName = model;
    return m_manager->CountImplants(filter);
  }
  uint64_t CountFavourites() {
    sImplantFilter filter(true);
    filter.favorite = true;
    return m_manager->CountImplants(filter);
  }
  long FindRow(const std::string& reference) {
    for (long row = 0; row < List()->GetItemCount(); ++row)
      if (List()->GetModelRow(row)->name.GetValue() == reference) return row;
    return -1;
  }
  void SelectRow(long row) {
    const wxRect rect = [&] {
      wxRect r;
      List()->GetItemRect(row, r);
      return r;
    }();
    ClickAt(List(), wxPoint(rect.x + 150, rect.y + rect.height / 2));
    PumpUntil([&] { return List()->GetFirstSelected() == row; });
  }

  std::string m_library;
  std::unique_ptr<CImplantManager> m_manager;
  wxImplantLibraryDlgParameters* m_dialog = nullptr;
};

TEST_F(ImplantLibraryDialogTest, BrowseFilterSortAndFavourites) {
  Open();
  wxImplantListPanelEx* panel = ListPanel();
  const int64_t page = panel->GetPageSize();
  ASSERT_GT(page, 0);
  ASSERT_LT(page, 30) << "the test needs more implants than one page holds";
  EXPECT_EQ(List()->GetItemCount(), page);
  EXPECT_TRUE(panel->GetNextButton()->IsEnabled());
  EXPECT_FALSE(panel->GetPreviousButton()->IsEnabled());
  EXPECT_TRUE(m_dialog->GetOkButton()->IsEnabled());
  SaveShot(m_dialog, "library-dialog");

  ClickCentre(panel->GetNextButton());
  EXPECT_EQ(panel->GetOffset(), std::min<int64_t>(2 * page, 30));
  EXPECT_TRUE(panel->GetPreviousButton()->IsEnabled());

  // Extended filter: diameter 4.0 to 4.5 mm (comma typed for the upper bound).
  wxFilterPanel* filters = panel->GetFilterPanel();
  // The switch names the form it switches to.
  EXPECT_EQ(filters->GetSwitchButton()->GetLabel(), "Extended filter");
  ClickCentre(filters->GetSwitchButton());
  ASSERT_EQ(filters->GetMode(), -1);
  EXPECT_EQ(filters->GetSwitchButton()->GetLabel(), "Short filter");
  TypeInto(filters->GetExtendedView()->GetField(5), "4.0");
  TypeInto(filters->GetExtendedView()->GetField(6), "4,5");
  ClickCentre(filters->GetExtendedView()->GetApplyButton());
  // Acme A110..A115 (4.0..4.5) and Bolt's five at 4.0.
  ASSERT_TRUE(PumpUntil([&] { return panel->GetFilters().size() == 2; }));
  const uint64_t matching = m_manager->CountImplantsInRange(panel->GetFilters()[0],
                                                            panel->GetFilters()[1]);
  EXPECT_EQ(matching, 11u);
  for (double d : Column(4)) {
    EXPECT_GE(d, 4.0 - 1e-9);
    EXPECT_LE(d, 4.5 + 1e-9);
  }
  SaveShot(m_dialog, "library-filtered");

  // A click on the "Length" header re-queries by length, ascending; a second click descends.
  int x = 0;
  for (int c = 0; c < 3; ++c) x += List()->GetColumnWidth(c);
  ClickAt(List(), wxPoint(x + 30, 8));
  ASSERT_TRUE(PumpUntil([&] { return panel->GetSortFilter().orderByLength; }))
      << "sort column " << List()->GetSortColumn() << " header x " << x;
  std::vector<double> lengths = Column(3);
  EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
  EXPECT_DOUBLE_EQ(lengths.front(), 8.0);  // Bolt's shortest
  ClickAgainAt(List(), wxPoint(x + 30, 8));
  ASSERT_TRUE(PumpUntil([&] { return panel->GetSortFilter().descending; }));
  lengths = Column(3);
  EXPECT_TRUE(std::is_sorted(lengths.rbegin(), lengths.rend()));

  // The star of row 0 marks a favourite in the database; a second click clears it.
  wxRect rect;
  List()->GetItemRect(0, rect);
  const std::string starred = List()->GetModelRow(0)->name.GetValue();
  ClickAt(List(), wxPoint(rect.x + 9, rect.y + rect.height / 2));
  ASSERT_TRUE(PumpUntil([&] { return CountFavourites() == 1; }));
  EXPECT_TRUE(List()->IsFavoriteRow(0));
  ClickAgainAt(List(), wxPoint(rect.x + 9, rect.y + rect.height / 2));
  ASSERT_TRUE(PumpUntil([&] { return CountFavourites() == 0; }));
  ClickAgainAt(List(), wxPoint(rect.x + 9, rect.y + rect.height / 2));
  ASSERT_TRUE(PumpUntil([&] { return CountFavourites() == 1; }));

  // Back to the short view: "Last filter" is offered; "Favorite" lists the one favourite.
  ClickCentre(filters->GetSwitchButton());
  EXPECT_TRUE(filters->GetShortView()->GetToggle(2)->IsEnabled());
  EXPECT_TRUE(filters->GetShortView()->GetToggle(2)->GetValue());
  ClickCentre(filters->GetShortView()->GetToggle(0));
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount() == 1; }));
  EXPECT_EQ(List()->GetModelRow(0)->name.GetValue(), starred);
  SaveShot(m_dialog, "library-favourites");
}

// The library opens with every column as wide as its header and the texts of its rows need:
// the set widths cut "Apical Diameter", the insertion times and a long reference.
TEST_F(ImplantLibraryDialogTest, TheListOpensWithItsColumnsReadWhole) {
  Open();
  wxImplantListEx* list = List();
  ASSERT_GT(list->GetItemCount(), 1);
  ASSERT_EQ(list->GetItemText(1, 2), "A101 Cyl 3.75 x 13 mm");
  SaveShot(m_dialog, "library-columns");
  for (int c = 0; c < list->GetColumnCount(); ++c) {
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
    ASSERT_TRUE(list->GetColumn(c, column));
    const int width = list->GetColumnWidth(c);
    // A header's text beside its sort arrow, a cell's (the first beside its star) with a margin.
    const int arrow = column.GetImage() >= 0 ? 16 : 0;
    EXPECT_LE(list->GetTextExtent(column.GetText()).x + arrow + 8, width) << column.GetText();
    for (long row = 0; row < list->GetItemCount(); ++row) {
      const wxString cell = list->GetItemText(row, c);
      EXPECT_LE(list->GetTextExtent(cell).x + (c == 0 ? 16 : 0) + 6, width) << cell;
    }
  }
}

// The shown controls of a window that are not wholly inside the window and inside their parent
// (a control pushed out is cut off where its parent ends), each with its class and label.
void ControlsOutside(wxWindow* window, const wxRect& outer, std::vector<std::string>& out) {
  const wxRect parent = window->GetScreenRect();
  for (wxWindow* child : window->GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    const wxRect rect = child->GetScreenRect();
    if (!outer.Contains(rect) || !parent.Contains(rect)) {
      // (What it holds is cut with it.)
      std::ostringstream said;
      said << wxString(child->GetClassInfo()->GetClassName()) << " \"" << child->GetLabel()
           << "\" at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
           << " in " << parent.x << "," << parent.y << " " << parent.width << "x" << parent.height;
      out.push_back(said.str());
      continue;
    }
    ControlsOutside(child, outer, out);
  }
}

// The library as the demo set-up leaves it (the starter catalogue imported at the first start),
// its times written the way the program writes them on an English system.
class ImplantLibraryOnTheScreen : public ImplantLibraryDialogTest {
 protected:
  void SetUp() override {
    wxLog::EnableLogging(false);
    const std::string starter = ProgramDataFile(Constants::ImplantLibrary::kStarterCatalogue);
    ASSERT_TRUE(fs::is_regular_file(starter)) << starter;
    m_library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(m_library);
    fs::copy_file(starter, m_library + "/" + fs::path(starter).filename().string());
    m_manager = std::make_unique<CImplantManager>();
    ASSERT_TRUE(m_manager->SetLibraryPath(m_library));
    ASSERT_TRUE(m_manager->Initialize());
    ASSERT_EQ(m_manager->CountImplants(sImplantFilter(true)), 18u);
    if (wxLocale::IsAvailable(wxLANGUAGE_ENGLISH_US))
      m_english = std::make_unique<wxLocale>(wxLANGUAGE_ENGLISH_US, wxLOCALE_DONT_LOAD_DEFAULT);
  }
  void TearDown() override {
    ImplantLibraryDialogTest::TearDown();
    m_english.reset();
  }

  // Every shown control of the dialog lies wholly inside it and the dialog inside the screen's
  // work area: on the list, on the extended filter, on the edit form and on the list again.
  void ExpectTheDialogFits(const wxSize& screen) {
    ASSERT_EQ(wxGetDisplaySize(), screen)
        << "the test needs a screen of this size (its CTest entry gives it: ZD_SCREEN_SIZE)";
    Open();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount() > 0; }));
    const std::string size = std::to_string(screen.x) + "x" + std::to_string(screen.y);
    const auto expectFits = [&](const std::string& page) {
      SCOPED_TRACE(page);
      Pump(100);
      const wxRect area = wxDisplay(static_cast<const wxWindow*>(m_dialog)).GetClientArea();
      const wxRect dialog = m_dialog->GetScreenRect();
      EXPECT_TRUE(area.Contains(dialog)) << "the dialog at " << dialog.x << "," << dialog.y << " "
                                         << dialog.width << "x" << dialog.height;
      std::vector<std::string> outside;
      ControlsOutside(m_dialog, dialog, outside);
      for (const std::string& control : outside) ADD_FAILURE() << "cut off: " << control;
      implantguitest::SaveScreenShot("library-on-" + size + "-" + page);
    };
    expectFits("list");
    // Where the columns need more than the screen leaves, the list takes all the room there is
    // and scrolls sideways to the rest.
    int columns = 0;
    for (int c = 0; c < List()->GetColumnCount(); ++c) columns += List()->GetColumnWidth(c);
    if (columns > List()->GetClientSize().x) {
      EXPECT_EQ(m_dialog->GetSize().x,
                wxDisplay(static_cast<const wxWindow*>(m_dialog)).GetClientArea().width);
      EXPECT_GT(List()->GetScrollRange(wxHORIZONTAL), List()->GetScrollThumb(wxHORIZONTAL))
          << "the list cannot scroll to its last columns";
    }
    wxFilterPanel* filters = ListPanel()->GetFilterPanel();
    ClickCentre(filters->GetSwitchButton());
    ASSERT_TRUE(PumpUntil([&] { return filters->GetMode() == -1; }));
    expectFits("extended-filter");
    ClickCentre(ListPanel()->GetCreateButton());
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->GetImplantPanel()->GetMode() == wxImplantPanel::kCreate; }));
    expectFits("edit-form");
    ClickCentre(m_dialog->GetCancelButton());
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->GetImplantPanel()->GetMode() == wxImplantPanel::kList; }));
    expectFits("list-again");
  }

  std::unique_ptr<wxLocale> m_english;
};

// The first page's long times ask for more than the screen's width beside the current implant:
// the list scrolls sideways, and neither "Extended filter" nor "Edit" is pushed out.
TEST_F(ImplantLibraryOnTheScreen, TheDialogAndEveryControlFitTheScreen) {
  ExpectTheDialogFits(wxSize(1280, 1024));
}

TEST_F(ImplantLibraryOnTheScreen, TheDialogAndEveryControlFitASmallScreen) {
  ExpectTheDialogFits(wxSize(1024, 768));
}

// The share of the image's pixels that are not the black background, and the centre of them.
struct Shape {
  double fill = 0;
  double cx = 0, cy = 0;
};
Shape ShapeOf(const std::vector<unsigned char>& rgb, int w, int h) {
  Shape s;
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (p[0] + p[1] + p[2] > 60) {
        ++n;
        s.cx += x;
        s.cy += y;
      }
    }
  if (n > 0) {
    s.cx /= n;
    s.cy /= n;
  }
  s.fill = static_cast<double>(n) / (w * h);
  return s;
}

TEST_F(ImplantLibraryDialogTest, PersonalImplantCreatedEditedAndRemoved) {
  Open();
  wxImplantPanel* host = m_dialog->GetImplantPanel();
  ClickCentre(ListPanel()->GetCreateButton());
  ASSERT_EQ(host->GetMode(), wxImplantPanel::kCreate);
  wxImplantEditPanelEx* form = host->GetEditForm();
  EXPECT_FALSE(m_dialog->GetOkButton()->IsEnabled());

  TypeInto(form->GetManufacturerField(), "Me");
  // Half an identity is no duplicate: plain labels, no warning, the hint asks for the rest.
  EXPECT_EQ(form->GetManufacturerLabel()->GetLabel(), "Manufacturer");
  EXPECT_EQ(form->GetReferenceLabel()->GetLabel(), "Reference");
  EXPECT_TRUE(form->GetReferenceField()->GetToolTipText().empty());
  EXPECT_TRUE(form->GetHint()->IsShown());
  TypeInto(form->GetBrandField(), "Mine");
  TypeInto(form->GetReferenceField(), "A100");
  // An existing implant's identity is refused.
  TypeInto(form->GetManufacturerField(), "Acme");
  TypeInto(form->GetBrandField(), "Fix");
  TypeInto(form->GetLengthField(), "12,5");
  TypeInto(form->GetApicalField(), "3.5");
  TypeInto(form->GetDiameterField(), "4");
  EXPECT_EQ(form->GetReferenceLabel()->GetLabel(), "Reference!")
      << form->GetManufacturerField()->GetValue() << "/" << form->GetBrandField()->GetValue()
      << "/" << form->GetReferenceField()->GetValue() << " count "
      << CountExact("Acme", "Fix", "A100");
  EXPECT_FALSE(m_dialog->GetOkButton()->IsEnabled());
  TypeInto(form->GetManufacturerField(), "Me");
  TypeInto(form->GetBrandField(), "Mine");
  TypeInto(form->GetReferenceField(), "U1");
  EXPECT_EQ(form->GetReferenceLabel()->GetLabel(), "Reference");
  // Out of range, then in range again.
  TypeInto(form->GetLengthField(), "1");
  EXPECT_FALSE(m_dialog->GetOkButton()->IsEnabled());
  EXPECT_EQ(form->GetLengthLabel()->GetLabel(), "Length!");
  TypeInto(form->GetLengthField(), "12,5");
  // A third decimal is refused at the keystroke.
  WidgetsTest::PressKey('5');
  WidgetsTest::PressKey('5');
  EXPECT_EQ(form->GetLengthField()->GetValue(), "12,55");
  TypeInto(form->GetLengthField(), "12,5");
  ASSERT_TRUE(m_dialog->GetOkButton()->IsEnabled());
  EXPECT_FALSE(form->GetHint()->IsShown());
  // An empty reference: only the hint shows, OK stays as the dimensions have it.
  TypeInto(form->GetReferenceField(), "");
  EXPECT_EQ(form->GetReferenceLabel()->GetLabel(), "Reference");
  EXPECT_TRUE(form->GetHint()->IsShown());
  EXPECT_TRUE(m_dialog->GetOkButton()->IsEnabled());
  TypeInto(form->GetReferenceField(), "U1");

  // The preview shows the implant: a bright shape about the middle of the view.
  wxImplantRenderGDI3d* preview = form->GetPreview();
  ASSERT_TRUE(PumpUntil([&] { return ImplantGuiTestAccess::IsImplantShown(*preview); }));
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  VtkGLPanel* panel = ImplantGuiTestAccess::PreviewPanel(*preview);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(VtkGLPanelTestAccess::Capture(*panel, rgb, w, h));
  const Shape shape = ShapeOf(rgb, w, h);
  EXPECT_GT(shape.fill, 0.02);
  EXPECT_LT(shape.fill, 0.9);
  EXPECT_NEAR(shape.cx, w / 2.0, w * 0.15);
  EXPECT_NEAR(shape.cy, h / 2.0, h * 0.15);
  SaveShot(m_dialog, "edit-form-new");

  ClickCentre(m_dialog->GetOkButton());
  ASSERT_TRUE(PumpUntil([&] { return host->GetMode() == wxImplantPanel::kList; }));
  ASSERT_EQ(CountExact("Me", "Mine", "U1"), 1u);

  // Find it (manufacturer filter) and edit its reference.
  wxFilterPanel* filters = ListPanel()->GetFilterPanel();
  ClickCentre(filters->GetSwitchButton());
  TypeInto(filters->GetExtendedView()->GetField(1), "ine");  // contained in "Mine"
  ClickCentre(filters->GetExtendedView()->GetApplyButton());
  ASSERT_TRUE(PumpUntil([&] { return FindRow("U1") >= 0; }));
  SelectRow(FindRow("U1"));
  EXPECT_DOUBLE_EQ(List()->GetModelRow(FindRow("U1"))->length.GetValue(), 12.5);
  ASSERT_TRUE(ListPanel()->GetEditButton()->IsEnabled());
  ClickCentre(ListPanel()->GetEditButton());
  ASSERT_EQ(host->GetMode(), wxImplantPanel::kEditSelected);
  EXPECT_FALSE(form->GetManufacturerField()->IsEnabled());
  EXPECT_EQ(form->GetLengthField()->GetValue(), "12.50");
  SaveShot(m_dialog, "edit-form-existing");
  TypeInto(form->GetReferenceField(), "U2");
  ClickCentre(m_dialog->GetOkButton());
  ASSERT_TRUE(PumpUntil([&] { return host->GetMode() == wxImplantPanel::kList; }));
  EXPECT_EQ(CountExact("Me", "Mine", "U1"), 0u);
  EXPECT_EQ(CountExact("Me", "Mine", "U2"), 1u);

  // A catalogue implant cannot be removed or edited; the personal one can.
  ClickCentre(filters->GetExtendedView()->GetApplyButton());
  ASSERT_TRUE(PumpUntil([&] { return FindRow("U2") >= 0; }));
  SelectRow(FindRow("U2"));
  ASSERT_TRUE(ListPanel()->GetRemoveButton()->IsEnabled());
  ClickCentre(ListPanel()->GetRemoveButton());
  ASSERT_TRUE(PumpUntil([&] { return CountExact("Me", "Mine", "U2") == 0; }));
  EXPECT_EQ(FindRow("U2"), -1);
  EXPECT_FALSE(m_manager->HasPersonalImplants());
}

TEST_F(ImplantLibraryDialogTest, TheChosenImplantReachesTheViewsCommand) {
  InstallImplantLibraryWindows(*m_manager);
  VoruzoViewActions::ImplantChoice choice;
  std::string reference;
  double length = 0, diameter = 0, apical = 0;
  WidgetsTest::WhenModal([&] {
    auto* dialog = dynamic_cast<wxImplantLibraryDlgParameters*>(wxGetActiveWindow());
    if (!dialog) {
      for (wxWindow* top : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxImplantLibraryDlgParameters*>(top)) dialog = d;
    }
    ASSERT_TRUE(dialog);
    m_dialog = nullptr;
    wxImplantListEx* list = dialog->GetImplantPanel()->GetListPanel()->GetList();
    wxRect rect;
    list->GetItemRect(2, rect);
    ClickAt(list, wxPoint(rect.x + 150, rect.y + rect.height / 2));
    PumpUntil([&] { return list->GetFirstSelected() == 2; });
    ImplantModelDataRow* model = list->GetModelRow(2);
    reference = model->name.GetValue();
    length = model->length.GetValue();
    diameter = model->upperDiameter.GetValue();
    apical = model->lowerDiameter.GetValue();
    ClickCentre(dialog->GetOkButton());
  }, 600);
  choice = VoruzoViewActions::Get()->ShowImplantLibrary(nullptr);
  RemoveImplantLibraryWindows();
  ASSERT_EQ(choice.result, wxID_OK);
  ASSERT_TRUE(choice.hasImplant) << reference;
  EXPECT_FALSE(choice.updateAsked);
  EXPECT_DOUBLE_EQ(choice.length, length);
  EXPECT_DOUBLE_EQ(choice.radius2, diameter / 2);
  EXPECT_DOUBLE_EQ(choice.radius1, apical / 2);
  EXPECT_NEAR(choice.colour[0], 180 / 255.0, 1e-9);
  EXPECT_NEAR(choice.colour[2], 200 / 255.0, 1e-9);
}

TEST_F(ImplantLibraryDialogTest, BusyManagerShowsTheStatusPage) {
  // The status page takes the manager's progress as posted events from any thread.
  Open();
  wxImplantLibraryStatut* status = m_dialog->GetImplantPanel()->GetStatusPanel();
  m_manager->AddObserver(status);
  m_manager->SetStatus("Installation in progress", false);
  m_manager->SetProgress(0.37);
  ASSERT_TRUE(PumpUntil([&] { return ImplantGuiTestAccess::GaugeValue(*status) == 37; }));
  EXPECT_EQ(ImplantGuiTestAccess::StatusText(*status), "Installation in progress");
  m_manager->RemoveObserver(status);
}

// A fresh install: no installer settings, an empty data folder. "Create your own implant" filled
// in and confirmed makes the implant in the library the manager made in the user's data folder;
// when that folder cannot be made, the window says so, with its path, and the form stays.
TEST(ImplantLibraryFreshInstall, CreateYourOwnImplantWorksFromNothingAndAFailureIsSaid) {
  wxLog::EnableLogging(false);
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "data folder cannot be made" : "empty data folder");
    const std::string root = zdtest::MakeTempDir();
    fs::create_directories(root + "/machine");
    zdtest::WriteFileBytes(root + "/a-file", "not a folder");
    const std::string dataHome = root + (broken ? "/a-file" : "/data");
    zdtest::ScopedEnv machineEnv("ZD_MACHINE_CONFIG_DIR", (root + "/machine").c_str());
    zdtest::ScopedEnv dataEnv("XDG_DATA_HOME", dataHome.c_str());
    std::vector<std::string> boxes;
    const MessageBoxHook previous = SetMessageBoxHook([&boxes](const wxString& text, const wxString&, long) {
      boxes.push_back(ToStdString(text));
      return wxOK;
    });
    CImplantManager manager;
    EXPECT_EQ(manager.Initialize(), !broken);
    auto* dialog = new wxImplantLibraryDlgParameters(nullptr, wxID_ANY, "Implant Library");
    dialog->SetManager(&manager);
    dialog->Move(10, 10);
    dialog->Show();
    Pump(300);
    wxImplantPanel* host = dialog->GetImplantPanel();
    ClickCentre(host->GetListPanel()->GetCreateButton());
    ASSERT_EQ(host->GetMode(), wxImplantPanel::kCreate);
    wxImplantEditPanelEx* form = host->GetEditForm();
    TypeInto(form->GetManufacturerField(), "Acme");
    TypeInto(form->GetBrandField(), "Basic");
    TypeInto(form->GetReferenceField(), "B10");
    TypeInto(form->GetLengthField(), "10");
    TypeInto(form->GetApicalField(), "3");
    TypeInto(form->GetDiameterField(), "4");
    ASSERT_TRUE(dialog->GetOkButton()->IsEnabled());
    ClickCentre(dialog->GetOkButton());
    Pump(300);
    SaveShot(dialog, broken ? "fresh-create-implant-failed" : "fresh-create-implant");
    const std::string library = dataHome + "/ZEDIDU/Morvantis/Implant Library";
    if (!broken) {
      EXPECT_TRUE(PumpUntil([&] { return host->GetMode() == wxImplantPanel::kList; }));
      EXPECT_EQ(manager.CountImplants(sImplantFilter(true)), 1u);
      EXPECT_TRUE(fs::exists(library + "/implantLibrary.db"));
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    } else {
      EXPECT_EQ(host->GetMode(), wxImplantPanel::kCreate) << "the form stays for another try";
      bool named = false;
      for (const std::string& box : boxes) named = named || box.find(library) != std::string::npos;
      EXPECT_TRUE(named) << (boxes.empty() ? std::string("no box") : boxes.back());
    }
    dialog->Destroy();
    Pump(20);
    SetMessageBoxHook(previous);
  }
  wxLog::EnableLogging(true);
}

// The boxes the window raises, recorded instead of shown (a question is answered Yes when
// `agree`, else No), for as long as it lives.
class RecordedBoxes {
 public:
  explicit RecordedBoxes(bool agree = true)
      : m_previous(SetMessageBoxHook([this, agree](const wxString& text, const wxString&,
                                                   long style) {
          boxes.emplace_back(ToStdString(text), style);
          return (style & wxYES_NO) ? (agree ? wxYES : wxNO) : wxOK;
        })) {}
  ~RecordedBoxes() { SetMessageBoxHook(m_previous); }
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;

  std::vector<std::pair<std::string, long>> boxes;

 private:
  MessageBoxHook m_previous;
};

// The library window on the manager, shown where the tests look for it.
wxImplantLibraryDlgParameters* OpenLibraryWindow(CImplantManager& manager) {
  auto* dialog = new wxImplantLibraryDlgParameters(nullptr, wxID_ANY, "Implant Library");
  dialog->SetManager(&manager);
  dialog->Move(10, 10);
  dialog->Show();
  return dialog;
}

// A damaged data base (a column missing) is said when the library window opens, with its path,
// and rebuilt when the user agrees: the personal implant is in the list afterwards (alone: the
// program brings no starter catalogue here).
TEST(ImplantLibraryDamagedDatabase, TheWindowSaysWhatIsWrongAndRebuildsOnRequest) {
  wxLog::EnableLogging(false);
  const zdtest::ScopedEnv noData("ZD_DATA_DIR", zdtest::MakeTempDir().c_str());
  const std::string library = zdtest::MakeTempDir() + "/Implant Library";
  fs::create_directories(library);
  {
    CImplantManager first;
    ASSERT_TRUE(first.SetLibraryPath(library));
    ASSERT_TRUE(first.Initialize());
    ASSERT_TRUE(first.AddImplant(zdtest::Implant("Mine", "Own", "P1", 11.5, 4.5, 3, false)));
  }
  std::string key;
  ASSERT_TRUE(ImplantDatabaseKey::LoadOrCreate(library, key));
  ASSERT_TRUE(zdtest::DropColumn(library + "/implantLibrary.db",
                                 ImplantDatabaseKey::DatabaseKeyText(key), "model", "red"));
  RecordedBoxes recorded;
  const auto& boxes = recorded.boxes;
  CImplantManager manager;
  ASSERT_TRUE(manager.SetLibraryPath(library));
  EXPECT_FALSE(manager.Initialize());
  auto* dialog = OpenLibraryWindow(manager);
  wxImplantListEx* list = dialog->GetImplantPanel()->GetListPanel()->GetList();
  EXPECT_TRUE(PumpUntil([&] { return boxes.size() >= 2 && list->GetItemCount() == 1; }));
  Pump(200);
  SaveShot(dialog, "damaged-database-rebuilt");
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].second & wxYES_NO) << "the rebuild is offered";
  EXPECT_NE(boxes[0].first.find(library + "/implantLibrary.db is damaged"), std::string::npos)
      << boxes[0].first;
  EXPECT_NE(boxes[0].first.find("has no column \"red\""), std::string::npos) << boxes[0].first;
  EXPECT_NE(boxes[1].first.find("implants kept from the damaged file: 1"), std::string::npos)
      << boxes[1].first;
  EXPECT_NE(boxes[1].first.find(library + "/implantLibrary.db.damaged"), std::string::npos)
      << boxes[1].first;
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetModelRow(0)->name.GetValue(), "P1");
  EXPECT_EQ(dialog->GetImplantPanel()->GetMode(), wxImplantPanel::kList);
  dialog->Destroy();
  Pump(20);
  wxLog::EnableLogging(true);
}

// A data base cut to half its size, or to a few bytes, is offered the rebuild when the window
// opens. After Yes the starter catalogue the demo set-up installed is in the list again, from the
// program's data folder; where the program has none, the list stays empty and the window says
// how a catalogue is imported, at that start and at the next, in lines that start where the
// list's own text does. After No the file is kept as it was, the window says under its list that
// it is damaged, where, and that it is kept, and the next start offers the rebuild again.
TEST(ImplantLibraryDamagedDatabase, ACutDataBaseIsRebuiltWithTheStarterCatalogueOrSaysHowToImportOne) {
  wxLog::EnableLogging(false);
  const std::string starter = ProgramDataFile(Constants::ImplantLibrary::kStarterCatalogue);
  ASSERT_TRUE(fs::is_regular_file(starter)) << starter;
  const std::string noData = zdtest::MakeTempDir();
  const struct {
    const char* name;
    bool half;  // else 20 bytes
    bool starter;
    bool agree;  // to the rebuild
  } cases[] = {{"cut to half, starter catalogue", true, true, true},
               {"cut to 20 bytes, no starter catalogue", false, false, true},
               {"cut to 20 bytes, the rebuild declined", false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the demo set-up and the first start did: the starter catalogue installed into the
    // library folder and imported.
    const std::string library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(library);
    fs::copy_file(starter, library + "/" + fs::path(starter).filename().string());
    {
      CImplantManager first;
      ASSERT_TRUE(first.SetLibraryPath(library));
      ASSERT_TRUE(first.Initialize());
      ASSERT_EQ(first.CountImplants(sImplantFilter(true)), 18u);
    }
    const std::string file = library + "/implantLibrary.db";
    fs::resize_file(file, c.half ? fs::file_size(file) / 2 : 20);
    std::unique_ptr<zdtest::ScopedEnv> data;
    if (!c.starter) data = std::make_unique<zdtest::ScopedEnv>("ZD_DATA_DIR", noData.c_str());
    RecordedBoxes recorded(c.agree);
    auto& boxes = recorded.boxes;
    if (!c.agree) {
      // This start and the next: the rebuild is offered, declined, and the window says what is
      // wrong under its empty list; the file stays as it was.
      for (const char* start : {"declined", "the next start"}) {
        SCOPED_TRACE(start);
        boxes.clear();
        CImplantManager manager;
        ASSERT_TRUE(manager.SetLibraryPath(library));
        EXPECT_FALSE(manager.Initialize());
        auto* dialog = OpenLibraryWindow(manager);
        wxImplantListPanelEx* panel = dialog->GetImplantPanel()->GetListPanel();
        EXPECT_TRUE(PumpUntil([&] { return !boxes.empty() && panel->GetEmptyNote()->IsShown(); }));
        Pump(200);
        SaveShot(dialog, "cut-database-rebuild-declined");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].second & wxYES_NO) << "the rebuild is offered: " << boxes[0].first;
        std::string said = ToStdString(panel->GetEmptyNote()->GetLabel());
        std::replace(said.begin(), said.end(), '\n', ' ');
        for (const std::string& part : {file + " is damaged", std::string("kept unchanged"),
                                        std::string("offered again")})
          EXPECT_NE(said.find(part), std::string::npos) << said;
        EXPECT_EQ(panel->GetList()->GetItemCount(), 0);
        EXPECT_TRUE(manager.IsDataBaseDamaged());
        EXPECT_EQ(fs::file_size(file), 20u);
        dialog->Destroy();
        Pump(20);
      }
      continue;
    }
    {
      CImplantManager manager;
      ASSERT_TRUE(manager.SetLibraryPath(library));
      EXPECT_FALSE(manager.Initialize());
      auto* dialog = OpenLibraryWindow(manager);
      wxImplantListPanelEx* panel = dialog->GetImplantPanel()->GetListPanel();
      EXPECT_TRUE(PumpUntil([&] {
        return boxes.size() >= 2 && !manager.IsDataBaseDamaged() &&
               dialog->GetImplantPanel()->GetMode() == wxImplantPanel::kList;
      }));
      Pump(200);
      SaveShot(dialog, c.starter ? "cut-database-rebuilt-with-starter"
                                 : "cut-database-rebuilt-without-starter");
      ASSERT_GE(boxes.size(), 2u);
      EXPECT_TRUE(boxes[0].second & wxYES_NO) << "the rebuild is offered: " << boxes[0].first;
      EXPECT_NE(boxes[0].first.find(file + " is damaged"), std::string::npos) << boxes[0].first;
      EXPECT_NE(boxes[1].first.find("was rebuilt"), std::string::npos) << boxes[1].first;
      EXPECT_EQ(manager.CountImplants(sImplantFilter(true)), c.starter ? 18u : 0u);
      if (c.starter) {
        ASSERT_GT(panel->GetList()->GetItemCount(), 0);
        EXPECT_EQ(panel->GetList()->GetItemText(0, 0), "Generic");
        const std::string reference = panel->GetList()->GetModelRow(0)->name.GetValue();
        EXPECT_TRUE(reference.rfind("Cyl ", 0) == 0 || reference.rfind("Tap ", 0) == 0)
            << reference;
        // The window grew to the wider columns of the rebuilt list: the group of the chosen
        // implant beside it is still inside.
        EXPECT_TRUE(dialog->GetScreenRect().Contains(panel->GetEditButton()->GetScreenRect()));
      } else {
        EXPECT_EQ(panel->GetList()->GetItemCount(), 0);
      }
      EXPECT_EQ(panel->GetEmptyNote()->IsShown(), !c.starter);
      dialog->Destroy();
      Pump(20);
    }
    if (!c.starter) {
      // The next start: the library opens, still empty, and the window says so again, with
      // where a catalogue comes from.
      boxes.clear();
      CImplantManager later;
      ASSERT_TRUE(later.SetLibraryPath(library));
      ASSERT_TRUE(later.Initialize());
      auto* dialog = OpenLibraryWindow(later);
      Pump(300);
      wxImplantListPanelEx* panel = dialog->GetImplantPanel()->GetListPanel();
      wxStaticText* note = panel->GetEmptyNote();
      ASSERT_TRUE(note->IsShown());
      const std::string said = ToStdString(note->GetLabel());
      for (const std::string& part : {std::string("holds no implant"),
                                      std::string("\"Manage Library\""),
                                      std::string("\"Import Personal Library\""), library})
        EXPECT_NE(said.find(part), std::string::npos) << said;
      // The note is on screen, under the list, inside the window.
      const wxRect shown = note->GetScreenRect(), window = dialog->GetScreenRect();
      EXPECT_TRUE(window.Contains(shown)) << "note at " << shown.x << "," << shown.y << " "
                                          << shown.width << "x" << shown.height;
      EXPECT_GT(shown.height, 0);
      EXPECT_TRUE(boxes.empty()) << boxes.front().first;
      SaveShot(dialog, "empty-library-says-how-to-import");
      // Its lines start where the headings of the list do, clear of the group's frame: the
      // first column of the note's letters is that of the first heading's (two pixels apart at
      // most, as the first letters differ).
      const wxImage listShown = implantguitest::ShownImage(panel->GetList());
      const wxImage noteShown = implantguitest::ShownImage(note);
      ASSERT_TRUE(listShown.IsOk() && noteShown.IsOk());
      const int heading = FirstTextColumn(listShown.GetSubImage(wxRect(2, 2, 80, 22)), 0, 22, true);
      const int line = FirstTextColumn(noteShown, 0, noteShown.GetHeight(), false);
      ASSERT_GE(heading, 0);
      ASSERT_GE(line, 0);
      EXPECT_NEAR(shown.x + line, panel->GetList()->GetScreenPosition().x + 2 + heading, 2);
      dialog->Destroy();
      Pump(20);
    }
  }
  wxLog::EnableLogging(true);
}

// A fresh install (no settings, an empty data folder) whose data base no key reads (cut inside a
// page, written over with bytes of its own size) or whose key file is empty: the window offers the
// rebuild, saying what is wrong (the key file named where it is at fault), that the starter
// catalogue comes back with the implants of it the user had removed, and where the file is kept.
// After Yes the list holds the starter catalogue, an implant of it can be chosen, and the file
// lies unchanged where the box said.
TEST(ImplantLibraryDamagedDatabase, AFileNoKeyReadsOrAnEmptyKeyFileIsOfferedTheRebuild) {
  wxLog::EnableLogging(false);
  const struct {
    const char* name;
    void (*fault)(const std::string& library);
    const char* said;
    const char* shot;
  } cases[] = {
      {"cut to 1,000 bytes",
       [](const std::string& library) { fs::resize_file(library + "/implantLibrary.db", 1000); },
       "implantLibrary.db is damaged: the file is 1000 bytes long, not a whole number", "cut"},
      {"written over with bytes of its own size",
       [](const std::string& library) {
         const std::string file = library + "/implantLibrary.db";
         ASSERT_TRUE(zdtest::DamageBytes(file, 0, fs::file_size(file)));
       },
       "implantLibrary.db cannot be read with the key file", "written-over"},
      {"an empty key file",
       [](const std::string& library) {
         zdtest::WriteFileBytes(library + "/" + ImplantDatabaseKey::kKeyFileName, "");
       },
       "implantLibrary.key is empty", "empty-key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = zdtest::MakeTempDir();
    fs::create_directories(root + "/machine");
    const zdtest::ScopedEnv machineEnv("ZD_MACHINE_CONFIG_DIR", (root + "/machine").c_str());
    const zdtest::ScopedEnv configEnv("XDG_CONFIG_HOME", (root + "/config").c_str());
    const zdtest::ScopedEnv dataEnv("XDG_DATA_HOME", (root + "/data").c_str());
    const std::string library = root + "/data/ZEDIDU/Morvantis/Implant Library";
    {
      CImplantManager first;
      ASSERT_TRUE(first.Initialize()) << ToStdString(first.GetLibraryProblem());
      ASSERT_EQ(first.GetLibraryPath(), library);
    }
    c.fault(library);
    const std::string file = library + "/implantLibrary.db";
    const std::string before = zdtest::ReadFileBytes(file);
    RecordedBoxes recorded;
    const auto& boxes = recorded.boxes;
    CImplantManager manager;
    EXPECT_FALSE(manager.Initialize());
    auto* dialog = OpenLibraryWindow(manager);
    wxImplantListEx* list = dialog->GetImplantPanel()->GetListPanel()->GetList();
    EXPECT_TRUE(PumpUntil([&] {
      return boxes.size() >= 2 && !manager.IsDataBaseDamaged() && list->GetItemCount() > 0;
    }));
    Pump(200);
    ASSERT_GE(boxes.size(), 2u);
    const std::string& offer = boxes[0].first;
    EXPECT_TRUE(boxes[0].second & wxYES_NO) << "the rebuild is offered: " << offer;
    for (const std::string& part :
         {std::string(c.said), std::string("is kept unchanged"),
          std::string("starter catalogue: its implants you had removed come back"),
          "kept unchanged as " + file + ".damaged,"})
      EXPECT_NE(offer.find(part), std::string::npos) << offer;
    EXPECT_NE(boxes[1].first.find("was rebuilt"), std::string::npos) << boxes[1].first;
    EXPECT_NE(boxes[1].first.find("kept as " + file + ".damaged."), std::string::npos)
        << boxes[1].first;
    EXPECT_EQ(zdtest::ReadFileBytes(file + ".damaged"), before);
    EXPECT_EQ(manager.CountImplants(sImplantFilter(true)), 18u);
    // An implant of the rebuilt library is chosen as a user does.
    wxRect rect;
    list->GetItemRect(0, rect);
    ClickAt(list, wxPoint(rect.x + 150, rect.y + rect.height / 2));
    EXPECT_TRUE(PumpUntil([&] { return list->GetFirstSelected() == 0; }));
    SelectedImplant chosen;
    EXPECT_TRUE(dialog->GetSelectedImplant(chosen));
    EXPECT_GT(chosen.length, 0.0);
    EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
    SaveShot(dialog, std::string("unreadable-database-rebuilt-") + c.shot);
    dialog->Destroy();
    Pump(20);
  }
  wxLog::EnableLogging(true);
}

}  // namespace

// The edit form's dimension validator writes its number with two decimals, and only inside its
// bounds (equal bounds: none).
TEST(ImplantDimensionValidator, WritesTwoDecimalsOnlyWithinItsBounds) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "validator");
  auto* field = new wxTextCtrl(frame, wxID_ANY);
  double length = 12.5;
  field->SetValidator(wxILDecimalValidator(&length, 2.0, 100.0));
  EXPECT_TRUE(field->GetValidator()->TransferToWindow());
  EXPECT_TRUE(field->GetValue() == "12.50" || field->GetValue() == "12,50") << field->GetValue();
  length = 150.0;
  EXPECT_FALSE(field->GetValidator()->TransferToWindow());
  EXPECT_TRUE(field->GetValue().StartsWith("12")) << "left as it was";
  double unbounded = 150.0;
  field->SetValidator(wxILDecimalValidator(&unbounded, 0.0, 0.0));
  EXPECT_TRUE(field->GetValidator()->TransferToWindow());
  EXPECT_TRUE(field->GetValue().StartsWith("150")) << field->GetValue();
  frame->Destroy();
}
