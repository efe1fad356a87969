/*
 * Drives the program's main window in tests that need a head CT on screen. The free functions
 * prepare series folders and measure captured pixels. The fixture opens a folder through the
 * patient dialog, sends pointer and wheel input to the views, and reads back rows, objects and
 * pictures. SetUp has to run first because it fills m_frame, from which panels, canvas and views
 * are looked up again on each call. Message boxes are answered by a hook and collect in m_boxes,
 * which the waits and failure messages read. Most helpers poll with a time limit, since loading,
 * arch detection and drawing finish some time after they are started.
 */
#include "DemoHeadWindow.h"

#include "gui/printing/DCMBurner.h"

#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkMatrix4x4.h>
#include <vtkProp3D.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "VtkGLPanelCapture.h"
#include "ProgramUnderTest.h"
#include "ImplantTestSupport.h"
#include "TestData.h"
#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantListCtrl.h"
#include "implantgui/ImplantListPanel.h"
#include "implantgui/ImplantLibraryWindows.h"
#include "implants/ImplantDataSet.h"
#include "implants/manager/ImplantManager.h"
#include "implants/manager/ImplantModelMakerHook.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuTypes.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/PipelineWnd.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button2.h"

namespace guitest {

// Returns a folder of links or freshly written slices, or an empty string when the series cannot
// be had, which the tests take as a reason to skip. The sources are tried in order: the forms
// written by the build, the user's cached demo, then the demo tool itself.
std::string DemoHeadSeries(const std::string& options) {
  static std::map<std::string, std::string> folders;
  const auto known = folders.find(options);
  if (known != folders.end()) return known->second;
  // The entry exists before any source is tried, so an empty result is remembered too and a failed
  // attempt is not repeated for the same options. The reference stays valid because a std::map
  // does not move its elements.
  std::string& folder = folders[options];
  const std::string out = zdtest::MakeTempDir() + "/cranium-ct";
  // The build writes the forms the tests open once; the user's cached demo is the plain form.
  std::string written;
#if defined(ZD_DEMO_HEADS_DIR)
  // The options are compared as one exact string: "--reversed --signed" or "--signed" alone gives
  // an empty form and ends up with the tool.
  const std::string form = options.empty() ? "plain"
                           : options == "--signed --reversed" ? "signed-reversed"
                                                              : std::string();
  // The forms are taken only once an entry named "complete" stands beside them, so a folder still
  // being filled is passed over.
  if (!form.empty() && std::filesystem::exists(std::string(ZD_DEMO_HEADS_DIR) + "/complete"))
    written = std::string(ZD_DEMO_HEADS_DIR) + "/" + form;
#endif
  // The cache stands in for the plain form only. With any options set, the path stays empty here
  // and the block below is skipped, so a plain head is never passed off as a signed one.
  if (written.empty() && options.empty()) {
    const char* home = std::getenv("HOME");
    written = std::string(home ? home : "") + "/.cache/morvantis/demo/cranium-ct";
  }
  {
    const std::string cached = written;
    if (!cached.empty() && std::filesystem::is_directory(cached)) {
      std::filesystem::create_directories(out);
      // Links give the test a folder of its own without copying the slices. Only files ending in
      // .dcm are taken, so anything else beside them does not reach the loader.
      for (const auto& entry : std::filesystem::directory_iterator(cached))
        if (entry.path().extension() == ".dcm")
          std::filesystem::create_symlink(entry.path(),
                                          out + "/" + entry.path().filename().string());
      folder = out;
      return folder;
    }
  }
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  // The paths are quoted to survive spaces, while the options are not, so that the shell splits
  // "--signed --reversed" into two arguments.
  const std::string command = std::string("\"") + ZD_DEMO_TOOL + "\" " + options + " \"" +
                              ZD_DEMO_VOLUME + "\" \"" + out + "\" > /dev/null";
  // The folder is recorded only on exit status 0; after a failed run it stays empty, even if some
  // slices were written.
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

// The pixel scans below read through plain pointers: the test sources are compiled without
// optimisation, where every vector access is a call, and the window tests scan whole captures
// many times while they wait for a view.
int CountColour(const std::vector<unsigned char>& rgb, int r, int g, int b, int tolerance) {
  // The three channel differences are added before the comparison: with a tolerance of 30,
  // differences of 10, 10 and 9 count, while 10, 10 and 10 do not.
  int count = 0;
  const unsigned char* p = rgb.data();
  // Testing i + 2 against the size, rather than subtracting from it, keeps an empty capture from
  // wrapping the unsigned bound and leaves an incomplete last pixel unread.
  for (size_t i = 0, n = rgb.size(); i + 2 < n; i += 3)
    if (std::abs(p[i] - r) + std::abs(p[i + 1] - g) + std::abs(p[i + 2] - b) < tolerance) ++count;
  return count;
}

// Links the phantom's slices into a temporary folder once and hands out the same folder
// afterwards. Without shared test data the result is empty.
std::string PhantomSeries() {
  static std::string folder;
  const std::string dir = zdtest::TestDataDir();
  if (dir.empty() || !folder.empty()) return folder;
  const std::string out = zdtest::MakeTempDir() + "/ct-head-phantom-28";
  std::filesystem::create_directories(out);
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/ct-head-phantom-28"))
    std::filesystem::create_symlink(entry.path(), out + "/" + entry.path().filename().string());
  // Set only after the last link is made, so an exception on the way does not leave a half-filled
  // folder remembered.
  folder = out;
  return folder;
}

// Has a Python tool write the phantom as a DICOM file-set and returns the path of its DICOMDIR. On
// failure the result is empty and why holds the reason; on success why is left as it was. Nothing
// is remembered between calls.
std::string PhantomFileSet(const std::vector<std::string>& options, std::string& why) {
  const std::string data = zdtest::TestDataDir();
  if (data.empty()) {
    why = "no shared test data";
    return std::string();
  }
  const std::string folder = zdtest::MakeTempDir() + "/disc";
  std::vector<std::string> command = {"/usr/bin/python3", ZD_FILE_SET_TOOL, data + "/ct-head-phantom-28", folder};
  command.insert(command.end(), options.begin(), options.end());
  std::string output;
  if (RunProcess(command, &output) != 0) {
    why = "pydicom is not installed (scripts/setup.sh installs it)";
    // A missing pydicom is only a reason for the caller to skip. Any other non-zero exit is also
    // recorded as a test failure, with the tool's output.
    if (output.find("No module named 'pydicom'") == std::string::npos) {
      ADD_FAILURE() << "the file-set was not written: " << output;
      why = "the file-set was not written";
    }
    return std::string();
  }
  return folder + "/DICOMDIR";
}

// Gives the share of pixels, from 0 to 1, whose channels add up to more than 60: (20, 20, 20) is
// dark, (21, 20, 20) is lit.
double LitFraction(const std::vector<unsigned char>& rgb) {
  size_t count = 0;
  // The 3D view's default background, dark grey (32, 32, 32), is not lit.
  const unsigned char* p = rgb.data();
  for (size_t i = 0, n = rgb.size(); i + 2 < n; i += 3) {
    const int r = p[i], g = p[i + 1], b = p[i + 2];
    // The background adds up to 96 and would pass the brightness test, so greys within 3 of it in
    // every channel are taken out by themselves.
    const bool background = r >= 29 && r <= 35 && g >= 29 && g <= 35 && b >= 29 && b <= 35;
    if (r + g + b > 60 && !background) ++count;
  }
  // The size counts bytes, three to a pixel, hence the factor: 100 lit pixels of 200 give 3 * 100
  // / 600 = 0.5. An empty capture gives 0 instead of a division by zero.
  return rgb.empty() ? 0.0 : 3.0 * count / rgb.size();
}

// Compares hues whatever the brightness: each colour is reduced to its channels' deviations from
// their mean, and the cosine between the two must exceed 0.9. For (240, 200, 40) the deviations
// are 80, 40, -120; the half as bright (120, 100, 20) has 40, 20, -60, which points the same way
// and matches.
bool OfHue(const unsigned char* p, const wxColour& c) {
  const double cm = (c.Red() + c.Green() + c.Blue()) / 3.0, pm = (p[0] + p[1] + p[2]) / 3.0;
  const double cd[3] = {c.Red() - cm, c.Green() - cm, c.Blue() - cm}, pd[3] = {p[0] - pm, p[1] - pm, p[2] - pm};
  const double cn = std::sqrt(cd[0] * cd[0] + cd[1] * cd[1] + cd[2] * cd[2]);
  const double pn = std::sqrt(pd[0] * pd[0] + pd[1] * pd[1] + pd[2] * pd[2]);
  // Nearly grey pixels have no dependable hue and are turned down by the limit of 15. Both length
  // tests stand before the division, so a grey pixel or a grey reference cannot divide by zero.
  return pn > 15 && cn > 0 && (cd[0] * pd[0] + cd[1] * pd[1] + cd[2] * pd[2]) / (cn * pn) > 0.9;
}

// Mean absolute difference per byte, from 0 to 255. Captures of different sizes, or empty ones,
// give the greatest value, so a resized view reads as changed and not as equal.
double Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0;
  const unsigned char* p = a.data();
  const unsigned char* q = b.data();
  for (size_t i = 0, n = a.size(); i < n; ++i) sum += std::abs(int(p[i]) - int(q[i]));
  return sum / a.size();
}

// Finds a point to click in the widest crown within the bottom 15 percent of a panoramic capture.
// The result is a fraction of width and height, as ClickIn takes it; fx and fy are untouched when
// no crown is found.
bool CrownSeed(const std::vector<unsigned char>& rgb, int w, int h, double& fx, double& fy) {
  const int top = h * 85 / 100;
  const auto bright = [&](int row, int col) {
    const unsigned char* p = &rgb[3 * (static_cast<size_t>(row) * w + col)];
    return p[0] + p[1] + p[2] > 3 * 200;
  };
  std::vector<int> count(w, 0);
  for (int row = top; row < h; ++row)
    for (int col = 0; col < w; ++col)
      if (bright(row, col)) ++count[col];
  int bestStart = -1, bestWidth = 0;
  for (int col = 0; col < w;) {
    // A column needs two bright pixels to belong to a crown, so a single stray one neither starts
    // a run nor carries it on.
    if (count[col] < 2) {
      ++col;
      continue;
    }
    const int start = col;
    while (col < w && count[col] >= 2) ++col;
    // The strict comparison keeps the leftmost of equally wide runs, so the same picture gives the
    // same seed.
    if (col - start > bestWidth) bestWidth = col - start, bestStart = start;
  }
  if (bestStart < 0) return false;
  // A run starting at column 100 and 9 wide gives column 104. The height is then taken halfway
  // between the first and last bright rows of that one column.
  const int col = bestStart + bestWidth / 2;
  int first = -1, last = -1;
  for (int row = top; row < h; ++row)
    if (bright(row, col)) {
      if (first < 0) first = row;
      last = row;
    }
  if (first < 0) return false;
  // The half aims at the pixel's centre, so that cutting back to an integer finds the same pixel:
  // column 104 of 500 becomes 0.209, and 0.209 * 500 = 104.5 is cut to 104.
  fx = (col + 0.5) / w;
  fy = ((first + last) / 2 + 0.5) / h;
  return true;
}

void SaveRgb(const std::vector<unsigned char>& rgb, int width, int height, const std::string& name) {
  // A buffer that does not fit the stated size is dropped, since the copy below would otherwise
  // run past the image's data or leave part of it unset.
  if (rgb.size() != static_cast<size_t>(width) * height * 3) return;
#ifdef ZD_SCREENSHOT_DIR
  const wxString dir = ZD_SCREENSHOT_DIR;
#else
  const wxString dir = wxFileName::GetTempDir();
#endif
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxImage image(width, height);
  std::copy(rgb.begin(), rgb.end(), image.GetData());
  image.SaveFile(dir + "/" + wxString::FromUTF8(name) + ".png", wxBITMAP_TYPE_PNG);
}

// Defined here, where the types that the fixture's smart pointers delete are complete.
DemoHeadWindow::DemoHeadWindow() = default;
DemoHeadWindow::~DemoHeadWindow() = default;

// Opens the services, then the frame at a fixed size, then takes over the message boxes. The
// previous hook is kept for TearDown to put back.
void DemoHeadWindow::SetUp() {
  ZD_REQUIRE_DISPLAY();
  StartProgramServices();
  ASSERT_TRUE(OpenMainFrame(m_frame, "Morvantis workflow", wxSize(1240, 980)));
  m_frame->SetSize(wxSize(1240, 980));
  // Boxes the program would show are answered here and remembered.
  m_previousBox = ZenaraDental::SetMessageBoxHook([this](const wxString& text, const wxString&, long style) {
    m_boxes.push_back(std::string(text.utf8_str()));
    // Yes/no questions get the answer the test has set in m_answer; any other box is closed with
    // OK, so no box waits for a user.
    return (style & wxYES_NO) ? m_answer : wxOK;
  });
}

// Undoes SetUp and whatever the test added, in an order that matters: the picker timer goes first
// so that it cannot fire into closing windows, and the catalogue goes last because the installed
// windows and model maker were given a reference to it. A test may call TearDown and SetUp in its
// middle to get a fresh window.
void DemoHeadWindow::TearDown() {
  m_libraryPicker.reset();
  if (m_catalogue) {
    ZenaraDental::RemoveImplantLibraryWindows();
    ZenaraDental::RemoveImplantModelMaker();
  }
  // GoogleTest runs TearDown after a skipped SetUp as well; without a display there is no frame to
  // close and no hook to put back.
  if (guitest::HaveDisplay()) {
    ZenaraDental::SetMessageBoxHook(m_previousBox);
    // The dialog is a child of the frame, and a wxWidgets window destroys its children, so it has
    // to be freed before the frame is.
    m_dialog.reset();
    CloseProgram(m_frame);
  }
  m_catalogue.reset();
}

// An empty library leaves the manager on its own default path. The model maker and the windows are
// installed only after Initialize has succeeded.
bool DemoHeadWindow::StartCatalogue(const std::string& library) {
  m_catalogue = std::make_unique<ZenaraDental::CImplantManager>();
  if (!library.empty() && !m_catalogue->SetLibraryPath(library)) return false;
  if (!m_catalogue->Initialize()) return false;
  ZenaraDental::InstallImplantModelMaker(*m_catalogue);
  ZenaraDental::InstallImplantLibraryWindows(*m_catalogue);
  return true;
}

bool DemoHeadWindow::OpenCatalogue() {
  const std::string library = zdtest::MakeTempDir() + "/Implant Library";
  std::filesystem::create_directories(library);
  std::vector<std::string> implants;
  // The loop gives implants W10 to W13 with lengths 10, 12, 14 and 16; i = 2 gives W12 with length
  // 14. The diameters and the colour are the same for all four.
  for (int i = 0; i < 4; ++i)
    implants.push_back("name=\"W" + std::to_string(10 + i) + "\" lenght=\"" + std::to_string(10 + 2 * i) +
                       "\" upperdiameter=\"4.5\" lowerdiameter=\"3.5\" r=\"240\" g=\"200\" b=\"40\"");
  zdtest::WriteFileBytes(library + "/Wolfram.xml", zdtest::CatalogueText("Wolfram", "1", "Root", implants));
  return StartCatalogue(library);
}

// Opens the path as a user would, in a new dialog that replaces the last one. A failure is
// recorded without ending the test, so the caller has to check the result.
bool DemoHeadWindow::Load(const std::string& path) {
  m_dialog.reset(new Voruzo::PatientDialog(m_frame));
  const std::string failure = guitest::OpenThroughStartDialog(m_dialog.get(), path);
  if (!failure.empty()) ADD_FAILURE() << failure;
  return failure.empty();
}

// Takes the dialog step by step and does not check how the load ends, for tests that watch it
// themselves. The assertions leave only this method, so a caller has to ask HasFatalFailure before
// going on.
void DemoHeadWindow::StartLoadingFolder(const std::string& folder) {
  m_dialog.reset(new Voruzo::PatientDialog(m_frame));
  Voruzo::PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName::DirName(wxString::FromUTF8(folder)), wxFileName());
  ASSERT_EQ(dialog->GetState(), Voruzo::PatientDialog::Loading) << GuiTestAccess::WarningText(*dialog);
  dialog->Show();
  // The dialog has to be on screen before loading starts.
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->StartLoading();
}

