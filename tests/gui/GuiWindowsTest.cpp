// The program's windows under a virtual display, driven as a user would: the start dialog, the
// loading thread with progress and cancel, the main window's views checked by their pixels.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/canvas/PlainVisuScene.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/CanvasLayout.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MedicalObjects.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "TestData.h"

using Voruzo::PatientDialog;

namespace {

std::string PhantomDir() {
  const std::string dir = zdtest::TestDataDir();
  return dir.empty() ? dir : dir + "/ct-head-phantom-28";
}

// The demo series, converted once per test run by the repository's tool.
std::string DemoSeries() {
  static std::string folder;
  if (!folder.empty()) return folder;
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  const std::string out = zdtest::MakeTempDir() + "/demo";
  const std::string command = std::string("\"") + ZD_DEMO_TOOL + "\" \"" + ZD_DEMO_VOLUME + "\" \"" +
                              out + "\" > /dev/null";
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

struct Pixel {
  int r = 0, g = 0, b = 0;
};

bool CapturePanel(VtkGLPanel* panel, std::vector<unsigned char>& rgb, int& w, int& h) {
  return panel && panel->Capture(rgb, w, h) && w > 0 && h > 0;
}

Pixel At(const std::vector<unsigned char>& rgb, int w, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * w + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

double NonBlackFraction(const std::vector<unsigned char>& rgb) {
  size_t count = 0;
  for (size_t i = 0; i < rgb.size(); i += 3)
    if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 30) ++count;
  return rgb.empty() ? 0.0 : 3.0 * count / rgb.size();
}

int Grey(double value, double window, double level) {
  const double v = (value - (level - window / 2.0)) / window * 255.0;
  return static_cast<int>(std::lround(std::max(0.0, std::min(255.0, v))));
}

// A main frame and the application manager around it, torn down at the end of a test.
class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
    m_frame = new Voruzo::MainFrame("Morvantis test", wxPoint(0, 0), wxSize(900, 700));
    Voruzo::AppManager::Get()->SetMainFrame(m_frame);
    m_frame->Show(true);
    ASSERT_TRUE(guitest::WaitUntil([this] { return m_frame->IsShownOnScreen(); }, 10));
  }
  void TearDown() override {
    m_dialog.reset();
    if (m_frame) {
      m_frame->Destroy();
      guitest::Pump();
    }
    Voruzo::MedicalObjects::Clear();
    Voruzo::AppManager::DeleteInstance();
  }

  PatientDialog* OpenDialog() {
    m_dialog.reset(new PatientDialog(m_frame));
    m_dialog->Initialize(wxFileName(), wxFileName());
    m_dialog->Show();
    EXPECT_TRUE(guitest::WaitUntil([this] { return m_dialog->IsShownOnScreen(); }, 10));
    guitest::Sleep(0.2);
    return m_dialog.get();
  }

  wxWindow* Button(wxWindowID id) { return m_dialog->FindWindow(id); }

