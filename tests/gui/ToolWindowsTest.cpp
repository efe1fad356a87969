// The reformat and slicing tools and the root canal dialog under a virtual display, driven as a
// user would on the demo head CT: the oriented planes turned and the volume reformatted from the
// 3D view into a new series that opens with the turned geometry; the slicing tool opened on the
// page's views making a series of twenty slices; the canal dialog changing a canal's diameter.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <unistd.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>
#include <wx/aui/auibook.h>
#include <wx/utils.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "VtkGLPanelCapture.h"
#include "gui/tools/CanalItem.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "VtkGLPanelCapture.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "appcore/tools/slicing/SlicingManager.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/dialogs/CanalDialog.h"
#include "widgets/basics/Button.h"
#include "gui/dialogs/SlicingDialog.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/ImageGallery.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/gallery/core/Overlays.h"
#include "gui/printing/PrintHelper.h"
#include "gui/printing/PrintJob.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/slicing/SlicingPanel.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/interaction/CropCallback2D.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/VisuLayout.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "gui/reformat/ReformatPanel.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/CheckBox.h"

#include <vtkRenderer.h>

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental;

// The demo head CT converted once for this test program, in a folder of its own: the tools
// write their series beside it.
std::string ToolsDemoFolder() {
  static std::string folder;
  if (!folder.empty()) return folder;
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  const std::string out = zdtest::MakeTempDir() + "/cranium";
  const std::string command = std::string("\"") + ZD_DEMO_TOOL + "\" \"" + ZD_DEMO_VOLUME + "\" \"" +
                              out + "\" > /dev/null";
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

// Runs `step` inside the modal loop that the caller is about to enter, once the named window is
// on screen; gives up after `seconds`.
class ToolsModalStep {
 public:
  static void WhenShown(const wxString& name, std::function<void(wxWindow*)> step,
                        double seconds = 60) {
    auto* poller = new ToolsModalStep(name, std::move(step), seconds);
    wxTheApp->CallAfter([poller] { poller->Run(); });
  }

 private:
  ToolsModalStep(const wxString& name, std::function<void(wxWindow*)> step, double seconds)
      : m_name(name), m_step(std::move(step)),
        m_deadline(wxGetLocalTimeMillis() + wxLongLong(static_cast<long>(seconds * 1000))) {}
  // Deletes itself once the step ran or the time is over.
  void Run() {
    wxWindow* window = wxWindow::FindWindowByName(m_name);
    if (window && window->IsShownOnScreen()) {
      m_step(window);
      delete this;
      return;
    }
    if (wxGetLocalTimeMillis() > m_deadline) {
      delete this;
      return;
    }
    wxMilliSleep(20);
    wxTheApp->CallAfter([this] { Run(); });
  }

  wxString m_name;
  std::function<void(wxWindow*)> m_step;
  wxLongLong m_deadline;
};

void WhenShown(const wxString& name, std::function<void(wxWindow*)> step) {
  ToolsModalStep::WhenShown(name, std::move(step));
}

// The stored voxels of the displayed volume as numbers, with the geometry of the object they
// belong to: voxel (i, j, k) lies at position + i vx row + j vy column + k vz (row x column).
struct ToolsVolumeSample {
  std::array<int32_t, 3> dims{};
  std::vector<double> values;
  double voxel[3] = {1, 1, 1};
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  bool Read(const std::string& objectName) {
    auto* object = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(objectName));
    CVisuVolume* volume = GetCurrentVisuVolume();
    if (!object || !volume) return false;
    const CVolumeBuffer* b = volume->GetVolumeBuffer();
    dims = {b->width, b->height, b->depth};
    values.resize(size_t(b->width) * b->height * b->depth);
    const double slope = object->GetRescaleSlope(), intercept = object->GetRescaleIntercept();
    size_t n = 0;
    for (int z = 0; z < b->depth; ++z)
      for (int y = 0; y < b->height; ++y) {
        const uint8_t* row8 = b->RowAddress(y, z);
        for (int x = 0; x < b->width; ++x) {
          const uint16_t raw = uint16_t(row8[2 * x] | (row8[2 * x + 1] << 8));
          const double stored = b->isUnsigned ? double(raw) : double(int16_t(raw));
          values[n++] = stored * slope + intercept;
        }
      }
    object->GetVoxelSize(voxel[0], voxel[1], voxel[2]);
    std::copy(object->GetMappingMatrix(), object->GetMappingMatrix() + 16, matrix);
    return true;
  }

  // The centre of the grid, in millimetres from its first voxel.
  std::array<double, 3> Centre() const {
    return {0.5 * (dims[0] - 1) * voxel[0], 0.5 * (dims[1] - 1) * voxel[1], 0.5 * (dims[2] - 1) * voxel[2]};
  }

  double At(int i, int j, int k) const {
    return values[(size_t(k) * dims[1] + j) * dims[0] + i];
  }

  // Trilinear value at a point given in millimetres from the first voxel along the grid's
  // axes; false outside the volume.
  bool Sample(const std::array<double, 3>& mm, double& out) const {
    double index[3];
    for (int a = 0; a < 3; ++a) index[a] = mm[a] / voxel[a];
    int i0[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
      i0[a] = int(std::floor(index[a]));
      f[a] = index[a] - i0[a];
      if (i0[a] < 0 || i0[a] + 1 >= dims[a]) return false;
    }
    out = 0;
    for (int c = 0; c < 8; ++c) {
      const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
      const double w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
      out += w * At(i0[0] + dx, i0[1] + dy, i0[2] + dz);
    }
    return true;
  }
};

// What reaches a context on the bus from the tools' dialogs.
class ToolsBusRecorder : public VoruzoNotificationHandlerDefault {
 public:
  void OnGraphicObjectValue(const VoruzoParamGraphicObject* p, bool own) override {
    if (p && own) values.push_back({p->m_id, p->m_value});
  }
  std::vector<std::pair<int, double>> values;
};

class ToolWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    m_display = ViewDisplaySettings::Get();
    guitest::StartProgramServices();
    ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis tools", wxSize(1000, 760)));
    m_boxes = SetMessageBoxHook([this](const wxString& text, const wxString& caption, long) {
      boxes.push_back(std::string((caption + ": " + text).utf8_str()));
      return wxOK;
    });
  }
  // The slicing dialog's library layout once it has its slice maker and views (null otherwise).
  static CVisuLayout* SlicingLayout(Voruzo::SlicingDialog* dialog) {
    VoruzoCanvas3D* canvas = dialog ? dialog->GetSlicingPanel()->GetView()->GetCanvas() : nullptr;
    CVisuLayout* visu = nullptr;
    guitest::WaitUntil([&] {
      visu = canvas && canvas->GetLayoutViews() ? canvas->GetLayoutViews()->GetLayout() : nullptr;
      return visu && visu->GetSliceMaker() && !visu->GetViews().empty();
    }, 30);
    return visu;
  }
  // The slicing tool, opened as the first page's 3D view does on its context's print request.
  void RequestSlicingTool() {
    VoruzoNotificationHandlerDefault page;
    page.ConnectTo(GuiTestAccess::PageGraphicalObject(*m_frame, 0));
    const VoruzoParamPrint print;
    VoruzoMediator::GetInstance()->SendRequest(&page, kNotifyPrint, &print);
    UnregisterNotificationHandler(&page);
  }
  void TearDown() override {
    if (!m_frame) return;
    SetMessageBoxHook(m_boxes);
    m_dialog.reset();
    guitest::CloseProgram(m_frame);
    // The slicing tool's mouse modes are the library's defaults for every view made after it:
    // the next test's program starts with the defaults it had before this one.
    ViewDisplaySettings::Get() = m_display;
  }

  // The start dialog: the path chosen in its tree, OK to check it, OK to load it.
  bool OpenSeries(const std::string& path) {
    m_dialog.reset(new Voruzo::PatientDialog(m_frame));
    const std::string failure = guitest::OpenThroughStartDialog(m_dialog.get(), path);
    if (!failure.empty()) ADD_FAILURE() << failure;
    m_dialog.reset();
    guitest::Pump();
    return failure.empty();
  }

  VoruzoCanvas3D* PageCanvas() {
    VoruzoView3D* view = m_frame->GetCurrentView();
    return view ? view->GetCanvas() : nullptr;
  }

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<Voruzo::PatientDialog> m_dialog;
  std::vector<std::string> boxes;
  MessageBoxHook m_boxes;
  ViewDisplaySettings m_display;
};

