// The snapshot list in a temporary folder: resolving names in the folder or one level up, the
// XML text, the listener, deleting files, and lists that try to point outside the folder.
#include "TestData.h"
#include "appcore/snapshots/SnapshotManager.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <fstream>

using VoruzoCore::SnapshotManager;

namespace {

// Writes each notification as a short text, "+name", "-name" or "clear", so a test can compare
// kind, file and order in one step.
struct Listener : VoruzoCore::ISnapshotManagerNotificationHandler {
  void OnSnapshotAdded(const wxFileName& file) override { log.push_back("+" + file.GetFullName()); }
  void OnSnapshotRemoved(const wxFileName& file) override {
    log.push_back("-" + file.GetFullName());
  }
  void OnSnapshotsCleared() override { log.push_back("clear"); }
  std::vector<wxString> log;
};

class SnapshotManagerTest : public ::testing::Test {
 protected:
  // Builds the nested folders a/b/c, deep enough to tell the list's folder, its parent and places
  // further up apart.
  void SetUp() override {
    m_root = zdtest::MakeTempDir();
    wxMkdir(wxString::FromUTF8(m_root + "/a"));
    wxMkdir(wxString::FromUTF8(m_root + "/a/b"));
    wxMkdir(wxString::FromUTF8(m_root + "/a/b/c"));
    m_manager.SetHandler(&m_listener);
  }
  std::string Touch(const std::string& relative) {
    const std::string path = m_root + "/" + relative;
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // when the path is returned. Its folder must already exist.
    std::ofstream(path) << "data";
    return path;
  }
  wxFileName Folder(const std::string& relative) {
    // DirName takes the whole path as a folder; the plain constructor would read the last part as
    // a file name.
    return wxFileName::DirName(wxString::FromUTF8(m_root + "/" + relative));
  }
  // Wraps the entries in a valid document, so a test varies just the entries or the version.
  static wxString Xml(const std::string& entries, const char* version = "1.0") {
    return wxString::FromUTF8(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScreenShots version=\"" +
                               std::string(version) + "\">" + entries + "</ScreenShots>")
                                  .c_str());
  }
  std::string m_root;
  SnapshotManager m_manager;
  Listener m_listener;
};

TEST_F(SnapshotManagerTest, ListRoundTripsAndFindsFilesOneFolderUp) {
  const std::string shot = Touch("a/b/s1.dcm");
  Touch("a/b/s1.ovl");
  m_manager.Add(wxFileName(wxString::FromUTF8(shot)),
                wxFileName(wxString::FromUTF8(m_root + "/a/b/s1.ovl")), true);
  // Adding a listed file again leaves one entry but notifies a second time, and the empty overlay
  // does not replace the one already stored.
  m_manager.Add(wxFileName(wxString::FromUTF8(shot)), wxFileName(), true);
  EXPECT_EQ(m_manager.GetSnapshots().size(), 1u);
  EXPECT_EQ(m_listener.log, (std::vector<wxString>{"+s1.dcm", "+s1.dcm"}));
  // The first overlay stays.
  EXPECT_EQ(m_manager.GetSnapshots().begin()->second,
            wxString::FromUTF8(m_root + "/a/b/s1.ovl"));
  wxString text;
  ASSERT_TRUE(m_manager.ToXmlString(&text));
  // The names are written without their folder, which is what lets the list be loaded from another
  // place.
  EXPECT_NE(text.find("dcmfile=\"s1.dcm\""), wxString::npos);
  EXPECT_NE(text.find("overlayfile=\"s1.ovl\""), wxString::npos);

  // Loaded with the folder a/b/c, the files are found one level up.
  SnapshotManager other;
  // a/b/c holds neither file, so both names have to be resolved in its parent a/b.
  other.SetFolder(Folder("a/b/c"));
  ASSERT_TRUE(other.FromXmlString(text));
  ASSERT_EQ(other.GetSnapshots().size(), 1u);
  EXPECT_EQ(other.GetSnapshots().begin()->first, wxString::FromUTF8(shot));
  EXPECT_EQ(other.GetSnapshots().begin()->second, wxString::FromUTF8(m_root + "/a/b/s1.ovl"));
}

TEST_F(SnapshotManagerTest, IncompleteOrForeignListsAreRefused) {
  Touch("a/s1.dcm");
  Touch("a/s2.dcm");
  m_manager.SetFolder(Folder("a"));
  // The second entry lacks the overlayfile attribute. Reading stops there: s1 is kept, and the
  // third entry, complete in itself, is not reached.
  EXPECT_FALSE(m_manager.FromXmlString(
      Xml("<ScreenShot dcmfile=\"s1.dcm\" overlayfile=\"\"/><ScreenShot dcmfile=\"s2.dcm\"/>"
          "<ScreenShot dcmfile=\"s2.dcm\" overlayfile=\"\"/>")));
  EXPECT_EQ(m_manager.GetSnapshots().size(), 1u);  // only the entry before the incomplete one
  EXPECT_FALSE(m_manager.FromXmlString(Xml("<ScreenShot dcmfile=\"s1.dcm\" overlayfile=\"\"/>",
                                           "1.1")));
  // The refused load also dropped the s1 entry left by the call before, so a failed load does not
  // preserve the old list.
  EXPECT_TRUE(m_manager.GetSnapshots().empty());
  EXPECT_FALSE(m_manager.FromXmlString("<Other version=\"1.0\"/>"));
  EXPECT_FALSE(m_manager.FromXmlString("not xml"));
  // A missing file is dropped silently.
  EXPECT_TRUE(m_manager.FromXmlString(Xml("<ScreenShot dcmfile=\"gone.dcm\" overlayfile=\"\"/>")));
  EXPECT_TRUE(m_manager.GetSnapshots().empty());
  EXPECT_TRUE(m_listener.log.empty());  // loading notifies nobody
}

