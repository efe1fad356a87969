// A series whose analysis file beside it is hostile (an unknown node before 200,000 nested
// elements, 1.4 MB: the program crashed opening the series and left the file overwritten by a
// cut 474 MB one): the start dialog names the file and goes on, the series opens in the window,
// and the file keeps its bytes through the session.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/medical/context/ContextIO.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/views/ViewKinds.h"

namespace {

using Voruzo::PatientDialog;

class HostileAnalysisWindow : public guitest::DemoHeadWindow {};

TEST_F(HostileAnalysisWindow, TheSeriesOpensTheFileIsNamedAndKeepsItsBytes) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not installed";
  // The series in a folder of its own, so that no other test meets the hostile file.
  namespace fs = std::filesystem;
  const std::string folder = zdtest::MakeTempDir() + "/hostile-analysis";
  fs::create_directories(folder);
  std::vector<std::string> slices;
  for (const auto& entry : fs::directory_iterator(demo))
    if (entry.path().extension() == ".dcm") {
      const fs::path link = fs::path(folder) / entry.path().filename();
      fs::create_symlink(fs::canonical(entry.path()), link);
      slices.push_back(link.string());
    }
  ASSERT_FALSE(slices.empty());
  std::sort(slices.begin(), slices.end());
  // The volume's default analysis, named by the series as the start dialog names it.
  const wxFileName analysis = MakeContextFileName(wxFileName(wxString::FromUTF8(slices.front())));
  const std::string path = analysis.GetFullPath().utf8_string();
  std::string hostile = "<?xml version=\"1.0\"?><VoruzoContext Version=\"5.0.0.0\"><1 x=\">";
  for (int i = 0; i < 200000; ++i) hostile += "<a>";
  for (int i = 0; i < 200000; ++i) hostile += "</a>";
  hostile += "</VoruzoContext>";
  zdtest::WriteFileBytes(path, hostile);

  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(folder));
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(guitest::WaitUntil([ok] { return ok->IsEnabled(); }, 10));
  const auto press = [dialog, ok](int from) {
    for (int attempt = 0; attempt < 3 && dialog->GetState() == from; ++attempt) {
      guitest::Click(ok);
      guitest::WaitUntil([dialog, from] { return dialog->GetState() != from; }, 20);
    }
  };
  // OK on the series: the dialog says which analysis file cannot be read.
  press(PatientDialog::FileChoice);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << dialog->GetWarningText();
  EXPECT_NE(dialog->GetWarningText().Find(analysis.GetFullPath()), wxNOT_FOUND)
      << dialog->GetWarningText();
  guitest::SaveScreenshot(dialog, "hostile-analysis-warning");
  // OK on the warning: the analyses, without the unreadable one; OK again opens the series.
  press(PatientDialog::Warning);
  ASSERT_EQ(dialog->GetState(), PatientDialog::Analyses);
  EXPECT_EQ(dialog->GetUnreadableAnalyses().size(), 1u);
  press(PatientDialog::Analyses);
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180))
      << "state " << dialog->GetState() << ": " << dialog->GetWarningText();
  EXPECT_TRUE(WaitLit(kViewKindAxial, 0.05, 60)) << "the axial view stays dark";
  Shot("hostile-analysis-opened");

  // The session ends its pages (the analysis shown is written back then): the file is as it was.
  m_frame->ResetViewer();
  guitest::Pump();
  EXPECT_TRUE(zdtest::ReadFileBytes(path) == hostile) << "the analysis file was rewritten";
}

}  // namespace