Voruzo::ToolFunction* DemoHeadWindow::Panel() { return FindChild<Voruzo::ToolFunction>(m_frame); }

// Looked up from the frame's current view each time, so that no pointer is kept across a load or a
// page change. Null as long as there is no current view.
VoruzoCanvas3D* DemoHeadWindow::Canvas() {
  VoruzoView3D* view = m_frame->GetCurrentView();
  return view ? view->GetCanvas() : nullptr;
}

// Tells whether captures can be compared: the 3D view exists, its volume is ready, no view is
// marked for drawing, and none is moving or short of its still frame. A volume without a loader
// counts as ready.
bool DemoHeadWindow::ViewsRest() {
  VoruzoCanvas3D* canvas = Canvas();
  CVisuVolume* volume = canvas ? canvas->GetVolume() : nullptr;
  CPipelineWnd* view3D = volume && volume->GetManager() ? volume->GetManager()->FindPipeline3D(PL_3D) : nullptr;
  // The 3D image is built on a worker after the series opens: until it is handed over, the
  // 3D view rests with nothing but its background.
  const Volume3DCharger* loader = volume ? volume->GetLoader() : nullptr;
  const CFrameScheduler& scheduler = CFrameScheduler::Get();
  if (!view3D || (loader && !loader->IsReady()) || scheduler.MarkedCount() > 0) return false;
  // Every page's 3D view (the curved page has one of its own) has drawn its still frame.
  for (CPipelineWnd* view : volume->GetManager()->GetAllViews())
    if (scheduler.IsMoving(view) || scheduler.IsStillFrameUnfinished(view)) return false;
  return true;
}