// Oriented plane k's matrix turned by a quarter turn about the patient's z axis.
void TurnAboutZ(double m[16]) {
  for (int c = 0; c < 4; ++c) {
    const double x = m[4 * 0 + c], y = m[4 * 1 + c];
    if (c == 3) continue;  // the planes keep their centre
    m[4 * 0 + c] = -y;
    m[4 * 1 + c] = x;
  }
}

TEST_F(ToolWindowsFixture, ReformatFromThe3DViewWritesATurnedSeriesThatOpensWithTheTurn) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ASSERT_TRUE(OpenSeries(demo));
  const std::string sourceName = Voruzo::AppManager::Get()->GetObjectName();
  ToolsVolumeSample before;
  ASSERT_TRUE(before.Read(sourceName));
  for (int i = 0; i < 16; ++i) ASSERT_DOUBLE_EQ(before.matrix[i], i % 5 == 0 ? 1.0 : 0.0);
  std::map<std::string, uintmax_t> sourceFiles;
  for (const auto& entry : fs::directory_iterator(demo))
    sourceFiles[entry.path().filename().string()] = entry.file_size();

  // The "Oblique Slicing" page, its oriented planes turned a quarter turn about the long axis.
  const int pageIndex = 2;
  m_frame->GetNotebook()->SetSelection(pageIndex);
  guitest::Pump();
  ASSERT_TRUE(guitest::WaitUntil([this] { return PageCanvas() && PageCanvas()->GetLayoutKind() == kLayoutOrient; }, 30));
  CContextVolume* context = GetCurrentVisuVolume()->GetManager()->GetContext();
  for (int k = 0; k < 3; ++k) {
    // Plane k across the volume's axis k, the second one looking down the rows as the views
    // place it at first, then turned.
    double m[16] = {0};
    m[15] = 1;
    m[4 * ((k + 1) % 3) + 0] = 1;
    m[4 * ((k + 2) % 3) + 1] = 1;
    m[4 * k + 2] = k == 1 ? -1 : 1;
    TurnAboutZ(m);
    context->SetOrientedMatrix(k, m);
  }
  double turn[9];  // column i: the normal of oriented plane i
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < 3; ++r) turn[3 * r + i] = context->GetOrientedMatrix(i)[4 * r + 2];
  const std::array<double, 3> sourceRow = GetCurrentVisuVolume()->GetRowDirection();
  const std::array<double, 3> sourceColumn = GetCurrentVisuVolume()->GetColumnDirection();
  const std::array<double, 3> sourceNormal = GetCurrentVisuVolume()->GetNormal();
  PageCanvas()->Refresh2D();
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(m_frame, "reformat-turned-planes");

  // The page's 3D view reformats on its context's request, into a folder beside the source's.
  const fs::path folder = fs::path(demo).parent_path() / "VOL_Turned";
  fs::create_directories(folder);
  VoruzoNotificationHandlerDefault page;
  page.ConnectTo(GuiTestAccess::PageGraphicalObject(*m_frame, pageIndex));
  const VoruzoParamReformat request(sourceName, (folder / "3DSlice.dcm").string(), 1.5);
  VoruzoMediator::GetInstance()->SendRequest(&page, kNotifyReformatVolume, &request);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const int32_t depth = GetCurrentVisuVolume()->GetVolumeBuffer()->depth;
  ASSERT_GT(depth, 1);
  for (int i = 1; i <= depth; ++i)
    EXPECT_TRUE(fs::exists(folder / ("3DSlice" + std::to_string(i) + ".dcm"))) << i;
  EXPECT_FALSE(fs::exists(folder / ("3DSlice" + std::to_string(depth + 1) + ".dcm")));
  // The source's files are as they were.
  std::map<std::string, uintmax_t> after;
  for (const auto& entry : fs::directory_iterator(demo)) after[entry.path().filename().string()] = entry.file_size();
  EXPECT_EQ(after, sourceFiles);
  UnregisterNotificationHandler(&page);  // the page's context goes when another volume opens

  // The new series opens with the reformat's mapping (rows flipped, then the turn) and its
  // voxels: a voxel of it shows what the source shows where the turn puts it, about the centre;
  // read as if unturned, the same voxels disagree.
  ASSERT_TRUE(OpenSeries((folder / "3DSlice1.dcm").string()));
  ToolsVolumeSample turned;
  ASSERT_TRUE(turned.Read(Voruzo::AppManager::Get()->GetObjectName()));
  EXPECT_EQ(turned.dims[2], depth);
  EXPECT_NEAR(turned.voxel[0], 1.5, 1e-6);
  guitest::SaveScreenshot(m_frame, "reformat-opened-series");
  // Its slices' orientation was written turned: its rows run along the first plane's normal and
  // its columns back along the second's (rows flipped), in the source's patient directions.
  {
    const CVisuVolume* opened = GetCurrentVisuVolume();
    for (int r = 0; r < 3; ++r) {
      double row = 0, column = 0;
      for (int a = 0; a < 3; ++a) {
        const double axis = a == 0 ? sourceRow[r] : a == 1 ? sourceColumn[r] : sourceNormal[r];
        row += turn[3 * a + 0] * axis;
        column -= turn[3 * a + 1] * axis;
      }
      EXPECT_NEAR(opened->GetRowDirection()[r], row, 1e-4) << r;
      EXPECT_NEAR(opened->GetColumnDirection()[r], column, 1e-4) << r;
    }
  }
  double flipTurn[9];  // W R: rows flipped, then column i the normal of oriented plane i
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) flipTurn[3 * r + c] = (r == 1 ? -1 : 1) * turn[3 * r + c];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(turned.matrix[4 * r + c], flipTurn[3 * r + c], 1e-6) << r << "," << c;
  const std::array<double, 3> centre = before.Centre();
  double sameSum = 0, unturnedSum = 0;
  int count = 0;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b)
      for (int c = 1; c <= 3; ++c) {
        const int i = turned.dims[0] * a / 4, j = turned.dims[1] * b / 4, k = turned.dims[2] * c / 4;
        // q - c with the rows flipped, then turned (R W) or not (W).
        const double d[3] = {i * 1.5 - centre[0], -(j * 1.5 - centre[1]), k * 1.5 - centre[2]};
        std::array<double, 3> there, unturnedThere;
        for (int r = 0; r < 3; ++r) {
          there[r] = centre[r] + turn[3 * r] * d[0] + turn[3 * r + 1] * d[1] + turn[3 * r + 2] * d[2];
          unturnedThere[r] = centre[r] + d[r];
        }
        double expected = 0, unturned = 0;
        if (!before.Sample(there, expected) || !before.Sample(unturnedThere, unturned)) continue;
        const double value = turned.At(i, j, k);
        sameSum += std::abs(value - expected);
        unturnedSum += std::abs(value - unturned);
        ++count;
      }
  ASSERT_GT(count, 10);
  EXPECT_LT(sameSum / count, 30.0) << "mean difference where the turn puts the voxels";
  EXPECT_GT(unturnedSum / count, 3 * sameSum / count + 50.0) << "the turn made no difference";
}

// The start dialog's reformat step, on for every device while it lives.
struct ToolsReformatOn {
  ToolsReformatOn() {
    VoruzoParamMPR reformat;
    for (auto& device : reformat.m_activation) device.second = true;
    reformat.Save(wxString());
  }
  ~ToolsReformatOn() {
    VoruzoParamMPR off;
    for (auto& device : off.m_activation) device.second = false;
    off.Save(wxString());
  }
};

