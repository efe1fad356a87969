// The library folder's files: settings, pending lists, protected and plain archives (made here
// with minizip and with the zip program), the export archive, tree copies and removals.
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "ImplantTestSupport.h"
#include "ScopedEnv.h"
#include "TestData.h"
#include "appcore/constants/ProgramConstants.h"
#include "implants/files/LibraryFiles.h"
#include "implants/manager/ImplantManager.h"

namespace {

using namespace ZenaraDental::ImplantLibrary;
namespace fs = std::filesystem;

using zdtest::WriteFileBytes;

using zdtest::MakeZip;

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

// Reads a folder as an import does, keeping what was handed over and what was left out.
struct FolderRead {
  bool read = false;
  TextList texts;
  std::vector<SkippedCatalogue> skipped;
  std::vector<std::size_t> progress;
};
FolderRead ReadFolder(const std::string& folder, const std::string& password,
                      const CatalogueLimits& limits = CatalogueLimits(), std::size_t stopAfter = 0) {
  FolderRead result;
  result.read = ReadFolderCatalogues(
      folder, password, limits,
      [&result, stopAfter](const std::string& name, const std::string& text) {
        result.texts.emplace_back(name, text);
        return stopAfter == 0 || result.texts.size() < stopAfter;
      },
      result.skipped, [&result](std::size_t done, std::size_t) { result.progress.push_back(done); });
  return result;
}

std::string Skipped(const FolderRead& read) {
  std::string text;
  for (const SkippedCatalogue& s : read.skipped)
    text += s.name + "=" + std::to_string(static_cast<int>(s.why)) + ":" +
            std::to_string(s.amount) + " ";
  return text;
}

TEST_F(LibraryFilesTest, FolderCataloguesAndPlainArchives) {
  WriteFileBytes(m_folder + "/b.xml", "<b/>\n");
  WriteFileBytes(m_folder + "/c.xml", "<c/>");
  WriteFileBytes(m_folder + "/note.txt", "x");
  // A catalogue protected with another password comes first: it is left out with its name,
  // and the files after it are read all the same.
  WriteFileBytes(m_folder + "/inner.xml", "<a/>");
  ASSERT_EQ(std::system(("cd '" + m_folder + "' && zip -q -P other a.xml inner.xml && rm inner.xml").c_str()), 0);
  ASSERT_TRUE(MakeZip(m_folder + "/pack.zip",
                      {{"one.xml", "<one/>\r\n"}, {"TWO.XML", "<two/>"}, {"three.txt", "3"}}, ""));
  ASSERT_TRUE(MakeZip(m_folder + "/sealed.zip", {{"s.xml", "<s/>"}}, "s3cret"));
  const FolderRead read = ReadFolder(m_folder, "s3cret");
  ASSERT_TRUE(read.read);
  ASSERT_EQ(read.texts.size(), 3u);
  EXPECT_EQ(read.texts[0], (std::pair<std::string, std::string>("b.xml", "<b/>")));
  EXPECT_EQ(read.texts[1].second, "<c/>");
  EXPECT_EQ(read.texts[2], (std::pair<std::string, std::string>("pack.zip: one.xml", "<one/>")));
  EXPECT_EQ(Skipped(read), "a.xml=1:0 sealed.zip: s.xml=1:0 ") << "both protected";
  EXPECT_EQ(read.progress, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  std::vector<std::string> files;
  ASSERT_TRUE(ListCatalogueFiles(m_folder, files));
  EXPECT_EQ(files, (std::vector<std::string>{m_folder + "/a.xml", m_folder + "/b.xml",
                                             m_folder + "/c.xml"}));
  EXPECT_FALSE(ReadFolder(m_folder + "/none", "").read);
  // The visitor may stop the reading.
  EXPECT_EQ(ReadFolder(m_folder, "s3cret", CatalogueLimits(), 2).texts.size(), 2u);
}

// An archive of many large entries that compress to little: the entry count is refused from
// the archive's directory, an entry larger than a catalogue may be is left out unread, and the
// import stops once its texts fill what one import may read, naming where it stopped.
TEST_F(LibraryFilesTest, ImportsAreBoundedInEntriesSizesAndTotal) {
  const std::string filler(300 * 1024, ' ');
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 11; ++i) many.emplace_back("e" + std::to_string(i) + ".xml", "<x/>");
  ASSERT_TRUE(MakeZip(m_folder + "/a_many.zip", many, ""));
  std::vector<std::pair<std::string, std::string>> large;
  for (int i = 0; i < 8; ++i)
    large.emplace_back("l" + std::to_string(i) + ".xml", "<x>" + filler + "</x>");
  large.insert(large.begin() + 1, {"huge.xml", "<x>" + filler + filler + filler + filler + "</x>"});
  ASSERT_TRUE(MakeZip(m_folder + "/b_large.zip", large, ""));
  ASSERT_TRUE(MakeZip(m_folder + "/c_after.zip", {{"after.xml", "<after/>"}}, ""));
  WriteFileBytes(m_folder + "/big.xml", "<x>" + filler + filler + filler + filler + "</x>");
  CatalogueLimits limits;
  limits.archiveEntries = 10;
  limits.catalogueBytes = 1000 * 1024;
  limits.importBytes = 1024 * 1024;
  const FolderRead read = ReadFolder(m_folder, "", limits);
  ASSERT_TRUE(read.read);
  // l0, l1 and l2 fit (3 x 300 KB); l3 would pass the 1 MB.
  ASSERT_EQ(read.texts.size(), 3u);
  EXPECT_EQ(read.texts[0].first, "b_large.zip: l0.xml");
  EXPECT_EQ(read.texts[2].first, "b_large.zip: l2.xml");
  EXPECT_EQ(Skipped(read), "big.xml=2:" + std::to_string(4 * filler.size() + 7) +
                               " a_many.zip=3:11 b_large.zip: huge.xml=2:" +
                               std::to_string(4 * filler.size() + 7) +
                               " b_large.zip: l3.xml=4:0 ");
  // The defaults: a catalogue of 16 MB at most, 1000 entries an archive.
  EXPECT_EQ(CatalogueLimits().catalogueBytes, 16u << 20);
  EXPECT_EQ(CatalogueLimits().archiveEntries, 1000u);
}

// Each kind of library file is read up to the bound of its kind and refused past it, unread:
// the size is the opened file's, so a sparse file of gigabytes costs neither time nor memory.
// The files are made sparse (a few bytes, then a hole up to the size, then a line end).
TEST_F(LibraryFilesTest, EachKindOfLibraryFileIsReadWithinItsBound) {
  const auto make = [](const std::string& path, const std::string& head, uint64_t size) {
    WriteFileBytes(path, head);
    fs::resize_file(path, size - 1);
    std::ofstream(path, std::ios::app) << '\n';
    ASSERT_EQ(fs::file_size(path), size);
  };
  std::string text;
  // The catalogues the manager reads by their paths: those waiting in the library folder at its
  // start, and the program's starter catalogue of its data folder.
  const std::string catalogue =
      zdtest::CatalogueText("Acme", "1", "Fix", {"name=\"A1\" lenght=\"10\""}) + "\n";
  const std::string data = m_folder + "/data";
  const zdtest::ScopedEnv dataEnv("ZD_DATA_DIR", data.c_str());
  // The implants of a library folder read at a start after `import` (none when it fails to
  // start), from a database of its own.
  const auto implantsAfter =
      [&](const std::function<void(ZenaraDental::CImplantManager&)>& import) {
        const std::string library = m_folder + "/library";
        fs::create_directories(library);
        ZenaraDental::CImplantManager manager;
        if (!manager.SetLibraryPath(library) || !manager.Initialize()) return int64_t{-2};
        import(manager);
        const auto implants =
            static_cast<int64_t>(manager.CountImplants(ZenaraDental::sImplantFilter(true)));
        manager.CloseDataBase();
        fs::remove(library + "/implantLibrary.db");
        return implants;
      };
  // What each reader read (bytes, lines or implants), or -1 when it refused the file.
  const struct {
    const char* kind;
    std::string path;
    uint64_t bound;
    uint64_t past;  // the least size past the bound the kind can have
    int64_t readAtBound;
    std::function<int64_t(const std::string&)> read;
    std::string head = "server=s\n";
  } cases[] = {
      {"model file", m_folder + "/model.obj", kMaxEntryBytes, kMaxEntryBytes + 1,
       // Its two line ends left out.
       static_cast<int64_t>(kMaxEntryBytes) - 2,
       [&](const std::string& path) -> int64_t {
         std::string other;
         if (!ReadPlainFile(path, text)) return -1;
         if (!ReadLibraryFile(path, "pw", other) || other != text) return -2;
         return static_cast<int64_t>(text.size());
       }},
      {"installation catalogue", m_folder + "/Acme.xml", kMaxScrambledBytes, kMaxScrambledBytes + 2,
       static_cast<int64_t>(kMaxScrambledBytes / 2),
       [&](const std::string& path) -> int64_t {
         const std::string unscrambled = ReadScrambledFile(path);
         return unscrambled.empty() ? -1 : static_cast<int64_t>(unscrambled.size());
       }},
      {"update settings", m_folder + "/.config", kMaxSettingsBytes, kMaxSettingsBytes + 1, 1,
       [&](const std::string&) -> int64_t {
         ConfigMap config;
         if (!ReadUpdateConfiguration(m_folder, config)) return -1;
         return config["server"] == "s" ? 1 : -2;
       }},
      {"list of interrupted work", m_folder + "/deleteLibrary.tmp", kMaxSettingsBytes,
       kMaxSettingsBytes + 1, 2,
       [&](const std::string& path) -> int64_t {
         std::vector<std::string> names;
         if (!ReadPendingRemovals(path, names)) return -1;
         return names[0] == "server=s" ? static_cast<int64_t>(names.size()) : -2;
       }},
      {"catalogue waiting in the library folder at the start", m_folder + "/library/Acme.xml",
       kMaxCatalogueBytes, kMaxCatalogueBytes + 1, 1,
       [&](const std::string& path) -> int64_t {
         // A catalogue taken is removed from the folder; one refused waits for the next start.
         const int64_t implants = implantsAfter([](ZenaraDental::CImplantManager&) {});
         return fs::exists(path) ? -1 : implants;
       },
       catalogue},
      {"starter catalogue", data + "/" + ZenaraDental::Constants::ImplantLibrary::kStarterCatalogue,
       kMaxCatalogueBytes, kMaxCatalogueBytes + 1, 1,
       [&](const std::string&) -> int64_t {
         const int64_t implants = implantsAfter(
             [](ZenaraDental::CImplantManager& manager) { manager.ImportStarterCatalogue(); });
         return implants > 0 ? implants : -1;
       },
       catalogue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    make(c.path, c.head, c.bound);
    EXPECT_EQ(c.read(c.path), c.readAtBound) << "at the bound";
    for (const uint64_t size : {c.past, uint64_t{(5ull << 30) + 2}}) {
      make(c.path, c.head, size);
      EXPECT_EQ(c.read(c.path), -1) << size << " bytes";
    }
    fs::remove(c.path);
  }
  EXPECT_EQ(kMaxEntryBytes, 64u << 20);
  EXPECT_EQ(kMaxScrambledBytes, 2 * CatalogueLimits().catalogueBytes);

  // A protected file is weighed by its entry, read from the file as it was opened.
  WriteFileBytes(m_folder + "/c.xml", std::string(1000, 'x'));
  ASSERT_EQ(std::system(("cd '" + m_folder + "' && zip -q -P pw sealed.zip c.xml").c_str()), 0);
  EXPECT_TRUE(ReadLibraryFile(m_folder + "/sealed.zip", "pw", text, 1000));
  EXPECT_EQ(text.size(), 1000u);
  EXPECT_FALSE(ReadLibraryFile(m_folder + "/sealed.zip", "pw", text, 999));
  EXPECT_FALSE(ReadProtectedFile(m_folder + "/sealed.zip", "pw", text, 999));
  // An import leaves out a protected catalogue past the bound and a sparse one of gigabytes,
  // each with its size, and reads the one at the bound.
  const std::string folder = m_folder + "/import";
  fs::create_directories(folder);
  fs::rename(m_folder + "/sealed.zip", folder + "/a.xml");
  fs::rename(m_folder + "/c.xml", folder + "/b.xml");
  make(folder + "/c.xml", "server=s\n", 5ull << 30);
  CatalogueLimits limits;
  limits.catalogueBytes = 999;
  EXPECT_EQ(Skipped(ReadFolder(folder, "pw", limits)),
            "a.xml=2:1000 b.xml=2:1000 c.xml=2:" + std::to_string(5ull << 30) + " ");
  limits.catalogueBytes = 1000;
  const FolderRead read = ReadFolder(folder, "pw", limits);
  EXPECT_EQ(read.texts.size(), 2u);
  EXPECT_EQ(Skipped(read), "c.xml=2:" + std::to_string(5ull << 30) + " ");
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

// A message catalogue of the given translations, in the binary form the toolkit reads.
std::string MessageCatalogue(std::map<std::string, std::string> texts) {
  texts[""] = "Content-Type: text/plain; charset=UTF-8\n";
  const auto n = static_cast<uint32_t>(texts.size());
  std::string originals, translations, strings;
  const uint32_t stringsAt = 28 + 16 * n;
  auto put = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::vector<std::pair<uint32_t, uint32_t>> keys, values;
  for (const auto& [key, value] : texts) {
    keys.emplace_back(static_cast<uint32_t>(key.size()), stringsAt + static_cast<uint32_t>(strings.size()));
    strings += key + '\0';
  }
  for (const auto& [key, value] : texts) {
    values.emplace_back(static_cast<uint32_t>(value.size()), stringsAt + static_cast<uint32_t>(strings.size()));
    strings += value + '\0';
  }
  std::string mo;
  for (uint32_t v : {0x950412deu, 0u, n, 28u, 28u + 8 * n, 0u, 0u}) put(mo, v);
  for (const auto& [length, at] : keys) put(mo, length), put(mo, at);
  for (const auto& [length, at] : values) put(mo, length), put(mo, at);
  return mo + strings;
}

// The program's texts in another language while it lives, and the error lines logged.
class TranslatedErrors : public wxLog {
 public:
  explicit TranslatedErrors(std::map<std::string, std::string> texts) {
    class Loader : public wxTranslationsLoader {
     public:
      explicit Loader(std::string mo) : m_mo(std::move(mo)) {}
      wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(m_mo.data(), m_mo.size()), domain);
      }
      wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add("fr");
        return languages;
      }
      std::string m_mo;
    };
    auto* translations = new wxTranslations;
    translations->SetLoader(new Loader(MessageCatalogue(std::move(texts))));
    translations->SetLanguage("fr");
    translations->AddCatalog("test");
    wxTranslations::Set(translations);
    m_previous = wxLog::SetActiveTarget(this);
    wxLog::EnableLogging(true);
  }
  ~TranslatedErrors() override {
    wxLog::EnableLogging(false);
    wxLog::SetActiveTarget(m_previous);
    wxTranslations::Set(nullptr);
  }
  std::vector<std::string> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
    if (level == wxLOG_Error) errors.push_back(std::string(text.utf8_str()));
  }

 private:
  wxLog* m_previous = nullptr;
};

