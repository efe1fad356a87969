// The start dialog's analyses list over context files in a temporary folder: the default
// analysis made for a volume without any, numbering of new analyses, editing, and removing rows
// with what the selection and the buttons do then.
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "DicomTestFrames.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/messages/MessageBoxHook.h"
#include "gui/shell/ContextItem.h"
#include "gui/shell/PatientDialog.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/SkinnedControl.h"

namespace {

using Voruzo::ContextItem;
using Voruzo::PatientDialog;

// The text of the last message box shown while it lives, each answered OK.
struct BoxesShown {
  BoxesShown()
      : previous(ZenaraDental::SetMessageBoxHook([this](const wxString& shown, const wxString&, long) {
          text = shown;
          return wxOK;
        })) {}
  ~BoxesShown() { ZenaraDental::SetMessageBoxHook(previous); }
  BoxesShown(const BoxesShown&) = delete;
  BoxesShown& operator=(const BoxesShown&) = delete;
  wxString text;
  ZenaraDental::MessageBoxHook previous;
};

class AnalysesList : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    folder = zdtest::MakeTempDir();
    volume = wxFileName(wxString::FromUTF8(folder), "head.vol");
    std::ofstream(std::string(volume.GetFullPath().utf8_str())) << "voxels";
    dialog = new PatientDialog(nullptr);
    dialog->Show();
  }
  void TearDown() override {
    if (dialog) dialog->Destroy();
    guitest::Pump();
  }
  std::vector<ContextItem*> Rows() const {
    std::vector<ContextItem*> rows;
    auto* list = dialog->GetAnalysesList();
    for (int i = 0; i < list->GetItemCount(); ++i)
      rows.push_back(dynamic_cast<ContextItem*>(list->GetItem(i)));
    return rows;
  }
  wxFileName Analysis(int index) const {
    return wxFileName(wxString::FromUTF8(folder), wxString::Format("head_%02d", index), "xml");
  }

  std::string folder;
  wxFileName volume;
  PatientDialog* dialog = nullptr;
};

TEST_F(AnalysesList, AVolumeWithoutAnalysesGetsItsDefaultOneThatCannotBeRemoved) {
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]->IsDefault());
  EXPECT_FALSE(rows[0]->GetRemoveButton()->IsShown());
  EXPECT_TRUE(rows[0]->GetFile().FileExists());
  EXPECT_TRUE(rows[0]->GetDate().IsValid());
}

TEST_F(AnalysesList, NewAnalysesAreNumberedAfterTheHighestAndTakeTheEditorsTexts) {
  wxFileName made;
  ASSERT_TRUE(ContextIO::CreateContext(made, volume, 1, "First", "one"));
  ASSERT_TRUE(ContextIO::CreateContext(made, volume, 3, "Third", "three"));
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  EXPECT_EQ(Rows().size(), 3u);  // the default one and the two numbered ones

  dialog->SetState(PatientDialog::Analyses);
  dialog->SetState(PatientDialog::NewAnalysis);
  EXPECT_EQ(dialog->GetTitleEditor()->GetValue(), "Analysis");
  EXPECT_EQ(dialog->GetCommentEditor()->GetValue(), "No Comment");
  ASSERT_TRUE(dialog->CreateAnalysis());
  ASSERT_EQ(Rows().size(), 4u);
  const ContextItem* added = Rows().back();
  EXPECT_TRUE(added->GetFile().SameAs(Analysis(4))) << added->GetFile().GetFullPath();
  EXPECT_EQ(added->GetTitle(), "Analysis");
  EXPECT_EQ(added->GetComment(), "No Comment");
  EXPECT_TRUE(added->GetRemoveButton()->IsShown());
  EXPECT_EQ(dialog->GetAnalysesList()->GetSelection(), -1) << "the new row is not selected";
}