// Tries an absolute path, a climbing image path and a climbing overlay path. From a/b/c the image
// path "../../victim.dcm" leads to a/victim.dcm, which does not exist, but from the parent a/b it
// reaches the real file, so the one-level-up lookup is tested too.
TEST_F(SnapshotManagerTest, ContextTextNeverPointsOutsideTheFolder) {
  const std::string outside = Touch("victim.dcm");
  const std::string outsideOverlay = Touch("victim.ovl");
  Touch("a/b/s1.dcm");
  m_manager.SetFolder(Folder("a/b/c"));
  ASSERT_TRUE(m_manager.FromXmlString(Xml(
      "<ScreenShot dcmfile=\"" + outside + "\" overlayfile=\"\"/>"
      "<ScreenShot dcmfile=\"../../victim.dcm\" overlayfile=\"\"/>"
      "<ScreenShot dcmfile=\"s1.dcm\" overlayfile=\"../../../victim.ovl\"/>"
      "<ScreenShot dcmfile=\"s1.dcm\" overlayfile=\"\"/>")));
  // Of the four entries one snapshot remains, s1.dcm, and the outside overlay is not attached to
  // it.
  ASSERT_EQ(m_manager.GetSnapshots().size(), 1u);
  EXPECT_EQ(m_manager.GetSnapshots().begin()->second, wxString());
  // Deletes what the list names, so the outside files surviving shows that they never got into it.
  EXPECT_TRUE(m_manager.DeleteAll(true));
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(outside)));
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(outsideOverlay)));
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(m_root + "/a/b/s1.dcm")));
  // Deleting the whole list gives a single "clear" and no "-" line for each file.
  EXPECT_EQ(m_listener.log, (std::vector<wxString>{"clear"}));
}

TEST_F(SnapshotManagerTest, RemoveDeletesTheFilesAndClearNotifiesOnlyWhenNotEmpty) {
  const std::string shot = Touch("a/s1.dcm");
  const std::string overlay = Touch("a/s1.ovl");
  // Clearing an empty list stays silent even with notification asked for.
  m_manager.Clear(true);
  EXPECT_TRUE(m_listener.log.empty());
  m_manager.Add(wxFileName(wxString::FromUTF8(shot)), wxFileName(wxString::FromUTF8(overlay)),
                false);
  // A file that is not listed gives false and no "-" line, as the log below shows.
  EXPECT_FALSE(m_manager.Remove(wxFileName(wxString::FromUTF8(m_root + "/a/other.dcm")), true));
  EXPECT_TRUE(m_manager.Remove(wxFileName(wxString::FromUTF8(shot)), true));
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(shot)));
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(overlay)));
  EXPECT_EQ(m_listener.log, (std::vector<wxString>{"-s1.dcm"}));
  // NotifyAll refills a new listener.
  const std::string second = Touch("a/s2.dcm");
  m_manager.Add(wxFileName(wxString::FromUTF8(second)), wxFileName(), false);
  // Drops the earlier "-s1.dcm", so the line expected next can come from NotifyAll alone; the
  // silent Add wrote none.
  m_listener.log.clear();
  m_manager.NotifyAll();
  EXPECT_EQ(m_listener.log, (std::vector<wxString>{"+s2.dcm"}));
  m_manager.Clear(true);
  EXPECT_EQ(m_listener.log.back(), "clear");
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(second)));  // clearing keeps the files
}

TEST(SnapshotFolder, DerivedFromTheContextFile) {
  // The extension is cut off and "_ScreenShots" appended, with no trailing slash, unlike the
  // results of ScreenshotFolderFor below.
  EXPECT_EQ(MakeSnapshotFolder("/data/cases/head.ctx"), "/data/cases/head_ScreenShots");
  // Where screen shots go: the analysis's folder; without one, a folder named after the volume
  // file beside it, or inside a series folder; each made when missing.
  const std::string dir = zdtest::MakeTempDir();
  // With both paths given the analysis decides: the folder is named after AB_12, not after head.
  EXPECT_EQ(ScreenshotFolderFor(dir + "/head.vol", dir + "/AB_12.ctx"), dir + "/AB_12_ScreenShots/");
  EXPECT_TRUE(wxDirExists(wxString::FromUTF8(dir + "/AB_12_ScreenShots")));
  EXPECT_EQ(ScreenshotFolderFor(dir + "/head.vol", ""), dir + "/head/");
  ASSERT_TRUE(wxMkdir(wxString::FromUTF8(dir + "/series")));
  // The trailing slash marks a series folder, so the new folder goes inside it and repeats its
  // name.
  EXPECT_EQ(ScreenshotFolderFor(dir + "/series/", ""), dir + "/series/series/");
  EXPECT_TRUE(wxDirExists(wxString::FromUTF8(dir + "/series/series")));
  // With neither path there is nothing to derive a folder from, and the result is empty.
  EXPECT_EQ(ScreenshotFolderFor("", ""), "");
}

}  // namespace