// The start dialog's buttons by their labels.
wxWindow* ToolsDialogButton(wxWindow* dialog, const wxString& label) {
  for (wxWindow* child : dialog->GetChildren())
    if (child->GetName() == "Button2" && child->GetLabel() == label) return child;
  return nullptr;
}

// The loaded volume comes to the reformat panel, whose voxel sizes start at the rows' pixels.
Voruzo::PatientDialog* ToolsOpenToReformatStep(std::unique_ptr<Voruzo::PatientDialog>& holder,
                                               Voruzo::MainFrame* frame, const std::string& demo) {
  holder.reset(new Voruzo::PatientDialog(frame));
  Voruzo::PatientDialog* dialog = holder.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  if (!guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10)) return nullptr;
  dialog->SelectPath(wxString::FromUTF8(demo));
  guitest::Click(dialog->FindWindow(wxID_OK));
  // The press starts the load at once: a dialog still at the file choice was never pressed.
  if (!guitest::WaitUntil([dialog] { return dialog->GetState() != Voruzo::PatientDialog::FileChoice; }, 20)) {
    ADD_FAILURE() << "OK left the dialog at the file choice";
    return nullptr;
  }
  if (!guitest::WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Reformat; }, 180)) {
    ADD_FAILURE() << "state " << dialog->GetState();
    return nullptr;
  }
  guitest::Sleep(1.0);
  auto* panel = dialog->GetReformatPanel();
  EXPECT_TRUE(panel && panel->IsShownOnScreen());
  if (!panel) return nullptr;
  EXPECT_EQ(panel->GetVoxelSizeList()->GetCount(), 2u);  // 957µm and 1mm
  VoruzoParamUnits units;
  if (units.Load(wxString()) && units.GetUnit() == 0) {
    EXPECT_EQ(panel->GetVoxelSizeList()->GetString(0), wxString::FromUTF8("957µm"));
  }
  return dialog;
}

// With inches chosen the step speaks one unit system: its views' slab thicknesses (mils below an
// inch, then inches) and its voxel sizes (mils) (the list stayed in micrometres beside views in
// mils).
TEST_F(ToolWindowsFixture, TheReformatStepGivesItsVoxelSizesInTheUnitOfItsViews) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  struct MillimetresAfter {
    ~MillimetresAfter() { guitest::SaveLengthUnit(0); }
  } millimetresAfter;
  guitest::SaveLengthUnit(2);
  Voruzo::PatientDialog* dialog = ToolsOpenToReformatStep(m_dialog, m_frame, demo);
  ASSERT_NE(dialog, nullptr);
  auto* panel = dialog->GetReformatPanel();
  const wxArrayString sizes = panel->GetVoxelSizeList()->GetStrings();
  // 0.957 mm and 1 mm: 37.68 and 39.37 mil.
  EXPECT_EQ(sizes, wxArrayString(2, std::array<wxString, 2>{"37.7 mil", "39.4 mil"}.data()));
  VoruzoCanvas3D* canvas = panel->GetView()->GetCanvas();
  size_t thicknesses = 0;
  for (int kind : {kViewKindOrient1, kViewKindOrient2, kViewKindOrient3}) {
    VoruzoViewContainer* container = GuiTestAccess::Container(*canvas, kind);
    ASSERT_NE(container, nullptr) << kind;
    ASSERT_NE(container->GetSlabList(), nullptr) << kind;
    for (const wxString& entry : container->GetSlabList()->GetStrings()) {
      EXPECT_TRUE(entry.EndsWith(" mil") || entry.EndsWith(" in")) << kind << ": " << entry;
      ++thicknesses;
    }
  }
  EXPECT_GT(thicknesses, 0u);
  guitest::Click(dialog->FindWindow(wxID_CANCEL));
  guitest::Pump();
  m_dialog.reset();
}

// A name typed with a slash is cleaned; Reset empties it; Skip opens the volume as loaded.
TEST_F(ToolWindowsFixture, StartDialogOffersTheReformatStepAndSkipOpensTheVolume) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  Voruzo::PatientDialog* dialog = ToolsOpenToReformatStep(m_dialog, m_frame, demo);
  ASSERT_NE(dialog, nullptr);
  // A 16:9 box of 90 % of the main window's width, centred on it.
  EXPECT_EQ(dialog->GetSize(), wxSize(int(1000 * 0.9), int(1000 * 0.9 * 0.5625)));
  const wxPoint centre = m_frame->GetScreenRect().GetPosition() + m_frame->GetSize() / 2;
  const wxRect box = dialog->GetScreenRect();
  EXPECT_LE(std::abs(box.x + box.width / 2 - centre.x), 40) << "the reformat step stands at " << box.x;
  auto* panel = dialog->GetReformatPanel();

  // Typed as a user types: the slash is dropped.
  panel->GetNameField()->SetFocus();
  guitest::Pump();
  wxUIActionSimulator keys;
  keys.Text("a/b");
  ASSERT_TRUE(guitest::WaitUntil([panel] { return panel->GetNameField()->GetValue() == "ab"; }, 5))
      << panel->GetNameField()->GetValue().utf8_str().data();
  guitest::SaveScreenshot(dialog, "start-dialog-reformat-step");

  wxWindow* skip = ToolsDialogButton(dialog, _("Skip"));
  wxWindow* reset = ToolsDialogButton(dialog, _("Reset"));
  ASSERT_NE(skip, nullptr);
  ASSERT_NE(reset, nullptr);
  guitest::Click(reset);
  EXPECT_TRUE(panel->GetNameField()->GetValue().empty());
  guitest::Click(skip);
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 60));
  ASSERT_NE(GetCurrentVisuVolume(), nullptr);
  EXPECT_FALSE(fs::exists(fs::path(demo).parent_path() / "VOL_ab"));
}

// After the main window was made larger than the screen, the next reformat step still lies on
// the screen that shows the main window, its buttons in reach, and its name field is framed so
// that it can be seen before it is clicked.
TEST_F(ToolWindowsFixture, StartDialogReformatStepFitsTheScreenAndShowsItsNameField) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  m_frame->SetSize(wxRect(200, 100, 1600, 1000));
  guitest::Pump();
  Voruzo::PatientDialog* dialog = ToolsOpenToReformatStep(m_dialog, m_frame, demo);
  ASSERT_NE(dialog, nullptr);
  guitest::Sleep(0.5);
  const wxRect screen = wxDisplay(static_cast<const wxWindow*>(m_frame)).GetClientArea();
  const wxRect box = dialog->GetScreenRect();
  EXPECT_TRUE(screen.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
  // Shrunk as a whole: still a 16:9 box.
  EXPECT_NEAR(double(box.height) / box.width, 0.5625, 0.01);
  for (wxWindow* button : {dialog->FindWindow(wxID_OK), ToolsDialogButton(dialog, _("Skip"))}) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(screen.Contains(button->GetScreenRect())) << button->GetLabel();
  }
  guitest::SaveScreenshot(dialog, "start-dialog-reformat-step-large-window");

  // The row above the empty, unfocused field: a frame, not the panel's black.
  wxWindow* field = dialog->GetReformatPanel()->GetNameField();
  ASSERT_FALSE(field->HasFocus());
  const wxRect at = field->GetScreenRect();
  const int row[4] = {at.x, at.y - 1, at.width, 1};
  const std::string pixels = guitest::GrabScreen(row, std::string());
  ASSERT_EQ(pixels.size(), size_t(3 * at.width));
  int lit = 0;
  for (int x = 0; x < at.width; ++x) lit += static_cast<unsigned char>(pixels[3 * x]) > 40;
  EXPECT_GT(lit, at.width * 9 / 10) << "the field's outline is not drawn";
}

