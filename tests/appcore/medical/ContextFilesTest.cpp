// Context files (analyses) and the context manager in a temporary folder.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FolderWatch.h"
#include "MedicalTestSupport.h"
#include "ScopedEnv.h"
#include "TestData.h"
#include "WithoutWriteOverride.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/medical/context/ContextManager.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParameters.h"
#include "common/WxXmlText.h"

namespace {

wxFileName Path(const std::string& folder, const char* name) {
  return wxFileName(wxString::FromUTF8(folder.c_str()), name);
}

void Touch(const wxFileName& path, const char* text = "x") {
  std::ofstream(path.GetFullPath().utf8_string()) << text;
}

std::vector<wxString> Names(const std::vector<wxFileName>& files) {
  std::vector<wxString> names;
  for (const wxFileName& f : files) names.push_back(f.GetFullName());
  std::sort(names.begin(), names.end());
  return names;
}

class ContextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_wx.IsOk());
    // The program's one message-box hook: a modal box with an OK button.
    ZenaraDental::SetMessageBoxHook([this](const wxString& text, const wxString& caption, long style) {
      m_shown = text;
      m_caption = caption;
      m_style = style;
      return wxOK;
    });
  }
  void TearDown() override { ZenaraDental::SetMessageBoxHook(nullptr); }
  wxInitializer m_wx;
  wxString m_shown, m_caption;
  long m_style = 0;
};

TEST_F(ContextFiles, FirstOpeningCreatesTheBaseContextAndTheManagerRecordsIt) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  const wxFileName base = ContextIO::GetDefaultContext(volume);
  EXPECT_EQ(base.GetFullName(), "scan.xml");
  ASSERT_TRUE(base.FileExists());
  EXPECT_TRUE(Path(folder, "ctxtmngscan.xml").FileExists());

  VoruzoContext context;
  ASSERT_TRUE(context.Load(base, volume));
  wxString name, comment, uid;
  EXPECT_TRUE(context.GetName(name));
  EXPECT_EQ(name, "Analysis");
  EXPECT_TRUE(context.GetComment(comment));
  EXPECT_EQ(comment, "");
  ASSERT_TRUE(context.GetUid(uid));
  EXPECT_FALSE(uid.empty());
  wxDateTime created;
  EXPECT_TRUE(context.GetCreationDateTime(created));
  EXPECT_LT(std::abs((wxDateTime::Now() - created).GetSeconds().ToLong()), 120);

  VoruzoCore::ContextManager manager;
  ASSERT_TRUE(manager.Load(volume, false));
  wxString recorded;
  manager.GetDefaultContextUid(recorded);
  EXPECT_EQ(recorded, uid);

  // Creating, renaming and marking another analysis as the default.
  wxFileName second;
  ASSERT_TRUE(ContextIO::CreateContext(second, volume, 8, "Implants", "line one\r\nline two"));
  EXPECT_EQ(second.GetFullName(), "scan_08.xml");
  wxFileName hundred;
  ASSERT_TRUE(ContextIO::CreateContext(hundred, volume, 100, "", ""));
  EXPECT_EQ(hundred.GetFullName(), "scan_100.xml");
  ASSERT_TRUE(ContextIO::UpdateContext(second, "Canals", "", volume));
  wxDateTime when;
  ASSERT_TRUE(ContextIO::ReadContextInfo(second, name, comment, when));
  EXPECT_EQ(name, "Canals");
  EXPECT_EQ(comment, "line one\r\nline two");
  EXPECT_TRUE(ContextIO::setDefaultContext(volume, second));
  EXPECT_EQ(ContextIO::GetDefaultContext(volume).GetFullName(), "scan_08.xml");

  // Deleting the default makes the base context the default again.
  EXPECT_TRUE(ContextIO::DeleteContext(second));
  EXPECT_FALSE(second.FileExists());
  EXPECT_EQ(ContextIO::GetDefaultContext(volume).GetFullName(), "scan.xml");
}

TEST_F(ContextFiles, ListingTakesOnlyThisVolumesContexts) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  for (const char* name : {"scan.xml", "scan_01.xml", "scan_07.xml", "scan_ab.xml",
                           "scanner.xml", "scan2_03.xml", "other.xml"})
    Touch(Path(folder, name));
  std::vector<wxFileName> contexts;
  int highest = 0;
  ContextIO::ListContexts(contexts, volume, highest);
  EXPECT_EQ(Names(contexts), (std::vector<wxString>{"scan.xml", "scan_01.xml", "scan_07.xml"}));
  EXPECT_EQ(highest, 7);
  EXPECT_EQ(ContextIO::GetContextIndex(volume, Path(folder, "scan_07.xml")), 7);
  EXPECT_EQ(ContextIO::GetContextIndex(volume, Path(folder, "scan_ab.xml")), 0);

  const std::string empty = zdtest::MakeTempDir();
  ContextIO::ListContexts(contexts, Path(empty, "a.vol"), highest);
  EXPECT_TRUE(contexts.empty());
  EXPECT_EQ(highest, -1);
  ContextIO::ListContexts(contexts, Path(empty + "/missing", "a.vol"), highest);
  EXPECT_EQ(highest, -1);
  EXPECT_EQ(m_shown, "Error on opening dir.");
  EXPECT_EQ(m_caption, "Message");
  EXPECT_EQ(m_style & wxOK, wxOK);
}

TEST_F(ContextFiles, CommentLineBreaksAndPartsRoundTrip) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName file = Path(folder, "a.xml");
  VoruzoContext context;
  ASSERT_TRUE(context.Load(file, Path(folder, "a.vol")));
  context.SetComment("one\r\ntwo{-eof-}three");
  context.SetPart("<LayoutContext version=\"1.01\"><LayoutType>4</LayoutType></LayoutContext>",
                  "VisuLayout", "Implantology", "4 Views");
  context.SetPart(
      "<VolumeContext a=\"1\" b=\"2\" c=\"3\"><X i=\"1\"/><Y>t</Y><Z/></VolumeContext>",
      "VisuVolume", "", "");
  context.SetPart("<LayoutContext version=\"1.01\"><LayoutType>5</LayoutType></LayoutContext>",
                  "VisuLayout", "Implantology", "4 Views");
  context.SetPart("not xml <", "VisuVolume", "", "");  // left as it was
  ASSERT_TRUE(context.Save());

  VoruzoContext again;
  ASSERT_TRUE(again.Load(file, Path(folder, "a.vol")));
  wxString comment, part;
  ASSERT_TRUE(again.GetComment(comment));
  EXPECT_EQ(comment, "one\r\ntwo\nthree");
  ASSERT_TRUE(again.GetPart(part, "VisuLayout", "Implantology", "4 Views"));
  EXPECT_TRUE(part.StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_NE(part.Find("<LayoutType>5</LayoutType>"), wxNOT_FOUND);
  EXPECT_FALSE(again.GetPart(part, "Parameters", "Implantology", "4 Views"));
  ASSERT_TRUE(again.GetPart(part, "VisuVolume", "", ""));
  // Attributes and children come back in their order.
  EXPECT_NE(part.Find("<VolumeContext a=\"1\" b=\"2\" c=\"3\">"), wxNOT_FOUND) << part;
  const int x = part.Find("<X i=\"1\"/>"), y = part.Find("<Y>t</Y>"), z = part.Find("<Z/>");
  EXPECT_TRUE(x != wxNOT_FOUND && x < y && y < z) << part;
  // The part is written where it stands: the context keeps it, in its place, and writes it back.
  std::string text;
  ASSERT_TRUE(again.GetPartText(text, "VisuVolume", "", ""));
  EXPECT_EQ(wxString::FromUTF8(text), part);
  again.RemoveParameters("Implantology", "4 Views");  // a VisuLayout part stays
  EXPECT_TRUE(again.GetPart(part, "VisuLayout", "Implantology", "4 Views"));
  again.SetComment("changed");
  ASSERT_TRUE(again.Save());
  VoruzoContext third;
  ASSERT_TRUE(third.Load(file, Path(folder, "a.vol")));
  std::string written;
  ASSERT_TRUE(third.GetPartText(written, "VisuVolume", "", ""));
  EXPECT_EQ(written, text);
  // Nodes beside the part's element stay in their place too.
  const std::string path = file.GetFullPath().utf8_string();
  std::string bytes = zdtest::ReadFileBytes(path);
  const size_t end = bytes.find("</VolumeContext>");
  ASSERT_NE(end, std::string::npos);
  bytes.insert(end + std::string("</VolumeContext>").size(), "<!--beside--><Other/>");
  zdtest::WriteFileBytes(path, bytes);
  VoruzoContext fourth;
  ASSERT_TRUE(fourth.Load(file, Path(folder, "a.vol")));
  ASSERT_TRUE(fourth.GetPartText(written, "VisuVolume", "", ""));
  EXPECT_EQ(written, text);
  fourth.SetComment("again");
  ASSERT_TRUE(fourth.Save());
  const std::string saved = zdtest::ReadFileBytes(path);
  const size_t element = saved.find("</VolumeContext>"), beside = saved.find("<!--beside-->"),
               other = saved.find("<Other/>"), close = saved.find("</VisuVolume>");
  EXPECT_TRUE(element < beside && beside < other && other < close && close != std::string::npos)
      << saved;
  // The replaced layout part is the last child and there is only one.
  wxXmlDocument document(file.GetFullPath());
  int layouts = 0;
  wxString last;
  for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE) {
      last = child->GetName();
      if (last == "VisuLayout") ++layouts;
    }
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(last, "VisuLayout");
  EXPECT_EQ(document.GetRoot()->GetAttribute("Version"), "5.0.0.0");
}