TEST_F(AnalysesList, EditingKeepsAStoredTitleThatWasLeftEmpty) {
  wxFileName made;
  ASSERT_TRUE(ContextIO::CreateContext(made, volume, 1, "Implant plan", "upper jaw"));
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  dialog->SetState(PatientDialog::Analyses);
  ASSERT_TRUE(dialog->SelectAnalysisRow(made));
  dialog->SetState(PatientDialog::EditAnalysis);
  EXPECT_EQ(dialog->GetTitleEditor()->GetValue(), "Implant plan");
  EXPECT_EQ(dialog->GetCommentEditor()->GetValue(), "upper jaw");
  // Each field stands under its caption, within the dialog.
  for (wxTextCtrl* field : {dialog->GetTitleEditor(), dialog->GetCommentEditor()}) {
    const wxString name = field == dialog->GetTitleEditor() ? "Title" : "Comment";
    wxWindow* label = wxWindow::FindWindowByLabel(name, dialog);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_TRUE(label->IsShown()) << name;
    EXPECT_LE(label->GetRect().GetBottom(), field->GetRect().GetTop()) << name;
    EXPECT_LT(field->GetRect().GetTop() - label->GetRect().GetBottom(), 10) << name;
    EXPECT_LE(field->GetRect().GetBottom(), dialog->GetClientSize().GetHeight()) << name;
  }

  dialog->GetTitleEditor()->SetValue("");
  dialog->GetCommentEditor()->SetValue("lower jaw");
  ASSERT_TRUE(dialog->SaveAnalysis());
  EXPECT_EQ(dialog->GetSelectedAnalysis()->GetTitle(), "");
  wxString title, comment;
  wxDateTime date;
  ASSERT_TRUE(ContextIO::ReadContextInfo(made, title, comment, date));
  EXPECT_EQ(title, "Implant plan");
  EXPECT_EQ(comment, "lower jaw");
}

// The volume's warnings stand behind the warning sign; without warnings neither shows.
TEST_F(AnalysesList, TheInformationWarningShowsBehindItsSign) {
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  wxWindow* text = GuiTestAccess::InformationWarning(*dialog);
  const auto sign = [this, text]() -> wxWindow* {
    for (wxWindow* child : dialog->GetChildren())
      if (child != text && child->GetName() == "staticBitmap" && child->IsShown() &&
          child->GetRect().GetRight() < text->GetRect().GetLeft() &&
          child->GetRect().GetBottom() > text->GetRect().GetTop() &&
          child->GetRect().GetTop() < text->GetRect().GetBottom())
        return child;
    return nullptr;
  };
  MedicalObjectInfo info;
  info.texts[MedicalObjectInfo::kPatient] = "Doe^John";
  info.texts[MedicalObjectInfo::kWarnings] = "Invalid voxel size";
  GuiTestAccess::SetPatientInformation(*dialog, info);
  dialog->SetState(PatientDialog::Analyses);
  EXPECT_TRUE(text->IsShown());
  EXPECT_NE(sign(), nullptr) << "no warning sign before the warning";

  info.texts[MedicalObjectInfo::kWarnings].clear();
  GuiTestAccess::SetPatientInformation(*dialog, info);
  dialog->SetState(PatientDialog::FileChoice);
  dialog->SetState(PatientDialog::Analyses);
  EXPECT_FALSE(text->IsShown());
  EXPECT_EQ(sign(), nullptr);
}

// The volume's information reads whole in every step that shows it: a voxel size of three
// lengths in micrometres was cut to "488µmx488µmx5…" at the value's width. A value longer than
// any sensible one (a doctor's name of 300 characters) still ends in "..." and keeps the box on
// the screen.
TEST_F(AnalysesList, TheVolumesInformationReadsWholeWithinTheScreen) {
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  MedicalObjectInfo info;
  info.texts[MedicalObjectInfo::kPatient] = "Doe^John";
  info.texts[MedicalObjectInfo::kPhysician] = "Dr. Marguerite Oppenheimer-Lindqvist";
  info.texts[MedicalObjectInfo::kIdentifier] = "1.2.826.0.1.3680043.8.498.104";
  info.texts[MedicalObjectInfo::kStudyDate] = "Fri Feb  6 09:28:14 2026";
  info.texts[MedicalObjectInfo::kDose] = wxString::FromUTF8("1234.56mGy.cm²");
  info.texts[MedicalObjectInfo::kExposure] = "120KV 112mA 1.28s";
  const wxString voxels[] = {wxString::FromUTF8("488µmx488µmx500µm"), "1000milx1000milx500mil",
                             "25.4mmx25.4mmx12.7mm"};
  const auto valueShowing = [this](const wxString& text) -> wxWindow* {
    for (wxWindow* child : dialog->GetChildren())
      if (dynamic_cast<wxStaticText*>(child) && child->GetLabel() == text && child->IsShown())
        return child;
    return nullptr;
  };
  const wxRect screen = wxDisplay(dialog).GetClientArea();
  for (const wxString& voxel : voxels) {
    SCOPED_TRACE(voxel);
    info.texts[MedicalObjectInfo::kVoxelSize] = voxel;
    GuiTestAccess::SetPatientInformation(*dialog, info);
    for (int state : {PatientDialog::Analyses, PatientDialog::EditAnalysis}) {
      dialog->SetState(PatientDialog::FileChoice);
      dialog->SetState(state);
      guitest::Pump();
      const wxRect area(wxPoint(0, 0), dialog->GetClientSize());
      for (int slot : {MedicalObjectInfo::kPhysician, MedicalObjectInfo::kIdentifier,
                       MedicalObjectInfo::kStudyDate, MedicalObjectInfo::kDose,
                       MedicalObjectInfo::kExposure, MedicalObjectInfo::kVoxelSize}) {
        const wxString text(info.texts[slot]);
        wxWindow* value = valueShowing(text);
        ASSERT_NE(value, nullptr) << text;
        EXPECT_GE(value->GetSize().x, value->GetTextExtent(text).x) << text << " in state " << state;
        EXPECT_TRUE(area.Contains(value->GetRect())) << text << " in state " << state;
      }
      EXPECT_TRUE(screen.Contains(dialog->GetScreenRect()));
    }
  }

  info.texts[MedicalObjectInfo::kPhysician] = wxString('W', 300);
  GuiTestAccess::SetPatientInformation(*dialog, info);
  dialog->SetState(PatientDialog::FileChoice);
  dialog->SetState(PatientDialog::Analyses);
  guitest::Pump();
  EXPECT_TRUE(screen.Contains(dialog->GetScreenRect()));
  wxWindow* voxel = valueShowing(info.texts[MedicalObjectInfo::kVoxelSize]);
  ASSERT_NE(voxel, nullptr);
  EXPECT_TRUE(wxRect(wxPoint(0, 0), dialog->GetClientSize()).Contains(voxel->GetRect()));
}

