// The DICOM server and file repository lists as XML files: written, read back, the key and value
// forms, and what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "TestData.h"
#include "WithoutWriteOverride.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/TransferRecords.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

// Opening an existing path truncates it, which lets a test replace a list with a shorter one. The
// stream is a temporary, so it is flushed and closed at the end of the statement and the whole
// text is on disk before an adapter opens the path.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Writes with one adapter and reads with a second into a new data set, so nothing held in memory
// by the writer can satisfy the checks on the values read.
TEST(DestinationListXml, ServersWrittenAndReadBack) {
  const std::string path = zdtest::MakeTempDir() + "/servers.xml";
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(10, path));
  ASSERT_NE(writer, nullptr);
  DicomServerDataSet servers;
  DicomServerDataRow* row = servers.NewDicomServerRow();
  DicomServerDataType& server = row->GetServer();
  server.identifier.Assign("1.2.3");
  // The two bytes C3 A9 are one character in UTF-8. The read below expects the same two bytes, so
  // the XML has to carry text outside ASCII without loss.
  server.name.SetValue("Archive \xC3\xA9");
  server.calledAeTitle.Assign("PACS");
  server.enabled = true;
  server.connectionTimeout = 30;
  ASSERT_TRUE(servers.AddDicomServer(row));
  ASSERT_TRUE(writer->Update(servers)) << writer->GetError().GetCode();
  const std::string text = zdtest::ReadFileBytes(path);
  EXPECT_NE(text.find("<!--DICOM Server database-->"), std::string::npos) << text;
  // These are text matches, not XML comparisons: another attribute order, other quotes or no space
  // before the closing slash would fail here although the XML means the same.
  EXPECT_NE(text.find("<zedidu type=\"dicomservers\" version=\"1.0\">"), std::string::npos);
  EXPECT_NE(text.find("<string key=\"calledaetitle\" value=\"PACS\" />"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<boolean key=\"enabled\" value=\"true\" />"), std::string::npos) << text;
  EXPECT_EQ(text.find("calledportnumber"), std::string::npos);  // unset: not written
  EXPECT_EQ(DetectFileAdapterKind(path), 10);

  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(10, path));
  DicomServerDataSet read;
  ASSERT_TRUE(reader->Fill(read));
  DataCollection<DicomServerDataRow*> rows;
  read.GetDicomServers(rows);
  // Must stop the test when it fails, because the first row is dereferenced next.
  ASSERT_EQ(rows.Count(), 1u);
  const DicomServerDataType& back = (*rows.begin())->GetServer();
  EXPECT_EQ(back.identifier.GetValue(), "1.2.3");
  EXPECT_EQ(back.name.GetEncodedValue(1), "Archive \xC3\xA9");
  EXPECT_TRUE(back.enabled.GetValue());
  EXPECT_EQ(back.connectionTimeout.GetValue(), 30);
  // A key that was not written comes back as unset rather than as zero, so the difference survives
  // the file.
  EXPECT_TRUE(back.calledPortNumber.IsUnset());
}