VoruzoViewContainer* DemoHeadWindow::Container(int kind) {
  VoruzoCanvas3D* canvas = Canvas();
  return canvas ? GuiTestAccess::Container(*canvas, kind) : nullptr;
}

VtkGLPanel* DemoHeadWindow::ViewPanel(int kind) {
  VoruzoViewContainer* c = Container(kind);
  return c ? c->GetViewWindow() : nullptr;
}

// False when the view is missing, hidden, cannot be captured or has no size. The tests run in that
// order, so a panel is touched only once it is known to exist.
bool DemoHeadWindow::Capture(int kind, std::vector<unsigned char>& rgb, int& w, int& h) {
  VtkGLPanel* panel = ViewPanel(kind);
  return panel && panel->IsShown() && VtkGLPanelTestAccess::Capture(*panel, rgb, w, h) && w > 0 && h > 0;
}

// A view that cannot be captured counts as dark, which lets WaitLit poll before the view is there.
double DemoHeadWindow::Lit(int kind) {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  return Capture(kind, rgb, w, h) ? LitFraction(rgb) : 0.0;
}

::testing::AssertionResult DemoHeadWindow::LoadShown(const std::string& path) {
  if (!Load(path)) return ::testing::AssertionFailure() << path << " was not loaded";
  // The wait for the first drawing comes before the wait for light, so that the message tells a
  // view that never started from one that stays black.
  if (!guitest::WaitUntil(
          [this] { return ViewPanel(kViewKindAxial) && ViewPanel(kViewKindAxial)->IsInitialized(); }, 60))
    return ::testing::AssertionFailure() << "the axial view was never drawn";
  if (!WaitLit(kViewKindAxial, 0.05, 30))
    return ::testing::AssertionFailure() << "the axial view stays dark: lit " << Lit(kViewKindAxial);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DemoHeadWindow::LoadCurvedPage(const std::string& path) {
  if (!Load(path)) return ::testing::AssertionFailure() << path << " was not loaded";
  m_frame->GetNotebook()->SetSelection(1);
  // The panoramic image runs along the arch, so its row in the arch group is awaited before any
  // light is looked for. Detection gets up to 180 seconds, and a box that came up meanwhile is
  // quoted in the message.
  if (!guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180))
    return ::testing::AssertionFailure()
           << "no arch; boxes: " << (m_boxes.empty() ? std::string() : m_boxes.front());
  if (!WaitLit(kViewKindPanoramic, 0.2, 30))
    return ::testing::AssertionFailure() << "the panoramic view stays dark: lit "
                                         << Lit(kViewKindPanoramic);
  if (!WaitLit(kViewKindOblique, 0.05, 30))
    return ::testing::AssertionFailure() << "the oblique view stays dark: lit "
                                         << Lit(kViewKindOblique);
  guitest::Sleep(0.5);
  return ::testing::AssertionSuccess();
}

