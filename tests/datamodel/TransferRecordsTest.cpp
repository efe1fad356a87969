/*
 * Checks the rows that describe transfers and their destinations, and the data sets that hold the
 * destinations. The tests move from display text, through the state of a freshly built row and
 * what disposal leaves behind, to adding rows to a data set. Much of it turns on one distinction:
 * a field can be unset and still report a default value or text, so the two are checked
 * separately. Each test builds its own rows and data sets and relies on no other test having run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RowTestSupport.h"
#include "datamodel/OrganisationUID.h"
#include "datamodel/TransferRecords.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

TEST(TransferRecords, DestinationTexts) {
  DicomServerDataRow server;
  server.GetServer().name.SetValue("ARCHIVE");
  server.GetServer().calledAeTitle = "PACS";
  server.GetServer().calledHostName.SetValue("srv01");
  server.GetServer().calledPortNumber = 104;
  EXPECT_EQ(server.ToString(), "ARCHIVE ('PACS' on 'srv01' / 104)");

  FileRepositoryDataRow repository;
  repository.GetRepository().name.SetValue("Backup");
  repository.GetRepository().location = "D:\\Images";
  EXPECT_EQ(repository.ToString(), "Backup ('D:\\Images')");

  // A plain destination gives no text at all, not the quotes and brackets of the other formats
  // with nothing between them.
  EXPECT_EQ(DestinationDataRow().ToString(), "");
}

TEST(TransferRecords, NewRowsCarryTheirKindsTypesAndIdentifiers) {
  const DestinationDataRow plain;
  EXPECT_EQ(plain.GetRowKind(), 0);
  EXPECT_EQ(plain.GetDestinationType(), DestinationType::Plain);

  const DicomServerDataRow server;
  EXPECT_EQ(server.GetRowKind(), 24);
  EXPECT_EQ(server.GetRowFamily(), DataRowFamily::Destination);
  EXPECT_EQ(server.GetDestinationType(), DestinationType::DicomServer);
  // Building the row makes its identifier count as set, whereas the bare description further down
  // holds a UID of the same type as a mere default.
  EXPECT_FALSE(server.GetServer().identifier.IsUnset());
  EXPECT_TRUE(dmtest::HasUIDType(server.GetServer().identifier, 10));
  EXPECT_TRUE(server.GetServer().enabled.IsUnset());
  // An unset flag still prints its default, and the word depends on the flag: FALSE here, NO for
  // spareFlag. The text therefore cannot tell whether a flag was set.
  EXPECT_EQ(server.GetServer().enabled.ToString(), "FALSE");
  EXPECT_EQ(server.GetServer().spareFlag.ToString(), "NO");
  EXPECT_TRUE(server.GetServer().calledPortNumber.IsUnset());

  // The description alone keeps its generated identifier as a default.
  const DicomServerDataType description;
  EXPECT_TRUE(description.identifier.IsUnset());
  EXPECT_TRUE(dmtest::HasUIDType(description.identifier, 10));

  const FileRepositoryDataRow repository;
  EXPECT_EQ(repository.GetRowKind(), 25);
  EXPECT_EQ(repository.GetDestinationType(), DestinationType::FileRepository);
  EXPECT_FALSE(repository.GetRepository().identifier.IsUnset());
  EXPECT_EQ(repository.GetRepository().xRay3DSupported.ToString(), "FALSE");

  const TransferDataRow transfer;
  EXPECT_EQ(transfer.GetRowKind(), 26);
  EXPECT_EQ(transfer.GetRowFamily(), DataRowFamily::Transfer);
  EXPECT_FALSE(transfer.identifier.IsUnset());
  EXPECT_TRUE(dmtest::HasUIDType(transfer.identifier, 11));
  // Construction fills the status and the submission date, so a new transfer is complete enough to
  // be listed; the attempt date and the count stay unset until something assigns them.
  EXPECT_FALSE(transfer.status.IsUnset());
  EXPECT_EQ(transfer.status.GetValue(), TransferStatus::New);
  EXPECT_FALSE(transfer.submissionDate.IsUnset());
  EXPECT_TRUE(transfer.submissionDate.GetValue().IsValid());
  EXPECT_TRUE(transfer.lastAttemptDate.IsUnset());
  EXPECT_TRUE(transfer.count.IsUnset());
  EXPECT_TRUE(transfer.spareText.IsUnset());
}

TEST(TransferRecords, StatusCodesAndDisposal) {
  TransferDataRow transfer;
  // Codes are matched without regard to case.
  transfer.status.SetCode("in PROGRESS");
  EXPECT_EQ(transfer.status.GetValue(), TransferStatus::InProgress);
  // An unrecognised code is kept, not rejected: the value turns into Unknown while the text still
  // returns "Done" as it was given.
  transfer.status.SetCode("Done");
  EXPECT_EQ(transfer.status.GetValue(), TransferStatus::Unknown);
  EXPECT_EQ(transfer.status.ToString(), "Done");

  transfer.message.SetValue("refused");
  transfer.errorCount = 3;
  // Disposal also unsets what construction filled in, namely identifier, status and submission
  // date, so a disposed row is not equivalent to a new one.
  transfer.Dispose(false);
  EXPECT_TRUE(transfer.status.IsUnset());
  EXPECT_TRUE(transfer.identifier.IsUnset());
  EXPECT_TRUE(transfer.submissionDate.IsUnset());
  EXPECT_TRUE(transfer.message.IsUnset());
  EXPECT_TRUE(transfer.errorCount.IsUnset());

  DicomServerDataRow server;
  server.GetServer().calledAeTitle = "PACS";
  server.GetServer().storageSupported = true;
  server.Dispose(false);
  EXPECT_TRUE(server.GetServer().calledAeTitle.IsUnset());
  EXPECT_TRUE(server.GetServer().storageSupported.IsUnset());
  EXPECT_EQ(server.GetServer().storageSupported.ToString(), "FALSE");  // keeps its text form
}

namespace {

// The total goes to the caller's variable because the handler itself is handed over to the event
// and is out of the test's reach afterwards.
template <class Row>
struct CountAdds : EventHandler<DataRowEventArgs<Row>> {
  explicit CountAdds(int& count) : count(count) {}
  void Invoke(DataRowEventArgs<Row>* args) override {
    // An event with no row or a non-zero extra is not counted, so a badly filled notification
    // shows up as too low a total.
    if (args->row != nullptr && args->extra == 0) ++count;
  }
  int& count;
};

}  // namespace

TEST(TransferRecords, DestinationListsAddUnacceptedRowsAndRaiseTheirEvent) {
  DicomServerDataSet servers;
  ASSERT_TRUE(servers.IsReady());
  EXPECT_EQ(servers.GetKind(), DataSetKind::DicomServers);
  // Switched on to show that AddDicomServer does not accept the row even so: its state below is
  // still Added.
  servers.SetAcceptOnAdd(true);
  int added = 0;
  servers.GetRowAddedEvent().Add(std::make_unique<CountAdds<DicomServerDataRow>>(added));

  DicomServerDataRow* first = servers.NewDicomServerRow();
  DicomServerDataRow* second = servers.NewDicomServerRow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(servers.AddDicomServer(first));
  // Adding the same row twice is refused and raises no event, so three calls give two counted
  // additions.
  EXPECT_FALSE(servers.AddDicomServer(first));
  EXPECT_TRUE(servers.AddDicomServer(second));
  EXPECT_EQ(first->GetState(), DataRowState::Added);
  EXPECT_EQ(added, 2);

  DataCollection<DicomServerDataRow*> listed;
  EXPECT_TRUE(servers.GetDicomServers(listed));
  EXPECT_EQ(listed.Count(), 2u);
  EXPECT_TRUE(listed.Contains(first));

  FileRepositoryDataSet repositories;
  EXPECT_EQ(repositories.GetKind(), DataSetKind::FileRepositories);
  FileRepositoryDataRow* repository = repositories.NewFileRepositoryRow();
  EXPECT_TRUE(repositories.AddFileRepository(repository));
  // A null row is turned down with false, and the list below still holds one entry.
  EXPECT_FALSE(repositories.AddFileRepository(nullptr));
  DataCollection<FileRepositoryDataRow*> folders;
  EXPECT_TRUE(repositories.GetFileRepositories(folders));
  EXPECT_EQ(folders.Count(), 1u);
}