// An analysis of the form `version` gives it: a measure (where `measure`) in the parameters of
// the oblique page, `volume` for its visual part and the layouts of two pages.
void WriteAnalysisOfForm(const wxFileName& file, const wxFileName& volumeFile, const char* version,
                         bool measure, const std::string& volume) {
  using ZenaraDental::VoruzoParamMeasure;
  using ZenaraDental::VoruzoParameters;
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volumeFile));
    VoruzoParameters parameters;
    if (measure) parameters.Add(VoruzoParameters::Measure, VoruzoParamMeasure());
    wxXmlDocument part;
    part.SetRoot(parameters.WriteXml());
    wxStringOutputStream text;
    ASSERT_TRUE(part.Save(text));
    context.SetPart(text.GetString(), "Parameters", "Implantology", "Oblique Slicing");
    context.SetPart(wxString::FromUTF8(volume.c_str()), "VisuVolume", "", "");
    context.SetPart("<LayoutContext version=\"1.01\"/>", "VisuLayout", "Implantology", "4 Views");
    context.SetPart("<LayoutContext version=\"1.01\"/>", "VisuLayout", "Implantology", "Implants");
    ASSERT_TRUE(context.Save());
  }
  wxXmlDocument document(file.GetFullPath());
  document.GetRoot()->DeleteAttribute("Version");
  document.GetRoot()->AddAttribute("Version", version);
  ASSERT_TRUE(document.Save(file.GetFullPath()));
}

// The visual part of an older analysis that holds no object.
const char* const kEmptyOlderVolume =
    "<VolumeContext><Measures version=\"1\">\n  <Global visibility=\"1\"/>\n</Measures>"
    "<Resamples version=\"1.2\"><Global visibility=\"1\"/></Resamples>"
    "<Canals version=\"1\"><Global visibility=\"1\"/></Canals>"
    "<Implants version=\"1.1\"><Global visibility=\"1\"/></Implants>"
    "<Segmentations version=\"1\"><Global visibility=\"1\"/></Segmentations></VolumeContext>";

// An older context whose view page keeps a measure in its parameters while its volume part holds
// no object is recovered: its visual parts go, so the page reads its parameters again. A volume
// part with an object, or a context of the current form, stays as it is.
TEST_F(ContextFiles, OlderContextWithoutObjectsLosesItsEmptyVisualParts) {
  const std::string withImplant = [&] {
    std::string text = kEmptyOlderVolume;
    const std::string group = "<Implants version=\"1.1\"><Global visibility=\"1\"/>";
    text.insert(text.find(group) + group.size(), "<Implant id=\"3\"/>");
    return text;
  }();
  struct Case {
    const char* name;
    const char* version;
    bool measure;
    std::string volume;
    bool recovered;
  } cases[] = {
      {"older, empty", "3.0", true, kEmptyOlderVolume, true},
      {"older, with an implant", "3.0", true, withImplant, false},
      {"older, no measure in the pages", "3.0", false, kEmptyOlderVolume, false},
      {"current form", "5.0.0.0", true, kEmptyOlderVolume, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = zdtest::MakeTempDir();
    const wxFileName file = Path(folder, "old.xml");
    WriteAnalysisOfForm(file, Path(folder, "old.vol"), c.version, c.measure, c.volume);
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, Path(folder, "old.vol")));
    wxString part;
    EXPECT_EQ(context.GetPart(part, "VisuVolume", "", ""), !c.recovered);
    EXPECT_EQ(context.GetPart(part, "VisuLayout", "Implantology", "4 Views"), !c.recovered);
    EXPECT_EQ(context.GetPart(part, "VisuLayout", "Implantology", "Implants"), !c.recovered);
    EXPECT_TRUE(context.ReadParameters(nullptr, "Implantology", "Oblique Slicing"));
  }
}

// Opening, listing and choosing an analysis that needs no repair leave its file as it was (it was
// rewritten, with a new date, at every opening); a repair is written once.
TEST_F(ContextFiles, AnAnalysisIsWrittenOnlyWhenSomethingInItChanged) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  const wxFileName file = Path(folder, "scan_01.xml");
  const std::string path = file.GetFullPath().utf8_string();
  // Without a name, a UID or a creation date: the first opening repairs and writes it.
  zdtest::WriteFileBytes(path,
                         "<?xml version=\"1.0\"?>\n<VoruzoContext Version=\"5.0.0.0\" DateTime=\"\">"
                         "<Header><Name/><Comment/><Reference/></Header></VoruzoContext>\n");
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volume));
  }
  const std::string repaired = zdtest::ReadFileBytes(path);
  EXPECT_NE(repaired.find("Uid=\"1"), std::string::npos) << repaired;
  EXPECT_NE(repaired.find("CreationDateTime=\"2"), std::string::npos) << repaired;
  EXPECT_NE(repaired.find("<Name>"), std::string::npos) << repaired;

  // From now on nothing changes: neither the bytes nor the file's time.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  const auto untouched = [&](const char* step) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000) << step;
    EXPECT_EQ(zdtest::ReadFileBytes(path), repaired) << step;
  };
  VoruzoContext context;
  ASSERT_TRUE(context.Load(file, volume));
  untouched("loaded");
  wxString name, comment;
  wxDateTime created;
  ASSERT_TRUE(ContextIO::ReadContextInfo(file, name, comment, created));
  untouched("listed");
  ASSERT_TRUE(ContextIO::setDefaultContext(volume, file));
  EXPECT_EQ(ContextIO::GetDefaultContext(volume).GetFullName(), "scan_01.xml");
  untouched("chosen as the default");
  // A change is written.
  context.SetComment("seen");
  ASSERT_TRUE(context.Save());
  EXPECT_NE(zdtest::ReadFileBytes(path).find("seen"), std::string::npos);
}

