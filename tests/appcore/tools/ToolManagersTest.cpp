// The reformat and slicing tools' managers without windows: the voxel sizes offered, the name
// rules that place the new volume beside the source's folder, the output folder's checks, what
// a reformat leaves on disk when it succeeds or fails, and the requests each tool sends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/tools/LayoutViewKinds.h"
#include "appcore/tools/reformat/IReformatView.h"
#include "appcore/tools/reformat/ReformatManager.h"
#include "appcore/tools/slicing/ISlicingHost.h"
#include "appcore/tools/slicing/SlicingManager.h"
#include "WithoutWriteOverride.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental;
using VoruzoCore::ReformatTool::ReformatManager;
using VoruzoCore::SlicingTool::SlicingManager;

// What reaches a tool's graphical object, as "code:values" lines.
class ToolRequestLog : public VoruzoNotificationHandlerDefault {
 public:
  std::vector<std::string> lines;
  std::function<void(const VoruzoParamReformat&)> onReformat;

  void OnShowCropTool(const VoruzoParamShowCropTool* p, bool own) override {
    Add("18:" + std::string(p && p->m_visible ? "true" : "false"), own);
  }
  void OnResetCropTool(bool own) override { Add("19", own); }
  void OnReset3D(bool own) override { Add("17", own); }
  void OnImageAdjustmentQuery(bool own) override { Add("6", own); }
  void OnResetZoom2D(bool own) override { Add("53", own); }
  void OnViewIntegration(const VoruzoParamViewIntegration* p, bool own) override {
    Add("23:" + std::to_string(p->m_viewKind) + "," + std::to_string(p->m_thickness), own);
  }
  void OnViewSlicing(const VoruzoParamViewSlicing* p, bool own) override {
    Add("24:" + std::to_string(p->m_viewKind), own);
  }
  void OnMouseMode(const VoruzoParamMouseMode* p, bool own) override {
    Add("52:" + std::to_string(p->m_left) + "," + std::to_string(p->m_right) + "," +
            std::to_string(p->m_wheel),
        own);
  }
  void OnPrintWithTemplate(const VoruzoParamPrint* p, bool own) override {
    Add(p ? "55" : "55:null", own);
  }
  void OnReformatVolume(const VoruzoParamReformat* p, bool own) override {
    Add("54", own);
    if (p && own && onReformat) onReformat(*p);
  }

 private:
  // Only the requests the tool itself sent count.
  void Add(const std::string& line, bool own) {
    if (own) lines.push_back(line);
  }
};

// Layouts 1 (axial, coronal, sagittal) and 6 (the three oriented slices) as the views define them.
bool ToolTestLayouts(int layout, int kind) {
  if (layout == 1) return kind == 4 || kind == 8 || kind == 16 || kind == 1;
  if (layout == 6) return kind == 1024 || kind == 2048 || kind == 4096;
  return false;
}

class CountingReformatView : public VoruzoCore::ReformatTool::IReformatView {
 public:
  void UpdateView() override { ++updates; }
  int updates = 0;
};

class ReformatToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = VoruzoCore::SetLayoutViewKindTest(&ToolTestLayouts);
    m_root = fs::temp_directory_path() / ("zd-reformat-tool-" + std::to_string(getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "CT1");
    m_source = (m_root / "CT1" / "IMG1.dcm").string();
    std::ofstream(m_source) << "source";
  }
  void TearDown() override {
    m_log.reset();
    m_manager.reset();
    ClearMedicalObjects();
    VoruzoCore::SetLayoutViewKindTest(m_previous);
    fs::remove_all(m_root);
  }

  // A volume of this voxel size registered under the source's path; the tool bound to it, as the
  // start dialog does once the volume is loaded (the object announced first) with the file or
  // folder the user chose (`chosen`, the source itself when empty).
  void Bind(double voxelSize, const std::string& chosen = std::string()) {
    VoruzoMedicalObject3D* object = GetOrCreateMedicalObject(m_source);
    ASSERT_NE(object, nullptr);
    VolumeInformation info;
    for (double& v : info.voxelSize) v = voxelSize;
    object->SetInformation(info);
    m_manager = std::make_unique<ReformatManager>();
    m_log = std::make_unique<ToolRequestLog>();
    m_log->ConnectTo(m_manager->GetGraphicalObject(ReformatManager::kToolLayout));
    const wxString file = wxString::FromUTF8(chosen.empty() ? m_source : chosen);
    const VoruzoParamMedicalObject medical(
        chosen.empty() ? wxFileName(file) : wxFileName::DirName(file), m_source);
    m_manager->GetGraphicalObject(ReformatManager::kToolLayout)->SetMedicalObject(&medical, true);
    ASSERT_TRUE(m_manager->Init(medical));
  }

  wxString Output(const std::string& folder, const std::string& file = "3DSlice.dcm") const {
    return wxString::FromUTF8((m_root / folder / file).string());
  }

  VoruzoCore::LayoutViewKindTest m_previous;
  fs::path m_root;
  std::string m_source;
  std::unique_ptr<ReformatManager> m_manager;
  std::unique_ptr<ToolRequestLog> m_log;
};

