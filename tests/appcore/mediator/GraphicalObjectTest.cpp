#include "RecordingHandler.h"

#include "../AppCoreTestSupport.h"
#include "../medical/MedicalTestSupport.h"
#include "FolderWatch.h"
#include "TestData.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "visu/core/CVisuInterface.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ZenaraDental;
using zdtest::RecordingHandler;
using zdtest::TestGraphicalObject;

namespace {

std::vector<std::pair<int, int>> Kinds(const std::vector<VoruzoParamViewIntegration>& list) {
  std::vector<std::pair<int, int>> out;
  for (const auto& entry : list) out.emplace_back(entry.m_viewKind, entry.m_thickness);
  return out;
}

const VoruzoParamViewSplit* FindSplit(const VoruzoGraphicalObject& object, int kind) {
  for (const auto& split : object.GetViewSplits())
    if (split.m_viewKind == kind) return &split;
  return nullptr;
}

TEST(GraphicalObjectTest, NewObjectHoldsTheResetState) {
  VoruzoGraphicalObject object;
  ASSERT_EQ(object.GetViewSplits().size(), 16u);
  ASSERT_EQ(object.GetViewIntegrations().size(), 16u);
  int kind = 0;
  for (size_t i = 0; i < 16; ++i, kind = kind == 0 ? 1 : kind * 2) {
    const VoruzoParamViewSplit& split = object.GetViewSplits()[i];
    EXPECT_EQ(split.m_viewKind, kind);
    EXPECT_EQ(split.m_first + split.m_second + split.m_step, 3);
    EXPECT_EQ(object.GetViewIntegrations()[i].m_viewKind, kind);
    EXPECT_EQ(object.GetViewIntegrations()[i].m_thickness, 1);
  }
  EXPECT_EQ(object.GetMode3D().m_mode, 0);
  EXPECT_EQ(object.GetVisibility().m_flags,
            (std::map<int, bool>{{0, false}, {256, false}, {512, false}, {1024, false},
                                 {2048, false}, {4096, false}, {8192, false}}));
  EXPECT_DOUBLE_EQ(object.Get3DOpacity().m_levelMin, 0.0);
  EXPECT_DOUBLE_EQ(object.Get3DOpacity().m_levelMax, 1.0);
  EXPECT_DOUBLE_EQ(object.GetLevels().m_levelMax, 1.0);
  EXPECT_EQ(object.GetCutPlaneMode().m_mode, 1);
  EXPECT_FALSE(object.GetShowCropTool().m_visible);
  EXPECT_FALSE(object.Get3DTools().m_visible);
  EXPECT_EQ(object.GetWorkingMode().m_specialty, 1);
  EXPECT_EQ(object.GetInteractionMode().m_mode, 4);
  EXPECT_EQ(object.GetInteractionMode().m_objectKind, 8193);
}

TEST(GraphicalObjectTest, ViewSplitAndIntegrationUpdates) {
  VoruzoMedicalObject medical;
  TestGraphicalObject object(&medical);
  RecordingHandler handler;
  handler.ConnectTo(&object);
  VoruzoParamViewSplit split(4, 2, -1, 3);
  VoruzoMediator::GetInstance()->SendRequest(&handler, kNotifyViewSplit, &split);
  const VoruzoParamViewSplit* axial = FindSplit(object, 4);
  ASSERT_TRUE(axial);
  EXPECT_EQ(axial->m_first, 2);
  EXPECT_EQ(axial->m_second, 1);
  EXPECT_EQ(axial->m_step, 3);
  EXPECT_EQ(Kinds(object.GetViewIntegrations()).back(), std::make_pair(4, 1));

  // A new kind with first value 1 is appended, its integration left alone.
  const auto integrationsBefore = Kinds(object.GetViewIntegrations());
  VoruzoParamViewSplit fresh(32768, 1, 2, 1);
  object.SetViewSplit(&fresh, true);
  EXPECT_EQ(object.GetViewSplits().back().m_viewKind, 32768);
  EXPECT_EQ(Kinds(object.GetViewIntegrations()), integrationsBefore);

  // Integration: an existing kind is replaced and moved to the end; a new kind appended.
  VoruzoParamViewIntegration thick(8, 7);
  object.SetViewIntegration(&thick, true);
  EXPECT_EQ(Kinds(object.GetViewIntegrations()).back(), std::make_pair(8, 7));
  EXPECT_EQ(object.GetViewIntegrations().size(), 16u);
  VoruzoParamViewIntegration other(65536, 3);
  object.SetViewIntegration(&other, true);
  EXPECT_EQ(object.GetViewIntegrations().size(), 17u);

  // Other contexts store nothing and are still told.
  VoruzoParamViewIntegration ignored(16, 9);
  handler.calls.clear();
  object.SetViewIntegration(&ignored, false);
  object.SetViewSplit(&split, false);
  EXPECT_EQ(object.GetViewIntegrations().size(), 17u);
  EXPECT_EQ(handler.calls.size(), 2u);
}

TEST(GraphicalObjectTest, StoreRulesPerCode) {
  VoruzoGraphicalObject object;
  RecordingHandler handler;
  handler.ConnectTo(&object);
  // Stored whatever the flag.
  VoruzoParamImageAdjustment adjustment(0.1, 0.9);
  object.SetImageAdjustment(&adjustment, false);
  EXPECT_DOUBLE_EQ(object.GetImageAdjustment().m_contrast, 0.9);
  VoruzoParamLevels levels(0.2, 0.4);
  object.SetLevels(&levels, false);
  EXPECT_DOUBLE_EQ(object.GetLevels().m_levelMax, 0.4);
  // Stored only for the own context.
  VoruzoParamMode3D mode(5);
  object.SetMode3D(&mode, false);
  EXPECT_EQ(object.GetMode3D().m_mode, 0);
  object.SetMode3D(&mode, true);
  EXPECT_EQ(object.GetMode3D().m_mode, 5);
  VoruzoParamVisibility visibility(std::map<int, bool>{{256, true}});
  object.SetVisibility(&visibility, false);
  EXPECT_FALSE(object.GetVisibility().m_flags.at(256));
  object.SetVisibility(&visibility, true);
  EXPECT_TRUE(object.GetVisibility().m_flags.at(256));
  EXPECT_FALSE(object.GetVisibility().m_flags.at(512));
  EXPECT_EQ(object.GetVisibility().m_flags.size(), 7u);
  // Restore: the stored view goes back to 0, handlers get the parameter given.
  VoruzoParamView eight(8);
  object.MaximizeView(&eight, true);
  EXPECT_EQ(object.GetMaximizedView().m_view, 8);
  handler.calls.clear();
  object.RestoreView(&eight, true);
  EXPECT_EQ(object.GetMaximizedView().m_view, 0);
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0].operation, "OnViewRestore");
  EXPECT_EQ(handler.calls[0].parameter, &eight);
}