// The heading of the information steps, the patient's name, reads from the name's start to an
// ellipsis when the name is longer than the box: it was centred and clipped, a piece of the
// name's middle cut at both ends.
TEST_F(AnalysesList, ALongPatientNameInTheHeadingEndsInAnEllipsis) {
  // The tests build without the toolkit's GTK headers: its functions are looked up in the process.
  using LabelLayout = void* (*)(void*);
  using IsEllipsized = int (*)(void*);
  const auto labelLayout = reinterpret_cast<LabelLayout>(dlsym(RTLD_DEFAULT, "gtk_label_get_layout"));
  const auto isEllipsized = reinterpret_cast<IsEllipsized>(dlsym(RTLD_DEFAULT, "pango_layout_is_ellipsized"));
  ASSERT_TRUE(labelLayout && isEllipsized);
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  wxStaticText* heading = GuiTestAccess::Heading(*dialog);
  MedicalObjectInfo info;
  for (const std::string& name : {std::string("Doe^John"), std::string(10000, 'W')}) {
    info.texts[MedicalObjectInfo::kPatient] = name;
    GuiTestAccess::SetPatientInformation(*dialog, info);
    dialog->SetState(PatientDialog::FileChoice);
    dialog->SetState(PatientDialog::Analyses);
    guitest::Pump();
    ASSERT_EQ(heading->GetLabel(), wxString(name));
    EXPECT_EQ(isEllipsized(labelLayout(heading->GetHandle())) != 0, name.size() > 8) << name.size();
    EXPECT_TRUE(wxDisplay(dialog).GetClientArea().Contains(dialog->GetScreenRect()));
  }
}

