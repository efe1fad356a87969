// The library folder's files: settings, pending lists, protected and plain archives (made here
// with minizip and with the zip program), the export archive, tree copies and removals.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ImplantTestSupport.h"
#include "TestData.h"
#include "implants/files/LibraryFiles.h"

namespace {

using namespace ZenaraDental::ImplantLibrary;
namespace fs = std::filesystem;

using zdtest::WriteFileBytes;

// A zip archive of the entries, each protected with the password when it is not empty.
bool MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
             const std::string& password) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  for (const auto& entry : entries) {
    const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(entry.second.data()),
                                    static_cast<uInt>(entry.second.size()));
    zip_fileinfo info{};
    if (zipOpenNewFileInZip3(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, password.empty() ? nullptr : password.c_str(),
                             crc) != ZIP_OK)
      return false;
    zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
    zipCloseFileInZip(zip);
  }
  return zipClose(zip, nullptr) == ZIP_OK;
}

class LibraryFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxLog::EnableLogging(false);
    m_folder = zdtest::MakeTempDir();
  }
  void TearDown() override { wxLog::EnableLogging(true); }
  std::string m_folder;
};

TEST(LibraryNames, OnlySinglePathComponentsAreAccepted) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"Acme", true}, {"Acme Implants 2", true}, {"", false}, {".", false},
               {"..", false},  {"../x", false},          {"a/b", false}, {"a\\b", false},
               {"/etc", false}, {"..x", true}};
  for (const auto& c : cases) EXPECT_EQ(IsSinglePathComponent(c.name), c.ok) << c.name;
  EXPECT_EQ(ChildPath("/lib", "../x"), "");
}

TEST_F(LibraryFilesTest, UpdateConfigurationLines) {
  WriteFileBytes(m_folder + "/.config",
            "[CONFIG]\r\nserver=ftp://h/a=b\r\nusername=u\r\nnoequals\r\nusername=v\r\npassword=\r\n");
  ConfigMap config;
  ASSERT_TRUE(ReadUpdateConfiguration(m_folder, config));
  EXPECT_EQ(config["server"], "ftp://h/a=b");
  EXPECT_EQ(config["username"], "v");
  EXPECT_EQ(config["password"], "");
  EXPECT_EQ(config.count("[CONFIG]"), 0u);
  WriteFileBytes(m_folder + "/.config", "a=1\nlast line");
  ConfigMap partial;
  EXPECT_FALSE(ReadUpdateConfiguration(m_folder, partial));
  EXPECT_EQ(partial["a"], "1");
  EXPECT_FALSE(ReadUpdateConfiguration(m_folder + "/missing", partial));
}

TEST(UpdateDataTransform, UnscramblesPairsAndRefusesOddLengths) {
  std::string out = "kept";
  EXPECT_FALSE(UnscrambleUpdateData("", out));
  EXPECT_FALSE(UnscrambleUpdateData("a", out));
  EXPECT_FALSE(UnscrambleUpdateData("abc", out));
  EXPECT_EQ(out, "kept");
  ASSERT_TRUE(UnscrambleUpdateData(std::string("\x21\x60", 2), out));
  EXPECT_EQ(out, "A");
  const std::string text = "<zedidu><manufacturer name=\"Acme\"/></zedidu>";
  ASSERT_TRUE(UnscrambleUpdateData(zdtest::ScrambleUpdateData(text, "k3y"), out));
  EXPECT_EQ(out, text);
}

TEST_F(LibraryFilesTest, ProtectedArchivesFromMinizipAndTheZipProgram) {
  const std::string catalogue = "<implantfile>\n<manufacturer name=\"A\"/>\n</implantfile>";
  // Unprotected archives made by minizip read the same with any password.
  const std::string made = m_folder + "/minizip.zip";
  ASSERT_TRUE(MakeZip(made, {{"cat.xml", catalogue}}, ""));
  std::string text;
  ASSERT_TRUE(ReadLibraryFile(made, "s3cret", text));
  EXPECT_EQ(text, catalogue);

  WriteFileBytes(m_folder + "/plain.xml", catalogue);
  const std::string zipped = m_folder + "/tool.zip";
  const std::string command = "cd '" + m_folder + "' && zip -q -P s3cret tool.zip plain.xml";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(ReadLibraryFile(zipped, "s3cret", text));
  EXPECT_EQ(text, catalogue);
  for (const char* wrong : {"", "s3cres", "S3CRET", "s3cret!"})
    EXPECT_FALSE(ReadLibraryFile(zipped, wrong, text)) << wrong;
  // Stored (not deflated) and larger entries too.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "<implant name=\"" + std::to_string(i) + "\"/>\n";
  WriteFileBytes(m_folder + "/big.xml", big);
  ASSERT_EQ(std::system(("cd '" + m_folder + "' && zip -q -0 -P k stored.zip plain.xml && "
                         "zip -q -P k big.zip big.xml").c_str()),
            0);
  ASSERT_TRUE(ReadProtectedFile(m_folder + "/stored.zip", "k", text));
  EXPECT_EQ(text, catalogue);
  ASSERT_TRUE(ReadProtectedFile(m_folder + "/big.zip", "k", text));
  EXPECT_EQ(text, big);

  // Plain text is read as lines joined without line ends.
  ASSERT_TRUE(ReadLibraryFile(m_folder + "/plain.xml", "s3cret", text));
  EXPECT_EQ(text, "<implantfile><manufacturer name=\"A\"/></implantfile>");

  // A damaged archive is an error, not text.
  std::string bytes = zdtest::ReadFileBytes(zipped);
  bytes[bytes.size() / 3] ^= 0x55;
  WriteFileBytes(m_folder + "/damaged.zip", bytes);
  EXPECT_FALSE(ReadLibraryFile(m_folder + "/damaged.zip", "s3cret", text));
  bytes.resize(bytes.size() / 2);
  WriteFileBytes(m_folder + "/cut.zip", bytes);
  EXPECT_FALSE(ReadLibraryFile(m_folder + "/cut.zip", "s3cret", text));
  // An archive without entries does not open.
  ASSERT_TRUE(MakeZip(m_folder + "/empty.zip", {}, ""));
  FileEncrypt::CFile empty(m_folder + "/empty.zip", "s3cret");
  EXPECT_FALSE(empty.IsOpen());
}