TEST(GraphicalObjectTest, SetParametersBracketsTheBurst) {
  VoruzoGraphicalObject object;
  RecordingHandler handler;
  handler.ConnectTo(&object);
  EXPECT_TRUE(object.SetParameters(VoruzoParameters(), false));
  ASSERT_EQ(handler.calls.size(), 2u);
  EXPECT_EQ(handler.calls[0].operation, "OnParametersBegin");
  EXPECT_EQ(handler.calls[1].operation, "OnParametersEnd");
  EXPECT_TRUE(handler.calls[0].ownContext && handler.calls[1].ownContext);

  // Opacity and levels travel in a set but are not applied.
  VoruzoParameters set;
  set.Set(VoruzoParameters::Opacity3D, VoruzoParam3DOpacity(0.3, 0.4, 0.5), true);
  set.Set(VoruzoParameters::Levels, VoruzoParamLevels(0.3, 0.4), true);
  handler.calls.clear();
  object.SetParameters(set, false);
  EXPECT_EQ(handler.calls.size(), 2u);
  EXPECT_DOUBLE_EQ(object.Get3DOpacity().m_opacityMax, 1.0);
  EXPECT_DOUBLE_EQ(object.GetLevels().m_levelMin, 0.0);

  // With reset first every current value is announced again.
  handler.calls.clear();
  object.SetParameters(VoruzoParameters(), true);
  EXPECT_GT(handler.calls.size(), 30u);
  EXPECT_EQ(handler.calls.front().operation, "OnParametersBegin");
  EXPECT_EQ(handler.calls.back().operation, "OnParametersEnd");
}

TEST(GraphicalObjectTest, GetThenApplyCopiesTheSharedState) {
  VoruzoGraphicalObject source, target;
  RecordingHandler hs, ht;
  hs.ConnectTo(&source);
  ht.ConnectTo(&target);
  VoruzoParamMode3D mode(7);
  source.SetMode3D(&mode, true);
  VoruzoParamImageAdjustment adjustment(0.25, 0.75);
  source.SetLut2D(&adjustment, true);
  VoruzoParam3DOpacity opacity(0.2, 0.3, 0.4);
  source.Set3DOpacity(&opacity, true);
  VoruzoParamViewSplit split(4, 3, 3, 2);
  source.SetViewSplit(&split, true);
  VoruzoParamVisibility visibility(std::map<int, bool>{{2048, true}});
  source.SetVisibility(&visibility, true);
  VoruzoParamCutPlaneMode cut(2);
  source.SetCutPlaneMode(&cut, true);
  VoruzoParamView view(16);
  source.MaximizeView(&view, true);
  source.SetWorkingMode(VoruzoParamWorkingMode(2));

  VoruzoParameters parameters;
  source.GetParameters(parameters);
  EXPECT_EQ(parameters.FindAll(VoruzoParameters::ViewSplit).size(), 16u);
  target.ApplyParameters(parameters);
  EXPECT_EQ(target.GetMode3D().m_mode, 7);
  EXPECT_DOUBLE_EQ(target.GetImageAdjustment().m_brightness, 0.25);
  EXPECT_TRUE(target.GetVisibility().m_flags.at(2048));
  EXPECT_EQ(target.GetCutPlaneMode().m_mode, 2);
  EXPECT_EQ(target.GetWorkingMode().m_specialty, 2);
  ASSERT_TRUE(FindSplit(target, 4));
  EXPECT_EQ(FindSplit(target, 4)->m_first, 3);
  // Not copied: 3D opacity, maximised view.
  EXPECT_DOUBLE_EQ(target.Get3DOpacity().m_opacityMax, 1.0);
  EXPECT_EQ(target.GetMaximizedView().m_view, 0);
}

using zdtest::CapturedLog;

class GraphicalObjectContextTest : public zdtest::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    m_log = new CapturedLog;
    m_previous = wxLog::SetActiveTarget(m_log);
    m_folder = zdtest::MakeTempDir();
    m_file = wxFileName(wxString::FromUTF8(m_folder + "/case.ctx"));
    VoruzoCore::SnapshotManager::GetInstance()->Clear(false);
  }
  void TearDown() override {
    wxLog::SetActiveTarget(m_previous);
    delete m_log;
    ClearMedicalObjects();
    VoruzoCore::SnapshotManager::GetInstance()->Clear(false);
    ConfigTest::TearDown();
  }
  bool Logged(const wxString& text) const {
    for (const wxString& line : m_log->lines)
      if (line == text) return true;
    return false;
  }
  CapturedLog* m_log = nullptr;
  wxLog* m_previous = nullptr;
  std::string m_folder;
  wxFileName m_file;
};