// A name typed and OK: the reformat writes a new series of cubic voxels beside the source,
// leaves the source's files as they were, and the window opens the new series.
TEST_F(ToolWindowsFixture, StartDialogReformatWritesANamedSeriesAndOpensIt) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  const fs::path output = fs::path(demo).parent_path() / "VOL_cubes";
  fs::remove_all(output);
  // The series' slices (the start dialog keeps its analyses beside them).
  const auto slices = [&demo] {
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::directory_iterator(demo))
      if (entry.path().extension() == ".dcm") files[entry.path().filename().string()] = entry.file_size();
    return files;
  };
  const std::map<std::string, uintmax_t> sourceFiles = slices();
  ToolsReformatOn reformatOn;
  Voruzo::PatientDialog* dialog = ToolsOpenToReformatStep(m_dialog, m_frame, demo);
  ASSERT_NE(dialog, nullptr);
  CVisuVolume* source = GetCurrentVisuVolume();
  ASSERT_NE(source, nullptr);
  const int sourceDepth = source->GetVolumeBuffer()->depth;
  const double sourceThickness = source->GetSpacing()[2];
  auto* panel = dialog->GetReformatPanel();
  panel->GetNameField()->SetFocus();
  guitest::Pump();
  wxUIActionSimulator keys;
  keys.Text("cubes");
  ASSERT_TRUE(guitest::WaitUntil([panel] { return panel->GetNameField()->GetValue() == "cubes"; }, 5));
  guitest::Click(dialog->FindWindow(wxID_OK));
  ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->GetResult() == wxID_OK || !boxes.empty(); }, 240) &&
              dialog->GetResult() == wxID_OK)
      << "state " << dialog->GetState() << " boxes " << (boxes.empty() ? "" : boxes.front());
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  size_t written = 0;
  for (const auto& entry : fs::directory_iterator(output))
    if (entry.path().extension() == ".dcm") ++written;
  CVisuVolume* opened = GetCurrentVisuVolume();
  ASSERT_NE(opened, nullptr);
  const int depth = opened->GetVolumeBuffer()->depth;
  EXPECT_EQ(written, static_cast<size_t>(depth));
  EXPECT_NEAR(opened->GetSpacing()[2], opened->GetSpacing()[0], 1e-3);
  EXPECT_NEAR(depth, sourceDepth * sourceThickness / opened->GetSpacing()[2], 2.0);
  EXPECT_EQ(slices(), sourceFiles) << "the source's slices were changed";
  // It opens with an analysis of its own, beside it, not with the source's.
  const std::vector<ZenaraDental::VoruzoGraphicalObject*> pages = m_frame->GetPageGraphicalObjects();
  ASSERT_FALSE(pages.empty());
  const wxFileName analysis = pages.front()->GetContextFile();
  ASSERT_TRUE(analysis.FileExists()) << analysis.GetFullPath().utf8_string();
  std::error_code sameError;
  EXPECT_TRUE(fs::equivalent(fs::path(analysis.GetPath().utf8_string()), output, sameError))
      << analysis.GetFullPath().utf8_string();
  // The new series shows in the page's views, the 3D view among them.
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  const auto lit = [&] {
    size_t count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) count += rgb[i] + rgb[i + 1] + rgb[i + 2] > 60;
    return rgb.empty() ? 0.0 : 3.0 * count / rgb.size();
  };
  EXPECT_TRUE(guitest::WaitUntil([&] {
    VtkGLPanel* view = guitest::ViewPanel(m_frame, kViewKind3D);
    return view && VtkGLPanelTestAccess::Capture(*view, rgb, w, h) && lit() > 0.05;
  }, 90)) << lit() << " of the 3D view lit";
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(m_frame, "start-dialog-reformat-opened");
  fs::remove_all(output);
}

TEST_F(ToolWindowsFixture, SlicingToolMakesTwentySlicesOfTheAxialView) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ASSERT_TRUE(OpenSeries(demo));
  m_frame->GetNotebook()->SetSelection(0);
  guitest::Pump();

  size_t images = 0, millimetreSlices = 0;
  std::vector<int> numbers;
  bool okBefore = true, okAfter = false;
  int layout = -1;
  Gallery::GUI::ListPanelGallery* gallery = m_frame->GetGallery()->GetListPanel();
  ASSERT_TRUE(gallery && gallery->GetController());
  const std::string shot =
      (fs::temp_directory_path() / ("slicing-shot-" + std::to_string(::getpid()) + ".dcm"))
          .string();
  WhenShown("VoruzoSlicingDialog", [&](wxWindow* window) {
    auto* dialog = dynamic_cast<Voruzo::SlicingDialog*>(window);
    VoruzoCanvas3D* canvas = dialog ? dialog->GetSlicingPanel()->GetView()->GetCanvas() : nullptr;
    CVisuLayout* visu = SlicingLayout(dialog);
    if (!visu || !visu->GetSliceMaker()) {
      guitest::Click(dialog->GetCancelButton());
      return;
    }
    layout = canvas->GetLayoutKind();
    okBefore = dialog->GetOKButton()->IsEnabled();
    auto axialImages = [&](double step, std::vector<int>& out) {
      const VoruzoParamViewSlicing spacing(kViewKindAxial, step);
      VoruzoMediator::GetInstance()->SendRequest(dialog->GetSlicingPanel()->GetManager(),
                                                 kNotifyViewSlicing, &spacing);
      CVisuImageContainerList list;
      canvas->CreateSlicedImages(kViewKindAxial, list);
      out.clear();
      for (const CVisuImageContainer& c : list)
        if (c.pipelineType == GetViewKindPipeline(kViewKindAxial)) out.push_back(c.sliceNumber);
    };
    // 1 mm apart, the slicing lines give n slices: they lie between n - 1 and n mm apart, so a
    // spacing between n / 20 and (n - 1) / 19 mm gives twenty.
    axialImages(1.0, numbers);
    okAfter = dialog->GetOKButton()->IsEnabled();
    millimetreSlices = numbers.size();
    const double n = double(millimetreSlices);
    axialImages(0.5 * (n / 20 + (n - 1) / 19), numbers);
    images = numbers.size();
    guitest::Sleep(0.5);
    guitest::SaveScreenshot(dialog, "slicing-tool-twenty-slices");
    // A screen shot registered without a word while the tool is open.
    std::ofstream(shot) << "not yet an image";
    VoruzoCore::SnapshotManager::GetInstance()->Add(wxFileName(shot), wxFileName(), false);
    guitest::Click(dialog->GetCancelButton());
  });
  RequestSlicingTool();
  // Once the tool has closed, the gallery shows the register's screen shots.
  EXPECT_TRUE(guitest::WaitUntil([&] { return gallery->GetController()->FindItem(shot) >= 0; }, 10))
      << "the gallery was not told";
  VoruzoCore::SnapshotManager::GetInstance()->Remove(wxFileName(shot), true);

  EXPECT_EQ(layout, kLayout3Views) << "the page's layout without its 3D view";
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okAfter);
  EXPECT_GT(millimetreSlices, 20u);
  EXPECT_EQ(images, 20u);
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], int(i));
  EXPECT_EQ(wxWindow::FindWindowByName("VoruzoSlicingDialog"), nullptr);
}