bool DemoHeadWindow::WaitLit(int kind, double fraction, double seconds) {
  return guitest::WaitUntil([&] { return Lit(kind) > fraction; }, seconds);
}

// A missing panel or page gives -1, which keeps it apart from an empty list with 0 rows.
int DemoHeadWindow::Rows(int group) {
  VoruzoDesign::ObjectsList* page = Panel() ? Panel()->GetPage(group) : nullptr;
  return page ? page->GetList()->GetItemCount() : -1;
}

// Expects the panel and the group's page to exist, which a result of 0 or more from Rows shows.
// Null when the entry is not a ListItem.
Voruzo::ListItem* DemoHeadWindow::Row(int group, int index) {
  VoruzoDesign::ObjectsList* page = Panel()->GetPage(group);
  return dynamic_cast<Voruzo::ListItem*>(page->GetList()->GetItem(index));
}

CGraphicObjectsLists* DemoHeadWindow::Objects() {
  CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
  return volume && volume->GetManager() ? volume->GetManager()->GetGraphicObjectsLists() : nullptr;
}

// Gives 0 both for an empty row and when there are no object lists yet, so a 0 alone does not show
// that a volume is loaded.
int DemoHeadWindow::Count(int row) {
  GraphicObjectList items;
  return Objects() && Objects()->GetItems(row, items) ? static_cast<int>(items.size()) : 0;
}