TEST_F(GraphicalObjectContextTest, LayoutPartIsWrittenAndReadBack) {
  VoruzoGraphicalObject page;
  page.m_layoutName = wxS("4 Views");
  page.SetLayoutDescription("<Layout kind=\"4Views\"><View id=\"1\"/></Layout>");
  page.SaveContextParts(m_file, false);
  EXPECT_TRUE(Logged(wxS("Add \"Implantology - 4 Views\" part into context file case.ctx")));
  const std::string written = zdtest::ReadFileBytes(m_folder + "/case.ctx");
  EXPECT_NE(written.find("<VisuLayout id=\"Implantology - 4 Views\">"), std::string::npos);
  // Another context did not write the shared parts.
  EXPECT_EQ(written.find("SnapShots"), std::string::npos);

  VoruzoGraphicalObject reader;
  reader.m_layoutName = wxS("4 Views");
  RecordingHandler handler;
  handler.ConnectTo(&reader);
  VoruzoParamContext context;
  context.SetFile(m_file);
  reader.SetContext(&context, false);
  EXPECT_NE(reader.GetLayoutDescription().find("<View id=\"1\"/>"), std::string::npos);
  EXPECT_TRUE(Logged(wxS("Load context \"Implantology - 4 Views\" from file case.ctx")));
  EXPECT_EQ(reader.GetContextFile().GetFullPath(), m_file.GetFullPath());
  ASSERT_FALSE(handler.calls.empty());
  EXPECT_EQ(handler.calls.back().operation, "OnContext");
  // The reset interaction mode was announced as another context's.
  bool sawMode = false;
  for (const auto& call : handler.calls)
    if (call.operation == "OnInteractionMode") sawMode = !call.ownContext;
  EXPECT_TRUE(sawMode);

  // An empty description leaves the stored layout part as it is.
  page.SetLayoutDescription("");
  page.SaveContextParts(m_file, false);
  VoruzoContext again;
  ASSERT_TRUE(again.Load(m_file, wxFileName()));
  wxString part;
  EXPECT_TRUE(again.GetPart(part, "VisuLayout", "Implantology", "4 Views"));
}

// The pages a context request reaches share one read of the analysis: each still gets its own
// layout part, and a file written meanwhile is read again.
TEST_F(GraphicalObjectContextTest, PagesOfOneRequestShareTheReadOfAnUnchangedFile) {
  VoruzoGraphicalObject views, implants;
  views.m_layoutName = wxS("4 Views");
  implants.m_layoutName = wxS("Implants");
  views.SetLayoutDescription("<Layout kind=\"4Views\"/>");
  implants.SetLayoutDescription("<Layout kind=\"Implant\"/>");
  views.SaveContextParts(m_file, false);
  implants.SaveContextParts(m_file, false);
  VoruzoParamContext context;
  context.SetFile(m_file);
  SharedContextReads shared;
  views.SetLayoutDescription("");
  implants.SetLayoutDescription("");
  views.SetContext(&context, false);
  implants.SetContext(&context, false);
  EXPECT_NE(views.GetLayoutDescription().find("4Views"), std::string::npos);
  EXPECT_NE(implants.GetLayoutDescription().find("Implant\""), std::string::npos);
  implants.SetLayoutDescription("<Layout kind=\"Changed\"/>");
  implants.SaveContextParts(m_file, false);
  implants.SetLayoutDescription("");
  implants.SetContext(&context, false);
  EXPECT_NE(implants.GetLayoutDescription().find("Changed"), std::string::npos);
}

TEST_F(GraphicalObjectContextTest, SavingTheLayoutReplacesTheOldParametersPart) {
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(m_file, wxFileName()));
    context.SetPart("<Parameters/>", "Parameters", "Implantology", "Implants");
    ASSERT_TRUE(context.Save());
  }
  VoruzoGraphicalObject page;
  page.m_layoutName = wxS("Implants");
  page.SetLayoutDescription("<Layout kind=\"Implant\"/>");
  page.SaveContextParts(m_file, false);
  const std::string written = zdtest::ReadFileBytes(m_folder + "/case.ctx");
  EXPECT_EQ(written.find("<Parameters"), std::string::npos);
  EXPECT_NE(written.find("<VisuLayout id=\"Implantology - Implants\">"), std::string::npos);
}

TEST_F(GraphicalObjectContextTest, ParametersOfAnOldContextAreApplied) {
  {
    // A context written without layout description: the parameters of the layout.
    VoruzoContext context;
    ASSERT_TRUE(context.Load(m_file, wxFileName()));
    VoruzoParameters parameters;
    parameters.Set(VoruzoParameters::ImageAdjustment, VoruzoParamImageAdjustment(0.3, 0.6), true);
    std::unique_ptr<wxXmlNode> node(parameters.WriteXml());
    ASSERT_TRUE(node);
    wxXmlDocument document;
    document.SetRoot(node.release());
    wxString text;
    wxStringOutputStream out(&text);
    document.Save(out);
    context.SetPart(text, "Parameters", "Implantology", "Implants");
    ASSERT_TRUE(context.Save());
  }
  VoruzoGraphicalObject page;
  page.m_layoutName = wxS("Implants");
  RecordingHandler handler;
  handler.ConnectTo(&page);
  page.LoadContextParts(m_file, true);
  EXPECT_DOUBLE_EQ(page.GetImageAdjustment().m_brightness, 0.3);
  EXPECT_DOUBLE_EQ(page.GetImageAdjustment().m_contrast, 0.6);
  EXPECT_EQ(handler.calls.front().operation, "OnParametersBegin");
  EXPECT_EQ(GetCurrentLengthUnit(), 0);
}