TEST(DestinationListXml, KeysAnyCaseCommentsAndRefusals) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/list.xml";
  Write(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!--DICOM Server database-->\n<zedidu type=\"dicomservers\" version=\"1.0\">\n"
        "<dicomservers><!-- a note -->text\n<dicomserver version=\"1.0\">"
        "<string key=\"CALLEDAETITLE\" value=\"Q\" /><number key=\"calledportnumber\" "
        "value=\"abc\" /><string key=\"nokey\" value=\"x\" /></dicomserver></dicomservers>"
        "</zedidu>\n");
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(10, path));
  DicomServerDataSet read;
  // Neither the number that does not parse nor the unknown key makes the fill fail; both are
  // tolerated inside a well-formed list.
  ASSERT_TRUE(reader->Fill(read));
  DataCollection<DicomServerDataRow*> rows;
  read.GetDicomServers(rows);
  ASSERT_EQ(rows.Count(), 1u);  // the comment and the text make no server
  EXPECT_EQ((*rows.begin())->GetServer().calledAeTitle.GetValue(), "Q");
  // The value "abc" reads as 0, and because its key was present the field counts as set. A missing
  // key leaves the field unset, as the first test shows.
  EXPECT_EQ((*rows.begin())->GetServer().calledPortNumber.GetValue(), 0);
  EXPECT_FALSE((*rows.begin())->GetServer().calledPortNumber.IsUnset());

  // The same file is no repository list; an adapter without path cannot write.
  std::unique_ptr<DataAdapter> repositories(DataAdapter::Create(11, path));
  FileRepositoryDataSet none;
  EXPECT_FALSE(repositories->Fill(none));
  std::unique_ptr<DataAdapter> nowhere(DataAdapter::Create(10, ""));
  EXPECT_FALSE(nowhere->Update(read));
  EXPECT_EQ(nowhere->GetError().GetCode(), 3);
  // The parent folder "no" does not exist and Update does not create it. Its code 80 differs from
  // code 3 for an empty path.
  std::unique_ptr<DataAdapter> missing(DataAdapter::Create(10, folder + "/no/list.xml"));
  EXPECT_FALSE(missing->Update(read));
  EXPECT_EQ(missing->GetError().GetCode(), 80);
  EXPECT_FALSE(missing->Fill(read));
  // A folder is no list to read; a folder this process may not write to takes no list.
  std::unique_ptr<DataAdapter> folderList(DataAdapter::Create(10, folder));
  EXPECT_FALSE(folderList->Fill(read));
  EXPECT_EQ(folderList->GetError().GetCode(), 82);
  const std::string locked = folder + "/locked";
  // Mode 0555 lets the folder be listed and entered but not written to. The umask can only take
  // bits away, so it cannot make the folder writable.
  ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
  // A process that may override permission bits, such as one run by root, could write here in
  // spite of the mode, so the check goes through a helper instead of running directly.
  EXPECT_TRUE(zdtest::HoldsWithoutWriteOverride([&] {
    std::unique_ptr<DataAdapter> refused(DataAdapter::Create(10, locked + "/list.xml"));
    return !refused->Update(read) && refused->GetError().GetCode() == 81;
  }));
  // A non-zero answer means the file is not there: the refused write left no empty or partial list
  // behind.
  EXPECT_NE(::access((locked + "/list.xml").c_str(), F_OK), 0);

  // An empty repository list, written and read.
  const std::string empty = folder + "/repositories.xml";
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(11, empty));
  FileRepositoryDataSet list;
  ASSERT_TRUE(writer->Update(list));
  // A list without rows still gets its element, in the self-closed form, and reading that back
  // counts as success, not as a missing list.
  EXPECT_NE(zdtest::ReadFileBytes(empty).find("<filerepositories />"), std::string::npos);
  EXPECT_TRUE(writer->Fill(list));
}

TEST(DestinationListXml, ACutListIsRefusedAndABareNameIsNoPlaceToWrite) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/servers.xml";
  DicomServerDataSet servers;
  for (const char* title : {"FIRST", "SECOND"}) {
    DicomServerDataRow* row = servers.NewDicomServerRow();
    row->GetServer().calledAeTitle.Assign(title);
    ASSERT_TRUE(servers.AddDicomServer(row));
  }
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(10, path));
  ASSERT_TRUE(writer->Update(servers));
  // Cut off inside the second server: no server of it is read.
  const std::string text = zdtest::ReadFileBytes(path);
  const std::size_t second = text.find("SECOND");
  ASSERT_NE(second, std::string::npos);
  // The cut falls just before the title, inside its open attribute value. The first server is
  // complete in the remaining text, so only a reader that refuses the list as a whole passes.
  Write(path, text.substr(0, second));
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(10, path));
  DicomServerDataSet read;
  EXPECT_FALSE(reader->Fill(read));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // What follows the bracket is left open.
  EXPECT_EQ(reader->GetError().GetText().rfind(path + " does not read as XML (", 0), 0u)
      << reader->GetError().GetText();
  DataCollection<DicomServerDataRow*> rows;
  read.GetDicomServers(rows);
  EXPECT_EQ(rows.Count(), 0u);

  // A list path without a folder is refused, whatever the working folder is.
  struct Case {
    int32_t kind;
    const char* name;
  };
  for (const Case& c : {Case{10, "morvantis-bare-servers.xml"},
                        Case{11, "morvantis-bare-repositories.xml"}}) {
    std::unique_ptr<DataAdapter> bare(DataAdapter::Create(c.kind, c.name));
    bool written = false;
    // Update needs the data set that belongs to the kind: servers for 10, repositories for 11.
    // With the wrong one, a refusal would say nothing about the path.
    if (c.kind == 10) {
      written = bare->Update(servers);
    } else {
      FileRepositoryDataSet repositories;
      written = bare->Update(repositories);
    }
    EXPECT_FALSE(written) << c.name;
    EXPECT_EQ(bare->GetError().GetCode(), 80) << c.name;
    // The name is relative, so this looks in the working folder, where a write would have landed.
    // It has to run before the unlink, which would remove the evidence.
    EXPECT_NE(::access(c.name, F_OK), 0) << c.name;
    ::unlink(c.name);
  }
}

}  // namespace