// A 3D measure lying in the plane of the fourth axial image of the slicing tool's 1 mm series is
// written into that image's XML text only, as a line 20 voxels long inside the image, and into
// that frame's overlay in the side-car of the exported series.
TEST_F(ToolWindowsFixture, SlicingToolWritesAMeasureIntoTheSliceItLiesIn) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ASSERT_TRUE(OpenSeries(demo));
  m_frame->GetNotebook()->SetSelection(0);
  guitest::Pump();

  std::vector<int> holding;  // the series' images whose text holds the measure's line
  std::vector<std::pair<int, int>> line;
  int width = 0, height = 0;
  size_t images = 0, sideCars = 0;
  std::vector<std::string> framesHolding;  // frames of the exported side-cars holding it
  WhenShown("VoruzoSlicingDialog", [&](wxWindow* window) {
    auto* dialog = dynamic_cast<Voruzo::SlicingDialog*>(window);
    VoruzoCanvas3D* canvas = dialog ? dialog->GetSlicingPanel()->GetView()->GetCanvas() : nullptr;
    CVisuLayout* visu = SlicingLayout(dialog);
    CVisuVolume* volume = GetCurrentVisuVolume();
    if (!visu || !visu->GetSliceMaker() || !volume) {
      guitest::Click(dialog->GetCancelButton());
      return;
    }
    const VoruzoParamViewSlicing spacing(kViewKindAxial, 1.0);
    VoruzoMediator::GetInstance()->SendRequest(dialog->GetSlicingPanel()->GetManager(),
                                               kNotifyViewSlicing, &spacing);
    // The fourth image's plane: 3 mm from the first end of the axial range.
    double first[3], last[3];
    CCutPlaneSlicerCartesian* ortho = visu->GetSliceMaker()->GetSlicer()->GetOrthoSlicer();
    ortho->GetRecord(4, first);
    ortho->GetRecord(5, last);
    const double z = first[2] + (last[2] >= first[2] ? 3.0 : -3.0);
    CVisuManager* manager = volume->GetManager();
    double origin[3], voxel[3];
    GetVolumeSceneFrame(manager, origin, voxel);
    const double k = (z - origin[2]) / voxel[2];
    const std::array<int32_t, 3>& dims = volume->GetDimensions();
    const double a[3] = {dims[0] / 2.0 - 10, dims[1] / 2.0, k}, b[3] = {dims[0] / 2.0 + 10, dims[1] / 2.0, k};
    CMeasure3D* measure = CMeasure3D::New(e_Measure3D_Segment);
    ASSERT_NE(measure, nullptr);
    measure->SetSpacing(volume->GetSpacing().data());
    measure->AddPoint(a);
    measure->AddPoint(b);
    measure->UpdateValue();
    measure->UpdateLabel();
    measure->SetColor(1.0, 0.5, 0.0);
    manager->GetGraphicObjectsLists()->AddMeasure3D(measure);
    visu->SetGOFlag(e_Measure3D, true);
    AddObjectActors(manager, measure);

    CVisuImageContainerList list;
    canvas->CreateSlicedImages(kViewKindAxial, list);
    for (const CVisuImageContainer& c : list) {
      if (c.pipelineType != GetViewKindPipeline(kViewKindAxial) || !c.image) continue;
      ++images;
      TiXmlDocument document;
      document.Parse(c.overlayXml.c_str(), nullptr, TIXML_ENCODING_UTF8);
      const TiXmlElement* layers = document.Error() ? nullptr : document.FirstChildElement("Layers");
      for (const TiXmlElement* layer = layers ? layers->FirstChildElement("Layer") : nullptr; layer;
           layer = layer->NextSiblingElement("Layer")) {
        const TiXmlElement* objects = layer->FirstChildElement("GraphicObjects");
        for (const TiXmlElement* o = objects ? objects->FirstChildElement("GraphicObject") : nullptr;
             o; o = o->NextSiblingElement("GraphicObject")) {
          if (std::string(o->Attribute("type") ? o->Attribute("type") : "") != "polyline" ||
              std::string(o->Attribute("color") ? o->Attribute("color") : "") != "255,127,0")
            continue;
          holding.push_back(c.sliceNumber);
          line.clear();
          for (const TiXmlElement* p = o->FirstChildElement("Point"); p;
               p = p->NextSiblingElement("Point")) {
            int x = 0, y = 0;
            p->QueryIntAttribute("x", &x);
            p->QueryIntAttribute("y", &y);
            line.emplace_back(x, y);
          }
          width = c.image->width;
          height = c.image->height;
          // For a look: the slice as printed, three times larger, with its objects over it.
          VoruzoCore::PageImageGroup group;
          group.rows = group.columns = 1;
          group.bitmaps.assign(1, nullptr);
          group.captions.assign(1, wxString());
          std::vector<std::unique_ptr<wxBitmap>> bitmaps;
          VoruzoCore::PrintJob::PlaceImage(c, group, bitmaps);
          if (group.bitmaps[0]) {
            const wxImage large = group.bitmaps[0]->ConvertToImage().Scale(3 * width, 3 * height);
            auto drawn = std::make_shared<wxBitmap>(large);
            Gallery::Core::DrawOverlays(drawn, c.overlayXml, width, height, c.pixelSpacingX,
                                        c.pixelSpacingY, 2);
#ifdef ZD_SCREENSHOT_DIR
            drawn->SaveFile(wxString(ZD_SCREENSHOT_DIR) + "/slicing-tool-slice-with-measure.png",
                            wxBITMAP_TYPE_PNG);
#endif
          }
        }
      }
    }
    // Exported for printing: the side-car beside the series' DICOM file holds the measure in
    // the overlay of that one frame (the reference images of the other views do not draw 3D
    // measures).
    const std::string exported = zdtest::MakeTempDir();
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const VoruzoCore::ScreenshotFileMap files = VoruzoCore::PrintHelper::GetInstance()->Parse(
        list, VoruzoCore::PrintHelper::SourceDicomFile(demo), exported, canvas, identity, 0.0,
        kViewKindAxial);
    for (const auto& pair : files) {
      wxXmlDocument sideCar;
      if (pair.second.empty() || !sideCar.Load(wxString::FromUTF8(pair.second)) ||
          !sideCar.GetRoot())
        continue;
      ++sideCars;
      for (const wxXmlNode* frame = sideCar.GetRoot()->GetChildren(); frame;
           frame = frame->GetNext()) {
        // The measure's colour anywhere in the frame's annotation document.
        std::function<bool(const wxXmlNode*)> holds = [&](const wxXmlNode* node) {
          for (; node; node = node->GetNext())
            if (node->GetAttribute("color", "") == "255,127,0" || holds(node->GetChildren()))
              return true;
          return false;
        };
        if (frame->GetType() == wxXML_ELEMENT_NODE && holds(frame->GetChildren()))
          framesHolding.push_back(std::string(frame->GetAttribute("uid").AfterLast('.').utf8_str()));
      }
    }
    std::filesystem::remove_all(exported);
    guitest::Sleep(0.5);
    guitest::SaveScreenshot(dialog, "slicing-tool-measure-in-one-slice");
    guitest::Click(dialog->GetCancelButton());
  });
  RequestSlicingTool();

  EXPECT_GT(images, 4u);
  ASSERT_EQ(holding, std::vector<int>{3});
  ASSERT_EQ(line.size(), 2u);
  for (const auto& p : line) {
    EXPECT_GE(p.first, 0);
    EXPECT_LT(p.first, width);
    EXPECT_GE(p.second, 0);
    EXPECT_LT(p.second, height);
  }
  EXPECT_EQ(std::abs(line[1].first - line[0].first), 20);
  EXPECT_EQ(line[1].second, line[0].second);
  EXPECT_GE(sideCars, 1u);
  EXPECT_EQ(framesHolding, std::vector<std::string>{"3"});
}

// The twelve diameters, 0.5 to 6 mm, in each length unit: every entry its own length.
TEST_F(ToolWindowsFixture, CanalDialogListsTheDiametersInTheUnitOfTheSettings) {
  struct Case {
    int unit;
    const char* first;
    const char* second;
    const char* last;
  };
  const Case cases[] = {{0, "500 \u00B5m", "1.0 mm", "6.0 mm"},
                        {1, "19 mil", "39 mil", "236 mil"},
                        {2, "20 mil", "39 mil", "236 mil"}};  // below an inch: whole mils
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    guitest::SaveLengthUnit(c.unit);
    auto* dialog = new Voruzo::CanalDialog(nullptr, "canal", "VoruzoCanalDialog");
    const wxArrayString entries = dialog->GetCombo()->GetStrings();
    dialog->Destroy();
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[0], wxString::FromUTF8(c.first));
    EXPECT_EQ(entries[1], c.second);
    EXPECT_EQ(entries[11], c.last);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_NE(entries[i], entries[i - 1]) << i;
  }
  guitest::SaveLengthUnit(0);
}