void DemoHeadWindow::Shot(const std::string& name) { guitest::SaveScreenshot(m_frame, name); }

// The entry matters only for buttons with several modes; a plain button is simply clicked. The
// assertion leaves only this method, so callers check the panel's mouse mode afterwards.
void DemoHeadWindow::ChooseMode(int buttonMode, int entry) {
  wxWindow* button = Panel()->GetModeButton(buttonMode);
  ASSERT_NE(button, nullptr);
  auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(button);
  if (!multi) {
    guitest::Click(button);
    return;
  }
  multi->SelectMode(static_cast<unsigned>(entry));
  // This is the event a choice in the button's list would send. It is handled before
  // HandleWindowEvent returns, so no popup has to be opened and hit with the pointer.
  wxCommandEvent chosen(wxEVT_LISTBOX, multi->GetId());
  chosen.SetEventObject(multi);
  chosen.SetInt(entry);
  multi->HandleWindowEvent(chosen);
  guitest::Pump();
}

namespace {
// Moves the pointer to a fraction of a view's width and height, then clicks there.
void ClickAt(VtkGLPanel* view, double fx, double fy, const std::function<void(wxUIActionSimulator&)>& click) {
  wxUIActionSimulator sim;
  // The simulator moves the real pointer, so the fraction is turned into screen coordinates: 0.5
  // of a view at x = 100 and 400 wide is x = 300. The view must not be covered by another window.
  const wxRect r = view->GetScreenRect();
  sim.MouseMove(wxPoint(r.x + int(fx * r.width), r.y + int(fy * r.height)));
  guitest::Sleep(0.1);
  click(sim);
  guitest::Sleep(0.3);
}
}  // namespace

void DemoHeadWindow::ClickIn(int kind, double fx, double fy, bool twice) {
  VtkGLPanel* view = ViewPanel(kind);
  ASSERT_NE(view, nullptr);
  ClickAt(view, fx, fy, [twice](wxUIActionSimulator& sim) {
    if (twice)
      sim.MouseDblClick();
    else
      sim.MouseClick();
  });
}

// Unlike the clicks, the wheel goes straight to the view's event handler, with positions in client
// coordinates, and the pointer stays where it is. The sign of notches gives the direction: -3
// sends three events of -120, and 0 sends none.
void DemoHeadWindow::WheelIn(int kind, double fx, double fy, int notches) {
  VtkGLPanel* view = ViewPanel(kind);
  ASSERT_NE(view, nullptr);
  const wxSize size = view->GetClientSize();
  for (int i = 0; i < std::abs(notches); ++i) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_x = static_cast<int>(fx * size.x);
    wheel.m_y = static_cast<int>(fy * size.y);
    wheel.m_wheelRotation = notches > 0 ? 120 : -120;
    wheel.m_wheelDelta = 120;
    wheel.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(wheel);
    // Events are run after each notch, so one step is dealt with before the next is sent.
    guitest::Pump();
  }
}

void DemoHeadWindow::MiddleClickIn(int kind, double fx, double fy) {
  VtkGLPanel* view = ViewPanel(kind);
  ASSERT_NE(view, nullptr);
  ClickAt(view, fx, fy, [](wxUIActionSimulator& sim) { sim.MouseClick(wxMOUSE_BTN_MIDDLE); });
}

