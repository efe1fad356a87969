// A series whose analysis file beside it is hostile (an unknown node before 200,000 nested
// elements, 1.4 MB: the program crashed opening the series and left the file overwritten by a
// cut 474 MB one): the start dialog names the file and goes on, the series opens in the window,
// and the file keeps its bytes through the session.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/views/ViewKinds.h"

namespace {

using Voruzo::PatientDialog;

class HostileAnalysisWindow : public guitest::DemoHeadWindow {
 protected:
  // The demo series linked into a folder of its own (so that no other test meets the hostile
  // file), with a hostile default analysis beside it; false when the demo head is missing.
  bool MakeHostileSeries() {
    const std::string demo = guitest::DemoHeadSeries();
    if (demo.empty()) return false;
    namespace fs = std::filesystem;
    m_folder = zdtest::MakeTempDir() + "/hostile-analysis";
    fs::create_directories(m_folder);
    std::vector<std::string> slices;
    for (const auto& entry : fs::directory_iterator(demo))
      if (entry.path().extension() == ".dcm") {
        const fs::path link = fs::path(m_folder) / entry.path().filename();
        fs::create_symlink(fs::canonical(entry.path()), link);
        slices.push_back(link.string());
      }
    EXPECT_FALSE(slices.empty());
    if (slices.empty()) return false;
    std::sort(slices.begin(), slices.end());
    // The volume's default analysis, named by the series as the start dialog names it.
    m_analysis = MakeContextFileName(wxFileName(wxString::FromUTF8(slices.front())));
    m_path = m_analysis.GetFullPath().utf8_string();
    m_hostile = "<?xml version=\"1.0\"?><VoruzoContext Version=\"5.0.0.0\"><1 x=\">";
    for (int i = 0; i < 200000; ++i) m_hostile += "<a>";
    for (int i = 0; i < 200000; ++i) m_hostile += "</a>";
    m_hostile += "</VoruzoContext>";
    zdtest::WriteFileBytes(m_path, m_hostile);
    return true;
  }

  // OK pressed until the dialog leaves the state `from`.
  void Press(int from) {
    PatientDialog* dialog = m_dialog.get();
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    for (int attempt = 0; attempt < 3 && dialog->GetState() == from; ++attempt) {
      guitest::Click(ok);
      guitest::WaitUntil([dialog, from] { return dialog->GetState() != from; }, 20);
    }
  }

  // The series loaded into the views, and the file as it was once the session ends its pages
  // (the analysis shown is written back then).
  void ExpectOpenedAndUntouched(const char* shot) {
    PatientDialog* dialog = m_dialog.get();
    ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180))
        << "state " << dialog->GetState() << ": " << GuiTestAccess::WarningText(*dialog);
    EXPECT_TRUE(WaitLit(kViewKindAxial, 0.05, 60)) << "the axial view stays dark";
    EXPECT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the 3D view stays dark";
    Shot(shot);
    m_frame->ResetViewer();
    guitest::Pump();
    EXPECT_TRUE(zdtest::ReadFileBytes(m_path) == m_hostile) << "the analysis file was rewritten";
  }

  std::string m_folder, m_path, m_hostile;
  wxFileName m_analysis;
};

TEST_F(HostileAnalysisWindow, TheSeriesOpensTheFileIsNamedAndKeepsItsBytes) {
  if (!MakeHostileSeries()) GTEST_SKIP() << "the demo head CT is not installed";
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(m_folder));
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(guitest::WaitUntil([ok] { return ok->IsEnabled(); }, 10));
  // OK on the series: the dialog says which analysis file cannot be read.
  Press(PatientDialog::FileChoice);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(m_analysis.GetFullPath()), wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  guitest::SaveScreenshot(dialog, "hostile-analysis-warning");
  // OK on the warning: the analyses, without the unreadable one; OK again opens the series.
  Press(PatientDialog::Warning);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Analyses);
  EXPECT_EQ(dialog->GetUnreadableAnalyses().size(), 1u);
  Press(PatientDialog::Analyses);
  ExpectOpenedAndUntouched("hostile-analysis-opened");
}

// The program started with the series on its command line opens the dialog at the volume: the
// same warning comes first, and its OK loads the series.
TEST_F(HostileAnalysisWindow, AVolumeGivenAtTheStartIsWarnedOfThenLoaded) {
  if (!MakeHostileSeries()) GTEST_SKIP() << "the demo head CT is not installed";
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName::DirName(wxString::FromUTF8(m_folder)), wxFileName());
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(m_analysis.GetFullPath()), wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  guitest::SaveScreenshot(dialog, "hostile-analysis-start-warning");
  Press(PatientDialog::Warning);
  ExpectOpenedAndUntouched("hostile-analysis-start-opened");
}

// With the reformat step offered for the series' device, OK on the series names the file first;
// OK on the warning loads the series, whose reformat step then comes as usual.
TEST_F(HostileAnalysisWindow, WithTheReformatStepOfferedTheWarningComesBeforeTheLoading) {
  if (!MakeHostileSeries()) GTEST_SKIP() << "the demo head CT is not installed";
  const auto offerReformat = [](bool on) {
    ZenaraDental::VoruzoParamMPR reformat;
    reformat.Load(wxString());
    for (auto& device : reformat.m_activation) device.second = on;
    reformat.Save(wxString());
  };
  offerReformat(true);
  struct Off {
    std::function<void(bool)> set;
    ~Off() { set(false); }
  } off{offerReformat};
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(m_folder));
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  ASSERT_TRUE(guitest::WaitUntil([ok] { return ok->IsEnabled(); }, 10));
  Press(PatientDialog::FileChoice);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << GuiTestAccess::WarningText(*dialog);
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(m_analysis.GetFullPath()), wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  Press(PatientDialog::Warning);
  ASSERT_TRUE(guitest::WaitUntil([dialog] {
    return dialog->GetState() == PatientDialog::Reformat || dialog->GetResult() == wxID_OK;
  }, 180)) << "state " << dialog->GetState();
  ASSERT_EQ(dialog->GetState(), PatientDialog::Reformat);
  wxWindow* skip = nullptr;
  for (wxWindow* child : dialog->GetChildren())
    if (child->GetLabel() == "Skip") skip = child;
  ASSERT_NE(skip, nullptr);
  guitest::Sleep(0.3);
  guitest::Click(skip);
  ExpectOpenedAndUntouched("hostile-analysis-reformat-opened");
}

}  // namespace