TEST_F(GraphicalObjectContextTest, OwnContextWritesVisualStateAndSnapshots) {
  const std::string volumeName = m_folder + "/head.vol";
  VoruzoMedicalObject3D* medical = GetOrCreateMedicalObject(volumeName);
  ASSERT_TRUE(medical);
  ASSERT_TRUE(medical->CreateVolume(4, 4, 2, 16, false));
  ASSERT_TRUE(medical->SetVisuContext("<VisuContext zoom=\"2\"/>"));

  VoruzoGraphicalObject page;
  VoruzoParamMedicalObject object(wxFileName(wxString::FromUTF8(volumeName)), volumeName);
  page.SetMedicalObject(&object, true);
  std::ofstream(m_folder + "/shot1.dcm") << "x";
  VoruzoCore::SnapshotManager::GetInstance()->Add(
      wxFileName(wxString::FromUTF8(m_folder + "/shot1.dcm")), wxFileName(), false);
  // No layout name: only the shared parts are written.
  page.SaveContextParts(m_file, true);
  const std::string written = zdtest::ReadFileBytes(m_folder + "/case.ctx");
  EXPECT_NE(written.find("<VisuContext zoom=\"2\"/>"), std::string::npos);
  EXPECT_NE(written.find("dcmfile=\"shot1.dcm\""), std::string::npos);
  EXPECT_EQ(written.find("VisuLayout"), std::string::npos);

  // Loading as the own context hands the text back to the volume and rebuilds the list from
  // the snapshot folder of the context (here: one level up from it).
  medical->SetVisuContext("");
  VoruzoCore::SnapshotManager::GetInstance()->Clear(false);
  page.LoadContextParts(m_file, true);
  std::string text;
  ASSERT_TRUE(medical->SaveVisuContext(text));
  EXPECT_NE(text.find("zoom=\"2\""), std::string::npos);
  EXPECT_EQ(VoruzoCore::SnapshotManager::GetInstance()->GetSnapshots().count(
                wxString::FromUTF8(m_folder + "/shot1.dcm")),
            1u);

  // Not 3D, no medical object: nothing to save.
  VoruzoGraphicalObject empty;
  wxString none = "x";
  EXPECT_FALSE(empty.SaveVisuVolume(none));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(empty.LoadVisuVolume("y"));
  EXPECT_FALSE(empty.ImportGraphicObjects(VoruzoParameters()));
}

// A program window on an analysis of `volume`, as a second program holds it: its own medical
// object (without voxels: one program holds one volume at a time, so the window's work is its
// layout), its page of "4 Views" and the analysis read as the page's context.
struct AnalysisWindow {
  AnalysisWindow(const std::string& volume, const std::string& key, const wxFileName& analysis) {
    page.m_layoutName = wxS("4 Views");
    const VoruzoParamMedicalObject object(wxFileName(wxString::FromUTF8(volume)), key);
    page.SetMedicalObject(&object, true);
    handler.ConnectTo(&page);
    VoruzoParamContext context;
    context.SetFile(analysis);
    page.SetContext(&context, true);
  }
  // Saves the page's layout of this zoom into `analysis`; where it went beside, in `beside`.
  bool Save(const wxFileName& analysis, const std::string& zoom, wxFileName& beside,
            wxString& why) {
    page.SetLayoutDescription("<Layout kind=\"4Views\" zoom=\"" + zoom + "\"/>");
    return RequestContext(&handler, analysis, &why, &beside);
  }
  std::unique_ptr<VoruzoMedicalObject3D> medical = std::make_unique<VoruzoMedicalObject3D>();
  TestGraphicalObject page{medical.get()};
  RecordingHandler handler;
};

bool HoldsZoom(const wxFileName& file, const std::string& zoom) {
  const std::string text = zdtest::ReadFileBytes(file.GetFullPath().utf8_string());
  return text.find("kind=\"4Views\" zoom=\"" + zoom + "\"") != std::string::npos;
}

// Another program's save of the page's layout part of this zoom.
void SaveElsewhere(const wxFileName& analysis, const std::string& zoom) {
  VoruzoContext other;
  ASSERT_TRUE(other.Load(analysis, wxFileName()));
  ASSERT_TRUE(other.SetPart("<Layout kind=\"4Views\" zoom=\"" + zoom + "\"/>", "VisuLayout",
                            "Implantology", "4 Views"));
  ASSERT_TRUE(other.Save());
}