TEST_F(ReformatToolTest, VoxelSizesOfferedFromTheSourcesOwnToCoarser) {
  struct Case {
    double source;
    std::vector<double> choices;
  };
  const Case cases[] = {
      {0.076, {0.076, 0.1, 0.2, 0.3, 0.4, 0.5, 1.0}},
      {0.25, {0.25, 0.3, 0.4, 0.5, 1.0}},
      {1.0, {1.0}},
      {0.0, {}},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Bind(c.source));
    EXPECT_EQ(m_manager->GetVoxelSizeChoices(), c.choices) << c.source;
    EXPECT_EQ(m_manager->GetVoxelSize(), c.source);
    ClearMedicalObjects();
  }
  ASSERT_NO_FATAL_FAILURE(Bind(0.25));
  EXPECT_FALSE(m_manager->SetVoxelSize(0.35));  // not a choice
  EXPECT_FALSE(m_manager->SetVoxelSize(0.25));  // the size already chosen
  EXPECT_TRUE(m_manager->SetVoxelSize(0.5));
  EXPECT_EQ(m_manager->GetVoxelSize(), 0.5);
}

TEST_F(ReformatToolTest, NameBecomesAFolderBesideTheSourcesFolder) {
  ASSERT_NO_FATAL_FAILURE(Bind(0.3));
  EXPECT_EQ(ReformatManager::MakeOutputPath(wxS("/Data/CT1/IMG1.dcm"), wxS("Test")),
            wxS("/Data/VOL_Test/3DSlice.dcm"));

  struct Case {
    const char* typed;
    const char* folder;  // empty: no output
    const char* shown;
  };
  const Case cases[] = {
      {"Test", "VOL_Test", "Test"},
      {"  padded  ", "VOL_padded", "padded"},
      {"VOL_x", "VOL_x", "x"},  // never prefixed twice
      {"a/b", "VOL_ab", "ab"},  // separators never make a folder elsewhere
      {"../../etc", "VOL_....etc", "....etc"},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    m_manager->SetVolumeName(wxString::FromUTF8(c.typed));
    if (*c.folder)
      EXPECT_EQ(m_manager->GetOutputPath(), Output(c.folder)) << c.typed;
    else
      EXPECT_TRUE(m_manager->GetOutputPath().empty()) << c.typed;
    EXPECT_EQ(m_manager->GetVolumeName(), wxString::FromUTF8(c.shown)) << c.typed;
  }
  EXPECT_TRUE(m_manager->SetVolumeName(wxS("one")));
  EXPECT_FALSE(m_manager->SetVolumeName(wxS(" one ")));  // the same path
}