TEST_F(ToolWindowsFixture, CanalDialogFromACanalRowChangesTheDiameter) {
  guitest::SaveLengthUnit(0);
  GetOrCreateMedicalObject("/canal/volume.dcm");
  VoruzoGraphicalObject context;
  const VoruzoParamMedicalObject medical(wxFileName(wxS("/canal/volume.dcm")), "/canal/volume.dcm");
  context.SetMedicalObject(&medical, true);
  ToolsBusRecorder recorder;  // the canal row sends on its page's context
  recorder.ConnectTo(&context);
  // A canal row of the function panel, canal 3 of 2.5 mm, in a window of its own over the main
  // window (whose tools column has its own buttons where the row would lie).
  auto* host = new wxFrame(m_frame, wxID_ANY, "Canal row", wxPoint(400, 300), wxSize(320, 60),
                           wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE);
  auto* row = new Voruzo::CanalItem(host, &recorder, "CanalItem");
  row->m_id = 3;
  row->m_type = ZenaraDental::kObjectKindRootCanal;
  row->m_diameter = 2.5;
  row->SetSize(0, 0, 300, 30);
  host->Show();
  host->Raise();
  guitest::WaitUntil([row] { return row->IsShownOnScreen(); }, 5);
  guitest::Pump();
  // The button's own press (where the row's sizer places it is not what this checks).
  auto PressDiameter = [](Voruzo::CanalItem* canal) {
    wxCommandEvent press(wxEVT_BUTTON, canal->m_diameterButton->GetId());
    press.SetEventObject(canal->m_diameterButton);
    canal->m_diameterButton->GetEventHandler()->ProcessEvent(press);
  };

  unsigned entries = 0;
  int selectedAtOpen = -2;
  WhenShown("VoruzoCanalDialog", [&](wxWindow* window) {
    auto* dialog = dynamic_cast<Voruzo::CanalDialog*>(window);
    auto* combo = dialog->GetCombo();
    entries = combo->GetCount();
    selectedAtOpen = combo->GetSelection();
    guitest::SaveScreenshot(dialog, "canal-dialog");
    // The user picks 4 mm.
    combo->SetSelection(7);
    wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
    picked.SetInt(7);
    picked.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(picked);
    guitest::Click(dialog->FindWindow(wxID_OK));
  });
  PressDiameter(row);
  EXPECT_EQ(entries, 12u);
  EXPECT_EQ(selectedAtOpen, 4) << "2.5 mm is the fifth entry";
  EXPECT_DOUBLE_EQ(row->m_diameter, 4.0);
  ASSERT_EQ(recorder.values.size(), 1u);
  EXPECT_EQ(recorder.values[0].first, 3);
  EXPECT_DOUBLE_EQ(recorder.values[0].second, 2.0);

  // A diameter that no entry has opens with none selected; Cancel keeps it.
  WhenShown("VoruzoCanalDialog", [&](wxWindow* window) {
    selectedAtOpen = dynamic_cast<Voruzo::CanalDialog*>(window)->GetCombo()->GetSelection();
    guitest::Click(window->FindWindow(wxID_CANCEL));
  });
  row->m_diameter = 2.3;
  PressDiameter(row);
  EXPECT_EQ(selectedAtOpen, wxNOT_FOUND);
  EXPECT_DOUBLE_EQ(row->m_diameter, 2.3);
  EXPECT_EQ(recorder.values.size(), 1u);
  host->Destroy();
}


// The reformat step's crop box, as a user sees it under a window manager: ticked, it shows its
// outline in the three views; a dot dragged in one view moves the box, the other views' dots and
// outlines follow while the button is held, and no view goes black.
class ReformatStepWindow : public ToolWindowsFixture {
 protected:
  struct CropView {
    CPipeline2D* pipeline = nullptr;
    VtkGLPanel* panel = nullptr;
    CropBox2D* box = nullptr;
  };
  // The oriented view of a type in the reformat step's preview.
  static CropView ViewOf(VoruzoCanvas3D* canvas, int type) {
    CropView view;
    CVisuLayout* layout = canvas && canvas->GetLayoutViews() ? canvas->GetLayoutViews()->GetLayout() : nullptr;
    if (!layout) return view;
    for (CPipelineWnd* window : layout->GetViews())
      if (window->GetPipelineType() == type) view.pipeline = dynamic_cast<CPipeline2D*>(window);
    // The step's containers are those of the library's oriented views.
    const int kinds[3] = {kViewKindOrient1, kViewKindOrient2, kViewKindOrient3};
    if (VoruzoViewContainer* c = GuiTestAccess::Container(*canvas, kinds[type - PL_O1])) view.panel = c->GetViewWindow();
    if (view.pipeline && view.pipeline->GetCropCallback()) view.box = &view.pipeline->GetCropCallback()->GetBox();
    return view;
  }
  // A point of the view's plane (overlay world) in the panel's pixels from its top left.
  static wxPoint OnPanel(const CropView& view, const std::array<double, 3>& p) {
    vtkRenderer* overlay = view.pipeline->GetOverlayRenderer();
    overlay->SetWorldPoint(p[0], p[1], p[2], 1.0);
    overlay->WorldToDisplay();
    const double* d = overlay->GetDisplayPoint();
    return wxPoint(int(std::lround(d[0])), view.panel->GetClientSize().y - 1 - int(std::lround(d[1])));
  }
  // Share of the samples along the box's four edges (clear of the dots) that are drawn white.
  static double OutlineShown(const CropView& view, const std::vector<unsigned char>& rgb, int w, int h) {
    if (!view.box || !view.box->IsBoxCut()) return 0.0;
    std::array<double, 3> mid[4];
    for (int k = 0; k < 4; ++k) mid[k] = view.box->GetEdgeCentre(k);
    std::array<double, 3> centre{0, 0, 0};
    for (const auto& m : mid)
      for (int a = 0; a < 3; ++a) centre[a] += m[a] / 4;
    int samples = 0, white = 0;
    for (int k = 0; k < 4; ++k) {
      // Along edge k: from its midpoint towards both corners (the other pair's half vector).
      // (The handles come in face order: 0 and 1 stand on opposite edges, so do 2 and 3.)
      const auto& other = mid[(k + 2) % 4];
      for (double t : {-0.8, -0.5, -0.25, 0.25, 0.5, 0.8}) {
        std::array<double, 3> p;
        for (int a = 0; a < 3; ++a) p[a] = mid[k][a] + t * (other[a] - centre[a]);
        const wxPoint at = OnPanel(view, p);
        ++samples;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) {
            const int x = at.x + dx, y = at.y + dy;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const unsigned char* c = &rgb[3 * (size_t(y) * w + x)];
            found = c[0] > 200 && c[1] > 200 && c[2] > 200;
          }
        white += found;
      }
    }
    return double(white) / samples;
  }
  // What the screen shows of the view (not drawn again for the test).
  static bool Grab(const CropView& view, std::vector<unsigned char>& rgb, int& w, int& h) {
    if (!view.panel) return false;
    const wxRect at = view.panel->GetScreenRect();
    const int rect[4] = {at.x, at.y, at.width, at.height};
    const std::string pixels = guitest::GrabScreen(rect, std::string());
    w = at.width;
    h = at.height;
    rgb.assign(pixels.begin(), pixels.end());
    return rgb.size() == size_t(3) * w * h && w > 0;
  }
};

