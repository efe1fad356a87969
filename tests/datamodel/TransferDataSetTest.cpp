/*
 * Checks the data set that records transfers of single instances or whole series to destinations,
 * beside the patient, study, series, equipment and instance rows it holds as a patient data set.
 * Rows are made by the New calls, filled in, and then linked by the Add calls, parents before
 * children. A transfer links a destination to an instance or to a series, and while it is open, a
 * second open one between the same two is refused. The getters, lists and counts follow these
 * links.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/TransferDataSet.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

// One patient, study, CT series with its equipment and one image, all held by the data set.
struct Hierarchy {
  // Only makes the rows. They are not linked until Add runs, which leaves room to set the IDs that
  // a comparer needs.
  explicit Hierarchy(CorePatientDataSet& dataSet)
      : patient(dataSet.NewPatientRow()),
        study(dataSet.NewStudyRow()),
        series(dataSet.NewSeriesRow(SOPClass::CTImageStorage)),
        equipment(dataSet.NewEquipmentRow(SOPClass::CTImageStorage)),
        instance(dataSet.NewInstanceRow(SOPClass::CTImageStorage)) {}

  // Each call needs the parent that the one before it added. The chain stops at the first refusal,
  // so after false the upper rows may already be held.
  bool Add(CorePatientDataSet& dataSet) {
    return dataSet.AddPatient(patient, false) && dataSet.AddStudy(patient, study, false) &&
           dataSet.AddSeries(study, series, false) &&
           dataSet.AddEquipment(series, equipment, false) &&
           dataSet.AddInstance(series, instance, false);
  }

  PatientDataRow* patient;
  StudyDataRow* study;
  SeriesDataRow* series;
  EquipmentDataRow* equipment;
  InstanceDataRow* instance;
};

// The status is set before the row is added, because adding depends on whether the transfer counts
// as open.
TransferDataRow* NewTransfer(TransferDataSet& dataSet, TransferStatus::Enum status) {
  TransferDataRow* transfer = dataSet.NewTransferRow();
  transfer->status = status;
  return transfer;
}

// Counts how often an event is raised. The event owns the handler, so the count is kept in a
// variable of the test, which must still exist whenever the event is raised.
template <class Row>
struct CountRaises : EventHandler<DataRowEventArgs<Row>> {
  explicit CountRaises(int& count) : count(count) {}
  void Invoke(DataRowEventArgs<Row>*) override { ++count; }
  int& count;
};

}  // namespace

TEST(TransferDataSet, DestinationRowsByTypeAndTransferRows) {
  TransferDataSet dataSet;
  ASSERT_TRUE(dataSet.IsReady());
  EXPECT_EQ(dataSet.GetKind(), DataSetKind::Transfers);

  // The plain type and the unlisted type 7 still give a row. Its row kind is Unknown, but it
  // remembers the type that was asked for.
  const struct {
    int32_t type;
    int32_t kind;
  } cases[] = {{DestinationType::DicomServer, DataRowKind::DicomServer},
               {DestinationType::FileRepository, DataRowKind::FileRepository},
               {DestinationType::Plain, DataRowKind::Unknown},
               {7, DataRowKind::Unknown}};
  for (const auto& c : cases) {
    DestinationDataRow* row = dataSet.NewDestinationRow(c.type);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRowKind(), c.kind) << c.type;
    EXPECT_EQ(row->GetDestinationType(), c.type);
    EXPECT_EQ(row->GetState(), DataRowState::New);
  }
  // The cast shows that the object really is of the derived class and does not merely report its
  // kind.
  EXPECT_NE(dynamic_cast<DicomServerDataRow*>(dataSet.NewDestinationRow(1)), nullptr);

  TransferDataRow* transfer = dataSet.NewTransferRow();
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->GetRowKind(), DataRowKind::Transfer);

  // The patient comparers find no destination equal, so destinations are never merged.
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  DestinationDataRow* first = dataSet.NewDestinationRow(DestinationType::DicomServer);
  DestinationDataRow* second = dataSet.NewDestinationRow(DestinationType::DicomServer);
  int added = 0;
  dataSet.DestinationAdded().Add(std::make_unique<CountRaises<DestinationDataRow>>(added));
  EXPECT_TRUE(dataSet.AddDestination(first, true));
  EXPECT_TRUE(dataSet.AddDestination(second, true));
  DestinationDataRow* match = nullptr;
  // The search finds nothing even for a row that is held itself, and both additions raised the
  // event.
  EXPECT_FALSE(dataSet.FindMatchingDestination(first, match));
  EXPECT_EQ(added, 2);
}

// A hierarchy and a DICOM server, all held by a transfer data set.
class HeldRows : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on the rows being
  // held.
  void SetUp() override {
    ASSERT_TRUE(rows.Add(dataSet));
    ASSERT_TRUE(dataSet.AddDestination(server, false));
  }

  // Must stay the first member: members are initialised in the order of declaration, and both rows
  // and server ask this data set for their rows.
  TransferDataSet dataSet;
  Hierarchy rows{dataSet};
  DestinationDataRow* server = dataSet.NewDestinationRow(DestinationType::DicomServer);
};

TEST_F(HeldRows, OpenTransfersBlockASecondOpenOneOnly) {
  int added = 0;
  dataSet.TransferAdded().Add(std::make_unique<CountRaises<TransferDataRow>>(added));

  TransferDataRow* open = NewTransfer(dataSet, TransferStatus::InProgress);
  EXPECT_TRUE(dataSet.AddInstanceTransfer(rows.instance, server, open));
  TransferDataRow* second = NewTransfer(dataSet, TransferStatus::New);
  // New counts as open just like InProgress, so this one is refused. The row was not touched and
  // is used again below for another destination.
  EXPECT_FALSE(dataSet.AddInstanceTransfer(rows.instance, server, second));
  EXPECT_EQ(second->GetState(), DataRowState::New);  // refused before it was added
  TransferDataRow* done = NewTransfer(dataSet, TransferStatus::Success);
  // A finished transfer is not open, so it may stand beside the open one for the same instance and
  // server.
  EXPECT_TRUE(dataSet.AddInstanceTransfer(rows.instance, server, done));
  // Another destination, or the series, is another transfer.
  DestinationDataRow* folder = dataSet.NewDestinationRow(DestinationType::FileRepository);
  ASSERT_TRUE(dataSet.AddDestination(folder, false));
  EXPECT_TRUE(dataSet.AddInstanceTransfer(rows.instance, folder, second));
  TransferDataRow* ofSeries = NewTransfer(dataSet, TransferStatus::New);
  EXPECT_TRUE(dataSet.AddSeriesTransfer(rows.series, server, ofSeries));
  // The four are open, done, second and ofSeries; the refused attempt raised nothing.
  EXPECT_EQ(added, 4);

  TransferDataRow* found = nullptr;
  EXPECT_TRUE(dataSet.FindInstanceTransfer(rows.instance, folder, found));
  EXPECT_EQ(found, second);
  DataCollection<TransferDataRow*> transfers;
  EXPECT_TRUE(dataSet.GetTransfersOfInstance(rows.instance, transfers));
  // These are open, done and second. The transfer of the series is not listed for the instance
  // inside it.
  EXPECT_EQ(transfers.Count(), 3u);
  EXPECT_TRUE(dataSet.GetTransfersOfDestination(server, transfers));
  // The server has open, done and ofSeries. The collection is filled anew, otherwise it would hold
  // six rows by now.
  EXPECT_EQ(transfers.Count(), 3u);

  InstanceDataRow* instance = nullptr;
  EXPECT_TRUE(dataSet.GetInstanceOfTransfer(open, instance));
  EXPECT_EQ(instance, rows.instance);
  EXPECT_EQ(GetDestinationOfTransferRow(second), folder);
  EXPECT_EQ(GetInstanceOfTransferRow(done), rows.instance);
  EXPECT_EQ(GetSeriesOfTransferRow(ofSeries), rows.series);
  EXPECT_TRUE(IsSeriesTransferRow(ofSeries));
  EXPECT_FALSE(IsSeriesTransferRow(open));
  // Although the instance lies in a series, the transfer has no link of its own to that series,
  // and the getter gives null.
  EXPECT_EQ(GetSeriesOfTransferRow(open), nullptr);
  EXPECT_EQ(GetTransferDataSetOfRow(open), &dataSet);
}

TEST(TransferDataSet, ATransferThatCannotBeLinkedLeavesItsTable) {
  TransferDataSet dataSet;
  Hierarchy rows(dataSet);
  ASSERT_TRUE(rows.Add(dataSet));
  DestinationDataRow* notAdded = dataSet.NewDestinationRow(DestinationType::DicomServer);
  TransferDataRow* transfer = NewTransfer(dataSet, TransferStatus::Success);
  // The status passes the check for open transfers, but the destination was never added, so the
  // link fails. By then the transfer is in its table and is taken out again, which is why its
  // state is Removed and not New.
  EXPECT_FALSE(dataSet.AddInstanceTransfer(rows.instance, notAdded, transfer));
  EXPECT_EQ(transfer->GetState(), DataRowState::Removed);
  DataCollection<TransferDataRow*> transfers;
  EXPECT_TRUE(dataSet.GetTransfersOfInstance(rows.instance, transfers));
  EXPECT_TRUE(transfers.IsEmpty());
  // Unknown stands for every status here, so 0 means that no transfer is left at all.
  EXPECT_EQ(dataSet.CountTransfers(TransferStatus::Unknown), 0);
}

TEST_F(HeldRows, CountsAndListsByStatus) {
  TransferDataRow* unset = dataSet.NewTransferRow();
  unset->status.Reset();  // unset, with the default value New
  ASSERT_TRUE(dataSet.AddSeriesTransfer(rows.series, server, unset));
  // Transfers that ended in an error are not open, so two of them fit beside the suspended one.
  for (TransferStatus::Enum status :
       {TransferStatus::Suspended, TransferStatus::Error, TransferStatus::Error}) {
    ASSERT_TRUE(dataSet.AddInstanceTransfer(rows.instance, server, NewTransfer(dataSet, status)));
  }
  // The suspended transfer is open: a suspended one added second would be refused above,
  // so only one of it is there.
  EXPECT_EQ(dataSet.CountTransfers(TransferStatus::Unknown), 4);
  EXPECT_EQ(dataSet.CountTransfers(TransferStatus::Suspended), 1);
  EXPECT_EQ(dataSet.CountTransfers(TransferStatus::Error), 2);
  EXPECT_EQ(dataSet.CountTransfers(TransferStatus::New), 0);  // unset is not New

  DataCollection<TransferDataRow*> transfers;
  EXPECT_TRUE(dataSet.GetTransfersWithStatus(transfers, TransferStatus::Error));
  EXPECT_EQ(transfers.Count(), 2u);
  // The list treats Unknown as the count does: it takes the unset transfer, the suspended one and
  // both errors.
  EXPECT_TRUE(dataSet.GetTransfersWithStatus(transfers, TransferStatus::Unknown));
  EXPECT_EQ(transfers.Count(), 4u);
}

// Sends three requests to one data set, with one instance, with none and with two. Their order
// matters: the second leaves an open transfer of the series to the server, and the third runs into
// it.
TEST(TransferDataSet, TransferRequestsTakeHeldRowsAndChooseInstanceOrSeries) {
  TransferDataSet dataSet;
  // The comparer decides which rows count as the same, so the later hierarchies with equal IDs
  // lead to the rows of the first.
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(false));

  Hierarchy first(dataSet);
  first.patient->patientID.SetValue("P-1");
  first.study->studyInstanceUID = "1.2.3";
  first.series->seriesInstanceUID = "1.2.3.4";
  first.instance->sopInstanceUID = "1.2.3.4.5";
  DataCollection<InstanceDataRow*> one;
  one.Add(first.instance);
  DestinationDataRow* server = dataSet.NewDestinationRow(DestinationType::DicomServer);
  TransferDataRow* single = dataSet.NewTransferRow();
  // Nothing was added beforehand: the request itself brings in the patient, study, series,
  // instance and server, and links the transfer to the single instance.
  ASSERT_TRUE(dataSet.AddTransferRequest(first.patient, first.study, first.series, first.equipment,
                                         one, single, server));
  EXPECT_EQ(GetInstanceOfTransferRow(single), first.instance);
  EXPECT_FALSE(IsSeriesTransferRow(single));

  // The same patient, study and series read again: the held rows are taken, and without an
  // instance the transfer is one of the series. The server, held since the first request, is
  // taken too: no patient comparer finds destinations equal, and adding it again would fail.
  Hierarchy again(dataSet);
  again.patient->patientID.SetValue("P-1");
  again.study->studyInstanceUID = "1.2.3";
  again.series->seriesInstanceUID = "1.2.3.4";
  TransferDataRow* ofSeries = dataSet.NewTransferRow();
  const DataCollection<InstanceDataRow*> none;
  ASSERT_TRUE(dataSet.AddTransferRequest(again.patient, again.study, again.series, again.equipment,
                                         none, ofSeries, server));
  EXPECT_EQ(GetSeriesOfTransferRow(ofSeries), first.series);
  EXPECT_EQ(again.patient->GetState(), DataRowState::New);  // never added
  DataCollection<PatientDataRow*> patients;
  EXPECT_TRUE(dataSet.GetPatients(patients));
  EXPECT_EQ(patients.Count(), 1u);

  // Two instances: both under the series, the transfer for the series; a second open series
  // transfer to the same server is refused.
  Hierarchy third(dataSet);
  third.patient->patientID.SetValue("P-1");
  third.study->studyInstanceUID = "1.2.3";
  third.series->seriesInstanceUID = "1.2.3.4";
  InstanceDataRow* extra = dataSet.NewInstanceRow(SOPClass::CTImageStorage);
  extra->sopInstanceUID = "1.2.3.4.6";
  DataCollection<InstanceDataRow*> two;
  two.Add(third.instance);
  two.Add(extra);
  EXPECT_FALSE(dataSet.AddTransferRequest(third.patient, third.study, third.series, third.equipment,
                                          two, dataSet.NewTransferRow(), server));
  DataCollection<InstanceDataRow*> instances;
  EXPECT_TRUE(dataSet.GetInstancesOfSeries(first.series, instances));
  // The first instance and the two of this request. A false result therefore does not mean that
  // the data set is unchanged.
  EXPECT_EQ(instances.Count(), 3u);  // added before the refusal, and kept
}

TEST(TransferDataSet, RowsOfOtherDataSetsHaveNoTransferDataSet) {
  PatientDataSet patients;
  PatientDataRow* patient = patients.NewPatientRow();
  ASSERT_TRUE(patients.AddPatient(patient, false));
  // The row is held, but by a plain patient data set, so there is no transfer data set to return.
  EXPECT_EQ(GetTransferDataSetOfRow(patient), nullptr);
  EXPECT_EQ(GetTransferDataSetOfRow(nullptr), nullptr);
  // A row made outside a data set has no links to follow, and the getter answers with null.
  TransferDataRow loose;
  EXPECT_EQ(GetInstanceOfTransferRow(&loose), nullptr);
  EXPECT_FALSE(IsSeriesTransferRow(nullptr));

  // The transfer data set is a patient data set too.
  TransferDataSet transfers;
  PatientDataRow* held = transfers.NewPatientRow();
  ASSERT_TRUE(transfers.AddPatient(held, false));
  EXPECT_EQ(GetPatientDataSetOfRow(held), &transfers);
}