void DemoHeadWindow::DragIn(int kind, double fx, double fy, double tx, double ty) {
  VtkGLPanel* view = ViewPanel(kind);
  ASSERT_NE(view, nullptr);
  wxUIActionSimulator sim;
  const wxRect r = view->GetScreenRect();
  const wxPoint from(r.x + int(fx * r.width), r.y + int(fy * r.height));
  const wxPoint to(r.x + int(tx * r.width), r.y + int(ty * r.height));
  sim.MouseMove(from);
  guitest::Sleep(0.1);
  sim.MouseDown();
  guitest::Sleep(0.1);
  // Six moves give the view motion with the button held instead of one jump. Multiplying before
  // dividing keeps the integer steps useful and ends exactly on the target: over 20 pixels the
  // first step is 20 * 1 / 6 = 3, whereas 1 / 6 would be 0 throughout.
  for (int step = 1; step <= 6; ++step) {
    sim.MouseMove(from + (to - from) * step / 6);
    guitest::Sleep(0.05);
  }
  sim.MouseUp();
  guitest::Sleep(0.3);
}

::testing::AssertionResult DemoHeadWindow::ViewsStayDrawnUnderThePointer(const std::string& shot) {
  VoruzoCanvas3D* canvas = Canvas();
  if (!canvas) return ::testing::AssertionFailure() << "no canvas";
  // Reads the screen itself and not the panel's own capture, so the check sees what a user would
  // see. The returned string carries the pixel bytes.
  const auto grab = [](const wxRect& r) {
    const int rect[4] = {r.x, r.y, r.width, r.height};
    const std::string text = guitest::GrabScreen(rect, std::string());
    return std::vector<unsigned char>(text.begin(), text.end());
  };
  std::string failures;
  int checked = 0;
  for (VoruzoViewContainer* container : canvas->GetContainers()) {
    VtkGLPanel* panel = container->GetViewWindow();
    if (!panel || !panel->IsShownOnScreen() || !panel->IsInitialized()) continue;
    const wxRect r = panel->GetScreenRect();
    if (r.width < 60 || r.height < 60) continue;
    const int kind = container->GetViewKind();
    // The view shows its picture before the pointer comes (a view still drawing gets the time).
    std::vector<unsigned char> before;
    // The outcome of the wait is not needed: the last grab stays in before, and the test after it
    // decides whether the view was drawn.
    guitest::WaitUntil([&] {
      before = grab(r);
      return LitFraction(before) > 0.02;
    }, 10);
    const double litBefore = LitFraction(before);
    if (litBefore <= 0.02) {
      failures += " view kind " + std::to_string(kind) + " shows nothing before the pointer comes;";
      continue;
    }
    // A hand crossing the view: from its left third to its right third, a few pixels at a time.
    wxUIActionSimulator sim;
    const wxPoint from(r.x + r.width / 3, r.y + r.height / 2);
    const wxPoint to(r.x + 2 * r.width / 3, r.y + 2 * r.height / 5);
    // Thirteen stops from 0 to 12 cover a third of the width: in a view 360 pixels wide, 120
    // pixels in steps of 10.
    for (int step = 0; step <= 12; ++step) {
      sim.MouseMove(from + (to - from) * step / 12);
      guitest::Sleep(0.03);
    }
    // What the moves drew (or blanked) reaches the screen within the frames after them: the view
    // is watched while the hand rests on it.
    double litLeast = litBefore, differenceMost = 0;
    std::vector<unsigned char> worst;
    for (int look = 0; look < 12; ++look) {
      guitest::Sleep(0.1);
      std::vector<unsigned char> now = grab(r);
      const double lit = LitFraction(now), difference = Difference(before, now);
      // Keeps the latest picture that set a new extreme in either measure, as evidence to save if
      // the view fails. It is compared with the old extremes, so it has to come before they are
      // updated.
      if (lit < litLeast || difference > differenceMost) worst = now;
      litLeast = std::min(litLeast, lit);
      differenceMost = std::max(differenceMost, difference);
    }
    ++checked;
    // A view fails when it loses more than 40 percent of its lit share or changes by more than 25
    // per byte on average. One that was 0.50 lit may fall to 0.30 but not below.
    if (litLeast < 0.6 * litBefore || differenceMost > 25) {
      failures += " view kind " + std::to_string(kind) + " lit " + std::to_string(litBefore) +
                  " before the pointer, " + std::to_string(litLeast) + " under it (differing by " +
                  std::to_string(differenceMost) + ");";
      SaveRgb(worst, r.width, r.height, shot + "-" + std::to_string(kind));
    }
  }
  if (checked == 0) return ::testing::AssertionFailure() << "no view shown to move over";
  if (!failures.empty()) return ::testing::AssertionFailure() << "the pointer blanks views:" << failures;
  return ::testing::AssertionSuccess() << checked << " views stay drawn";
}

