/*
 * Implements what all rows share: the family looked up from the kind, the way to the data set
 * through the table, the commit of the change state, and the ownership of one attached object.
 * Clean-up runs through Dispose, which each destructor calls for its own level only, so a chain of
 * destructors releases every level in turn.
 */
#include "datamodel/DataRow.h"

#include <iterator>
#include <utility>

#include "datamodel/DataTable.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

// Family of each kind, indexed by kind number.
constexpr int32_t kFamilyOfKind[] = {
    DataRowFamily::None,                 // 0
    DataRowFamily::Patient,              // 1 PatientDataRow
    DataRowFamily::Study,                // 2 StudyDataRow
    DataRowFamily::Series,               // 3 SeriesDataRow
    DataRowFamily::Series,               // 4 DxSeriesDataRow
    DataRowFamily::Series,               // 5 IoSeriesDataRow
    DataRowFamily::Series,               // 6 CtSeriesDataRow
    DataRowFamily::Series,               // 7 CrSeriesDataRow
    DataRowFamily::Series,               // 8 XRay3DCraniofacialSeriesDataRow
    DataRowFamily::Series,               // 9 PresentationStateSeriesDataRow
    DataRowFamily::Equipment,            // 10 EquipmentDataRow
    DataRowFamily::Equipment,            // 11 DxEquipmentDataRow
    DataRowFamily::Equipment,            // 12 ScEquipmentDataRow
    DataRowFamily::Instance,             // 13 InstanceDataRow
    DataRowFamily::Image,                // 14 ImageDataRow
    DataRowFamily::Image,                // 15 DxImageDataRow
    DataRowFamily::Image,                // 16 IoImageDataRow
    DataRowFamily::Image,                // 17 CtImageDataRow
    DataRowFamily::Image,                // 18 ScImageDataRow
    DataRowFamily::Image,                // 19 VlImageDataRow
    DataRowFamily::Image,                // 20 CrImageDataRow
    DataRowFamily::Image,                // 21 XRay3DCraniofacialImageDataRow
    DataRowFamily::PresentationState,    // 22 PresentationStateDataRow
    DataRowFamily::PresentationState,    // 23 GrayscalePresentationStateDataRow
    DataRowFamily::Destination,          // 24 DicomServerDataRow
    DataRowFamily::Destination,          // 25 FileRepositoryDataRow
    DataRowFamily::Transfer,             // 26 TransferDataRow
    DataRowFamily::Report,               // 27 ReportDataRow
    DataRowFamily::Report,               // 28 ZediduReportDataRow
    DataRowFamily::ImplantBrand,         // 29 ImplantBrandDataRow
    DataRowFamily::ImplantManufacturer,  // 30 ImplantManufacturerDataRow
    DataRowFamily::ImplantModel,         // 31 ImplantModelDataRow
};

}  // namespace

DataRow::DataRow() = default;

// Derived destructors have already run here, so only this level is left to release. The qualified
// call states that no override is meant.
DataRow::~DataRow() { DataRow::Dispose(false); }

// The flag is ignored because there is no base to forward to. Calling it again does nothing more,
// as the pointer is already empty.
void DataRow::Dispose(bool) { ReleaseAttachedObject(); }

int32_t DataRow::FamilyOfKind(int32_t kind) {
  // Kinds outside 0 to 31 give None instead of reading past the table. Inside it the number is the
  // index: kind 9, PresentationStateSeries, gives Series, not PresentationState. A new kind needs
  // its entry at the position of its number.
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kFamilyOfKind))) {
    return DataRowFamily::None;
  }
  return kFamilyOfKind[kind];
}

// Null both for a row in no table and for a row whose table belongs to no data set.
DataSet* DataRow::GetDataSet() const { return table_ != nullptr ? table_->GetDataSet() : nullptr; }

// Changes the state only; the row stays in its table. A second call after a deletion still returns
// true, because Removed is accepted as it is, but a second call after an insert returns false,
// because Accepted has nothing to commit. New and Unregistered rows also end in the default case.
bool DataRow::AcceptChanges() {
  switch (state_) {
    case DataRowState::Added:
    case DataRowState::Modified:
      state_ = DataRowState::Accepted;
      return true;
    case DataRowState::Deleted:
      state_ = DataRowState::Removed;
      return true;
    case DataRowState::Removed:
      return true;
    default:
      return false;
  }
}

void DataRow::SetAttachedObject(std::unique_ptr<DataRowAttachedObject> object) {
  // The assignment deletes the object held before; passing null just drops it.
  attached_ = std::move(object);
}

void DataRow::ReleaseAttachedObject() { attached_.reset(); }

// Passes false because ~DataRow runs next and releases the base level itself.
PatientDataSetDataRow::~PatientDataSetDataRow() { PatientDataSetDataRow::Dispose(false); }

void PatientDataSetDataRow::Dispose(bool disposing) {
  // Only an explicit Dispose(true) on a living row has to forward, since no base destructor
  // follows it then.
  if (disposing) DataRow::Dispose(true);
}

}  // namespace DataModule
}  // namespace ZenaraDental