TEST_F(ReformatStepWindow, TheCropBoxShowsInEveryViewAndFollowsADraggedDot) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  m_dialog.reset(new Voruzo::PatientDialog(m_frame));
  Voruzo::PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  guitest::Sleep(0.3);
  dialog->SelectPath(wxString::FromUTF8(demo));
  // Each press of OK moves the dialog on (checked, then loading); a press the window manager
  // takes for the window's activation is given again.
  for (int press = 0; press < 6 && dialog->GetState() != Voruzo::PatientDialog::Reformat; ++press) {
    const int from = dialog->GetState();
    if (from != Voruzo::PatientDialog::FileChoice && from != Voruzo::PatientDialog::Analyses) break;
    guitest::Click(dialog->FindWindow(wxID_OK));
    guitest::WaitUntil([dialog, from] { return dialog->GetState() != from; }, 10);
  }
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Reformat; }, 180))
      << "state " << dialog->GetState();
  auto* panel = dialog->GetReformatPanel();
  ASSERT_NE(panel, nullptr);
  VoruzoCanvas3D* canvas = panel->GetView()->GetCanvas();
  ASSERT_TRUE(guitest::WaitUntil([&] {
    for (int type : {PL_O1, PL_O2, PL_O3}) {
      CropView v = ViewOf(canvas, type);
      if (!v.panel || !v.panel->IsInitialized()) return false;
    }
    return true;
  }, 30)) << [&] {
    std::string text;
    for (int type : {PL_O1, PL_O2, PL_O3}) {
      CropView v = ViewOf(canvas, type);
      text += std::to_string(type) + ": pipeline " + (v.pipeline ? "yes" : "no") + " panel " +
              (v.panel ? (v.panel->IsInitialized() ? "drawn" : "undrawn") : "no") + "; ";
    }
    for (VoruzoViewContainer* c : canvas->GetContainers()) text += " kind " + std::to_string(c->GetViewKind());
    return text;
  }();
  guitest::Click(panel->GetCropBox());
  ASSERT_TRUE(guitest::WaitUntil([&] { return panel->GetCropBox()->GetValue(); }, 5));
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(dialog, "reformat-crop-box-ticked");

  const char* names[3] = {"sagittal", "coronal", "axial"};
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  std::array<double, 3> before[3][4];
  for (int type : {PL_O1, PL_O2, PL_O3}) {
    const CropView v = ViewOf(canvas, type);
    const char* name = names[type - PL_O1];
    ASSERT_NE(v.box, nullptr) << name << " view has no crop box";
    EXPECT_TRUE(v.box->IsBoxCut()) << name;
    ASSERT_TRUE(Grab(v, rgb, w, h)) << name;
    EXPECT_GT(OutlineShown(v, rgb, w, h), 0.8) << "the " << name << " view draws no box outline";
    for (int k = 0; k < 4; ++k) before[type - PL_O1][k] = v.box->GetEdgeCentre(k);
  }

  // The sagittal view's top dot, pressed and dragged down as a user does.
  const CropView sagittal = ViewOf(canvas, PL_O1);
  int top = 0;
  for (int k = 1; k < 4; ++k)
    if (OnPanel(sagittal, before[0][k]).y < OnPanel(sagittal, before[0][top]).y) top = k;
  const wxPoint from = sagittal.panel->ClientToScreen(OnPanel(sagittal, before[0][top]));
  std::vector<unsigned char> sagittalBefore;
  ASSERT_TRUE(Grab(sagittal, sagittalBefore, w, h));
  // Mean brightness of the band of the sagittal view between the box's first top and its
  // dragged one (the shade darkens what the box leaves out).
  const auto band = [&](const std::vector<unsigned char>& pixels, int bottom) {
    const int y0 = OnPanel(sagittal, before[0][top]).y + 3, y1 = bottom - 3;
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x, ++count)
        for (int c = 0; c < 3; ++c) sum += pixels[3 * (size_t(y) * w + x) + c];
    return count ? sum / (3 * count) : 0.0;
  };
  wxUIActionSimulator sim;
  sim.MouseMove(from);
  guitest::Sleep(0.2);
  sim.MouseDown();
  guitest::Sleep(0.2);
  for (int step = 1; step <= 8; ++step) {
    sim.MouseMove(from + wxPoint(0, 3 * step));
    guitest::Sleep(0.05);
  }
  guitest::Sleep(0.3);
  // While the button is held: every view is drawn, the others' boxes have moved with the face.
  const auto checkViews = [&](const char* when) {
    int moved = 0;
    for (int type : {PL_O1, PL_O2, PL_O3}) {
      const CropView v = ViewOf(canvas, type);
      const char* name = names[type - PL_O1];
      ASSERT_TRUE(Grab(v, rgb, w, h)) << name;
      EXPECT_GT(guitest::LitFraction(rgb), 0.05) << "the " << name << " view is black " << when;
      EXPECT_GT(OutlineShown(v, rgb, w, h), 0.8) << "the " << name << " view's outline " << when;
      double shift = 0;
      for (int k = 0; k < 4; ++k) {
        const auto& now = v.box->GetEdgeCentre(k);
        shift = std::max(shift, std::hypot(now[0] - before[type - PL_O1][k][0], now[1] - before[type - PL_O1][k][1]));
        // The dot is drawn where the box puts it.
        const wxPoint at = OnPanel(v, now);
        if (at.x >= 0 && at.y >= 0 && at.x < w && at.y < h) {
          const unsigned char* c = &rgb[3 * (size_t(at.y) * w + at.x)];
          EXPECT_TRUE(c[0] > 200 || c[1] > 200) << "no dot at " << at.x << "," << at.y << " in the " << name << " view " << when;
        }
      }
      moved += shift > 5.0;
    }
    EXPECT_EQ(moved, 2) << "views whose box moved " << when;  // the sagittal one and one other
  };
  checkViews("during the drag");
  guitest::SaveScreenshot(dialog, "reformat-crop-box-dragging");
  sim.MouseUp();
  guitest::Sleep(0.5);
  checkViews("after the drag");
  {
    std::vector<unsigned char> after;
    ASSERT_TRUE(Grab(sagittal, after, w, h));
    const int newTop = OnPanel(sagittal, sagittal.box->GetEdgeCentre(top)).y;
    const double lit = band(sagittalBefore, newTop), shaded = band(after, newTop);
    EXPECT_GT(lit, 5.0);
    EXPECT_LT(shaded, 0.7 * lit) << "what the box leaves out is not shaded";
  }
  guitest::SaveScreenshot(dialog, "reformat-crop-box-dragged");
}

// The reformat step, reached from the loading step, shows its controls, texts and the views'
// backgrounds at its first frame, never a blank white box while its views draw their first
// frames: the screen is read from a thread of its own while the steps run.
// Escape with the voxel-size list open closes the list alone, as a menu's Escape does: it
// cancelled the whole step (the volume let go) and left the list standing on the screen.
TEST_F(ReformatStepWindow, EscapeClosesTheOpenVoxelSizeListAndKeepsTheStep) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  Voruzo::PatientDialog* dialog = ToolsOpenToReformatStep(m_dialog, m_frame, demo);
  ASSERT_NE(dialog, nullptr);
  auto* sizes = dialog->GetReformatPanel()->GetVoxelSizeList();
  guitest::Click(sizes);
  ASSERT_TRUE(guitest::WaitUntil([sizes] { return sizes->IsPopupShown(); }, 5)) << "the list did not open";
  guitest::Sleep(0.3);
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(guitest::WaitUntil([sizes] { return !sizes->IsPopupShown(); }, 5)) << "Escape left the list open";
  guitest::Sleep(0.5);
  guitest::Pump();
  EXPECT_EQ(dialog->GetState(), Voruzo::PatientDialog::Reformat);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_NE(GetCurrentVisuVolume(), nullptr);
  // A second Escape, with the list closed, is the step's Cancel as before.
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() != Voruzo::PatientDialog::Reformat; }, 10));
  m_dialog.reset();
}

