/*
 * Adds destinations and transfers to the patient data set. A transfer row is a child in two
 * relations: one to its destination and one to its owner, which is either an instance or a series.
 * Adding stores the row first, then makes both links, and undoes the work if a link fails; lookups
 * follow the same relations in both directions. The methods depend on transferReady_, which is set
 * once the tables and relations are in place and cleared on disposal. The free functions at the
 * end start from a row and find its data set themselves.
 */
#include "datamodel/TransferDataSet.h"

#include <memory>
#include <new>

namespace ZenaraDental {
namespace DataModule {

namespace {

// The arguments live on the stack for the duration of the call, so a handler must not keep a
// pointer to them.
template <class Row>
void Raise(const event<DataRowEventArgs<Row>>& added, Row* row) {
  DataRowEventArgs<Row> args(row, 0);
  added.Raise(&args);
}

}  // namespace

// Registers the row classes of the two destination types that have their own; NewRow covers the
// other types.
DestinationDataTable::DestinationDataTable(const std::string& name)
    : DataTableInterface<DestinationDataRow>(name) {
  factory_.Register(DestinationType::DicomServer,
                    &CreateRow<DestinationDataRow, DicomServerDataRow>);
  factory_.Register(DestinationType::FileRepository,
                    &CreateRow<DestinationDataRow, FileRepositoryDataRow>);
}

DestinationDataRow* DestinationDataTable::NewRow(int32_t destinationType) {
  DestinationDataRow* row = factory_.Create(destinationType);
  // A type without a registered class, or a failed creation, falls back to the plain destination
  // row.
  if (row == nullptr) row = CreateRow<DestinationDataRow, DestinationDataRow>();
  if (row == nullptr) return nullptr;
  RegisterNewRow(row);
  // Set on the fallback row too, so it still carries the type that was asked for.
  row->SetDestinationType(destinationType);
  return row;
}

TransferDataSet::TransferDataSet() : CorePatientDataSet(DataSetKind::Transfers, true) {
  // The base must be ready first, because the new relations hang on its instance and series
  // tables. A failure does not throw: it leaves the flag false, and the methods then return false,
  // null or a count of 0.
  transferReady_ = CorePatientDataSet::IsReady() && SetUpTransferTables();
}

TransferDataSet::~TransferDataSet() {
  TransferDataSet::Dispose(false);
}

void TransferDataSet::Dispose(bool disposing) {
  if (!disposing) return;
  // Cleared before the pointers, so that a later call is turned away instead of following a null
  // pointer.
  transferReady_ = false;
  // Forgotten, not deleted: the data set took the tables and relations over when they were added.
  destinations_ = nullptr;
  transfers_ = nullptr;
  instanceTransfer_ = nullptr;
  seriesTransfer_ = nullptr;
  destinationTransfer_ = nullptr;
  CorePatientDataSet::Dispose(true);
}

bool TransferDataSet::SetUpTransferTables() {
  // Owned here until the data set has taken them over, so a failure leaks nothing.
  std::unique_ptr<DestinationDataTable> destinations(new (std::nothrow)
                                                         DestinationDataTable("Destinations"));
  std::unique_ptr<DataTableInterface<TransferDataRow>> transfers(
      new (std::nothrow) DataTableInterface<TransferDataRow>("Transfers"));
  // Checked before the relations are built, since these receive the raw table pointers.
  if (!destinations || !transfers) return false;
  // Transfers are the child table in all three relations. The relations are declared after the
  // tables, so on an early return they are destroyed before the tables they refer to.
  std::unique_ptr<OneToManyDataRelation> instanceTransfer(
      new (std::nothrow) OneToManyDataRelation(GetInstancesTable(), transfers.get()));
  std::unique_ptr<OneToManyDataRelation> seriesTransfer(
      new (std::nothrow) OneToManyDataRelation(GetSeriesTable(), transfers.get()));
  std::unique_ptr<OneToManyDataRelation> destinationTransfer(
      new (std::nothrow) OneToManyDataRelation(destinations.get(), transfers.get()));
  if (!instanceTransfer || !seriesTransfer || !destinationTransfer) return false;

  // Each object is released only after the data set has accepted it: a refused one is still freed
  // here, and an accepted one is not freed twice. If a later step fails, the members already set
  // stay set, but transferReady_ remains false.
  if (!AddTable(destinations.get())) return false;
  destinations_ = destinations.release();
  if (!AddTable(transfers.get())) return false;
  transfers_ = transfers.release();
  if (!AddRelation(instanceTransfer.get())) return false;
  instanceTransfer_ = instanceTransfer.release();
  if (!AddRelation(seriesTransfer.get())) return false;
  seriesTransfer_ = seriesTransfer.release();
  if (!AddRelation(destinationTransfer.get())) return false;
  destinationTransfer_ = destinationTransfer.release();
  return true;
}

DestinationDataRow* TransferDataSet::NewDestinationRow(int32_t destinationType) {
  return transferReady_ ? destinations_->NewRow(destinationType) : nullptr;
}

// The new row is not yet part of the transfers table; AddInstanceTransfer or AddSeriesTransfer
// puts it there and links it.
TransferDataRow* TransferDataSet::NewTransferRow() {
  return transferReady_ ? transfers_->NewRow() : nullptr;
}

bool TransferDataSet::FindMatchingDestination(const DestinationDataRow* candidate,
                                              DestinationDataRow*& match) {
  match = nullptr;
  const DataSetComparer* comparer = GetComparer();
  // Without a comparer nothing can be matched, so the candidate counts as not found.
  if (!transferReady_ || comparer == nullptr) return false;
  for (DataRow* row : destinations_->GetRows()) {
    if (comparer->Equals(candidate, row)) {
      match = dynamic_cast<DestinationDataRow*>(row);
      // The first equal row decides: if it is not a destination row, the search ends with false
      // and a null match.
      return match != nullptr;
    }
  }
  return false;
}

bool TransferDataSet::AddDestination(DestinationDataRow* destination, bool checkDuplicate) {
  if (!transferReady_ || destination == nullptr) return false;
  DestinationDataRow* match = nullptr;
  // The match itself is not handed out; the caller learns only that the destination was not added.
  if (checkDuplicate && FindMatchingDestination(destination, match)) return false;
  if (!destinations_->AddRow(destination, GetAcceptOnAdd())) return false;
  // Raised after the row is in the table, so a handler already finds it there.
  Raise(destinationAdded_, destination);
  return true;
}

bool TransferDataSet::AddInstanceTransfer(InstanceDataRow* instance,
                                          DestinationDataRow* destination,
                                          TransferDataRow* transfer) {
  // The readiness test must stay in front, because the relation pointer is dereferenced for the
  // call and is null after disposal.
  return transferReady_ && AddTransfer(*instanceTransfer_, instance, destination, transfer);
}

bool TransferDataSet::AddSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                                        TransferDataRow* transfer) {
  return transferReady_ && AddTransfer(*seriesTransfer_, series, destination, transfer);
}

// Shared by instance and series transfers; `owners` is the relation that leads to the owner. On
// false the transfer is not left in the table, whichever step failed.
bool TransferDataSet::AddTransfer(DataRelation& owners, DataRow* owner,
                                  DestinationDataRow* destination, TransferDataRow* transfer) {
  if (transfer == nullptr) return false;
  TransferDataRow* open = nullptr;
  // Only a new transfer whose status belongs to the open group is checked against those held for
  // the same owner and destination; one of another group is added beside them.
  if (GetTransferStatusGroup(transfer->status.GetValue()) == TransferStatusGroupOpen &&
      FindTransfer(owners, owner, destination, open))
    return false;
  if (!transfers_->AddRow(transfer, GetAcceptOnAdd())) return false;
  if (owners.Link(owner, transfer)) {
    if (destinationTransfer_->Link(destination, transfer)) {
      // Raised only when both links stand, so a handler can reach the owner and the destination
      // from the row.
      Raise(transferAdded_, transfer);
      return true;
    }
    // Undone in reverse order: the owner link goes first, then the row, which the failed owner
    // link also reaches.
    owners.Unlink(owner, transfer);
  }
  transfers_->RemoveRow(transfer);
  return false;
}

bool TransferDataSet::FindInstanceTransfer(InstanceDataRow* instance,
                                           DestinationDataRow* destination,
                                           TransferDataRow*& match) {
  match = nullptr;
  return transferReady_ && FindTransfer(*instanceTransfer_, instance, destination, match);
}

bool TransferDataSet::FindSeriesTransfer(SeriesDataRow* series, DestinationDataRow* destination,
                                         TransferDataRow*& match) {
  match = nullptr;
  return transferReady_ && FindTransfer(*seriesTransfer_, series, destination, match);
}

// Intersects the owner's transfers with the destination's: if the owner has T1 and T2 and the
// destination T2 and T3, the match is T2. The first common one in the owner's order wins, and its
// status is not looked at.
bool TransferDataSet::FindTransfer(DataRelation& owners, DataRow* owner,
                                   DestinationDataRow* destination, TransferDataRow*& match) {
  match = nullptr;
  DataCollection<TransferDataRow*> ofOwner;
  DataCollection<TransferDataRow*> ofDestination;
  // This also fails for a null owner or destination and for one that is not in its table, which
  // then reads as "no such transfer".
  if (!GetTransfersOf(owners.GetParentTable(), owners, owner, ofOwner) ||
      !GetTransfersOfDestination(destination, ofDestination))
    return false;
  for (TransferDataRow* transfer : ofOwner) {
    if (ofDestination.Contains(transfer)) {
      match = transfer;
      return true;
    }
  }
  return false;
}

// Walks down from patient to instance, using the row already held where one matches and adding the
// given one otherwise. The held row, not the given one, becomes the parent of the next level. A
// failure on the way returns false and leaves the rows added so far in place.
bool TransferDataSet::AddTransferRequest(PatientDataRow* patient, StudyDataRow* study,
                                         SeriesDataRow* series, EquipmentDataRow* equipment,
                                         const DataCollection<InstanceDataRow*>& instances,
                                         TransferDataRow* transfer,
                                         DestinationDataRow* destination) {
  if (!transferReady_) return false;
  PatientDataRow* heldPatient = nullptr;
  if (!FindMatchingPatient(patient, heldPatient)) {
    if (!AddPatient(patient, false)) return false;
    heldPatient = patient;
  }
  StudyDataRow* heldStudy = nullptr;
  if (!FindMatchingStudy(heldPatient, study, heldStudy)) {
    if (!AddStudy(heldPatient, study, false)) return false;
    heldStudy = study;
  }
  SeriesDataRow* heldSeries = nullptr;
  if (!FindMatchingSeries(heldStudy, series, heldSeries)) {
    if (!AddSeries(heldStudy, series, false)) return false;
    heldSeries = series;
  }
  EquipmentDataRow* heldEquipment = nullptr;
  // A series that already has equipment keeps it, and the given equipment row is then not used.
  if (!FindEquipmentOfSeries(heldSeries, heldEquipment) &&
      !AddEquipment(heldSeries, equipment, false))
    return false;
  // No comparer of a patient data set finds destinations equal, so a destination already
  // held is taken as it is; adding it again would refuse every further request to it.
  DestinationDataRow* heldDestination = destination;
  if (!destinations_->Contains(destination) &&
      !FindMatchingDestination(destination, heldDestination)) {
    // The duplicate check is switched off because the search has just been made.
    if (!AddDestination(destination, false)) return false;
    heldDestination = destination;
  }

  // Ends as the row held for the last instance, which is of use only when there is exactly one.
  InstanceDataRow* heldInstance = nullptr;
  for (InstanceDataRow* instance : instances) {
    if (!FindMatchingInstance(heldSeries, instance, heldInstance)) {
      if (!AddInstance(heldSeries, instance, false)) return false;
      heldInstance = instance;
    }
  }
  // One instance gives an instance transfer; several, or none at all, give one transfer for the
  // whole series.
  if (instances.Count() == 1) return AddInstanceTransfer(heldInstance, heldDestination, transfer);
  return AddSeriesTransfer(heldSeries, heldDestination, transfer);
}

// The row must be in `table`, so a row that was not added yields false and not an empty success.
bool TransferDataSet::GetTransfersOf(DataTable* table, DataRelation& relation, DataRow* row,
                                     DataCollection<TransferDataRow*>& transfers) {
  transfers.Clear();
  return transferReady_ && row != nullptr && table->Contains(row) &&
         relation.GetChildRows(row, transfers);
}

bool TransferDataSet::GetTransfersOfInstance(InstanceDataRow* instance,
                                             DataCollection<TransferDataRow*>& transfers) {
  // Cleared here as well, because the helper, which clears too, is not reached when the data set
  // is not ready.
  transfers.Clear();
  return transferReady_ &&
         GetTransfersOf(GetInstancesTable(), *instanceTransfer_, instance, transfers);
}

bool TransferDataSet::GetTransfersOfSeries(SeriesDataRow* series,
                                           DataCollection<TransferDataRow*>& transfers) {
  transfers.Clear();
  return transferReady_ && GetTransfersOf(GetSeriesTable(), *seriesTransfer_, series, transfers);
}

bool TransferDataSet::GetTransfersOfDestination(DestinationDataRow* destination,
                                                DataCollection<TransferDataRow*>& transfers) {
  transfers.Clear();
  return transferReady_ &&
         GetTransfersOf(destinations_, *destinationTransfer_, destination, transfers);
}

// Takes the relation as a pointer, so callers may pass it unchecked: it is dereferenced only after
// the readiness test.
template <class Row>
bool TransferDataSet::GetOwnerOfTransfer(const DataRelation* relation, TransferDataRow* transfer,
                                         Row*& owner) {
  owner = nullptr;
  if (!transferReady_ || transfer == nullptr || !transfers_->Contains(transfer)) return false;
  DataCollection<Row*> owners;
  // Exactly one parent is required. A transfer linked to a series has no parent in the instance
  // relation, so asking for its instance returns false.
  if (!relation->GetParentRows(transfer, owners) || owners.Count() != 1) return false;
  owner = *owners.begin();
  return true;
}

bool TransferDataSet::GetInstanceOfTransfer(TransferDataRow* transfer, InstanceDataRow*& instance) {
  return GetOwnerOfTransfer(instanceTransfer_, transfer, instance);
}

bool TransferDataSet::GetSeriesOfTransfer(TransferDataRow* transfer, SeriesDataRow*& series) {
  return GetOwnerOfTransfer(seriesTransfer_, transfer, series);
}

bool TransferDataSet::GetDestinationOfTransfer(TransferDataRow* transfer,
                                               DestinationDataRow*& destination) {
  return GetOwnerOfTransfer(destinationTransfer_, transfer, destination);
}

// AddTransfer links a transfer to an owner in one of the two owner relations, so having a series
// is what tells the kinds apart.
bool TransferDataSet::IsSeriesTransfer(TransferDataRow* transfer) {
  SeriesDataRow* series = nullptr;
  return GetSeriesOfTransfer(transfer, series);
}

// The visitor returns false to stop early. The result is true only if the walk reached the end, so
// false means either a stop or a data set that is not ready.
template <class Visit>
bool TransferDataSet::ForEachTransferWithStatus(TransferStatus::Enum status, Visit visit) {
  if (!transferReady_) return false;
  for (DataRow* row : transfers_->GetRows()) {
    auto* transfer = dynamic_cast<TransferDataRow*>(row);
    // Unknown serves as the wildcard and takes every row. A transfer whose status is unset is met
    // only that way, not under a particular status.
    const bool wanted =
        status == TransferStatus::Unknown || (transfer != nullptr && !transfer->status.IsUnset() &&
                                              transfer->status.GetValue() == status);
    if (wanted && !visit(transfer)) return false;
  }
  return true;
}

int32_t TransferDataSet::CountTransfers(TransferStatus::Enum status) {
  int32_t count = 0;
  // The visitor does not stop the walk, so the result can be ignored; a data set that is not ready
  // counts 0.
  ForEachTransferWithStatus(status, [&count](TransferDataRow*) {
    ++count;
    return true;
  });
  return count;
}

bool TransferDataSet::GetTransfersWithStatus(DataCollection<TransferDataRow*>& transfers,
                                             TransferStatus::Enum status) {
  transfers.Clear();
  const bool complete = ForEachTransferWithStatus(
      status, [&transfers](TransferDataRow* transfer) { return transfers.Add(transfer); });
  // All or nothing: when a row cannot be added, the partial list is dropped, so a caller cannot
  // take it for the full one.
  if (!complete) transfers.Clear();
  return complete;
}

// Null for a null row, for a row that belongs to no data set and for one held by a data set of
// another kind.
TransferDataSet* GetTransferDataSetOfRow(const DataRow* row) {
  DataSet* dataSet = row != nullptr ? row->GetDataSet() : nullptr;
  if (dataSet == nullptr || dataSet->GetKind() != DataSetKind::Transfers) return nullptr;
  return dynamic_cast<TransferDataSet*>(dataSet);
}

InstanceDataRow* GetInstanceOfTransferRow(TransferDataRow* transfer) {
  TransferDataSet* dataSet = GetTransferDataSetOfRow(transfer);
  InstanceDataRow* instance = nullptr;
  // The data set is tested first, so a transfer outside a transfer data set gives null without a
  // lookup.
  return dataSet != nullptr && dataSet->GetInstanceOfTransfer(transfer, instance) ? instance
                                                                                  : nullptr;
}

SeriesDataRow* GetSeriesOfTransferRow(TransferDataRow* transfer) {
  TransferDataSet* dataSet = GetTransferDataSetOfRow(transfer);
  SeriesDataRow* series = nullptr;
  return dataSet != nullptr && dataSet->GetSeriesOfTransfer(transfer, series) ? series : nullptr;
}

DestinationDataRow* GetDestinationOfTransferRow(TransferDataRow* transfer) {
  TransferDataSet* dataSet = GetTransferDataSetOfRow(transfer);
  DestinationDataRow* destination = nullptr;
  return dataSet != nullptr && dataSet->GetDestinationOfTransfer(transfer, destination)
             ? destination
             : nullptr;
}

// False means an instance transfer, but also a null row or one that is not held in a transfer data
// set.
bool IsSeriesTransferRow(TransferDataRow* transfer) {
  TransferDataSet* dataSet = GetTransferDataSetOfRow(transfer);
  return dataSet != nullptr && dataSet->IsSeriesTransfer(transfer);
}

}  // namespace DataModule
}  // namespace ZenaraDental