::testing::AssertionResult DemoHeadWindow::AddEveryKindOfObject() {
  // Needs the curved page with its panoramic and oblique views drawn, as LoadCurvedPage leaves it.
  // Each wait also ends when a box comes up, so a refused step fails at once instead of using up
  // its time; the row count then decides.
  const auto rows = [this](int group, int count, double seconds) {
    return guitest::WaitUntil([&] { return Rows(group) == count || !m_boxes.empty(); }, seconds) &&
           Rows(group) == count;
  };
  const auto failed = [this](const std::string& what) {
    return ::testing::AssertionFailure()
           << what << (m_boxes.empty() ? std::string() : " (box: " + m_boxes.front() + ")");
  };
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  double fx = 0, fy = 0;
  if (!Capture(kViewKindPanoramic, rgb, w, h) || !CrownSeed(rgb, w, h, fx, fy))
    return failed("no crown in the panoramic view");
  ChooseMode(Voruzo::kModeSegmentation, 0);
  if (Panel()->GetMouseMode() != Voruzo::kModeSegmentation) return failed("no segmentation mode");
  ClickIn(kViewKindPanoramic, fx, fy);
  if (!rows(Voruzo::kGroupSegmentation, 1, 180)) return failed("no tooth");

  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindOblique, 0.35, 0.5);
  ClickIn(kViewKindOblique, 0.65, 0.5);
  if (!rows(Voruzo::kGroupMeasure, 1, 10)) return failed("no distance");
  // Distances and angles share the measure group, so the angle is the second row there and not the
  // first of its own.
  ChooseMode(Voruzo::kModeAngle, 0);
  ClickIn(kViewKindOblique, 0.3, 0.3);
  ClickIn(kViewKindOblique, 0.5, 0.6);
  ClickIn(kViewKindOblique, 0.7, 0.3);
  if (!rows(Voruzo::kGroupMeasure, 2, 10)) return failed("no angle");

  ChooseMode(Voruzo::kModeCanal, 0);
  ClickIn(kViewKindPanoramic, 0.3, 0.55);
  ClickIn(kViewKindPanoramic, 0.5, 0.6);
  // The last point of the canal is a double click, which ends the drawing.
  ClickIn(kViewKindPanoramic, 0.7, 0.55, true);
  if (!rows(Voruzo::kGroupCanal, 1, 20)) return failed("no canal");

  if (!OpenCatalogue()) return failed("no implant catalogue");
  wxWindow* implantButton = Panel()->GetModeButton(Voruzo::kModeImplant);
  if (!implantButton || !implantButton->IsEnabled()) return failed("no implant button");
  LibraryPick pick;
  // The picker has to be armed before the button is clicked: the library is a modal dialog with an
  // event loop of its own, and the timer does its work from inside that loop.
  PickInLibraryWhenShown(2, pick, "every-object-implant-library");
  guitest::Click(implantButton);
  const bool placed = guitest::WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60);
  // The timer's handler holds a reference to the local pick, so it is removed before any return
  // can end that variable's life.
  m_libraryPicker.reset();
  if (!placed) return failed("no implant");
  if (Panel()->GetMouseMode() != Voruzo::kModeSelection) ChooseMode(Voruzo::kModeSelection, 0);
  // Boxes are checked once more at the end, since one may have come up although the expected row
  // appeared.
  if (!m_boxes.empty()) return failed("a box came up");
  return ::testing::AssertionSuccess();
}

// The values of the row are read before OK is clicked, while the dialog still holds its list, and
// done is set only after they are filled in. pick is held by reference and has to outlive the
// timer. If the row cannot be selected, pick is left as it was.
void DemoHeadWindow::PickInLibraryWhenShown(long row, LibraryPick& pick, const std::string& shot) {
  WhenLibraryShown([row, &pick, shot](wxImplantLibraryDlgParameters& dialog) {
    if (!ClickLibraryRow(dialog, row)) return;
    wxImplantListEx* list = dialog.GetImplantPanel()->GetListPanel()->GetList();
    const ZenaraDental::DataModule::ImplantModelDataRow* model = list->GetModelRow(row);
    pick.reference = model->name.GetValue();
    pick.length = model->length.GetValue();
    pick.diameter = model->upperDiameter.GetValue();
    pick.apical = model->lowerDiameter.GetValue();
    guitest::Sleep(0.5);
    guitest::SaveScreenshot(&dialog, shot);
    pick.done = true;
    guitest::Click(dialog.GetOkButton());
  });
}

// Looks for the dialog every 200 ms and acts on it once, when it is both modal and on screen.
// Another call replaces the timer, so one action at most is waiting.
void DemoHeadWindow::WhenLibraryShown(std::function<void(wxImplantLibraryDlgParameters&)> act) {
  m_libraryPicker = std::make_unique<wxTimer>();
  m_libraryPicker->Bind(wxEVT_TIMER, [this, act](wxTimerEvent&) {
    wxImplantLibraryDlgParameters* dialog = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxImplantLibraryDlgParameters*>(top); d && d->IsModal()) dialog = d;
    if (!dialog || !dialog->IsShownOnScreen()) return;
    // Stopped before acting: the action runs events while it waits, and another tick would start
    // it a second time.
    m_libraryPicker->Stop();
    act(*dialog);
  });
  m_libraryPicker->Start(200);
}