// Two program windows (two workstations on one patient folder) opened the same analysis. The
// first one's save goes into it; the second one's, which would write its parts over the first
// one's work, goes into a new analysis beside it, said to the caller, and its later saves follow
// there, each checked as the first was. A save after one's own, and a new name given to the
// analysis meanwhile, change nothing.
TEST_F(GraphicalObjectContextTest, TwoWindowsSavingOneAnalysisKeepBothWorks) {
  const std::string volume = m_folder + "/head.vol";
  wxFileName analysis;
  ASSERT_TRUE(ContextIO::CreateContext(analysis, wxFileName(wxString::FromUTF8(volume)), 1,
                                       "Plan", "upper jaw"));
  AnalysisWindow first(volume, volume, analysis), second(volume, volume + "#2", analysis);
  const auto save = [&](AnalysisWindow& w, const std::string& zoom, wxFileName& beside) {
    wxString why;
    EXPECT_TRUE(w.Save(analysis, zoom, beside, why)) << why;
  };
  wxFileName beside;
  save(first, "2", beside);
  EXPECT_FALSE(beside.IsOk());
  EXPECT_TRUE(HoldsZoom(analysis, "2"));
  // A new name given meanwhile (the start dialog) is no change of the parts.
  ASSERT_TRUE(ContextIO::UpdateContext(analysis, "Plan A", "upper jaw", wxFileName()));
  save(first, "3", beside);
  EXPECT_FALSE(beside.IsOk());
  EXPECT_TRUE(HoldsZoom(analysis, "3"));

  save(second, "7", beside);
  ASSERT_TRUE(beside.IsOk()) << "the second window wrote over the first one's work";
  EXPECT_NE(beside.GetFullPath(), analysis.GetFullPath());
  EXPECT_TRUE(HoldsZoom(analysis, "3")) << "the first window's work is lost";
  EXPECT_TRUE(HoldsZoom(beside, "7"));
  wxString name, comment;
  wxDateTime when;
  ASSERT_TRUE(ContextIO::ReadContextInfo(beside, name, comment, when));
  EXPECT_EQ(name, "Plan A (copy 2)");
  EXPECT_EQ(comment, "upper jaw");
  const wxFileName created = beside;
  save(second, "8", beside);
  EXPECT_FALSE(beside.IsOk());
  EXPECT_TRUE(HoldsZoom(created, "8"));
  EXPECT_TRUE(HoldsZoom(analysis, "3"));
  // The first window never read the second one's analysis: its saves stay in its own.
  save(first, "4", beside);
  EXPECT_FALSE(beside.IsOk());
  EXPECT_TRUE(HoldsZoom(analysis, "4"));
  EXPECT_TRUE(HoldsZoom(created, "8"));
  // A program that opened the copy saved it meanwhile: the next save of the second window goes
  // into a copy of its own too, not over that program's work.
  SaveElsewhere(created, "5");
  save(second, "9", beside);
  ASSERT_TRUE(beside.IsOk()) << "the save into the copy wrote over another program's work";
  EXPECT_NE(beside.GetFullPath(), created.GetFullPath());
  EXPECT_NE(beside.GetFullPath(), analysis.GetFullPath());
  EXPECT_TRUE(HoldsZoom(created, "5"));
  EXPECT_TRUE(HoldsZoom(beside, "9"));
  EXPECT_TRUE(HoldsZoom(analysis, "4"));
}

// A window's save of what the analysis holds already (a close after a session without a change)
// leaves its file as it was, bytes and time: it was written again with only a new date, and any
// other program holding it found it changed. What the window knows of the file stays right: a
// change another program makes after such a save still sends the window's next save beside it.
TEST_F(GraphicalObjectContextTest, ASaveThatChangesNothingLeavesTheAnalysisAsItWas) {
  const std::string volume = m_folder + "/head.vol";
  wxFileName analysis;
  ASSERT_TRUE(ContextIO::CreateContext(analysis, wxFileName(wxString::FromUTF8(volume)), 1,
                                       "Plan", "upper jaw"));
  const std::string path = analysis.GetFullPath().utf8_string();
  AnalysisWindow first(volume, volume, analysis);
  wxFileName beside;
  wxString why;
  ASSERT_TRUE(first.Save(analysis, "2", beside, why)) << why;
  const std::string written = zdtest::ReadFileBytes(path);
  ASSERT_NE(written.find("zoom=\"2\""), std::string::npos);
  const auto untouched = [&](const char* step) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000) << step;
    EXPECT_EQ(zdtest::ReadFileBytes(path), written) << step;
  };
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  ASSERT_TRUE(first.Save(analysis, "2", beside, why)) << why;
  EXPECT_FALSE(beside.IsOk());
  untouched("saved again by the window that wrote it");
  AnalysisWindow second(volume, volume + "#2", analysis);
  ASSERT_TRUE(second.Save(analysis, "2", beside, why)) << why;
  EXPECT_FALSE(beside.IsOk());
  untouched("saved by another window that read it");

  SaveElsewhere(analysis, "5");
  ASSERT_TRUE(first.Save(analysis, "2", beside, why)) << why;
  ASSERT_TRUE(beside.IsOk()) << "the window's save went over another program's work";
  EXPECT_TRUE(HoldsZoom(analysis, "5"));
  EXPECT_TRUE(HoldsZoom(beside, "2"));
}

// A new analysis "Plan" of the volume, commented "upper jaw".
wxFileName NewPlan(const std::string& volume) {
  wxFileName analysis;
  EXPECT_TRUE(ContextIO::CreateContext(analysis, wxFileName(wxString::FromUTF8(volume)), 1,
                                       "Plan", "upper jaw"));
  return analysis;
}

// What one of the programs SaveAtOnce starts told of its save.
struct SavedAtOnce {
  int program = -1;
  bool saved = false;
  std::string copy;  // the analysis it went into beside, empty when into the analysis itself
  std::string why;
};

// What a program SaveAtOnce starts does at the go in place of its save: true when done, the
// analysis it went into beside in `beside`, why not in `why`.
using ActAtOnce =
    std::function<bool(int program, AnalysisWindow& window, wxFileName& beside, wxString& why)>;