// A copy beside an analysis takes the lowest number nothing holds and is made whole or not at
// all: what stands at a number (a folder; an analysis, also a stray one at a high number) is never
// taken over nor keeps the numbers below it from being taken; an empty file a killed save beside
// left at a number is no analysis (not listed) and is taken, one held by a save under way is not;
// and a copy that cannot be written (its name, the original's with " (copy N)", too long to keep;
// a file name too long to write) leaves nothing behind. A copy is named by its number, as its
// file is.
TEST_F(ContextFiles, ACopyBesideTakesTheLowestFreeNumberNeverAnotherFileAndOneThatFailsLeavesNothing) {
  const auto listing = [](const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::string mine =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VoruzoContext Version=\"5.0.0.0\" "
      "DateTime=\"\" CreationDateTime=\"2020-01-01 00:00:00 +0000\" Uid=\"1.2.3\"><Header>"
      "<Name>Mine</Name><Comment/><Reference/></Header></VoruzoContext>\n";
  const std::string nearlyTooLong(ZenaraDental::kMaxWxXmlTextBytes - 3, 'n');
  // kReadOnly: an analysis its owner made read-only.
  enum Stands { kFolder, kAnalysis, kReadOnly, kEmpty, kEmptyHeld };
  const struct {
    const char* what;
    std::string volume;  // the volume's file name, which gives the analyses' base
    std::string name;    // the original analysis's name
    std::vector<std::pair<const char*, Stands>> there;  // what stands beside it
    const char* made;    // the copy, or null when none can be made
  } rows[] = {
      {"a folder at the lowest number", "scan.vol", "Plan", {{"scan_01.xml", kFolder}},
       "scan_02.xml"},
      {"a stray analysis at a high number", "scan.vol", "Plan",
       {{"scan_01.xml", kAnalysis}, {"scan_999999.xml", kAnalysis}}, "scan_02.xml"},
      {"an empty copy a killed save left", "scan.vol", "Plan",
       {{"scan_01.xml", kAnalysis}, {"scan_02.xml", kEmpty}, {"scan_04.xml", kAnalysis}},
       "scan_02.xml"},
      {"an empty copy a save under way holds", "scan.vol", "Plan",
       {{"scan_01.xml", kEmptyHeld}}, "scan_02.xml"},
      {"an analysis made read-only below the free number", "scan.vol", "Plan",
       {{"scan_01.xml", kReadOnly}, {"scan_02.xml", kAnalysis}}, "scan_03.xml"},
      {"the copy's name too long", "scan.vol", nearlyTooLong, {}, nullptr},
      // The copy's name fits in the folder, but not the name of the file it is written
      // through (ReplaceFileContent), which the original's still does.
      {"the copy's file name too long", std::string(228, 'v') + ".vol", "Plan", {}, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = zdtest::MakeTempDir();
    const wxFileName volume = Path(folder, row.volume.c_str());
    Touch(volume);
    const wxFileName original = MakeContextFileName(volume);
    ASSERT_TRUE(ContextIO::UpdateContext(original, row.name, "upper jaw", volume));
    std::vector<int> holds;
    std::set<std::string> analyses = {original.GetFullName().utf8_string()};
    for (const auto& [name, stands] : row.there) {
      const std::string path = folder + "/" + name;
      if (stands == kFolder) std::filesystem::create_directory(path);
      if (stands == kAnalysis || stands == kReadOnly) {
        zdtest::WriteFileBytes(path, mine);
        analyses.insert(name);
      }
      if (stands == kReadOnly) ::chmod(path.c_str(), 0444);
      if (stands == kEmpty || stands == kEmptyHeld) zdtest::WriteFileBytes(path, "");
      if (stands == kEmptyHeld) {
        holds.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(holds.back(), LOCK_EX | LOCK_NB), 0);
      }
    }
    std::vector<wxFileName> contexts;
    int highest = -1;
    ContextIO::ListContexts(contexts, volume, highest);
    std::set<std::string> listed;
    for (const wxFileName& file : contexts) listed.insert(file.GetFullName().utf8_string());
    EXPECT_EQ(listed, analyses) << "an empty file listed as an analysis, or an analysis left out";
    std::set<std::string> expected = listing(folder);
    if (row.made) expected.insert(row.made);
    wxFileName created;
    wxString why;
    // The analyses passed over are not even opened to write (which, written or not, sync and
    // backup tools take for a change), whatever their modes and whoever runs the save.
    zdtest::FolderWatch watch(folder, IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB);
    ASSERT_TRUE(watch.Ok());
    EXPECT_EQ(ContextIO::CreateContextBeside(created, original, volume, &why), row.made != nullptr)
        << why;
    for (const zdtest::FolderWatch::Event& event : watch.Take())
      EXPECT_EQ(analyses.count(event.name), 0u) << event.name << " was opened to write";
    for (const int hold : holds) ::close(hold);
    EXPECT_EQ(listing(folder), expected) << "a copy other than the one expected";
    for (const auto& [name, stands] : row.there) {
      if (stands == kAnalysis || stands == kReadOnly) {
        EXPECT_EQ(zdtest::ReadFileBytes(folder + "/" + name), mine) << name << " was taken over";
      }
      if (stands == kEmptyHeld) {
        EXPECT_EQ(zdtest::ReadFileBytes(folder + "/" + name), "") << name << " was taken over";
      }
    }
    if (!row.made) {
      EXPECT_FALSE(why.empty());
      EXPECT_FALSE(created.IsOk());
      continue;
    }
    EXPECT_EQ(created.GetFullName(), row.made);
    wxString name, comment;
    wxDateTime when;
    EXPECT_TRUE(ContextIO::ReadContextInfo(created, name, comment, when));
    // Named by its number, as its file is: the copies of one analysis are told apart.
    const std::string made = row.made;
    const std::string number = std::to_string(std::stoi(made.substr(made.rfind('_') + 1)));
    EXPECT_EQ(name, wxString::FromUTF8((row.name + " (copy " + number + ")").c_str()));
    EXPECT_EQ(comment, "upper jaw");
  }
}

// An analysis without its header gets one at the first opening, and is written then only: the
// reference could not be placed, so every opening wrote it again.
TEST_F(ContextFiles, AnAnalysisWithoutAHeaderIsMendedOnceNotAtEveryOpening) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  const wxFileName file = Path(folder, "scan_01.xml");
  const std::string path = file.GetFullPath().utf8_string();
  zdtest::WriteFileBytes(path,
                         "<?xml version=\"1.0\"?>\n<VoruzoContext Version=\"5.0.0.0\" Uid=\"1.2.3\" "
                         "CreationDateTime=\"2020-01-02 03:04:05 +0000\"><Part id=\"a - b\"/>"
                         "</VoruzoContext>\n");
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volume));
  }
  const std::string mended = zdtest::ReadFileBytes(path);
  EXPECT_NE(mended.find("<Header>"), std::string::npos) << mended;
  EXPECT_NE(mended.find("<Part id=\"a - b\"/>"), std::string::npos) << mended;
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  for (int opening = 0; opening < 3; ++opening) {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volume));
    wxString name;
    EXPECT_TRUE(context.GetName(name));
  }
  wxString name, comment;
  wxDateTime created;
  EXPECT_TRUE(ContextIO::ReadContextInfo(file, name, comment, created));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1000000000) << "written again at an opening";
  EXPECT_EQ(zdtest::ReadFileBytes(path), mended);
}

// What the program saves it reads back: characters XML cannot hold (an escape character in a
// series UID, C0 controls, U+FFFF, NUL, a lone surrogate) are written as U+FFFD; a name or
// comment longer, as written, than the reader takes is refused with its reason before anything
// is written (the old file kept, no new one made), where it was saved with success and refused
// at every later open.
TEST_F(ContextFiles, WhatIsSavedReadsBackAndWhatWouldNotIsRefusedWithItsReason) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  const wxFileName file = Path(folder, "scan_01.xml");
  const std::string path = file.GetFullPath().utf8_string();
  const wxString fffd(wxUniChar(0xFFFD));
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volume));
    context.SetReference(wxString("1.2.840") + wxUniChar(0x1B) + "5");
    wxString name = "a";
    name.append(1, wxUniChar(0));
    name += wxString(wxUniChar(0xFFFF)) + wxString(wxUniChar(0xD800)) + "b";
    context.SetName(name);
    context.SetComment(wxString("line") + wxUniChar(0x07) + "\nnext");
    ASSERT_TRUE(context.Save());
  }
  VoruzoContext read;
  ASSERT_TRUE(read.Load(file, volume)) << read.GetRefusal();
  wxString name, comment;
  ASSERT_TRUE(read.GetName(name));
  EXPECT_EQ(name, "a" + fffd + fffd + fffd + "b");
  ASSERT_TRUE(read.GetComment(comment));
  EXPECT_EQ(comment, "line" + fffd + "\nnext");
  // A view's part as TinyXML writes it, a control character of a name as a reference and an "&"
  // before "#x" as it stands (which no XML reader reads), is kept with U+FFFD and "&amp;" where
  // the whole part was dropped from the save; a part that is no XML is refused.
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volume));
    EXPECT_TRUE(context.SetPart("<VolumeContext><Implant ID=\"a&#x1B;b&#xZZ c&#1;d&amp;\"/>"
                                "</VolumeContext>",
                                "VisuVolume", wxString(), wxString()));
    EXPECT_FALSE(context.SetPart("<VolumeContext>", "SnapShots", wxString(), wxString()));
    ASSERT_TRUE(context.Save());
    VoruzoContext back;
    ASSERT_TRUE(back.Load(file, volume)) << back.GetRefusal();
    std::string part;
    ASSERT_TRUE(back.GetPartText(part, "VisuVolume", wxString(), wxString()));
    EXPECT_NE(part.find("ID=\"a\xEF\xBF\xBD" "b&amp;#xZZ c\xEF\xBF\xBD" "d&amp;\""), std::string::npos)
        << part;
    EXPECT_FALSE(back.GetPartText(part, "SnapShots", wxString(), wxString()));
  }

  const std::string before = zdtest::ReadFileBytes(path);
  const struct {
    const char* what;
    wxString name, comment;
    const char* why;  // null: kept
  } texts[] = {
      {"a comment of 20 KB", "n", wxString('c', 20 * 1024), "The comment is too long"},
      {"a name of 20 KB", wxString('n', 20 * 1024), "c", "The name is too long"},
      // Within 16 KB as typed, past it once written: line ends stand as markers, "&" as
      // "&amp;".
      {"a comment of line ends", "n", wxString('\n', 4 * 1024), "The comment is too long"},
      {"a name of ampersands", wxString('&', 4 * 1024), "c", "The name is too long"},
      {"a comment of 15 KB", "n", wxString('c', 15 * 1024), nullptr},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.what);
    const wxString refusal = ContextIO::AnalysisTextsRefusal(t.name, t.comment);
    wxString why;
    if (t.why == nullptr) {
      EXPECT_TRUE(refusal.empty()) << refusal;
      continue;
    }
    EXPECT_NE(refusal.Find(t.why), wxNOT_FOUND) << refusal;
    EXPECT_NE(refusal.Find("16 KB"), wxNOT_FOUND) << refusal;
    EXPECT_FALSE(ContextIO::UpdateContext(file, t.name, t.comment, volume, &why));
    EXPECT_EQ(why, refusal);
    EXPECT_TRUE(zdtest::ReadFileBytes(path) == before);
    wxFileName created;
    EXPECT_FALSE(ContextIO::CreateContext(created, volume, 7, t.name, t.comment, &why));
    EXPECT_EQ(why, refusal);
    EXPECT_FALSE(created.FileExists()) << created.GetFullPath();
    // The context itself refuses to write it, with the reader's reason.
    VoruzoContext context;
    ASSERT_TRUE(context.Load(file, volume));
    context.SetName(t.name);
    context.SetComment(t.comment);
    EXPECT_FALSE(context.Save(&why));
    EXPECT_NE(why.Find("16 KB"), wxNOT_FOUND) << why;
    EXPECT_TRUE(zdtest::ReadFileBytes(path) == before);
    VoruzoContext again;
    EXPECT_TRUE(again.Load(file, volume)) << again.GetRefusal();
  }
  ASSERT_TRUE(ContextIO::UpdateContext(file, "n", wxString('c', 15 * 1024), volume));
  VoruzoContext saved;
  EXPECT_TRUE(saved.Load(file, volume)) << saved.GetRefusal();
}