bool DemoHeadWindow::ClickLibraryRow(wxImplantLibraryDlgParameters& dialog, long row) {
  wxImplantListEx* list = dialog.GetImplantPanel()->GetListPanel()->GetList();
  // Rows count from 0, so row 2 needs at least three items in the list.
  if (!guitest::WaitUntil([&] { return list->GetItemCount() > row; }, 20)) return false;
  guitest::Sleep(0.3);
  wxRect rect;
  list->GetItemRect(row, rect);
  wxUIActionSimulator sim;
  // Clicks 150 pixels in from the row's left edge at half its height; the method then succeeds
  // only if the list reports that row as selected.
  sim.MouseMove(list->ClientToScreen(wxPoint(rect.x + 150, rect.y + rect.height / 2)));
  guitest::Sleep(0.1);
  sim.MouseClick();
  return guitest::WaitUntil([&] { return list->GetFirstSelected() == row; }, 10);
}

// Finds where an item is drawn in a view, in pixels of its render window and not of the screen.
// The first visible prop of the item there is used: at gets the centre of its bounds, or the given
// point of the prop's own coordinates. Without such a prop the result is false and at is
// untouched.
bool DemoHeadWindow::ItemOnScreen(int kind, CGraphicItem* item, wxPoint& at, const double* point,
                                  wxRect* box) {
  VtkGLPanel* panel = ViewPanel(kind);
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  if (!panel || !Objects() || !Objects()->GetTypeMapsOfItem(item, props, views)) return false;
  for (vtkProp3D* prop : props->Values(item)) {
    auto view = views->find(prop);
    // An item can have props in several views, so a prop counts only if its pipeline draws into
    // this panel's render window.
    if (view == views->end() ||
        view->second->GetRenderWindow() != static_cast<vtkRenderWindow*>(panel->GetRenderWindow()) ||
        !prop->GetVisibility())
      continue;
    vtkRenderer* renderer = view->second->GetOverlayRenderer();
    const double* b = prop->GetBounds();
    if (!renderer || !b) continue;
    // VTK counts rows from the bottom and wxWidgets from the top, so the height is needed to turn
    // them over: in a window 400 high, row 0 becomes 399.
    const int height = panel->GetRenderWindow()->GetSize()[1];
    // Display points, rows from the top.
    const auto onScreen = [&](const double world[3]) {
      renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
      renderer->WorldToDisplay();
      const double* d = renderer->GetDisplayPoint();
      return wxRealPoint(d[0], height - 1 - d[1]);
    };
    double world[4] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2, 1.0};
    if (point) {
      // The fourth component of 1 makes the prop's matrix apply its translation as well as its
      // rotation.
      const double in[4] = {point[0], point[1], point[2], 1.0};
      prop->GetMatrix()->MultiplyPoint(in, world);
    }
    const wxRealPoint p = onScreen(world);
    at = wxPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    if (box) {
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner's number picks the low or high bound of one axis: corner 5,
        // binary 101, takes b[1], b[2] and b[5]. All eight are projected because a turned camera
        // can put any of them at the edge of the box.
        const double c[3] = {b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]};
        const wxRealPoint q = onScreen(c);
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
      }
      *box = wxRect(wxPoint(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0))),
                    wxPoint(static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))));
    }
    return true;
  }
  return false;
}

CGraphicObject* DemoHeadWindow::LibraryObject(int id) {
return Objects() ? Objects()->FindObject(id, 0) : nullptr;
}

namespace {
void SetSegmentationTool(bool on, bool* was) {
  ZenaraDental::VoruzoParamAdvance advance;
  // The stored settings are loaded first, so that saving writes the others back unchanged. The old
  // value is read before it is replaced.
  advance.Load(wxString());
  if (was) *was = advance.Get(ZenaraDental::VoruzoParamAdvance::SegmentationTool);
  advance.Set(ZenaraDental::VoruzoParamAdvance::SegmentationTool, on);
  advance.Save(wxString());
}
}  // namespace

// The tool is switched on in the stored settings before the main window is created, and the former
// value is kept for TearDown.
void DemoHeadWindowWithSegmentation::SetUp() {
  if (HaveDisplay()) SetSegmentationTool(true, &m_segmentationWas);
  DemoHeadWindow::SetUp();
}

// The window is closed first, so the setting does not change back under a running program.
void DemoHeadWindowWithSegmentation::TearDown() {
  DemoHeadWindow::TearDown();
  if (HaveDisplay()) SetSegmentationTool(m_segmentationWas, nullptr);
}

void DemoHeadWindowWithDiscTool::SetUp() {
  // Checked here as well as in the base class, because the disc tool is initialised before the
  // base's check is reached, and a skip leaves only the function it stands in.
  ZD_REQUIRE_DISPLAY();
  InitialiseDiscTool();
  DemoHeadWindow::SetUp();
}

void DemoHeadWindowWithDiscTool::TearDown() {
  DemoHeadWindow::TearDown();
  // The burner is a single shared instance, so it is deleted after the window is closed and the
  // next test starts with a new one.
  VoruzoCore::DCMBurner::DeleteInstance();
}

}  // namespace guitest