// `programs` programs (forked processes) open the analysis of `volume`; once all have, `meanwhile`
// runs; then all of them save at one moment, program i its layout of zoom 10 + i (or does what
// `act` does, where given).
void SaveAtOnce(const std::string& volume, const wxFileName& analysis, int programs,
                const std::function<void()>& meanwhile, std::vector<SavedAtOnce>& told,
                const ActAtOnce& act = nullptr) {
  told.clear();
  int ready[2], go[2], results[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(results), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < programs; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(results[0]);
      AnalysisWindow window(volume, volume, analysis);
      char byte = 'r';
      bool sent = ::write(ready[1], &byte, 1) == 1;
      // All start at once: when the test closes its end of the pipe.
      sent = sent && ::read(go[0], &byte, 1) == 0;
      wxFileName beside;
      wxString why;
      const bool saved =
          sent && (act ? act(i, window, beside, why)
                       : window.Save(analysis, std::to_string(10 + i), beside, why));
      const std::string line = std::to_string(i) + " " + (saved ? "saved " : "failed ") +
                               (beside.IsOk() ? beside.GetFullPath().utf8_string() : "-") + " " +
                               why.utf8_string() + "\n";
      // One write of a line shorter than a pipe's atomic size: the lines do not mix.
      const bool sentLine = ::write(results[1], line.data(), line.size()) ==
                            static_cast<ssize_t>(line.size());
      ::_exit(sentLine ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(ready[1]);
  ::close(go[0]);
  ::close(results[1]);
  for (int i = 0; i < programs; ++i) {
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "a program did not open the analysis";
  }
  if (meanwhile) meanwhile();
  ::close(go[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t n; (n = ::read(results[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, n);
  ::close(results[0]);
  ::close(ready[0]);
  for (const pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream stream(lines);
  for (std::string line; std::getline(stream, line);) {
    std::istringstream fields(line);
    SavedAtOnce one;
    std::string result;
    fields >> one.program >> result >> one.copy;
    std::getline(fields, one.why);
    one.saved = result == "saved";
    if (one.copy == "-") one.copy.clear();
    told.push_back(one);
  }
  EXPECT_EQ(told.size(), static_cast<size_t>(programs)) << lines;
}

// Three programs opened one analysis; a fourth saves it, and then the three save at the same
// moment. Each one's work goes into a copy of its own: none is written over another's.
TEST_F(GraphicalObjectContextTest, ThreeProgramsSavingBesideAtOnceEachKeepTheirOwnCopy) {
  const std::string volume = m_folder + "/head.vol";
  wxFileName analysis;
  ASSERT_TRUE(ContextIO::CreateContext(analysis, wxFileName(wxString::FromUTF8(volume)), 1,
                                       "Plan", "upper jaw"));
  const int programs = 3;
  std::vector<SavedAtOnce> told;
  SaveAtOnce(volume, analysis, programs, [&] { SaveElsewhere(analysis, "1"); }, told);
  std::set<std::string> copies;
  for (const SavedAtOnce& one : told) {
    SCOPED_TRACE(one.program);
    EXPECT_TRUE(one.saved) << one.why;
    ASSERT_FALSE(one.copy.empty()) << "written over the fourth program's work";
    EXPECT_TRUE(HoldsZoom(wxFileName(wxString::FromUTF8(one.copy)), std::to_string(10 + one.program)))
        << "another program's save went over this one's";
    copies.insert(one.copy);
  }
  EXPECT_EQ(copies.size(), static_cast<size_t>(programs));
  EXPECT_TRUE(HoldsZoom(analysis, "1")) << "the fourth program's work is lost";
}

// Two programs opened one analysis and save it at one moment, again and again: the one whose
// save comes second sees the other's work in the analysis and goes beside it, as it would a
// moment later; a check and a write taken apart let both find the file unchanged, and the later
// write replaced the earlier. And a save while another program keeps the analyses' lock past
// the wait goes beside, whatever the file holds: that program may be writing it.
TEST_F(GraphicalObjectContextTest, TwoProgramsSavingOneAnalysisAtOnceKeepBothWorks) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string folder = zdtest::MakeTempDir();
    const std::string volume = folder + "/head.vol";
    const wxFileName analysis = NewPlan(volume);
    ASSERT_TRUE(analysis.FileExists());
    std::vector<SavedAtOnce> told;
    SaveAtOnce(volume, analysis, 2, nullptr, told);
    ASSERT_EQ(told.size(), 2u);
    int intoTheAnalysis = 0;
    for (const SavedAtOnce& one : told) {
      EXPECT_TRUE(one.saved) << one.why;
      const std::string zoom = std::to_string(10 + one.program);
      if (one.copy.empty()) {
        ++intoTheAnalysis;
        EXPECT_TRUE(HoldsZoom(analysis, zoom)) << "program " << one.program << "'s work is lost";
      } else {
        EXPECT_TRUE(HoldsZoom(wxFileName(wxString::FromUTF8(one.copy)), zoom));
      }
    }
    EXPECT_EQ(intoTheAnalysis, 1) << (intoTheAnalysis == 2 ? "one work written over the other"
                                                           : "both went beside");
  }

  wxFileName analysis;
  const std::string volume = m_folder + "/head.vol";
  ASSERT_TRUE(ContextIO::CreateContext(analysis, wxFileName(wxString::FromUTF8(volume)), 1,
                                       "Plan", "upper jaw"));
  AnalysisWindow window(volume, volume, analysis);
  bool beside = false;
  EXPECT_EQ(AnalysisSaveTarget(window.page.GetMedicalObjectParam(), analysis, beside, false)
                .GetFullPath(),
            analysis.GetFullPath());
  EXPECT_FALSE(beside);
  const wxFileName copy =
      AnalysisSaveTarget(window.page.GetMedicalObjectParam(), analysis, beside, true);
  EXPECT_TRUE(beside);
  EXPECT_TRUE(copy.FileExists());
  EXPECT_NE(copy.GetFullPath(), analysis.GetFullPath());
}

// One program saves the analysis while another, at the same moment, writes it otherwise: a new
// name given (the start dialog), the first opening of it with its DICOM volume, which gives it
// the series' reference, or a new analysis made under its number (the start dialog's list read
// before the analysis was made). Each reads the file and writes it back: taken apart from the
// save, the one written later lost what the other wrote (the save's parts, or the new name), and
// the new analysis took the old one over.
TEST_F(GraphicalObjectContextTest, AnalysisWritesBesideASaveAtOnceKeepTheSave) {
  struct Row {
    const char* what;
    // Whether the analysis' volume is a DICOM series of the folder (else the missing head.vol),
    // whose reference an opening of the analysis with it gives the analysis. Its reading takes a
    // while, as a scanner's series does: the analysis is read before it and written after it.
    bool series;
    // What the second program does at the go, with the volume; an analysis it made goes into
    // `made`.
    std::function<bool(const wxFileName& analysis, const wxFileName& volume, wxFileName& made,
                       wxString& why)>
        act;
    // The name the analysis holds afterwards.
    const char* name;
  };
  const Row rows[] = {
      {"a new name", false,
       [](const wxFileName& analysis, const wxFileName& volume, wxFileName&, wxString& why) {
         return ContextIO::UpdateContext(analysis, "Renamed", "", volume, &why);
       },
       "Renamed"},
      {"the first opening with its volume", true,
       [](const wxFileName& analysis, const wxFileName& volume, wxFileName&, wxString&) {
         return ContextIO::setDefaultContext(volume, analysis);
       },
       "Plan"},
      {"a new analysis of its number", false,
       [](const wxFileName&, const wxFileName& volume, wxFileName& made, wxString& why) {
         return ContextIO::CreateContext(made, volume, 1, "Made", "", &why);
       },
       "Plan"},
  };
  const auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row stops at its first run that fails.
    const int before = failures();
    for (int run = 0; run < 20 && failures() == before; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      const std::string folder = zdtest::MakeTempDir();
      const std::string volume = folder + "/head.vol";
      const wxFileName volumeFile(wxString::FromUTF8(volume));
      wxFileName analysis;
      ASSERT_TRUE(ContextIO::CreateContext(analysis, volumeFile, 1, "Plan", "upper jaw"));
      wxFileName actVolume = volumeFile;
      if (row.series) {
        const std::vector<std::string> slices = medtest::WriteSmallSeries(folder, 40, nullptr);
        ASSERT_FALSE(slices.empty());
        actVolume = wxFileName(wxString::FromUTF8(slices.front()));
      }
      std::vector<SavedAtOnce> told;
      SaveAtOnce(volume, analysis, 2, nullptr, told,
                 [&](int program, AnalysisWindow& window, wxFileName& beside, wxString& why) {
                   return program == 0 ? window.Save(analysis, "10", beside, why)
                                       : row.act(analysis, actVolume, beside, why);
                 });
      ASSERT_EQ(told.size(), 2u);
      for (const SavedAtOnce& one : told) {
        EXPECT_TRUE(one.saved) << one.why;
        if (one.program == 0) {
          EXPECT_TRUE(one.copy.empty()) << "the save went beside";
        }
        if (one.program == 1 && !one.copy.empty()) {
          EXPECT_NE(one.copy, analysis.GetFullPath().utf8_string()) << "an analysis taken over";
          wxString name, comment;
          wxDateTime when;
          EXPECT_TRUE(ContextIO::ReadContextInfo(wxFileName(wxString::FromUTF8(one.copy)), name,
                                                 comment, when));
          EXPECT_EQ(name.utf8_string(), "Made");
        }
      }
      EXPECT_TRUE(HoldsZoom(analysis, "10")) << "the save is lost";
      if (row.series) {
        const std::string reference = GetReferenceFromDicom(actVolume).utf8_string();
        EXPECT_NE(zdtest::ReadFileBytes(analysis.GetFullPath().utf8_string())
                      .find("<Reference>" + reference + "</Reference>"),
                  std::string::npos)
            << "the reference is not kept";
      }
      wxString name, comment;
      wxDateTime when;
      ASSERT_TRUE(ContextIO::ReadContextInfo(analysis, name, comment, when));
      EXPECT_EQ(name.utf8_string(), row.name);
    }
  }
}

// The window's implants page, a second page on the window's medical object, which read the
// analysis as the window's first page did; it saves its layout of this tilt.
struct ImplantsPage {
  ImplantsPage(AnalysisWindow& window, const wxFileName& analysis, const std::string& tilt)
      : page(window.medical.get()) {
    page.m_layoutName = wxS("Implants");
    const VoruzoParamMedicalObject object = window.page.GetMedicalObjectParam();
    page.SetMedicalObject(&object, false);
    handler.ConnectTo(&page);
    VoruzoParamContext context;
    context.SetFile(analysis);
    page.SetContext(&context, false);
    page.SetLayoutDescription("<Layout kind=\"Implant\" tilt=\"" + tilt + "\"/>");
  }
  // Runs `between` once, after the first page of the window's next save wrote.
  void BetweenThePages(AnalysisWindow& window, const std::function<void()>& between) {
    auto first = std::make_shared<bool>(true);
    const auto after = [first, between](const std::string& operation) {
      if (operation == "OnContextSave" && *first) {
        *first = false;
        between();
      }
    };
    window.handler.onCall = after;
    handler.onCall = after;
  }
  TestGraphicalObject page;
  RecordingHandler handler;
};

bool HoldsTilt(const wxFileName& file, const std::string& tilt) {
  const std::string text = zdtest::ReadFileBytes(file.GetFullPath().utf8_string());
  return text.find("kind=\"Implant\" tilt=\"" + tilt + "\"") != std::string::npos;
}

// A program that takes no turn with the analyses' lock (an older version) removes the analysis
// between two pages of a save: the save writes it whole again, the pages written before with the
// rest, name and comment kept. The next page made it afresh, of its own part alone, and the save
// said it was saved.
TEST_F(GraphicalObjectContextTest, AnAnalysisRemovedBetweenThePagesOfASaveIsWrittenWhole) {
  const std::string volume = m_folder + "/head.vol";
  const wxFileName analysis = NewPlan(volume);
  ASSERT_TRUE(analysis.FileExists());
  AnalysisWindow window(volume, volume, analysis);
  ImplantsPage implants(window, analysis, "7");
  implants.BetweenThePages(window, [&] {
    EXPECT_EQ(::unlink(analysis.GetFullPath().utf8_string().c_str()), 0);
  });
  wxFileName beside;
  wxString why;
  EXPECT_TRUE(window.Save(analysis, "3", beside, why)) << why;
  EXPECT_FALSE(beside.IsOk());
  EXPECT_TRUE(HoldsZoom(analysis, "3")) << "the views page's work is lost";
  EXPECT_TRUE(HoldsTilt(analysis, "7")) << "the implants page's work is lost";
  wxString name, comment;
  wxDateTime when;
  ASSERT_TRUE(ContextIO::ReadContextInfo(analysis, name, comment, when));
  EXPECT_EQ(name, "Plan");
  EXPECT_EQ(comment, "upper jaw");
}

// One program saves an analysis of two pages while another removes it: asked between the two
// pages' writes, the removal waits for the save's end, and the analysis is gone then. It went
// between them, and the second page made the analysis again of its part alone, which the save
// said was saved. (The removal is asked after the first page wrote in every run, and the save
// goes on once the removal waits for its turn or is done.)
TEST_F(GraphicalObjectContextTest, ARemovalAskedWhileAnAnalysisIsSavedWaitsForTheSave) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string folder = zdtest::MakeTempDir();
    const std::string volume = folder + "/head.vol";
    const wxFileName analysis = NewPlan(volume);
    ASSERT_TRUE(analysis.FileExists());
    int asked[2];
    ASSERT_EQ(::pipe(asked), 0);
    std::vector<SavedAtOnce> told;
    SaveAtOnce(volume, analysis, 2, nullptr, told,
               [&](int program, AnalysisWindow& window, wxFileName& beside, wxString& why) {
                 if (program == 1) {
                   pollfd asking{asked[0], POLLIN, 0};
                   char byte = 0;
                   return ::poll(&asking, 1, 60000) == 1 && ::read(asked[0], &byte, 1) == 1 &&
                          ContextIO::DeleteContext(analysis, &why);
                 }
                 ImplantsPage implants(window, analysis, "7");
                 implants.BetweenThePages(window, [&] {
                   zdtest::FolderWatch watch(folder, IN_OPEN | IN_DELETE);
                   const char byte = 'd';
                   if (!watch.Ok() || ::write(asked[1], &byte, 1) != 1) return;
                   watch.WaitFor([&](const zdtest::FolderWatch::Event& event) {
                     return event.name == kAnalysesLockName ||
                            ((event.mask & IN_DELETE) != 0 &&
                             event.name == analysis.GetFullName().utf8_string());
                   });
                 });
                 return window.Save(analysis, "10", beside, why);
               });
    ::close(asked[0]);
    ::close(asked[1]);
    ASSERT_EQ(told.size(), 2u);
    for (const SavedAtOnce& one : told) {
      EXPECT_TRUE(one.saved) << one.program << ": " << one.why;
      EXPECT_TRUE(one.copy.empty()) << one.program << " went beside";
    }
    EXPECT_FALSE(analysis.FileExists())
        << "the removal went between the pages"
        << (HoldsTilt(analysis, "7") && !HoldsZoom(analysis, "10") ? ", and the save left the "
                                                                     "implants page's part alone"
                                                                   : "");
  }
}

TEST_F(GraphicalObjectContextTest, UnsetFileWritesNothingAndStillNotifies) {
  VoruzoGraphicalObject page;
  page.m_layoutName = wxS("4 Views");
  RecordingHandler handler;
  handler.ConnectTo(&page);
  VoruzoParamContext context;  // no file
  page.SaveContext(&context, true);
  page.SetContext(&context, true);
  ASSERT_EQ(handler.calls.size(), 2u);
  EXPECT_EQ(handler.calls[0].operation, "OnContextSave");
  EXPECT_EQ(handler.calls[1].operation, "OnContext");
  EXPECT_TRUE(m_log->lines.empty());
  // A context file that does not exist is not created by reading it.
  page.LoadContextParts(m_file, true);
  EXPECT_FALSE(m_file.FileExists());
}

// The writes of one save request that fail are gathered for the one who asked, each reason once;
// the file keeps what it held, and an unset file is no failure.
TEST_F(GraphicalObjectContextTest, WritesThatFailAreGatheredForTheAskerEachReasonOnce) {
  const std::string foreign = "<?xml version=\"1.0\"?>\n<Other a=\"1\"/>\n";
  zdtest::WriteFileBytes(m_folder + "/case.ctx", foreign);
  const wxFileName nowhere(wxString::FromUTF8(m_folder + "/gone/case.ctx"));
  VoruzoGraphicalObject views, implants;
  views.m_layoutName = wxS("4 Views");
  implants.m_layoutName = wxS("Implants");
  views.SetLayoutDescription("<Layout kind=\"4Views\"/>");
  implants.SetLayoutDescription("<Layout kind=\"Implant\"/>");
  {
    ContextSaveFailures failures;
    EXPECT_TRUE(views.SaveContextParts(wxFileName(), false));
    EXPECT_FALSE(failures.Any());
    EXPECT_FALSE(views.SaveContextParts(m_file, false));
    EXPECT_FALSE(implants.SaveContextParts(m_file, true));
    EXPECT_TRUE(failures.Any());
    const wxString first = failures.Reasons();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.Find('\n'), wxNOT_FOUND) << first;  // the same reason once
    {
      // A scope inside gathers its own.
      ContextSaveFailures inner;
      EXPECT_FALSE(views.SaveContextParts(nowhere, false));
      EXPECT_TRUE(inner.Any());
    }
    EXPECT_EQ(failures.Reasons(), first);
    EXPECT_FALSE(implants.SaveContextParts(nowhere, false));
    EXPECT_NE(failures.Reasons().Find('\n'), wxNOT_FOUND) << failures.Reasons();
  }
  EXPECT_EQ(zdtest::ReadFileBytes(m_folder + "/case.ctx"), foreign);
  // Without a scope the failure is still returned, and nobody else hears of it.
  EXPECT_FALSE(views.SaveContextParts(m_file, false));
}

}  // namespace