TEST_F(ContextFiles, ForeignOrBrokenFilesAreLeftUntouched) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName foreign = Path(folder, "scan.xml");
  const char* text = "<?xml version=\"1.0\"?>\n<Other a=\"1\"/>\n";
  Touch(foreign, text);
  VoruzoContext context;
  EXPECT_FALSE(context.Load(foreign, Path(folder, "scan.vol")));
  EXPECT_EQ(zdtest::ReadFileBytes(foreign.GetFullPath().utf8_string()), text);
  wxString name;
  EXPECT_FALSE(context.GetName(name));
  EXPECT_FALSE(context.Save());
  const wxFileName broken = Path(folder, "broken.xml");
  Touch(broken, "<VoruzoContext");
  EXPECT_FALSE(context.Load(broken, Path(folder, "scan.vol")));
  EXPECT_EQ(zdtest::ReadFileBytes(broken.GetFullPath().utf8_string()), "<VoruzoContext");
}

// An analysis file that does not read is refused unread where it would overwhelm the reader
// (the 1.4 MB file nesting 200,000 levels crashed the program and was left overwritten
// by a cut 474 MB file) and is never written over: loading, listing, opening the volume's
// default analysis and saving leave it byte for byte as it was.
TEST_F(ContextFiles, HostileContextsAreRefusedAndNeverWrittenOver) {
  const auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  std::string attributes = "<VoruzoContext Version=\"5.0.0.0\"><Header";
  for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  attributes += "/></VoruzoContext>";
  const struct {
    const char* what;
    std::string text;
  } hostile[] = {
      {"200,000 levels", "<?xml version=\"1.0\"?><VoruzoContext Version=\"5.0.0.0\">" +
                             nested(200000) + "</VoruzoContext>"},
      {"one level past the limit",
       "<VoruzoContext Version=\"5.0.0.0\">" + nested(ZenaraDental::kMaxXmlNesting) +
           "</VoruzoContext>"},
      {"100,000 attributes", attributes},
      {"entities nesting elements",
       "<!DOCTYPE VoruzoContext [<!ENTITY e \"<a><a><a></a></a></a>\">]><VoruzoContext>&e;"
       "</VoruzoContext>"},
      {"UTF-16", std::string("<\0V\0/\0>\0", 8)},
  };
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  const wxFileName file = Path(folder, "scan.xml");
  for (const auto& c : hostile) {
    SCOPED_TRACE(c.what);
    zdtest::WriteFileBytes(file.GetFullPath().utf8_string(), c.text);
    VoruzoContext context;
    EXPECT_FALSE(context.Load(file, volume));
    EXPECT_FALSE(context.Save());
    wxString name, comment;
    wxDateTime date;
    EXPECT_FALSE(ContextIO::ReadContextInfo(file, name, comment, date));
    ContextIO::GetDefaultContext(volume);
    EXPECT_FALSE(ContextIO::setDefaultContext(volume, file));
    EXPECT_TRUE(zdtest::ReadFileBytes(file.GetFullPath().utf8_string()) == c.text);
  }
  // Within the limits a deep part still reads, and is written back whole.
  const std::string deep =
      "<VoruzoContext Version=\"5.0.0.0\"><Header><Name>n</Name><Comment/><Reference/></Header>"
      "<Part>" + nested(200) + "</Part></VoruzoContext>";
  zdtest::WriteFileBytes(file.GetFullPath().utf8_string(), deep);
  VoruzoContext context;
  ASSERT_TRUE(context.Load(file, volume));
  const std::string rewritten = zdtest::ReadFileBytes(file.GetFullPath().utf8_string());
  std::size_t levels = 0;
  for (std::size_t at = rewritten.find("<a"); at != std::string::npos; at = rewritten.find("<a", at + 1))
    ++levels;
  EXPECT_EQ(levels, 200u);
  VoruzoContext again;
  EXPECT_TRUE(again.Load(file, volume));

  // A tree deeper than the reader accepts is never written: the file keeps its old bytes.
  wxXmlDocument tooDeep;
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "VoruzoContext");
  tooDeep.SetRoot(root);
  wxXmlNode* parent = root;
  for (std::size_t i = 0; i < ZenaraDental::kMaxXmlNesting + 1; ++i)
    parent = new wxXmlNode(parent, wxXML_ELEMENT_NODE, "a");
  const std::string before = zdtest::ReadFileBytes(file.GetFullPath().utf8_string());
  EXPECT_FALSE(ZenaraDental::SaveWxXmlFile(tooDeep, file.GetFullPath()));
  EXPECT_TRUE(zdtest::ReadFileBytes(file.GetFullPath().utf8_string()) == before);
}

// Past what wx's reader reads in reasonable time and memory, or past what the program shows,
// an analysis is refused unread, with a reason for the user, and keeps its bytes; just within
// the bounds it reads. (A text of 2 MB in lines cost wx 48 s; 5,000 measures froze the window.)
TEST_F(ContextFiles, AnalysesPastTheReadersBoundsAreRefusedWithTheirReason) {
  using ZenaraDental::kMaxWxXmlFileBytes;
  using ZenaraDental::kMaxWxXmlTextBytes;
  const std::string head =
      "<?xml version=\"1.0\"?><VoruzoContext Version=\"5.0.0.0\"><Header><Name>n</Name>"
      "<Comment>";
  const std::string tail = "</Comment><Reference/></Header></VoruzoContext>";
  const auto lines = [](std::size_t bytes) { return "a" + std::string(bytes - 1, '\n'); };
  // `count` objects of a family, each of `points` points.
  const auto withObjects = [&](std::size_t count, const char* family = "Measures",
                               const char* object = "Measure", std::size_t points = 0) {
    std::string text = head + tail.substr(0, tail.size() - 16) +
                       "<VisuVolume><VolumeContext><GraphicObjects><" + family + "><Global/>";
    for (std::size_t i = 0; i < count; ++i) {
      text += std::string("<") + object + " id=\"" + std::to_string(i) + "\">";
      for (std::size_t p = 0; p < points; ++p) text += "<Point x=\"1\" y=\"2\" z=\"3\"/>";
      text += std::string("</") + object + ">";
    }
    return text + "</" + family + "></GraphicObjects></VolumeContext></VisuVolume></VoruzoContext>";
  };
  const struct {
    const char* what;
    std::string text;
    const char* why;  // in the reason; null: the file reads
  } cases[] = {
      {"a text node one byte past the bound", head + lines(kMaxWxXmlTextBytes + 1) + tail,
       "a text longer than 16 KB"},
      {"a text node at the bound", head + lines(kMaxWxXmlTextBytes) + tail, nullptr},
      {"a CDATA section past the bound",
       head + "<![CDATA[" + std::string(kMaxWxXmlTextBytes + 1, 'c') + "]]>" + tail,
       "a text longer than 16 KB"},
      {"text split by comments stays within the bound",
       head + lines(kMaxWxXmlTextBytes) + "<!---->" + lines(kMaxWxXmlTextBytes) + tail, nullptr},
      {"a file past 8 MB of short elements",
       head + tail.substr(0, tail.size() - 16) +
           [&] {
             std::string many;
             while (many.size() <= kMaxWxXmlFileBytes) many += "<e/>";
             return many;
           }() + "</VoruzoContext>",
       "larger than 8 MB"},
      {"one object past the objects the program shows",
       withObjects(kMaxAnalysisObjects + 1), "10001 objects"},
      {"as many objects as the program shows", withObjects(kMaxAnalysisObjects), nullptr},
      {"one implant past the implants the program shows",
       withObjects(kMaxAnalysisImplants + 1, "Implants", "Implant"), "201 implants"},
      {"as many implants as the program shows",
       withObjects(kMaxAnalysisImplants, "Implants", "Implant"), nullptr},
      {"a polyline of 20,000 points", withObjects(1, "Measures", "Measure", 20000),
       "an object of it has 20000 points"},
      {"a canal of one point past the bound",
       withObjects(1, "Canals", "Canal", kMaxObjectPoints + 1), "has 1001 points"},
      {"an object of as many points as the program shows",
       withObjects(1, "Canals", "Canal", kMaxObjectPoints), nullptr},
      {"more points than the program shows, in objects within the bound",
       withObjects(kMaxAnalysisPoints / 500 + 1, "Measures", "Measure", 500), "20500 points"},
      {"as many points as the program shows",
       withObjects(kMaxAnalysisPoints / 500, "Measures", "Measure", 500), nullptr},
      {"more canal points than the program shows, in canals within the bound",
       withObjects(kMaxAnalysisCanalPoints / 500 + 1, "Canals", "Canal", 500),
       "its canals have 2500 points"},
      {"as many canal points as the program shows",
       withObjects(kMaxAnalysisCanalPoints / 500, "Canals", "Canal", 500), nullptr},
  };
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  const wxFileName file = Path(folder, "scan.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zdtest::WriteFileBytes(file.GetFullPath().utf8_string(), c.text);
    wxString name, comment, why;
    wxDateTime date;
    const bool read = ContextIO::ReadContextInfo(file, name, comment, date, &why);
    if (c.why == nullptr) {
      EXPECT_TRUE(read) << why;
      EXPECT_TRUE(why.empty()) << why;
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_NE(why.Find(c.why), wxNOT_FOUND) << why;
    EXPECT_TRUE(zdtest::ReadFileBytes(file.GetFullPath().utf8_string()) == c.text);
  }
}

TEST_F(ContextFiles, RawVolumesOfOneFolderEachKeepTheirOwnDefault) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName a = Path(folder, "a.vol"), b = Path(folder, "b.vol");
  Touch(a);
  Touch(b);
  wxFileName a1, b1;
  ASSERT_TRUE(ContextIO::CreateContext(a1, a, 1, "A1", ""));
  ASSERT_TRUE(ContextIO::CreateContext(b1, b, 1, "B1", ""));
  ASSERT_TRUE(ContextIO::setDefaultContext(a, a1));
  ASSERT_TRUE(ContextIO::setDefaultContext(b, b1));
  EXPECT_EQ(ContextIO::GetDefaultContext(a).GetFullName(), "a_01.xml");
  EXPECT_EQ(ContextIO::GetDefaultContext(b).GetFullName(), "b_01.xml");
}