TEST_F(LibraryFilesTest, FolderCataloguesAndPlainArchives) {
  WriteFileBytes(m_folder + "/b.xml", "<b/>\n");
  WriteFileBytes(m_folder + "/a.xml", "<a/>");
  WriteFileBytes(m_folder + "/note.txt", "x");
  ASSERT_TRUE(MakeZip(m_folder + "/pack.zip",
                      {{"one.xml", "<one/>\r\n"}, {"TWO.XML", "<two/>"}, {"three.txt", "3"}}, ""));
  TextList list;
  ASSERT_TRUE(ReadFolderCatalogues(list, m_folder, "s3cret"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].second, "<a/>");
  EXPECT_EQ(list[1].second, "<b/>");
  EXPECT_EQ(list[2].first, "one.xml");
  EXPECT_EQ(list[2].second, "<one/>");
  std::vector<std::string> files;
  ASSERT_TRUE(ListCatalogueFiles(m_folder, files));
  EXPECT_EQ(files, (std::vector<std::string>{m_folder + "/a.xml", m_folder + "/b.xml"}));
  EXPECT_FALSE(ReadFolderCatalogues(list, m_folder + "/none", ""));
}

TEST_F(LibraryFilesTest, ExportArchiveReadsBackWithUnzip) {
  EXPECT_FALSE(WriteExportArchive({}, m_folder + "/out.zip"));
  ASSERT_TRUE(WriteExportArchive({{"x", "<personal/>"}}, m_folder + "/out.zip"));
  const std::string command = "cd '" + m_folder + "' && unzip -qq out.zip && test -f userCatalog.xml";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(zdtest::ReadFileBytes(m_folder + "/userCatalog.xml"), "<personal/>");
}

TEST_F(LibraryFilesTest, TreesAreCopiedAndRemovedWithoutFollowingLinks) {
  const std::string outside = zdtest::MakeTempDir();
  WriteFileBytes(outside + "/precious", "keep");
  const std::string source = m_folder + "/src";
  fs::create_directories(source + "/sub/deeper");
  WriteFileBytes(source + "/top.impl", "t");
  WriteFileBytes(source + "/sub/deeper/.hidden", "h");
  fs::create_symlink(outside, source + "/link");
  const std::string library = m_folder + "/lib";
  fs::create_directories(library);
  ASSERT_TRUE(CopyLibraryTree(source, library, "Acme"));
  EXPECT_EQ(zdtest::ReadFileBytes(library + "/Acme/top.impl"), "t");
  EXPECT_EQ(zdtest::ReadFileBytes(library + "/Acme/sub/deeper/.hidden"), "h");
  EXPECT_FALSE(fs::exists(library + "/Acme/link"));
  EXPECT_FALSE(CopyLibraryTree(source, library, "../escape"));

  fs::create_symlink(outside, library + "/Acme/link");
  ASSERT_TRUE(RemoveDirectoryTree(library + "/Acme"));
  EXPECT_FALSE(fs::exists(library + "/Acme"));
  EXPECT_EQ(zdtest::ReadFileBytes(outside + "/precious"), "keep");
}

TEST_F(LibraryFilesTest, PendingListsRoundTripFromTheInterruptedEntry) {
  LibraryMap libraries = {{"A", {"1", ""}}, {"B", {"2", ""}}, {"C", {"3", ""}}};
  ASSERT_TRUE(WritePendingUpdates(m_folder + "/u.tmp", libraries, "B"));
  LibraryMap read;
  ASSERT_TRUE(ReadPendingUpdates(m_folder + "/u.tmp", read));
  EXPECT_EQ(read, (LibraryMap{{"B", {"2", ""}}, {"C", {"3", ""}}}));
  ASSERT_TRUE(WritePendingRemovals(m_folder + "/d.tmp", {"A", "B", "C"}, 2));
  WriteFileBytes(m_folder + "/d2.tmp", "X\r\nY");
  std::vector<std::string> names;
  ASSERT_TRUE(ReadPendingRemovals(m_folder + "/d.tmp", names));
  ASSERT_TRUE(ReadPendingRemovals(m_folder + "/d2.tmp", names));
  EXPECT_EQ(names, (std::vector<std::string>{"C", "X"}));
}

}  // namespace