  // Chooses the path in the tree and presses OK twice (file checked, then loaded).
  bool LoadThroughDialog(const std::string& path, const std::string& shotPrefix = std::string()) {
    PatientDialog* dialog = OpenDialog();
    EXPECT_EQ(dialog->GetState(), PatientDialog::FileChoice);
    if (!shotPrefix.empty()) guitest::SaveScreenshot(dialog, shotPrefix + "-file-choice");
    dialog->SelectPath(wxString::FromUTF8(path));
    if (!Button(wxID_OK)->IsEnabled()) return false;
    guitest::Click(Button(wxID_OK));
    if (!guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 10))
      return false;
    if (!shotPrefix.empty()) guitest::SaveScreenshot(dialog, shotPrefix + "-analyses");
    guitest::Click(Button(wxID_OK));
    return guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 120);
  }

  VoruzoCanvas3D* Canvas() {
    VoruzoView3D* view = m_frame->GetCurrentView();
    return view ? view->GetCanvas() : nullptr;
  }

  VtkGLPanel* ViewPanel(int kind) {
    VoruzoCanvas3D* canvas = Canvas();
    VoruzoViewContainer* c = canvas ? canvas->GetContainer(kind) : nullptr;
    return c ? c->GetViewWindow() : nullptr;
  }

  bool WaitForViews() {
    return guitest::WaitUntil([this] {
      for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D}) {
        VtkGLPanel* p = ViewPanel(kind);
        if (!p || !p->IsInitialized()) return false;
      }
      return true;
    }, 30);
  }

  // The axial view's centre pixel against the voxels around the volume's centre.
  void ExpectAxialCentreMatchesVolume() {
    PlainVisuScene* scene = Voruzo::MedicalObjects::Get()->GetScene();
    ASSERT_NE(scene, nullptr);
    const LoadedVolume& v = scene->GetVolume();
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(CapturePanel(ViewPanel(kViewKindAxial), rgb, w, h));
    double window = 0, level = 0;
    scene->GetWindowLevel(window, level);
    const int z = scene->GetSlice(2);
    const int cx = (v.dimensions[0] - 1) / 2, cy = (v.dimensions[1] - 1) / 2;
    int lo = 255, hi = 0;
    for (int dy = -1; dy <= 2; ++dy)
      for (int dx = -1; dx <= 2; ++dx) {
        const int g = Grey(v.Voxel(cx + dx, cy + dy, z), window, level);
        lo = std::min(lo, g);
        hi = std::max(hi, g);
      }
    const Pixel p = At(rgb, w, w / 2, h / 2);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    EXPECT_GE(p.r, lo - 2) << "window " << window << " level " << level;
    EXPECT_LE(p.r, hi + 2) << "window " << window << " level " << level;
  }

  void ExpectEveryViewShowsTheVolume(const std::string& what) {
    for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal, kViewKind3D}) {
      std::vector<unsigned char> rgb;
      int w = 0, h = 0;
      ASSERT_TRUE(CapturePanel(ViewPanel(kind), rgb, w, h)) << what << " view " << kind;
      EXPECT_GT(NonBlackFraction(rgb), 0.05) << what << " view " << GetViewKindKeyword(kind);
    }
  }

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<PatientDialog> m_dialog;
};

}  // namespace

TEST(CanvasLayoutWindows, PlacesChildrenFromFractions) {
  ZD_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
  auto* owner = new wxPanel(frame);
  frame->SetClientSize(1001, 400);
  owner->SetSize(0, 0, 1001, 400);
  {
    VoruzoCore::CanvasLayout::wxCanvasLayout layout(owner);
    std::vector<wxPanel*> panels;
    const double lefts[3] = {0.0, 0.33, 0.66}, widths[3] = {0.33, 0.33, 0.34};
    for (int i = 0; i < 3; ++i) {
      panels.push_back(new wxPanel(owner));
      EXPECT_TRUE(layout.Add(panels.back(), lefts[i], 0.0, widths[i], 1.0));
    }
    auto* stranger = new wxPanel(frame);
    EXPECT_FALSE(layout.Add(stranger, 0, 0, 1, 1));
    layout.DoLayout();
    const int xs[3] = {0, 330, 660}, ws[3] = {330, 330, 340};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(panels[i]->GetPosition().x, xs[i]);
      EXPECT_EQ(panels[i]->GetSize().x, ws[i]);
      EXPECT_EQ(panels[i]->GetSize().y, 400);
    }
    // A size event of the owner places the children again.
    owner->SetSize(0, 0, 500, 200);
    guitest::Pump();
    wxSizeEvent size(wxSize(500, 200), owner->GetId());
    size.SetEventObject(owner);
    owner->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(panels[1]->GetPosition().x, 165);
    EXPECT_EQ(panels[2]->GetSize().x, 170);
  }
  frame->Destroy();
  guitest::Pump();
}