TEST_F(ContextFiles, DicomVolumesAreNamedByTheirSeriesAndListWithBothExtensionCases) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> sources = medtest::PhantomFiles();
  const std::string folder = zdtest::MakeTempDir();
  std::vector<std::string> files = medtest::WriteSeries(
      folder, {sources.begin(), sources.begin() + 3}, nullptr, "IMG");
  ASSERT_EQ(files.size(), 3u);
  // One upper-case extension among them.
  const std::string upper = folder + "/IMG9.DCM";
  ASSERT_EQ(std::rename(files[2].c_str(), upper.c_str()), 0);
  std::vector<std::string> listed;
  ContextIO::ListDicomFiles(listed, upper);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed.front(), upper);
  ContextIO::ListDicomFiles(listed, folder + "/scan.vol");
  EXPECT_EQ(listed, (std::vector<std::string>{folder + "/scan.vol"}));

  const wxFileName volume(wxString::FromUTF8(upper.c_str()));
  const wxString uid = GetReferenceFromDicom(volume);
  EXPECT_EQ(uid, "1.3.46.670589.33.1.6002432791750815306.26862469513794233732");
  EXPECT_EQ(MakeContextFileName(volume).GetFullName(), uid + ".xml");
  // A series whose UID is not fit for a file name uses the volume file's name.
  const std::vector<std::string> odd = medtest::WriteSeries(
      folder, {sources.front()},
      [](int, DcmDataset& s) {
        s.putAndInsertString(DCM_SeriesInstanceUID, "1.2.3/../../x");
        return true;
      },
      "odd");
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(MakeContextFileName(wxFileName(wxString::FromUTF8(odd[0].c_str()))).GetFullName(),
            "odd0.xml");
  // An unreadable .dcm never gives a hidden ".xml" (alone: beside the series, it opens the
  // series, whose analyses are then its own).
  const wxFileName unreadable = Path(zdtest::MakeTempDir(), "broken.dcm");
  Touch(unreadable, "not dicom");
  EXPECT_EQ(MakeContextFileName(unreadable).GetFullName(), "broken.xml");
}

}  // namespace

// A series on read-only media (a patient disc): its analyses go to the user's cache folder under
// the series' own path, and are found there again.
TEST_F(ContextFiles, AReadOnlySeriesKeepsItsContextsInTheUsersCache) {
  const std::string root = zdtest::MakeTempDir();
  const std::string disc = root + "/disc", cache = root + "/cache";
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(disc), 0755));
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(cache), 0755));
  const wxFileName volume = Path(disc, "scan.vol");
  Touch(volume);
  ::chmod(disc.c_str(), 0555);
  zdtest::ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.c_str());

  const bool held = zdtest::HoldsWithoutWriteOverride([&] {
    const wxString expected = wxString::FromUTF8(cache + "/morvantis/contexts" + disc);
    if (ContextFolder(volume) != expected) return false;
    const wxFileName base = ContextIO::GetDefaultContext(volume);
    std::vector<wxFileName> listed;
    int highest = -1;
    ContextIO::ListContexts(listed, volume, highest);
    return base.GetPath() == expected && base.FileExists() &&
           wxFileName(expected, "ctxtmngscan.xml").FileExists() && listed.size() == 1 &&
           listed[0].SameAs(base);
  });
  ::chmod(disc.c_str(), 0755);
  EXPECT_TRUE(held);
  EXPECT_FALSE(Path(disc, "scan.xml").FileExists()) << "nothing is written beside the series";
  // A writable series keeps them beside itself.
  EXPECT_EQ(ContextFolder(volume), wxString::FromUTF8(disc));
}

namespace {

// Three slices of the phantom in `folder` under the names given, as a device or a patient disc
// names them (no ".dcm").
std::vector<wxFileName> PhantomSlicesNamed(const std::string& folder, const std::vector<std::string>& names) {
  const std::vector<std::string> sources = medtest::PhantomFiles();
  std::vector<wxFileName> files;
  for (size_t i = 0; i < names.size() && i < sources.size(); ++i) {
    const std::string to = folder + "/" + names[i];
    std::ifstream in(sources[i], std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
    files.emplace_back(wxString::FromUTF8(to));
  }
  return files;
}

// A patient disc's folder `disc` (still writable) of two slices of the phantom and the case's
// analyses as the disc carries them, the base one and the plan, its default; and an empty
// `cache` folder; both in `root`, a folder of their own.
struct DiscWithAPlan {
  void Make() {
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(disc), 0755));
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(cache), 0755));
    slices = PhantomSlicesNamed(disc, {"IM000001", "IM000002"});
    ASSERT_EQ(slices.size(), 2u);
    ContextIO::GetDefaultContext(slices[0]);
    ASSERT_TRUE(ContextIO::CreateContext(plan, slices[0], 1, "Plan", "implants"));
    ASSERT_TRUE(ContextIO::setDefaultContext(slices[0], plan));
  }
  const std::string root = zdtest::MakeTempDir();
  const std::string disc = root + "/disc", cache = root + "/cache";
  std::vector<wxFileName> slices;
  wxFileName plan;
};

const char kPhantomSeries[] = "1.3.46.670589.33.1.6002432791750815306.26862469513794233732";

}  // namespace