TEST_F(ReformatToolTest, OutputFolderIsCheckedAndMadeEmpty) {
  ASSERT_NO_FATAL_FAILURE(Bind(0.3));
  int code = -1;
  m_manager->SetVolumeName(wxS(" "));
  EXPECT_FALSE(m_manager->ValidateOutput(code));
  EXPECT_EQ(code, VoruzoCore::ReformatTool::kOutputNoName);

  m_manager->SetVolumeName(wxS("New"));
  EXPECT_TRUE(m_manager->ValidateOutput(code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::is_directory(m_root / "VOL_New"));
  EXPECT_TRUE(m_manager->ValidateOutput(code)) << "an existing empty folder passes";

  std::ofstream(m_root / "VOL_New" / "other.txt") << "x";
  EXPECT_FALSE(m_manager->ValidateOutput(code));
  EXPECT_EQ(code, VoruzoCore::ReformatTool::kOutputExists);

  // The source's own folder can never be the output: its name has no "VOL_".
  fs::create_directories(m_root / "VOL_CT");
  std::ofstream(m_root / "VOL_CT" / "IMG1.dcm") << "x";
  m_manager->SetVolumeName(wxS("CT"));
  EXPECT_FALSE(m_manager->ValidateOutput(code));
  EXPECT_EQ(code, VoruzoCore::ReformatTool::kOutputExists);

  // A folder that cannot be written takes no output, met in a child without the super-user's
  // right to write through permissions.
  fs::permissions(m_root, fs::perms::owner_read | fs::perms::owner_exec);
  m_manager->SetVolumeName(wxS("Locked"));
  const bool refused = zdtest::HoldsWithoutWriteOverride([&] {
    return !m_manager->ValidateOutput(code) && code == VoruzoCore::ReformatTool::kOutputCannotCreate;
  });
  fs::permissions(m_root, fs::perms::owner_all);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(fs::exists(m_root / "VOL_Locked"));
}

TEST_F(ReformatToolTest, ApplyFindsTheSeriesOrLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(Bind(0.3));
  ASSERT_TRUE(m_manager->SetVoxelSize(0.5));
  std::vector<VoruzoParamReformat> requests;
  // What the tool's 3D view writes for each attempt.
  std::function<void(const fs::path& folder)> write;
  m_log->onReformat = [&](const VoruzoParamReformat& r) {
    requests.push_back(r);
    write(fs::u8path(r.m_outputPath).parent_path());
  };
  int code = 0;

  // A series of one file per slice starts with file 1.
  m_manager->SetVolumeName(wxS("Good"));
  ASSERT_TRUE(m_manager->ValidateOutput(code));
  write = [](const fs::path& folder) {
    for (int i = 1; i <= 3; ++i) std::ofstream(folder / ("3DSlice" + std::to_string(i) + ".dcm")) << "dicom";
  };
  std::string name;
  ASSERT_TRUE(m_manager->Apply(name));
  EXPECT_EQ(name, m_source);
  EXPECT_EQ(m_manager->GetOutputPath(), Output("VOL_Good", "3DSlice1.dcm"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].m_sourcePath, m_source);
  EXPECT_EQ(requests[0].m_outputPath, (m_root / "VOL_Good" / "3DSlice.dcm").string());
  EXPECT_EQ(requests[0].m_voxelSize, 0.5);
  EXPECT_TRUE(fs::exists(m_source)) << "the source stays";

  // Failures: nothing written, or a first file left empty: no folder, no partial series.
  const std::vector<std::function<void(const fs::path&)>> failures = {
      [](const fs::path&) {},
      [](const fs::path& folder) {
        std::ofstream(folder / "3DSlice1.dcm");
        std::ofstream(folder / "3DSlice2.dcm") << "dicom";
      },
  };
  for (size_t i = 0; i < failures.size(); ++i) {
    const std::string folder = "Bad" + std::to_string(i);
    m_manager->SetVolumeName(wxString::FromUTF8(folder));
    ASSERT_TRUE(m_manager->ValidateOutput(code));
    write = failures[i];
    name = "untouched";
    EXPECT_FALSE(m_manager->Apply(name)) << i;
    EXPECT_EQ(name, "untouched");
    EXPECT_FALSE(fs::exists(m_root / ("VOL_" + folder))) << i;
  }
  EXPECT_TRUE(fs::exists(m_root / "VOL_Good" / "3DSlice3.dcm"));
  EXPECT_TRUE(fs::exists(m_source));
}

// A series opened by its folder is registered under its first file: the request names the
// object by that file, and the new series still goes beside the folder.
TEST_F(ReformatToolTest, SeriesOpenedByItsFolderIsNamedByItsRegisteredFile) {
  ASSERT_NO_FATAL_FAILURE(Bind(0.3, (m_root / "CT1").string()));
  std::vector<VoruzoParamReformat> requests;
  m_log->onReformat = [&](const VoruzoParamReformat& r) {
    requests.push_back(r);
    std::ofstream(fs::u8path(r.m_outputPath)) << "dicom";
  };
  int code = 0;
  m_manager->SetVolumeName(wxS("Folder"));
  ASSERT_TRUE(m_manager->ValidateOutput(code));
  std::string name;
  ASSERT_TRUE(m_manager->Apply(name));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].m_sourcePath, m_source);
  EXPECT_EQ(requests[0].m_outputPath, (m_root / "VOL_Folder" / "3DSlice.dcm").string());
}