TEST(VolumeFiles, RecognisesDicomByContentOrExtension) {
  ZD_REQUIRE_TESTDATA();
  const std::string phantom = PhantomDir();
  EXPECT_EQ(Voruzo::GetVolumeFileKind(phantom), Voruzo::VolumeFileKind::DicomFolder);
  EXPECT_EQ(Voruzo::GetVolumeFileKind(phantom + "/I10"), Voruzo::VolumeFileKind::Dicom);
  const std::string dir = zdtest::MakeTempDir();
  std::ofstream(dir + "/upper.DCM") << "not really";
  std::ofstream(dir + "/notes.txt") << "text";
  EXPECT_TRUE(Voruzo::IsDicomFile(dir + "/upper.DCM"));
  EXPECT_FALSE(Voruzo::IsDicomFile(dir + "/notes.txt"));
  PatientInformation info;
  std::string error;
  EXPECT_FALSE(Voruzo::CheckVolumeFile(dir + "/notes.txt", info, error));
  EXPECT_EQ(error, "Invalid volume file : the file must be a DICOM one (dcm extension).");
  EXPECT_FALSE(Voruzo::CheckVolumeFile(dir + "/upper.DCM", info, error));
  EXPECT_TRUE(Voruzo::CheckVolumeFile(phantom, info, error)) << error;
}

TEST(VolumeFiles, LoadsThePhantomSeriesSortedByPosition) {
  ZD_REQUIRE_TESTDATA();
  LoadedVolume volume;
  std::atomic<bool> cancel{false};
  std::string error;
  double lastProgress = -1;
  bool ordered = true;
  ASSERT_TRUE(Voruzo::LoadVolume(PhantomDir(), volume, cancel,
                                 [&](double f, const std::string&) {
                                   ordered &= f >= lastProgress;
                                   lastProgress = f;
                                 },
                                 error))
      << error;
  EXPECT_TRUE(ordered);
  EXPECT_EQ(volume.dimensions[0], 512);
  EXPECT_EQ(volume.dimensions[1], 512);
  EXPECT_EQ(volume.dimensions[2], 28);
  EXPECT_NEAR(volume.spacing[2], 5.0, 0.01);
  // Air outside the head is about -1000 HU after the rescale.
  EXPECT_LT(volume.Voxel(2, 2, 14), -900);

  cancel = true;
  LoadedVolume cancelled;
  EXPECT_FALSE(Voruzo::LoadVolume(PhantomDir(), cancelled, cancel, nullptr, error));
}

TEST_F(ProgramFixture, PhantomSeriesShownInEveryViewAndDriven) {
  ZD_REQUIRE_TESTDATA();
  ASSERT_TRUE(LoadThroughDialog(PhantomDir(), "start-dialog"));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  ExpectEveryViewShowsTheVolume("phantom");
  ExpectAxialCentreMatchesVolume();
  guitest::SaveScreenshot(m_frame, "page-0-4-views-phantom");

  // The wheel over the axial view moves its slice.
  PlainVisuScene* scene = Voruzo::MedicalObjects::Get()->GetScene();
  VtkGLPanel* axial = ViewPanel(kViewKindAxial);
  const int slice = scene->GetSlice(2);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetPosition(wxPoint(axial->GetClientSize().x / 2, axial->GetClientSize().y / 2));
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  wheel.SetEventObject(axial);
  axial->GetEventHandler()->ProcessEvent(wheel);
  guitest::Pump();
  EXPECT_EQ(scene->GetSlice(2), slice - 1);
  ExpectAxialCentreMatchesVolume();

  // A left drag changes the brightness (the level) of the 2D views.
  double window = 0, level = 0;
  scene->GetWindowLevel(window, level);
  guitest::Drag(axial, 0, -60);
  double window2 = 0, level2 = 0;
  scene->GetWindowLevel(window2, level2);
  EXPECT_LT(level2, level - 1.0);
  ExpectAxialCentreMatchesVolume();

  // Each notebook page shows its layout.
  for (size_t page = 0; page < m_frame->GetNotebook()->GetPageCount(); ++page) {
    m_frame->GetNotebook()->SetSelection(page);
    guitest::Sleep(1.0);
    guitest::SaveScreenshot(m_frame, "page-" + std::to_string(page) + "-phantom");
    EXPECT_NE(Canvas(), nullptr);
    EXPECT_FALSE(Canvas()->GetContainers().empty());
  }
  m_frame->GetNotebook()->SetSelection(0);
  ASSERT_TRUE(WaitForViews());
}