// An analysis belongs to its series whatever its files are called: a series named "I10"... by
// its device, and the same series on a patient disc ("IM000001"...), find the analysis the
// series got under ".dcm" names; one made before under a file's own name is still found.
TEST_F(ContextFiles, ASeriesWithoutDcmNamesIsNamedByItsSeries) {
  ZD_REQUIRE_TESTDATA();
  const std::string device = zdtest::MakeTempDir(), disc = zdtest::MakeTempDir();
  const std::vector<wxFileName> slices = PhantomSlicesNamed(device, {"I10", "I20", "I30"});
  const std::vector<wxFileName> discSlices = PhantomSlicesNamed(disc, {"IM000001", "IM000002", "IM000003"});
  ASSERT_EQ(slices.size(), 3u);
  for (const wxFileName& slice : {slices[0], slices[2], discSlices[1]})
    EXPECT_EQ(MakeContextFileName(slice).GetFullName(), wxString(kPhantomSeries) + ".xml")
        << slice.GetFullPath();
  EXPECT_EQ(VoruzoCore::ContextManager::GetManagerFilename(discSlices[0]).GetFullName(),
            wxString("ctxtmng") + kPhantomSeries + ".xml");
  // Opened by another file of the series: its default analysis, not a new one.
  wxFileName second;
  ASSERT_TRUE(ContextIO::CreateContext(second, slices[0], 1, "Plan", ""));
  ASSERT_TRUE(ContextIO::setDefaultContext(slices[0], second));
  EXPECT_TRUE(ContextIO::GetDefaultContext(slices[1]).SameAs(second));
  std::vector<wxFileName> listed;
  int highest = -1;
  ContextIO::ListContexts(listed, slices[2], highest);
  EXPECT_EQ(Names(listed), (std::vector<wxString>{second.GetFullName()}));
  EXPECT_EQ(highest, 1);

  // A series whose analysis was named by its file keeps it, until one named by the series is there.
  const std::string older = zdtest::MakeTempDir();
  const std::vector<wxFileName> old = PhantomSlicesNamed(older, {"CT1", "CT2"});
  Touch(Path(older, "CT1.xml"), "<?xml version=\"1.0\"?><VoruzoContext/>");
  EXPECT_EQ(MakeContextFileName(old[0]).GetFullName(), "CT1.xml");
  EXPECT_EQ(MakeContextFileName(old[1]).GetFullName(), wxString(kPhantomSeries) + ".xml");
  Touch(Path(older, (std::string(kPhantomSeries) + ".xml").c_str()), "<?xml version=\"1.0\"?><VoruzoContext/>");
  EXPECT_EQ(MakeContextFileName(old[0]).GetFullName(), wxString(kPhantomSeries) + ".xml");
  // A series folder without ".dcm" names had its analyses named after the folder ("analysis"):
  // they are still found, until one named by the series is there.
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<wxFileName> named = PhantomSlicesNamed(folder, {"I10", "I20"});
  Touch(Path(folder, "analysis.xml"), "<?xml version=\"1.0\"?><VoruzoContext/>");
  EXPECT_EQ(MakeContextFileName(named[0]).GetFullName(), "analysis.xml");
  Touch(Path(folder, (std::string(kPhantomSeries) + ".xml").c_str()), "<?xml version=\"1.0\"?><VoruzoContext/>");
  EXPECT_EQ(MakeContextFileName(named[0]).GetFullName(), wxString(kPhantomSeries) + ".xml");
}

// A folder of the phantom's slices beside a scout of another series of their study whose name
// sorts first, as a scanner exports a CT with its scout (said to be a localizer, or only lying
// across the slices): the analyses are the CT's whether the volume is opened by the folder (from
// the file that stands for the volume it opens), by a slice or by a localizer, which opens the
// CT; an analysis made under one is found under the others. A lone image chosen opens itself, and
// has analyses of its own series.
TEST_F(ContextFiles, AScoutSortingFirstLeavesTheAnalysesThoseOfTheVolumeOpened) {
  ZD_REQUIRE_TESTDATA();
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "a localizer" : "a lone image");
    const std::string folder = zdtest::MakeTempDir();
    const std::vector<wxFileName> slices = PhantomSlicesNamed(folder, {"I10", "I20", "I30", "I40"});
    ASSERT_EQ(slices.size(), 4u);
    char uid[100];
    const std::string scoutSeries = dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT);
    const std::vector<std::string> written = medtest::WriteSeries(
        folder, {slices[0].GetFullPath().utf8_string()},
        [&](int, DcmDataset& set) {
          set.putAndInsertString(DCM_SeriesInstanceUID, scoutSeries.c_str());
          set.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
          set.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\0\\-1");
          if (typed) set.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER");
          return true;
        },
        "A");
    ASSERT_EQ(written.size(), 1u);
    const wxFileName scout(wxString::FromUTF8(written.front()));
    // The folder's files as a load of it takes them: by name, the first of a volume's class first.
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      listed.push_back(entry.path().string());
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed.front(), written.front());
    std::string series, standing;
    ASSERT_TRUE(ReadVolumeSeries(WithVolumeReferenceFirst(listed), SeriesChoice::ByFolder, series,
                                 standing));
    EXPECT_EQ(series, kPhantomSeries);
    const wxFileName byFolder(wxString::FromUTF8(standing));
    EXPECT_TRUE(byFolder.SameAs(slices[0])) << standing;

    const std::string volumeBase = std::string(kPhantomSeries) + ".xml";
    std::vector<wxFileName> openings{byFolder, slices[2]};
    if (typed) openings.push_back(scout);
    EXPECT_EQ(MakeContextFileName(scout).GetFullName().utf8_string(),
              typed ? volumeBase : scoutSeries + ".xml");
    wxFileName made;
    std::vector<wxString> names;
    for (size_t k = 0; k < openings.size(); ++k) {
      EXPECT_EQ(MakeContextFileName(openings[k]).GetFullName().utf8_string(), volumeBase);
      ASSERT_TRUE(ContextIO::CreateContext(made, openings[k], static_cast<int>(k) + 1, "Plan", ""));
      names.push_back(made.GetFullName());
    }
    std::sort(names.begin(), names.end());
    for (const wxFileName& opening : openings) {
      std::vector<wxFileName> found;
      int highest = -1;
      ContextIO::ListContexts(found, opening, highest);
      EXPECT_EQ(Names(found), names) << opening.GetFullPath();
    }
  }
}

// A patient disc carries the case's analyses beside its series; read-only, its analyses live in
// the user's cache, which the first opening fills with the disc's own: the plan and its default
// are there, writable, and nothing is written on the disc.
TEST_F(ContextFiles, AReadOnlyDiscBringsItsAnalysesIntoTheUsersCache) {
  ZD_REQUIRE_TESTDATA();
  DiscWithAPlan made;
  ASSERT_NO_FATAL_FAILURE(made.Make());
  Touch(Path(made.disc, "unrelated.xml"));
  for (const auto& entry : std::filesystem::directory_iterator(made.disc))
    ::chmod(entry.path().c_str(), 0444);
  ::chmod(made.disc.c_str(), 0555);
  std::set<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(made.disc)) before.insert(entry.path().filename());
  zdtest::ScopedEnv cacheEnv("XDG_CACHE_HOME", made.cache.c_str());

  const wxString kept = wxString::FromUTF8(made.cache + "/morvantis/contexts" + made.disc);
  const bool held = zdtest::HoldsWithoutWriteOverride([&] {
    const wxFileName chosen = ContextIO::GetDefaultContext(made.slices[1]);
    std::vector<wxFileName> listed;
    int highest = -1;
    ContextIO::ListContexts(listed, made.slices[0], highest);
    wxString name, comment;
    wxDateTime created;
    // The copy is the recipient's to change.
    return chosen.GetPath() == kept && chosen.GetFullName() == made.plan.GetFullName() && listed.size() == 2 &&
           ContextIO::ReadContextInfo(chosen, name, comment, created) && name == "Plan" &&
           ContextIO::UpdateContext(chosen, "Plan, seen", "", made.slices[1]) &&
           !wxFileName(kept, "unrelated.xml").FileExists();
  });
  for (const auto& entry : std::filesystem::directory_iterator(made.disc)) ::chmod(entry.path().c_str(), 0644);
  ::chmod(made.disc.c_str(), 0755);
  EXPECT_TRUE(held);
  std::set<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(made.disc)) after.insert(entry.path().filename());
  EXPECT_EQ(after, before) << "nothing is written on the disc";
  wxString name, comment;
  wxDateTime created;
  ASSERT_TRUE(ContextIO::ReadContextInfo(made.plan, name, comment, created));
  EXPECT_EQ(name, "Plan");
}

namespace {

// Every file of `folder` with its bytes, each given an old time first, so that a write shows
// even within the second the files were made in.
std::map<std::string, std::string> AgedFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0) << path;
    files[entry.path().filename().string()] = zdtest::ReadFileBytes(path);
  }
  return files;
}

// The files of `aged` written since AgedFiles, or gone.
std::set<std::string> WrittenSince(const std::string& folder,
                                   const std::map<std::string, std::string>& aged) {
  std::set<std::string> written;
  for (const auto& [name, bytes] : aged) {
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_mtime != 1000000000 ||
        zdtest::ReadFileBytes(path) != bytes)
      written.insert(name);
  }
  return written;
}

}  // namespace