TEST_F(ReformatToolTest, InitAndResetSendTheToolsViewRequests) {
  ASSERT_NO_FATAL_FAILURE(Bind(0.3));
  // The tool's layout with the crop box hidden, then its mouse settings.
  EXPECT_EQ(m_log->lines, (std::vector<std::string>{"18:false", "52:0,4096,16"}));
  EXPECT_EQ(m_manager->GetGraphicalObject(ReformatManager::kToolLayout)->GetMode3D().m_mode, 6);

  CountingReformatView view;
  EXPECT_TRUE(m_manager->AddView(&view));
  EXPECT_FALSE(m_manager->AddView(&view));
  m_manager->SetShowCropTool(true);
  m_manager->SetVolumeName(wxS("x"));
  m_log->lines.clear();
  EXPECT_TRUE(m_manager->Reset());
  EXPECT_EQ(m_log->lines, (std::vector<std::string>{"18:false", "19", "17", "6", "23:1024,1",
                                                     "23:2048,1", "23:4096,1"}));
  EXPECT_EQ(view.updates, 1);
  EXPECT_FALSE(m_manager->IsCropShown());
  EXPECT_TRUE(m_manager->GetOutputPath().empty());
  EXPECT_FALSE(m_manager->Reset());  // nothing changed: the views are reset, not updated
  EXPECT_EQ(view.updates, 1);

  // An object nobody registered is no volume: refused, nothing sent.
  ReformatManager other;
  EXPECT_FALSE(other.Init(VoruzoParamMedicalObject(wxFileName(wxS("/none.dcm")), "/none.dcm")));
  EXPECT_TRUE(other.GetVoxelSizeChoices().empty());
}

class RecordingSlicingHost : public VoruzoCore::SlicingTool::ISlicingHost {
 public:
  void OnSlicingChanged(bool& sliced) override { told.push_back(sliced); }
  std::vector<bool> told;
};

class SlicingToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = VoruzoCore::SetLayoutViewKindTest(&ToolTestLayouts);
    m_object = GetOrCreateMedicalObject("/slicing/volume.dcm");
    m_log.ConnectTo(m_manager.GetGraphicalObject());
    m_manager.SetHost(&m_host);
  }
  void TearDown() override {
    ClearMedicalObjects();
    VoruzoCore::SetLayoutViewKindTest(m_previous);
  }
  void Init(int layout) {
    VoruzoParameters page;
    page.Set(VoruzoParameters::MedicalObject,
             VoruzoParamMedicalObject(wxFileName(wxS("/slicing/volume.dcm")), "/slicing/volume.dcm"),
             true);
    page.Set(VoruzoParameters::Mode3D, VoruzoParamMode3D(layout), true);
    m_manager.Init(page, VoruzoParamPrint());
  }

  VoruzoCore::LayoutViewKindTest m_previous;
  VoruzoMedicalObject3D* m_object = nullptr;
  SlicingManager m_manager;
  ToolRequestLog m_log;
  RecordingSlicingHost m_host;
};

TEST_F(SlicingToolTest, ResetWalksTheLayoutsSlicesAfterTheResets) {
  EXPECT_EQ(m_manager.GetLayoutIndex(), SlicingManager::kNoLayout);
  Init(1);
  EXPECT_EQ(m_manager.GetLayoutIndex(), 1);
  m_log.lines.clear();
  m_manager.Reset();
  EXPECT_EQ(m_log.lines, (std::vector<std::string>{"17", "53", "6", "24:0", "23:4,1", "23:8,1",
                                                    "23:16,1"}));
  m_manager.SetWheelZoom();
  m_manager.SetWheelSlicing();
  EXPECT_EQ(m_log.lines.back(), "52:0,4096,16");
  EXPECT_EQ(m_log.lines[m_log.lines.size() - 2], "52:0,4096,256");
}

TEST_F(SlicingToolTest, HostIsToldWhetherAnyViewShowsSlicedImages) {
  Init(1);
  m_host.told.clear();
  auto notify = [this](int kind, double spacing) {
    const VoruzoParamViewSlicing slicing(kind, spacing);
    m_manager.OnViewSlicing(&slicing, true);
  };
  notify(4, -2.0);
  notify(8, 0.0);
  EXPECT_EQ(m_host.told, (std::vector<bool>{false, false}));
  notify(16, 0.5);
  EXPECT_TRUE(m_host.told.back());
  notify(16, 0.0);  // replaced
  EXPECT_FALSE(m_host.told.back());
  notify(4, 1.0);
  notify(0, 0.0);  // empties the record
  EXPECT_FALSE(m_host.told.back());
  EXPECT_TRUE(m_manager.GetSpacings().empty());
}

TEST_F(SlicingToolTest, PrintSendsTheRequestKeptAtInit) {
  // Before Init the tool's object shows no volume: the request has nowhere to go.
  m_manager.Print();
  EXPECT_TRUE(m_log.lines.empty());
  Init(6);
  m_log.lines.clear();
  m_manager.Print();
  EXPECT_EQ(m_log.lines, (std::vector<std::string>{"55"}));
  m_manager.Reset();
  EXPECT_EQ(std::vector<std::string>(m_log.lines.end() - 3, m_log.lines.end()),
            (std::vector<std::string>{"23:1024,1", "23:2048,1", "23:4096,1"}));
}

}  // namespace