TEST_F(AnalysesList, RemovingRowsDeletesTheirFilesAndFollowsTheSelection) {
  wxFileName first, second;
  ASSERT_TRUE(ContextIO::CreateContext(first, volume, 1, "First", ""));
  ASSERT_TRUE(ContextIO::CreateContext(second, volume, 2, "Second", ""));
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  dialog->SetState(PatientDialog::Analyses);
  guitest::Pump();
  // The remove buttons as they were drawn before the choice, over the rows' grey.
  const auto removePicture = [](ContextItem* row) {
    return static_cast<ZediduGUIFramework::Basics::SkinnedControl*>(row->GetRemoveButton())->RenderBitmap();
  };
  for (ContextItem* row : Rows()) removePicture(row);
  ASSERT_TRUE(dialog->SelectAnalysisRow(second));
  guitest::Pump();
  // The selected row's remove button is drawn again over the selection's colour.
  for (ContextItem* row : Rows())
    if (row->IsSelected()) {
      const wxImage picture = removePicture(row).ConvertToImage();
      EXPECT_EQ(wxColour(picture.GetRed(0, 0), picture.GetGreen(0, 0), picture.GetBlue(0, 0)),
                row->m_selectedColour);
    }
  // The selected row's date is written in the selection's text colour, the others' in grey:
  // grey on the selection's blue did not read.
  const auto dateText = [](ContextItem* row) -> wxWindow* {
    const wxString date = row->GetDate().Format("%c", wxDateTime::Local);
    for (wxWindow* child : row->GetChildren())
      if (dynamic_cast<wxStaticText*>(child) && child->GetLabel() == date) return child;
    return nullptr;
  };
  for (ContextItem* row : Rows()) {
    wxWindow* date = dateText(row);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetForegroundColour(),
              row->IsSelected() ? *wxWHITE : wxColour(128, 128, 128))
        << row->GetTitle();
  }

  // Another row goes: the selection stays where it was.
  for (ContextItem* row : Rows())
    if (row->GetFile().SameAs(first)) row->OnRemove();
  guitest::Pump();
  EXPECT_FALSE(first.FileExists());
  EXPECT_TRUE(dialog->GetContextFile().SameAs(second));
  EXPECT_EQ(Rows().size(), 2u);

  // The date of a row that is no longer selected is grey again (the default analysis chosen).
  ASSERT_TRUE(Rows()[0]->IsDefault());
  ASSERT_TRUE(dialog->SelectAnalysisRow(Rows()[0]->GetFile()));
  guitest::Pump();
  for (ContextItem* row : Rows())
    if (row->GetFile().SameAs(second)) { EXPECT_EQ(dateText(row)->GetForegroundColour(), wxColour(128, 128, 128)); }
  ASSERT_TRUE(dialog->SelectAnalysisRow(second));
  guitest::Pump();

  // The selected row goes: nothing is selected and OK and Edit wait for a choice.
  dialog->GetSelectedAnalysis()->OnRemove();
  guitest::Pump();
  EXPECT_FALSE(second.FileExists());
  EXPECT_FALSE(dialog->GetContextFile().IsOk());
  EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled());
  EXPECT_FALSE(dialog->FindWindow(wxID_HIGHEST + 102)->IsEnabled());
}

// A removal the system refuses (here a folder stands at the analysis' name, which no user may
// unlink) is said with its reason, and the row stays, as its file does; the row went, and
// nothing was said.
TEST_F(AnalysesList, ARemovalThatFailsIsSaidAndTheRowStays) {
  BoxesShown boxes;
  wxString& shown = boxes.text;
  wxFileName first;
  ASSERT_TRUE(ContextIO::CreateContext(first, volume, 1, "First", ""));
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  dialog->SetState(PatientDialog::Analyses);
  ASSERT_EQ(Rows().size(), 2u);
  const std::string path = first.GetFullPath().utf8_string();
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  for (ContextItem* row : Rows())
    if (row->GetFile().SameAs(first)) row->OnRemove();
  guitest::Pump();
  EXPECT_NE(shown.Find("The analysis cannot be removed."), wxNOT_FOUND) << shown;
  EXPECT_NE(shown.Find(wxString::FromUTF8(std::strerror(EISDIR))), wxNOT_FOUND) << shown;
  EXPECT_EQ(Rows().size(), 2u);
}

// A comment or title the analysis file cannot keep (longer than the reader takes, once written)
// is refused with its reason when the editor's OK is pressed: the editor keeps what was typed,
// the file what it held, and no new file is made. It was saved with success and the analysis
// refused at every later open.
TEST_F(AnalysesList, ATextTheFileCannotKeepIsRefusedWithItsReasonAndKeptInTheEditor) {
  BoxesShown boxes;
  wxString& shown = boxes.text;
  wxFileName made;
  ASSERT_TRUE(ContextIO::CreateContext(made, volume, 1, "Implant plan", "upper jaw"));
  const std::string before = zdtest::ReadFileBytes(made.GetFullPath().utf8_string());
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  dialog->SetState(PatientDialog::Analyses);
  ASSERT_TRUE(dialog->SelectAnalysisRow(made));
  dialog->SetState(PatientDialog::EditAnalysis);
  const wxString longComment('c', 20 * 1024);
  dialog->GetCommentEditor()->SetValue(longComment);
  guitest::Click(dialog->FindWindow(wxID_OK));
  guitest::Pump();
  EXPECT_EQ(dialog->GetState(), PatientDialog::EditAnalysis);
  EXPECT_NE(shown.Find("The comment is too long"), wxNOT_FOUND) << shown;
  EXPECT_NE(shown.Find("16 KB"), wxNOT_FOUND) << shown;
  EXPECT_EQ(dialog->GetCommentEditor()->GetValue(), longComment);
  EXPECT_EQ(zdtest::ReadFileBytes(made.GetFullPath().utf8_string()), before);

  // A new analysis of too long a title: said, and no file made.
  shown.clear();
  dialog->SetState(PatientDialog::Analyses);
  dialog->SetState(PatientDialog::NewAnalysis);
  dialog->GetTitleEditor()->SetValue(wxString('&', 4 * 1024));
  guitest::Click(dialog->FindWindow(wxID_OK));
  guitest::Pump();
  EXPECT_EQ(dialog->GetState(), PatientDialog::NewAnalysis);
  EXPECT_NE(shown.Find("The name is too long"), wxNOT_FOUND) << shown;
  EXPECT_FALSE(Analysis(2).FileExists());
  EXPECT_EQ(Rows().size(), 2u);
}