// A copy beside an analysis (saved by a window of the series opened by its folder, which gives
// no reference) and a new analysis are written whole, the series' reference among the rest; a
// start's look at the series' analyses (its default searched, each read for its row of the
// list) writes none of them, not even one that lacks its reference, which the opening of it
// gives it; and the record of the default is written only when the default changes. Before, the
// copy had no reference, and the next start wrote it in, with a new date, into an analysis no
// one opened; and each opening wrote the record again.
TEST_F(ContextFiles, CopiesAndNewAnalysesCarryTheReferenceAndOnlyAnOpeningWrites) {
  ZD_REQUIRE_TESTDATA();
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<wxFileName> slices =
      PhantomSlicesNamed(folder, {"slice1.dcm", "slice2.dcm", "slice3.dcm"});
  ASSERT_EQ(slices.size(), 3u);
  const std::string reference = std::string("<Reference>") + kPhantomSeries + "</Reference>";
  const wxFileName base = ContextIO::GetDefaultContext(slices[0]);
  wxFileName made, copy;
  ASSERT_TRUE(ContextIO::CreateContext(made, slices[0], 1, "Plan", "upper jaw"));
  ASSERT_TRUE(ContextIO::CreateContextBeside(copy, made, wxFileName::DirName(wxString::FromUTF8(folder))));
  for (const wxFileName& analysis : {base, made, copy})
    EXPECT_NE(zdtest::ReadFileBytes(analysis.GetFullPath().utf8_string()).find(reference),
              std::string::npos)
        << analysis.GetFullName() << " lacks the series' reference";
  // An analysis as a copy beside was written before: no reference.
  const wxFileName older = Path(folder, (std::string(kPhantomSeries) + "_07.xml").c_str());
  zdtest::WriteFileBytes(older.GetFullPath().utf8_string(),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VoruzoContext "
                         "Version=\"5.0.0.0\" DateTime=\"2020-01-02 03:04:05 +0000\" "
                         "CreationDateTime=\"2020-01-02 03:04:05 +0000\" Uid=\"1.2.3\"><Header>"
                         "<Name>Plan (copy)</Name><Comment/><Reference/></Header></VoruzoContext>\n");

  // The start dialog's look at the series, as at every start.
  const auto aged = AgedFiles(folder);
  EXPECT_TRUE(ContextIO::GetDefaultContext(slices[1]).SameAs(base));
  std::vector<wxFileName> listed;
  int highest = -1;
  ContextIO::ListContexts(listed, slices[1], highest);
  EXPECT_EQ(listed.size(), 4u);
  for (const wxFileName& analysis : listed) {
    wxString name, comment;
    wxDateTime created;
    EXPECT_TRUE(ContextIO::ReadContextInfo(analysis, name, comment, created)) << analysis.GetFullName();
  }
  EXPECT_EQ(WrittenSince(folder, aged), std::set<std::string>()) << "a look wrote analyses";

  // Opened, the older one is brought up to date, and becomes the default; opened again, neither
  // it nor the record is written.
  ASSERT_TRUE(ContextIO::setDefaultContext(slices[1], older));
  const std::string manager = "ctxtmng" + std::string(kPhantomSeries) + ".xml";
  EXPECT_EQ(WrittenSince(folder, aged), (std::set<std::string>{older.GetFullName().utf8_string(), manager}));
  EXPECT_NE(zdtest::ReadFileBytes(older.GetFullPath().utf8_string()).find(reference), std::string::npos);
  const auto opened = AgedFiles(folder);
  ASSERT_TRUE(ContextIO::setDefaultContext(slices[2], older));
  EXPECT_TRUE(ContextIO::GetDefaultContext(slices[0]).SameAs(older));
  EXPECT_EQ(WrittenSince(folder, opened), std::set<std::string>()) << "an opening of the default wrote";
}

namespace {

// Runs `step` on a thread of its own while this thread keeps the analyses' lock of `folder`, as
// another program's save does, and gives the files of the folder the step wrote, made or removed
// before its turn: by the time it waits for the lock (opens its file) or ends. `meanwhile` runs
// then, before the lock is let go; the step ends after. `ownLocks`, when given, is the folder
// of the user's own locks, where the lock lies when the folder's cannot be had.
std::set<std::string> WrittenBeforeItsTurn(const std::string& folder, const std::function<void()>& step,
                                           const std::function<void()>& meanwhile = nullptr,
                                           const std::string& ownLocks = std::string()) {
  const auto aged = AgedFiles(folder);
  auto hold = std::make_unique<ZenaraDental::FileLock>(
      ContextIO::HoldAnalyses(Path(folder, "any.xml")));
  std::set<std::string> written;
  if (!hold->Held()) written.insert("(the lock not taken: " + hold->Reason() + ")");
  zdtest::FolderWatch watch(ownLocks.empty() ? folder : ownLocks, IN_OPEN);
  int ended[2] = {-1, -1};
  if (!watch.Ok() || ::pipe(ended) != 0) return {"(no watch)"};
  std::thread worker([&] {
    step();
    ::close(ended[1]);
  });
  if (!watch.WaitFor([&ownLocks](const zdtest::FolderWatch::Event& event) {
        return ownLocks.empty() ? event.name == kAnalysesLockName : !event.name.empty();
      },
                     ended[0]))
    written.insert("(neither waited nor ended)");
  for (const std::string& name : WrittenSince(folder, aged)) written.insert(name);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!aged.count(name) && name != kAnalysesLockName) written.insert(name);
  }
  if (meanwhile) meanwhile();
  hold.reset();
  worker.join();
  ::close(ended[0]);
  return written;
}

}  // namespace

