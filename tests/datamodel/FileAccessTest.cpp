/*
 * Runs the path, file, stream and zip functions against small fixtures. The path tests compare
 * tables of text and touch no disk; the others make a temporary folder, write files into it
 * through the zdtest helpers, and check both the returned result and what is left on disk. The zip
 * functions take the archive's path on every call, so one call passes its result to the next only
 * through the file itself. ASSERT guards the steps that later lines build on, while EXPECT lets
 * the test go on to the next check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PipeWatch.h"
#include "TempFiles.h"
#include "TestData.h"
#include "WithoutWriteOverride.h"
#include "datamodel/DataStream.h"
#include "datamodel/FileUtils.h"
#include "datamodel/SmartBuffer.h"
#include "datamodel/ZipUtils.h"

using namespace ZenaraDental::DataModule;

// ---------------------------------------------------------------------------------------------
// Path texts

TEST(FilePathTest, RootLengths) {
  // The root counts the drive's separator only when there is one: "C:x" gives 2, "C:\\x" gives 3.
  // For "\\\\server\\share" the root is 8, the two separators and the six letters of the server,
  // without the separator after them. A server with nothing behind it gives npos, which must be
  // tested for before the result is used as a length.
  const struct {
    const char* path;
    std::size_t root;
  } cases[] = {
      {"", 0},         {"x", 0},        {"dir/file", 0}, {"C:", 2},     {"C:x", 2},
      {"C:\\x", 3},    {"C:/x", 3},     {"\\", 1},       {"/x", 1},     {"/usr/lib", 1},
      {"\\\\", 2},     {"//", 2},       {"\\\\server\\share", 8},
      {"\\\\server", std::string::npos},
  };
  // Each row fails on the same source line, so the path is streamed into the message to tell which
  // one it was.
  for (const auto& c : cases) EXPECT_EQ(GetRootLength(c.path), c.root) << c.path;
}

TEST(FilePathTest, TrailingSeparatorsAndParents) {
  EXPECT_TRUE(EndsWithSeparator("a/"));
  EXPECT_TRUE(EndsWithSeparator("a\\"));
  // An empty text has no last character to look at, so the answer must come before any access to
  // it.
  EXPECT_FALSE(EndsWithSeparator(""));
  EXPECT_FALSE(EndsWithSeparator("a"));

  // Stripping stops at the root that GetRootLength reports. "C:\\" has a root of 3 and "//" a root
  // of 2, so both stay whole, while "/tmp/a//" loses both of its last separators.
  const struct {
    const char* path;
    const char* stripped;
  } strips[] = {
      {"C:\\", "C:\\"}, {"\\", "\\"},  {"/", "/"},         {"C:\\dir\\\\", "C:\\dir"},
      {"/tmp/a//", "/tmp/a"}, {"//", "/"}, {"", ""},        {"dir", "dir"},
  };
  for (const auto& c : strips) EXPECT_EQ(StripTrailingSeparators(c.path), c.stripped) << c.path;

  // A trailing separator ends the folder part, so "C:\\dir\\" gives "C:\\dir" and not "C:\\". The
  // separator of the root stays with the parent, as in "/a.xml" to "/", since "C:" without it
  // would mean another folder than "C:\\". A root has no parent and gives an empty text.
  const struct {
    const char* path;
    const char* parent;
  } parents[] = {
      {"C:\\dir\\file.txt", "C:\\dir"},
      {"C:\\dir\\", "C:\\dir"},
      {"/data/store/transfers.xml", "/data/store"},
      {"relative/dir/a.xml", "relative/dir"},
      {"/a.xml", "/"},
      {"C:\\a.xml", "C:\\"},
      {"\\\\server\\share\\a.xml", "\\\\server\\share"},
      {"/", ""},
      {"", ""},
      // A bare file name names no folder.
      {"transfers.xml", ""},
  };
  for (const auto& c : parents) EXPECT_EQ(GetParentPath(c.path), c.parent) << c.path;
}

// ---------------------------------------------------------------------------------------------
// File functions on real files

TEST(FileFunctionsTest, ExistenceTellsFilesFromFolders) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string file = dir + "/file.bin";
  zdtest::WriteFile(file, "x");

  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_TRUE(DirectoryExists(dir));
  // Trailing separators, single or doubled, must not change the answer for a folder.
  EXPECT_TRUE(DirectoryExists(dir + "/"));
  EXPECT_TRUE(DirectoryExists(dir + "//"));
  EXPECT_FALSE(FileExists(dir + "/missing"));
  EXPECT_FALSE(DirectoryExists(dir + "/missing"));
  EXPECT_FALSE(FileExists(""));

  // The folder of a new file is tested before the file is made; UTF-8 names are plain names.
  const std::string named = dir + "/Zähne ü.xml";
  EXPECT_TRUE(DirectoryExists(GetParentPath(named)));
  EXPECT_TRUE(IsWritable(GetParentPath(named)));
  zdtest::WriteFile(named, "<x/>");
  EXPECT_TRUE(FileExists(named));
}

TEST(FileFunctionsTest, WritabilityFollowsPermissions) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string file = dir + "/readonly.bin";
  zdtest::WriteFile(file, "x");
  // Mode 0444 lets everyone read and nobody write, so the file separates the read right from the
  // write right.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string writable = dir + "/writable.bin";
  zdtest::WriteFile(writable, "x");
  ASSERT_EQ(chmod(writable.c_str(), 0666), 0);

  // Permission bits do not hold back a process that may override them, such as one run by root,
  // and the read-only file would then count as writable. The four conditions are joined into the
  // one bool that the lambda returns, so a failure here does not tell which of them broke.
  EXPECT_TRUE(zdtest::HoldsWithoutWriteOverride([&] {
    return !IsWritable(file) && CanOpen(file, FileAccessRights::Read) && IsWritable(writable) &&
           CanOpen(writable, FileAccessRights::Read | FileAccessRights::Write);
  }));
  // A missing file is not writable, so whether a new file can be made has to be asked of its
  // parent folder, as the test above does.
  EXPECT_FALSE(IsWritable(dir + "/missing.bin"));
  EXPECT_FALSE(CanOpen(dir + "/missing.bin", FileAccessRights::Read));
}

TEST(FileFunctionsTest, RemoveFileReportsTheRealResult) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string file = dir + "/gone.bin";
  zdtest::WriteFile(file, "x");
  // The order matters: the first removal succeeds, and the second must fail because the file is
  // already gone. A function that reported success for any missing file would pass the first check
  // and fail the second.
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(RemoveFile(file));
  EXPECT_FALSE(RemoveFile(dir));  // folders are not files
  EXPECT_TRUE(DirectoryExists(dir));
}

TEST(FileFunctionsTest, OperatingSystemVersion) {
  // Starting at -1 shows that the call really writes both numbers, since an untouched minor would
  // fail the check for at least 0. Both pointers may be left out, as the last call does.
  int32_t major = -1, minor = -1;
  EXPECT_EQ(GetOSVersion(&major, &minor), OSPlatform::Linux);
  EXPECT_GE(major, 2);
  EXPECT_GE(minor, 0);
  EXPECT_EQ(GetOSVersion(), OSPlatform::Linux);
}

// ---------------------------------------------------------------------------------------------
// FileInputDataStream

TEST(FileInputDataStreamTest, ReadsARealDicomFileHeader) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = zdtest::TestDataDir() + "/transfer-syntaxes/emri_small.dcm";
  const std::string bytes = zdtest::ReadFileBytes(path);
  // The 128-byte preamble and the four letters "DICM" make 132 bytes. The check also keeps the
  // positions size - 2 and size - 1 below from becoming negative.
  ASSERT_GT(bytes.size(), 132u);

  FileInputDataStream stream(path);
  ASSERT_TRUE(stream.Open());
  EXPECT_TRUE(stream.Skip(128));
  unsigned char magic[4];
  ASSERT_TRUE(stream.Read(magic, 4));
  EXPECT_EQ(std::memcmp(magic, "DICM", 4), 0);
  EXPECT_EQ(stream.Tell(), 132);

  // The last bytes, then a read past the end.
  const int64_t size = static_cast<int64_t>(bytes.size());
  // Seek counts from the start of the file, so this leaves exactly two bytes to read.
  ASSERT_TRUE(stream.Seek(size - 2));
  unsigned char last[2];
  ASSERT_TRUE(stream.Read(last, 2));
  EXPECT_EQ(std::memcmp(last, bytes.data() + size - 2, 2), 0);
  EXPECT_TRUE(stream.AtEnd());
  // AtEnd rewinds with a clear state.
  EXPECT_EQ(stream.Tell(), 0);
  // Because of the rewind, asking twice in a row gives true and then false. Code that still needs
  // its position must take it with Tell before it calls AtEnd.
  EXPECT_FALSE(stream.AtEnd());
  // One byte is left and two are asked for: a short read is a failure, not a partial success.
  ASSERT_TRUE(stream.Seek(size - 1));
  unsigned char tooMany[2];
  EXPECT_FALSE(stream.Read(tooMany, 2));
  EXPECT_FALSE(stream.Write(last, 2));

  stream.Close();
  ASSERT_TRUE(stream.Open());  // opens again at the start
  EXPECT_EQ(stream.Tell(), 0);
}

TEST(FileInputDataStreamTest, MissingFilesAndFoldersDoNotOpen) {
  const std::string dir = zdtest::MakeTempDir();
  FileInputDataStream missing(dir + "/missing.dcm");
  EXPECT_FALSE(missing.Open());
  // On Linux a folder can often be opened for reading, with the error showing up only at the first
  // read, so Open itself has to turn it down.
  FileInputDataStream folder(dir);
  EXPECT_FALSE(folder.Open());
}

// A pipe given as a file (opening it to read waits for a writer): the stream, the whole-file
// buffer and the archive readers refuse it without opening it.
TEST(FileInputDataStreamTest, PipesAreRefusedWithoutBeingOpened) {
  const std::string pipe = zdtest::MakeTempDir() + "/pipe.zip";
  ASSERT_TRUE(zdtest::MakePipe(pipe));
  // An open that waits for a writer would hang the whole run instead of failing, so each reader is
  // called through the helper. The last argument names the reader being tried.
  EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(
      pipe, [&] { return FileInputDataStream(pipe).Open(); }, "the stream"));
  EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(
      pipe, [&] { return SmartBuffer().LoadFile(pipe); }, "the buffer"));
  EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(
      pipe,
      [&] {
        std::vector<std::string> names;
        return ListZipEntries(pipe, names);
      },
      "the archive"));
}

// Enhanced volumes pass 2 GiB: positions past it must be reached and reported exactly. The
// file is sparse, so it takes no room on disk.
TEST(FileInputDataStreamTest, OffsetsBeyondTwoGibibytes) {
  const std::string path = zdtest::MakeTempDir() + "/large.bin";
  // The offset is 2147483648 + 4099 = 2147487747, above the largest signed 32-bit value,
  // 2147483647. Cut to 32 bits it would turn negative, so a narrow type anywhere on the way shows
  // up. The shift needs the 64-bit operand, because 1 << 31 does not fit a 32-bit int.
  const int64_t offset = (int64_t(1) << 31) + 4096 + 3;
  {
    // The inner block destroys the writer before the stream opens the file, which flushes the four
    // buffered bytes to it.
    std::ofstream out(path, std::ios::binary);
    out.seekp(offset);
    out.write("TAIL", 4);
    ASSERT_TRUE(out.good());
  }
  FileInputDataStream stream(path);
  ASSERT_TRUE(stream.Open());
  ASSERT_TRUE(stream.Seek(offset));
  EXPECT_EQ(stream.Tell(), offset);
  unsigned char tail[4];
  ASSERT_TRUE(stream.Read(tail, 4));
  EXPECT_EQ(std::memcmp(tail, "TAIL", 4), 0);
  EXPECT_EQ(stream.Tell(), offset + 4);
  // Seeking to 1 and skipping offset - 1 lands on the same offset, but makes the relative distance
  // itself larger than 2 GiB. The next skip of 4 stops exactly at the end, which still counts as a
  // success.
  EXPECT_TRUE(stream.Seek(1));
  EXPECT_TRUE(stream.Skip(offset - 1));
  EXPECT_EQ(stream.Tell(), offset);
  EXPECT_TRUE(stream.Skip(4));
  EXPECT_TRUE(stream.AtEnd());
}

// ---------------------------------------------------------------------------------------------
// Zip entries and the zip package's file operations

TEST(ZipUtilsTest, EntriesRoundTripThroughTwoCallsOnOneArchive) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string zip = dir + "/package.zip";
  const std::string patient = "<patient id=\"4711\"/>";
  std::string series(5000, '\0');
  // The factor 7 is odd, so the low byte runs through all 256 values before it repeats. Zero bytes
  // and line breaks are among them, and a reader or writer that treated the content as text would
  // be caught.
  for (std::size_t i = 0; i < series.size(); ++i) series[i] = static_cast<char>(i * 7);

  ASSERT_TRUE(WriteZipEntry(zip, reinterpret_cast<const unsigned char*>(patient.data()),
                            patient.size(), "patient.xml"));
  ASSERT_TRUE(WriteZipEntry(zip, reinterpret_cast<const unsigned char*>(series.data()),
                            series.size(), "series.xml"));
  // A null pointer is accepted together with size 0 and makes a real entry that is listed and can
  // be read back.
  ASSERT_TRUE(WriteZipEntry(zip, nullptr, 0, "empty.xml"));

  // The old name shows that the list is replaced and not added to. The names come back in the
  // order in which they were written.
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(ListZipEntries(zip, names));
  EXPECT_EQ(names, (std::vector<std::string>{"patient.xml", "series.xml", "empty.xml"}));

  uint64_t size = 0;
  ASSERT_TRUE(GetZipEntrySize(zip, "series.xml", size));
  ASSERT_EQ(size, series.size());
  // The exact entry size fits; one byte less does not.
  std::vector<unsigned char> buffer(size);
  EXPECT_FALSE(ReadZipEntry(zip, "series.xml", buffer.data(), size - 1));
  ASSERT_TRUE(ReadZipEntry(zip, "series.xml", buffer.data(), size));
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), series);

  // Names written in another letter case by another system are still found.
  ASSERT_TRUE(GetZipEntrySize(zip, "PATIENT.XML", size));
  EXPECT_EQ(size, patient.size());
  std::string read(size, '\0');
  ASSERT_TRUE(ReadZipEntry(zip, "Patient.xml", reinterpret_cast<unsigned char*>(&read[0]), size));
  EXPECT_EQ(read, patient);

  ASSERT_TRUE(GetZipEntrySize(zip, "empty.xml", size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(ReadZipEntry(zip, "empty.xml", nullptr, 0));

  EXPECT_FALSE(GetZipEntrySize(zip, "study.xml", size));
  // The buffer has room for 5000 bytes, so the failure can only come from the missing name.
  EXPECT_FALSE(ReadZipEntry(zip, "study.xml", buffer.data(), buffer.size()));
}

// One rule for entry names, read or written: folders separated by "/" or "\\", written with
// "/"; nothing absolute and nothing that climbs out of the archive's folder.
TEST(ZipUtilsTest, EntryNamesAreNormalisedOrRefusedByOneRule) {
  // Empty and "." parts are dropped, so "./a//b/./c.xml" becomes "a/b/c.xml", while the last "/"
  // of a folder name stays. Only a part that is exactly ".." is refused, which lets "a..b/..c"
  // pass. "a\\..\\b" is refused although it would end up inside the folder, as parts are not
  // resolved against each other. A drive letter is refused even without a separator after it.
  const struct {
    const char* name;
    const char* normalised;  // null: refused
  } cases[] = {
      {"patient.xml", "patient.xml"},       {"images\\1.dcm", "images/1.dcm"},
      {"./a//b/./c.xml", "a/b/c.xml"},       {"folder/", "folder/"},
      {"a..b/..c", "a..b/..c"},             {"../evil.xml", nullptr},
      {"..\\evil.xml", nullptr},           {"a/../../evil.xml", nullptr},
      {"a\\..\\b", nullptr},              {"/etc/passwd", nullptr},
      {"\\share\\x", nullptr},             {"C:evil.xml", nullptr},
      {"c:\\windows\\x", nullptr},         {"", nullptr},
      {".", nullptr},                       {"a\nb", nullptr},
  };
  for (const auto& c : cases) {
    std::string normalised;
    EXPECT_EQ(NormaliseZipEntryName(c.name, normalised), c.normalised != nullptr) << c.name;
    // The output is compared only for accepted names; nothing here fixes what it holds after a
    // refusal.
    if (c.normalised != nullptr) {
      EXPECT_EQ(normalised, c.normalised) << c.name;
    }
  }
  // Writing follows the rule: a refused name writes nothing, a Windows path is stored with "/".
  const std::string dir = zdtest::MakeTempDir();
  const std::string zip = dir + "/package.zip";
  const unsigned char byte = 'x';
  EXPECT_FALSE(WriteZipEntry(zip, &byte, 1, "../evil.xml"));
  // access returns 0 for an existing path, so any other result shows that the name is judged
  // before the archive is created and no empty file stays behind.
  EXPECT_NE(::access(zip.c_str(), F_OK), 0);
  ASSERT_TRUE(WriteZipEntry(zip, &byte, 1, "images\\1.dcm"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListZipEntries(zip, names));
  EXPECT_EQ(names, std::vector<std::string>{"images/1.dcm"});
}

TEST(ZipUtilsTest, ArchivesThatCannotBeOpenedFail) {
  const std::string dir = zdtest::MakeTempDir();
  std::vector<std::string> names;
  uint64_t size = 0;
  unsigned char byte = 0;
  // The reading functions fail on a missing archive, whereas WriteZipEntry creates one, which the
  // tests above rely on.
  EXPECT_FALSE(ListZipEntries(dir + "/missing.zip", names));
  EXPECT_FALSE(GetZipEntrySize(dir + "/missing.zip", "patient.xml", size));
  EXPECT_FALSE(ReadZipEntry(dir + "/missing.zip", "patient.xml", &byte, 1));

  // A file that is no archive is neither read nor added to.
  const std::string text = dir + "/notes.zip";
  zdtest::WriteFile(text, "not an archive");
  EXPECT_FALSE(ListZipEntries(text, names));
  EXPECT_FALSE(WriteZipEntry(text, &byte, 1, "patient.xml"));
  EXPECT_EQ(zdtest::ReadFileBytes(text), "not an archive");
  // Nor is a folder.
  EXPECT_FALSE(WriteZipEntry(dir, &byte, 1, "patient.xml"));
}

TEST(ZipUtilsTest, DamagedEntriesFailOnTheirChecksum) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string zip = dir + "/package.zip";
  const std::string content(3000, 'A');
  ASSERT_TRUE(WriteZipEntry(zip, reinterpret_cast<const unsigned char*>(content.data()),
                            content.size(), "instance.xml"));
  std::string bytes = zdtest::ReadFileBytes(zip);
  // The stored entry's data follow its local header (30 bytes and the name).
  const std::size_t data = 30 + std::strlen("instance.xml");
  // The name has 12 letters, so the data start at 30 + 12 = 42. If the writer began to compress
  // entries or to add an extra field to the header, this check would stop the test before it
  // changed the wrong byte.
  ASSERT_EQ(bytes.substr(data, 4), "AAAA");
  // One letter is swapped and all lengths stay the same, so only the checksum can reveal the
  // change.
  bytes[data + 1500] = 'B';
  zdtest::WriteFile(zip, bytes);

  std::vector<unsigned char> buffer(content.size());
  EXPECT_FALSE(ReadZipEntry(zip, "instance.xml", buffer.data(), buffer.size()));
}

TEST(ZipUtilsTest, RenameAndRemoveReportTheRealResult) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string file = dir + "/old.xml";
  zdtest::WriteFile(file, "x");
  EXPECT_TRUE(RenameFileUtf8(file, dir + "/new.xml"));
  EXPECT_FALSE(FileOrFolderExists(file));
  EXPECT_TRUE(FileOrFolderExists(dir + "/new.xml"));
  EXPECT_FALSE(RenameFileUtf8(file, dir + "/other.xml"));
  // The target folder does not exist, so the rename fails and must leave new.xml in place; the
  // removal below depends on it.
  EXPECT_FALSE(RenameFileUtf8(dir + "/new.xml", dir + "/missing/new.xml"));

  EXPECT_TRUE(RemoveFileUtf8(dir + "/new.xml"));
  EXPECT_FALSE(RemoveFileUtf8(dir + "/new.xml"));
}

TEST(ZipUtilsTest, TrailingBackslashesAndExistence) {
  // Unlike StripTrailingSeparators, this one knows no root and leaves "/" alone: a single
  // backslash becomes an empty text and "/tmp/" stays as it is.
  EXPECT_EQ(StripTrailingBackslashes("C:\\data\\\\"), "C:\\data");
  EXPECT_EQ(StripTrailingBackslashes("\\"), "");
  EXPECT_EQ(StripTrailingBackslashes("\\\\\\"), "");
  EXPECT_EQ(StripTrailingBackslashes("/tmp/"), "/tmp/");
  EXPECT_EQ(StripTrailingBackslashes(""), "");

  const std::string dir = zdtest::MakeTempDir();
  zdtest::WriteFile(dir + "/a.zip", "x");
  EXPECT_TRUE(FileOrFolderExists(dir));
  // On Linux a backslash is an ordinary character in a name, so the folder is found only if the
  // backslashes are stripped before the lookup.
  EXPECT_TRUE(FileOrFolderExists(dir + "\\\\"));
  EXPECT_TRUE(FileOrFolderExists(dir + "/a.zip"));
  EXPECT_FALSE(FileOrFolderExists(dir + "/b.zip"));
  // A search pattern is a name like any other, not a pattern.
  EXPECT_FALSE(FileOrFolderExists(dir + "/*.zip"));
  EXPECT_FALSE(FileOrFolderExists(""));
}