// A folder that cannot be made where a file stands, and a file that cannot be copied where a
// folder stands, are said in the user's language; the rest of the tree is copied.
TEST_F(LibraryFilesTest, TreeCopyFailuresAreSaidInTheUsersLanguage) {
  const std::string source = m_folder + "/src";
  fs::create_directories(source + "/sub");
  WriteFileBytes(source + "/top.impl", "t");
  WriteFileBytes(source + "/other.impl", "o");
  const std::string library = m_folder + "/lib";
  fs::create_directories(library + "/Acme/top.impl");
  WriteFileBytes(library + "/Acme/sub", "a file where the folder goes");
  TranslatedErrors log({{"Cannot create directory", "Impossible de créer le dossier"},
                        {"Cannot copy file", "Impossible de copier le fichier"}});
  ASSERT_EQ(wxGetTranslation("Cannot copy file"), wxString::FromUTF8("Impossible de copier le fichier"));
  EXPECT_TRUE(CopyLibraryTree(source, library, "Acme"));
  EXPECT_EQ(zdtest::ReadFileBytes(library + "/Acme/other.impl"), "o");
  std::sort(log.errors.begin(), log.errors.end());
  EXPECT_EQ(log.errors, (std::vector<std::string>{"Impossible de copier le fichier",
                                                  "Impossible de créer le dossier"}));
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
