// The transfer queue: a patient data set (kind 6) that also holds the destinations images are
// sent to and the transfers of instances and series to them, so that each transfer request
// keeps the patient, study, series, equipment and instance rows it concerns.
#pragma once

#include <cstdint>

#include "datamodel/DataCollection.h"
#include "datamodel/DataRelation.h"
#include "datamodel/DataRowEvent.h"
#include "datamodel/DataTable.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/TransferRecords.h"
#include "datamodel/TransferStatus.h"
#include "datamodel/TypedTables.h"

namespace ZenaraDental {
namespace DataModule {

// The destinations table: its rows are made in the class registered for their destination
// type (a DICOM server or a file repository), a plain destination for any other type.
class DestinationDataTable : public DataTableInterface<DestinationDataRow> {
 public:
  explicit DestinationDataTable(const std::string& name);

  // A new row (state New) with its destination type set; null when it cannot be made.
  DestinationDataRow* NewRow(int32_t destinationType);

 private:
  Factory<DestinationDataRow, int32_t, DestinationDataRow* (*)()> factory_;
};

class TransferDataSet : public CorePatientDataSet {
 public:
  TransferDataSet();
  ~TransferDataSet() override;
  void Dispose(bool disposing) override;

  // The patient tables and the transfer tables and relations all exist; while false every
  // transfer operation answers false, null or 0.
  bool IsReady() const { return transferReady_; }

  DestinationDataRow* NewDestinationRow(int32_t destinationType);
  TransferDataRow* NewTransferRow();

  // The first destination the comparer finds equal; false without a comparer (the patient
  // comparers find no destination equal).
  bool FindMatchingDestination(const DestinationDataRow* candidate, DestinationDataRow*& match);
  // With `checkDuplicate`, refused when FindMatchingDestination finds one.
  bool AddDestination(DestinationDataRow* destination, bool checkDuplicate);

  // Adds the transfer under the instance (or series) and the destination. While the transfer
  // is open (new, in progress, suspended), a second open transfer of the same instance or
  // series to the same destination is refused; closed ones never block. A transfer that
  // cannot be linked is taken out of its table again.
  bool AddInstanceTransfer(InstanceDataRow* instance, DestinationDataRow* destination,
                           TransferDataRow* transfer);
  bool AddSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                         TransferDataRow* transfer);
  // A transfer that is a child of both rows.
  bool FindInstanceTransfer(InstanceDataRow* instance, DestinationDataRow* destination,
                            TransferDataRow*& match);
  bool FindSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                          TransferDataRow*& match);

  // Takes (found) or adds each level of the request in turn: patient, study, series,
  // equipment, destination (one already held is taken as it is), then the instances under
  // the series. One instance makes an instance transfer; none or several make a series
  // transfer. Stops at the first failure, keeping what was added before it.
  bool AddTransferRequest(PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                          EquipmentDataRow* equipment,
                          const DataCollection<InstanceDataRow*>& instances,
                          TransferDataRow* transfer, DestinationDataRow* destination);

  // The transfers of a held row; the collection is cleared first.
  bool GetTransfersOfInstance(InstanceDataRow* instance,
                              DataCollection<TransferDataRow*>& transfers);
  bool GetTransfersOfSeries(SeriesDataRow* series, DataCollection<TransferDataRow*>& transfers);
  bool GetTransfersOfDestination(DestinationDataRow* destination,
                                 DataCollection<TransferDataRow*>& transfers);
  // The parent of a held transfer; true only when there is exactly one.
  bool GetInstanceOfTransfer(TransferDataRow* transfer, InstanceDataRow*& instance);
  bool GetSeriesOfTransfer(TransferDataRow* transfer, SeriesDataRow*& series);
  bool GetDestinationOfTransfer(TransferDataRow* transfer, DestinationDataRow*& destination);
  bool IsSeriesTransfer(TransferDataRow* transfer);

  // With Unknown (0), every transfer; else those whose status is set and equal.
  int32_t CountTransfers(TransferStatus::Enum status);
  // The same transfers; a row of another class empties the collection and gives false.
  bool GetTransfersWithStatus(DataCollection<TransferDataRow*>& transfers,
                              TransferStatus::Enum status);

  event<DataRowEventArgs<DestinationDataRow>>& DestinationAdded() { return destinationAdded_; }
  event<DataRowEventArgs<TransferDataRow>>& TransferAdded() { return transferAdded_; }

 private:
  bool SetUpTransferTables();
  bool AddTransfer(DataRelation& owners, DataRow* owner, DestinationDataRow* destination,
                   TransferDataRow* transfer);
  bool FindTransfer(DataRelation& owners, DataRow* owner, DestinationDataRow* destination,
                    TransferDataRow*& match);
  bool GetTransfersOf(DataTable* table, DataRelation& relation, DataRow* row,
                      DataCollection<TransferDataRow*>& transfers);
  template <class Row>
  bool GetOwnerOfTransfer(const DataRelation* relation, TransferDataRow* transfer, Row*& owner);
  template <class Visit>
  bool ForEachTransferWithStatus(TransferStatus::Enum status, Visit visit);

  bool transferReady_ = false;
  DestinationDataTable* destinations_ = nullptr;
  DataTableInterface<TransferDataRow>* transfers_ = nullptr;
  OneToManyDataRelation* instanceTransfer_ = nullptr;
  OneToManyDataRelation* seriesTransfer_ = nullptr;
  OneToManyDataRelation* destinationTransfer_ = nullptr;
  event<DataRowEventArgs<DestinationDataRow>> destinationAdded_;
  event<DataRowEventArgs<TransferDataRow>> transferAdded_;
};

// The transfer data set that holds the row; null for a null row, a row outside a table or a
// row of another data set.
TransferDataSet* GetTransferDataSetOfRow(const DataRow* row);
InstanceDataRow* GetInstanceOfTransferRow(TransferDataRow* transfer);
SeriesDataRow* GetSeriesOfTransferRow(TransferDataRow* transfer);
DestinationDataRow* GetDestinationOfTransferRow(TransferDataRow* transfer);
bool IsSeriesTransferRow(TransferDataRow* transfer);

}  // namespace DataModule
}  // namespace ZenaraDental