TEST_F(ProgramFixture, CancelLeavesTheProgramUsableAndASecondVolumeReplacesTheFirst) {
  ZD_REQUIRE_TESTDATA();
  const std::string demo = DemoSeries();
  if (demo.empty()) GTEST_SKIP() << "demo volume not installed (run scripts/setup.sh)";

  // A long series (the phantom's slices linked fifteen times) is loading when Cancel is
  // pressed: back to the file choice, nothing shown.
  const std::string longSeries = zdtest::MakeTempDir();
  for (int copy = 0; copy < 15; ++copy)
    for (const auto& entry : std::filesystem::directory_iterator(PhantomDir()))
      if (Voruzo::IsDicomFile(entry.path().string()))
        std::filesystem::create_symlink(entry.path(), longSeries + "/" + std::to_string(copy) + "_" +
                                                          entry.path().filename().string());
  PatientDialog* dialog = OpenDialog();
  dialog->SelectPath(wxString::FromUTF8(longSeries));
  guitest::Click(Button(wxID_OK));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 10));
  // OK and then Cancel, as fast as a user's two clicks reach the dialog.
  {
    wxUIActionSimulator sim;
    const auto centre = [](wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; };
    sim.MouseMove(centre(Button(wxID_OK)));
    guitest::Sleep(0.05);
    sim.MouseClick();
    guitest::Sleep(0.6);  // longer than a double click
    guitest::SaveScreenshot(dialog, "start-dialog-loading");
    sim.MouseMove(centre(Button(wxID_CANCEL)));
    guitest::Sleep(0.05);
    sim.MouseClick();
  }
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() != PatientDialog::Analyses; }, 10));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::FileChoice; }, 30))
      << "state " << dialog->GetState() << " result " << dialog->GetResult();
  EXPECT_FALSE(dialog->IsLoading());
  guitest::Sleep(0.3);
  EXPECT_EQ(Voruzo::MedicalObjects::Get()->GetScene(), nullptr);

  // The program is still usable: the demo volume loads and shows.
  m_dialog.reset();
  ASSERT_TRUE(LoadThroughDialog(demo, "demo"));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  ExpectEveryViewShowsTheVolume("demo");
  ExpectAxialCentreMatchesVolume();
  guitest::SaveScreenshot(m_frame, "page-0-4-views-demo");
  EXPECT_EQ(Voruzo::MedicalObjects::Get()->GetVolume()->dimensions[2], 108);

  // A second volume replaces the first.
  m_dialog.reset();
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  EXPECT_EQ(Voruzo::MedicalObjects::Get()->GetVolume()->dimensions[2], 28);
  ExpectEveryViewShowsTheVolume("second");
  ExpectAxialCentreMatchesVolume();
}

TEST_F(ProgramFixture, AFileThatIsNotAVolumeEndsInTheWarningState) {
  const std::string dir = zdtest::MakeTempDir();
  std::ofstream(dir + "/picture.jpg") << "jpeg";
  PatientDialog* dialog = OpenDialog();
  dialog->Initialize(wxFileName(wxString::FromUTF8(dir + "/picture.jpg")), wxFileName());
  EXPECT_EQ(dialog->GetState(), PatientDialog::Warning);
  EXPECT_EQ(std::string(dialog->GetWarningText().utf8_str()),
            "Invalid volume file : the file must be a DICOM one (dcm extension).");
  EXPECT_FALSE(Button(wxID_CANCEL)->IsEnabled());
  guitest::SaveScreenshot(dialog, "start-dialog-warning");
  guitest::Click(Button(wxID_OK));
  EXPECT_EQ(dialog->GetState(), PatientDialog::FileChoice);
}