// One volume opened two ways lists the same analyses: an analysis made under one is listed under
// the other. A folder whose scout of another series (a localizer, or a lone image) sorts first,
// and a slice of it: the folder's were the scout's series' own, which the slices never listed. A
// disc's DICOMDIR in the nested layout of media tools, and a file of the series it lists: the
// DICOMDIR's analyses were kept beside it under its own name, which the files never listed.
TEST_F(AnalysesList, AVolumeOpenedByAFolderADicomDirOrAFileOfItListsTheSameAnalyses) {
  ZD_REQUIRE_TESTDATA();
  const std::string phantom = zdtest::TestDataDir() + "/ct-head-phantom-28";
  const auto scouted = [&](bool typed) {
    const std::string series = zdtest::MakeTempDir();
    for (const auto& entry : std::filesystem::directory_iterator(phantom))
      if (entry.path().filename().string()[0] == 'I')
        std::filesystem::create_symlink(std::filesystem::canonical(entry.path()),
                                        series + "/" + entry.path().filename().string());
    EXPECT_TRUE(zdtest::WriteScoutOf(phantom + "/I10", series + "/A000.dcm", typed));
    return std::make_pair(wxFileName::DirName(wxString::FromUTF8(series)),
                          wxFileName(wxString::FromUTF8(series + "/I100")));
  };
  std::string why;
  const std::string disc = guitest::PhantomFileSet({}, why);
  if (disc.empty()) GTEST_SKIP() << why;
  const struct {
    const char* what;
    std::pair<wxFileName, wxFileName> ways;
  } cases[] = {
      {"a folder whose localizer sorts first", scouted(true)},
      {"a folder whose lone image sorts first", scouted(false)},
      {"a nested DICOMDIR",
       {wxFileName(wxString::FromUTF8(disc)),
        wxFileName(wxString::FromUTF8(std::filesystem::path(disc).parent_path().string() +
                                      "/PT000000/ST000000/SE000000/IM000003"))}},
  };
  const auto made = [this](const wxString& title) {
    dialog->SetState(PatientDialog::Analyses);
    dialog->SetState(PatientDialog::NewAnalysis);
    dialog->GetTitleEditor()->SetValue(title);
    return dialog->CreateAnalysis();
  };
  const auto listed = [this](const wxString& title) {
    const std::vector<ContextItem*> rows = Rows();
    return std::count_if(rows.begin(), rows.end(),
                         [&](const ContextItem* row) { return row && row->GetTitle() == title; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const wxFileName& first = c.ways.first;
    const wxFileName& second = c.ways.second;
    ASSERT_TRUE(dialog->LoadAnalyses(first));
    ASSERT_TRUE(made("By the first way"));
    ASSERT_TRUE(dialog->LoadAnalyses(second));
    EXPECT_EQ(listed("By the first way"), 1);
    ASSERT_TRUE(made("By the second way"));
    ASSERT_TRUE(dialog->LoadAnalyses(first));
    EXPECT_EQ(listed("By the first way"), 1);
    EXPECT_EQ(listed("By the second way"), 1);
    // Both, and the default one, of the phantom's series.
    EXPECT_EQ(Rows().size(), 3u);
  }
}

TEST_F(AnalysesList, AnAnalysisOfAnotherVolumeSelectsNothing) {
  ASSERT_TRUE(dialog->LoadAnalyses(volume));
  EXPECT_FALSE(dialog->SelectAnalysisRow(wxFileName(wxString::FromUTF8(folder), "other.xml")));
  EXPECT_EQ(dialog->GetAnalysesList()->GetSelection(), -1);
}

}  // namespace