TEST_F(ReformatStepWindow, TheReformatStepShowsItsContentAtItsFirstFrame) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  m_dialog.reset(new Voruzo::PatientDialog(m_frame));
  Voruzo::PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  guitest::Sleep(0.3);
  dialog->SelectPath(wxString::FromUTF8(demo));

  // The dialog's client area on the screen, told to the reading thread at every turn.
  std::atomic<int> at[4] = {{0}, {0}, {0}, {0}};
  std::atomic<bool> reformat{false}, reading{true};
  const auto tell = [&] {
    const wxPoint origin = dialog->ClientToScreen(wxPoint(0, 0));
    const wxSize size = dialog->GetClientSize();
    at[0] = origin.x;
    at[1] = origin.y;
    at[2] = size.x;
    at[3] = size.y;
    reformat = dialog->GetState() == Voruzo::PatientDialog::Reformat;
  };
  tell();
  // Where the display server has the dialog: the toolkit tells a grown size before the server
  // has resized the window, and the screen there still shows what lies behind it.
  const unsigned long dialogWindow = guitest::XWindowOf(dialog);
  ASSERT_NE(dialogWindow, 0u);
  double worstWhite = 0, whiteFrom = -1, whiteUntil = -1;
  const auto start = std::chrono::steady_clock::now();
  int grabs = 0;
  std::string whitest;
  int whitestSize[2] = {0, 0};
  std::thread reader([&] {
    while (reading) {
      if (!reformat) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      int server[4];
      if (!guitest::XWindowRect(dialogWindow, server)) continue;
      const wxRect shown = wxRect(at[0], at[1], at[2], at[3])
                               .Intersect(wxRect(server[0], server[1], server[2], server[3]))
                               .Intersect(wxRect(0, 0, 4096, 4096));
      const int rect[4] = {shown.x, shown.y, shown.width, shown.height};
      if (rect[2] <= 0 || rect[3] <= 0) continue;
      const std::string rgb = guitest::GrabScreen(rect, std::string());
      if (rgb.empty()) continue;
      size_t white = 0;
      for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        white += static_cast<unsigned char>(rgb[i]) >= 245 && static_cast<unsigned char>(rgb[i + 1]) >= 245 &&
                 static_cast<unsigned char>(rgb[i + 2]) >= 245;
      const double share = double(white) / (rgb.size() / 3);
      ++grabs;
      if (share >= 0.05) {
        whiteUntil = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (whiteFrom < 0) whiteFrom = whiteUntil;
      }
      if (share >= worstWhite) {
        worstWhite = share;
        whitest = rgb;
        whitestSize[0] = rect[2];
        whitestSize[1] = rect[3];
      }
    }
  });
  for (int press = 0; press < 6 && dialog->GetState() != Voruzo::PatientDialog::Reformat; ++press) {
    const int from = dialog->GetState();
    if (from != Voruzo::PatientDialog::FileChoice && from != Voruzo::PatientDialog::Analyses) break;
    guitest::Click(dialog->FindWindow(wxID_OK));
    guitest::WaitUntil([&] { tell(); return dialog->GetState() != from; }, 10);
  }
  const bool reached = guitest::WaitUntil([&] {
    tell();
    return dialog->GetState() == Voruzo::PatientDialog::Reformat;
  }, 180);
  // Until its three views have drawn the volume, and a moment more.
  auto* panel = reached ? dialog->GetReformatPanel() : nullptr;
  VoruzoCanvas3D* canvas = panel ? panel->GetView()->GetCanvas() : nullptr;
  const bool drawn = canvas && guitest::WaitUntil([&] {
    tell();
    for (int type : {PL_O1, PL_O2, PL_O3}) {
      CropView v = ViewOf(canvas, type);
      if (!v.panel || !v.panel->IsInitialized()) return false;
      std::vector<unsigned char> rgb;
      int w = 0, h = 0;
      if (!Grab(v, rgb, w, h) || guitest::LitFraction(rgb) < 0.02) return false;
    }
    return true;
  }, 60);
  guitest::WaitUntil([&] { tell(); return false; }, 0.5);
  reading = false;
  reader.join();
  ASSERT_TRUE(reached) << "state " << dialog->GetState();
  ASSERT_TRUE(drawn) << "the reformat step's views did not draw the volume";
  if (!whitest.empty()) {
    wxImage image(whitestSize[0], whitestSize[1]);
    std::memcpy(image.GetData(), whitest.data(), whitest.size());
    image.SaveFile(wxString(ZD_SCREENSHOT_DIR) + "/reformat-whitest-frame.png", wxBITMAP_TYPE_PNG);
  }
  std::printf("%d grabs of the reformat step, at most %.1f %% white, white over %.2f s\n", grabs,
              100 * worstWhite, whiteFrom < 0 ? 0.0 : whiteUntil - whiteFrom);
  ASSERT_GT(grabs, 2) << "the screen was read too seldom";
  EXPECT_LT(worstWhite, 0.05) << "the reformat step showed a blank white box";
}

}  // namespace

namespace {

// Whatever size the reformat step opens at (90 % of the main window's width, which a window
// maximised once keeps at the next start), its three views show the volume fitted to them and
// the coloured cut lines across them, with their handles at the views' edges.
TEST_F(ReformatStepWindow, TheStepsViewsAreFittedWithTheirCutLinesAtEverySize) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  ToolsReformatOn reformatOn;
  for (const wxSize frameSize : {wxSize(1000, 760), wxSize(1600, 1000)}) {
    SCOPED_TRACE(frameSize.x);
    m_frame->SetSize(wxRect(wxPoint(0, 0), frameSize));
    guitest::Pump();
    Voruzo::PatientDialog* dialog = ToolsOpenToReformatStep(m_dialog, m_frame, demo);
    ASSERT_NE(dialog, nullptr);
    VoruzoCanvas3D* canvas = dialog->GetReformatPanel()->GetView()->GetCanvas();
    ASSERT_TRUE(guitest::WaitUntil([&] {
      for (int type : {PL_O1, PL_O2, PL_O3}) {
        CropView v = ViewOf(canvas, type);
        if (!v.panel || !v.panel->IsInitialized()) return false;
      }
      return true;
    }, 30));
    guitest::Sleep(0.5);
    guitest::SaveScreenshot(dialog, "reformat-step-at-" + std::to_string(frameSize.x));
    for (int type : {PL_O1, PL_O2, PL_O3}) {
      const CropView v = ViewOf(canvas, type);
      SCOPED_TRACE(type);
      int x, y, w, h;
      ASSERT_TRUE(v.pipeline->GetViewportRect(x, y, w, h));
      double W = 0, H = 0;
      v.pipeline->GetImageExtentSize(W, H);
      ASSERT_GT(W * H, 0.0);
      // Fitted: the whole image in the view, filling it along one side (a small margin aside).
      const double ppu = v.pipeline->GetPixelsPerUnit();
      ASSERT_GT(ppu, 0.0) << "the view was never fitted to its " << w << "x" << h << " pixels";
      EXPECT_LE(W * ppu, w + 1.0);
      EXPECT_LE(H * ppu, h + 1.0);
      EXPECT_GT(std::max(W * ppu / w, H * ppu / h), 0.95) << "ppu " << ppu;
      // Both cut lines run from edge to edge of the view, their handles drawn at their ends.
      std::vector<unsigned char> rgb;
      int gw = 0, gh = 0;
      ASSERT_TRUE(Grab(v, rgb, gw, gh));
      for (int line = 0; line < 2; ++line) {
        double p[2][3];
        ASSERT_TRUE(v.pipeline->GetCutLineEnds(line, p[0], p[1]));
        EXPECT_GT(std::hypot(p[0][0] - p[1][0], p[0][1] - p[1][1]), std::min(w, h) - 2.0) << "line " << line;
        for (const auto& end : p) {
          // Four pixels inside the view from the end, on the line.
          const double dx = p[0][0] + p[1][0] - 2 * end[0], dy = p[0][1] + p[1][1] - 2 * end[1];
          const double length = std::max(1e-9, std::hypot(dx, dy));
          const int px = int(std::lround(end[0] + 4 * dx / length));
          const int py = gh - 1 - int(std::lround(end[1] + 4 * dy / length));
          int coloured = 0;
          for (int yy = std::max(0, py - 2); yy <= std::min(gh - 1, py + 2); ++yy)
            for (int xx = std::max(0, px - 2); xx <= std::min(gw - 1, px + 2); ++xx) {
              const unsigned char* c = &rgb[3 * (size_t(yy) * gw + xx)];
              coloured += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 80;
            }
          EXPECT_GT(coloured, 0) << "no handle of line " << line << " at " << px << "," << py;
        }
      }
    }
    guitest::Click(dialog->FindWindow(wxID_CANCEL));
    guitest::Pump();
    m_dialog.reset();
  }
}

}  // namespace