// A removal, the first opening of a volume (which makes its base analysis and records it as the
// default), the record of another default and the recovery of an older analysis, while another
// program saves an analysis of the folder: each waits for that save and writes in its turn
// after it. Before, the removal went between two pages of the save (the next page made the
// analysis again of its part alone), the record made at the first opening and the new default
// were written over a record that program could be writing, and the recovery wrote the older
// file at its first read, before any lock.
TEST_F(ContextFiles, RemovalsRecordsAndRecoveriesWaitForAnotherProgramsSave) {
  struct Row {
    const char* what;
    // What the step finds in the folder; the analysis it works on in `analysis`.
    std::function<void(const std::string& folder, const wxFileName& volume, wxFileName& analysis)> prepare;
    std::function<bool(const wxFileName& volume, const wxFileName& analysis)> step;
    // Whether the step was done, in its turn.
    std::function<bool(const wxFileName& volume, const wxFileName& analysis)> done;
  };
  const auto plan = [](const std::string&, const wxFileName& volume, wxFileName& analysis) {
    ContextIO::GetDefaultContext(volume);
    ASSERT_TRUE(ContextIO::CreateContext(analysis, volume, 1, "Plan", "upper jaw"));
  };
  const Row rows[] = {
      {"a removal", plan,
       [](const wxFileName&, const wxFileName& analysis) { return ContextIO::DeleteContext(analysis); },
       [](const wxFileName&, const wxFileName& analysis) { return !analysis.FileExists(); }},
      {"the first opening", [](const std::string&, const wxFileName&, wxFileName&) {},
       [](const wxFileName& volume, const wxFileName&) {
         return ContextIO::GetDefaultContext(volume).SameAs(MakeContextFileName(volume));
       },
       [](const wxFileName& volume, const wxFileName&) {
         return ContextIO::GetDefaultContext(volume).SameAs(MakeContextFileName(volume));
       }},
      {"the record of another default", plan,
       [](const wxFileName& volume, const wxFileName& analysis) {
         return ContextIO::setDefaultContext(volume, analysis);
       },
       [](const wxFileName& volume, const wxFileName& analysis) {
         return ContextIO::GetDefaultContext(volume).SameAs(analysis);
       }},
      {"the recovery of an older analysis",
       [](const std::string& folder, const wxFileName& volume, wxFileName& analysis) {
         analysis = Path(folder, "scan_01.xml");
         WriteAnalysisOfForm(analysis, volume, "3.0", true, kEmptyOlderVolume);
       },
       [](const wxFileName& volume, const wxFileName& analysis) {
         VoruzoContext context;
         return context.Load(analysis, volume);
       },
       [](const wxFileName&, const wxFileName& analysis) {
         const std::string text = zdtest::ReadFileBytes(analysis.GetFullPath().utf8_string());
         return text.find("VisuVolume") == std::string::npos &&
                text.find("<Parameters") != std::string::npos;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = zdtest::MakeTempDir();
    const wxFileName volume = Path(folder, "scan.vol");
    Touch(volume);
    wxFileName analysis;
    row.prepare(folder, volume, analysis);
    bool stepped = false;
    EXPECT_EQ(WrittenBeforeItsTurn(folder, [&] { stepped = row.step(volume, analysis); }),
              std::set<std::string>())
        << "written while another program held the analyses' lock";
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(row.done(volume, analysis));
  }
}

// The first opening of a volume, kept waiting while another program makes an analysis of it and
// records that one as the default, keeps that default: it makes its base analysis, but the
// record still names the other program's. It recorded its base analysis over the other's.
TEST_F(ContextFiles, TheFirstOpeningKeepsADefaultAnotherProgramRecordedMeanwhile) {
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume = Path(folder, "scan.vol");
  Touch(volume);
  wxFileName chosen, other;
  WrittenBeforeItsTurn(
      folder, [&] { chosen = ContextIO::GetDefaultContext(volume); },
      [&] {
        ASSERT_TRUE(ContextIO::CreateContext(other, volume, 1, "Theirs", ""));
        ASSERT_TRUE(ContextIO::setDefaultContext(volume, other));
      });
  ASSERT_TRUE(other.IsOk());
  EXPECT_TRUE(chosen.SameAs(other)) << chosen.GetFullPath();
  EXPECT_TRUE(MakeContextFileName(volume).FileExists());
  EXPECT_TRUE(ContextIO::GetDefaultContext(volume).SameAs(other));
}

// The mending of an older analysis with its volume reads the series for the reference its header
// lacks before it takes the analyses' lock, and not again under it: the series, made unreadable
// while the mending waits for another program's save, is not read then, and the analysis gets
// the reference read before. (The second read kept the other program waiting as long as the
// series took to read, past 10 s on a large one or a slow share, and that program's save then
// went beside with no change to keep apart.)
TEST_F(ContextFiles, TheMendingOfAnAnalysisReadsTheSeriesBeforeTheLock) {
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> slices = medtest::WriteSmallSeries(folder, 4, nullptr);
  ASSERT_EQ(slices.size(), 4u);
  const wxFileName volume(wxString::FromUTF8(slices.front()));
  const std::string reference = GetReferenceFromDicom(volume).utf8_string();
  ASSERT_FALSE(reference.empty());
  const wxFileName analysis = Path(folder, "older.xml");
  {
    // Written without its volume: no reference.
    VoruzoContext context;
    context.New(analysis, wxFileName());
    ASSERT_TRUE(context.Save());
  }
  bool loaded = false;
  const std::set<std::string> written = WrittenBeforeItsTurn(
      folder,
      [&] {
        VoruzoContext context;
        loaded = context.Load(analysis, volume);
      },
      [&] {
        for (const std::string& slice : slices) zdtest::WriteFileBytes(slice, "no longer DICOM");
      });
  EXPECT_EQ(written, std::set<std::string>());
  EXPECT_TRUE(loaded);
  EXPECT_NE(zdtest::ReadFileBytes(analysis.GetFullPath().utf8_string())
                .find("<Reference>" + reference + "</Reference>"),
            std::string::npos)
      << "the series was read again under the lock";
}

// Two programs opening a read-only disc at once: the one that comes while the other takes the
// disc's analyses into the user's cache waits for it. It went on at once, found the cache with
// some of them, and made the base analysis (and the record of the default) afresh there, which
// the disc's own, holding the plan, could then no longer be copied over.
TEST_F(ContextFiles, TheCopyOfADiscsAnalysesIntoTheCacheWaitsForAnotherProgramsTurn) {
  ZD_REQUIRE_TESTDATA();
  DiscWithAPlan made;
  ASSERT_NO_FATAL_FAILURE(made.Make());
  ::chmod(made.disc.c_str(), 0555);
  zdtest::ScopedEnv cacheEnv("XDG_CACHE_HOME", made.cache.c_str());
  const std::string failures = made.root + "/failures";
  // In a child without the super-user's right to write through permissions, so that the disc is
  // read-only for it; what failed is written to `failures`.
  const int status = zdtest::RunWithoutWriteOverride([&] {
    const std::string kept = ContextFolder(made.slices[1]).utf8_string();
    std::string failed;
    if (kept == made.disc) failed += "the disc's folder taken for writable; ";
    wxFileName chosen;
    const std::set<std::string> written =
        WrittenBeforeItsTurn(kept, [&] { chosen = ContextIO::GetDefaultContext(made.slices[1]); });
    for (const std::string& name : written) failed += name + " written before its turn; ";
    if (chosen.GetPath().utf8_string() != kept || chosen.GetFullName() != made.plan.GetFullName())
      failed += "the default is " + chosen.GetFullPath().utf8_string() + "; ";
    if (zdtest::ReadFileBytes(chosen.GetFullPath().utf8_string()) !=
        zdtest::ReadFileBytes(made.plan.GetFullPath().utf8_string()))
      failed += "the plan is not the disc's; ";
    zdtest::WriteFileBytes(failures, failed);
    return failed.empty() ? 0 : 1;
  });
  ::chmod(made.disc.c_str(), 0755);
  EXPECT_EQ(status, 0) << zdtest::ReadFileBytes(failures);
}

// Where the folder's lock file cannot be used (another user's, which this one may not open; a
// folder, a FIFO, a socket or a symbolic link in its place), the analyses there are still
// written, the user is told once for the folder (naming it, the lock file and why) that saves
// there are not guarded against other programs, and this user's programs still take their turns,
// on a lock of the user's own for the folder: a new name given meanwhile waits for another
// program's save. Before, the save went on unguarded, said only in the log. The thing in the
// lock file's place is left as it is.
TEST_F(ContextFiles, AFolderLockThatCannotBeUsedIsToldOnceAndTheUsersProgramsStillTakeTurns) {
  enum Planted { kUnreadable, kFolder, kFifo, kSocket, kLink };
  const struct {
    const char* what;
    Planted planted;
  } rows[] = {{"another user's lock file", kUnreadable}, {"a folder", kFolder}, {"a FIFO", kFifo},
              {"a socket", kSocket}, {"a symbolic link", kLink}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string root = zdtest::MakeTempDir();
    const std::string folder = root + "/analyses", cache = root + "/cache";
    std::filesystem::create_directory(folder);
    zdtest::ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.c_str());
    const wxFileName volume = Path(folder, "scan.vol");
    Touch(volume);
    wxFileName analysis;
    ASSERT_TRUE(ContextIO::CreateContext(analysis, volume, 1, "Plan", "upper jaw"));
    const std::string lock = folder + "/" + kAnalysesLockName;
    ::unlink(lock.c_str());
    int socket = -1;
    switch (row.planted) {
      case kUnreadable:
        // Made unreadable for its own user: met as another user's file of mode 0600 is, by a
        // child that cannot read or write through permissions.
        zdtest::WriteFileBytes(lock, "");
        ASSERT_EQ(::chmod(lock.c_str(), 0), 0);
        break;
      case kFolder: std::filesystem::create_directory(lock); break;
      case kFifo: ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); break;
      case kSocket: {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(lock.size(), sizeof address.sun_path);
        std::copy(lock.begin(), lock.end(), address.sun_path);
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        break;
      }
      case kLink: ASSERT_EQ(::symlink((root + "/target").c_str(), lock.c_str()), 0); break;
    }
    struct stat planted {};
    ASSERT_EQ(::lstat(lock.c_str(), &planted), 0);
    std::vector<wxString> told;
    ZenaraDental::SetMessageBoxHook([&told](const wxString& text, const wxString&, long) {
      told.push_back(text);
      return wxOK;
    });
    // What failed, one a line: checked where the lock file is met as the row has it.
    const auto check = [&]() {
      std::string failed;
      bool renamed = false;
      const std::set<std::string> written = WrittenBeforeItsTurn(
          folder, [&] { renamed = ContextIO::UpdateContext(analysis, "Theirs", "", volume); }, nullptr,
          cache + "/morvantis/locks");
      for (const std::string& name : written) failed += name + " written before its turn\n";
      wxString name, comment;
      wxDateTime when;
      if (!renamed || !ContextIO::ReadContextInfo(analysis, name, comment, when) || name != "Theirs")
        failed += "the new name was not written\n";
      // Another step there, later: not told again.
      if (!ContextIO::UpdateContext(analysis, "Ours", "", volume)) failed += "the second name was not written\n";
      if (told.size() != 1) failed += std::to_string(told.size()) + " boxes\n";
      for (const std::string& part : {folder, std::string(kAnalysesLockName), std::string("not guarded")})
        if (told.empty() || told.front().utf8_string().find(part) == std::string::npos)
          failed += "the box does not say \"" + part + "\"\n";
      return failed;
    };
    std::string failed;
    if (row.planted == kUnreadable) {
      const std::string report = root + "/failures";
      const int status = zdtest::RunWithoutPermissionOverrides({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}, [&] {
        const std::string found = check();
        zdtest::WriteFileBytes(report, found);
        return found.empty() ? 0 : 1;
      });
      ASSERT_NE(status, zdtest::kWriteOverrideKept);
      failed = status == -1 ? "the child did not end\n" : zdtest::ReadFileBytes(report);
    } else {
      failed = check();
    }
    EXPECT_EQ(failed, "");
    ZenaraDental::SetMessageBoxHook(nullptr);
    if (socket >= 0) ::close(socket);
    struct stat after {};
    EXPECT_EQ(::lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, planted.st_ino) << "the thing in the lock file's place was replaced";
    EXPECT_EQ(after.st_mode, planted.st_mode);
    EXPECT_FALSE(std::filesystem::exists(root + "/target")) << "made through the symbolic link";
  }
}
