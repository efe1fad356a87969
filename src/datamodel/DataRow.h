#pragma once
// The base of every row of the data model: its kind (exact class), family, change state, the
// table that holds it and an optional object attached by the implant catalogue.

#include <cstdint>
#include <memory>

namespace ZenaraDental {
namespace DataModule {

class DataSet;
class DataTable;

// The exact class of a row. Stored in the row, so the numbers are fixed.
namespace DataRowKind {
enum Enum : int32_t {
  Unknown = 0,
  Patient = 1,
  Study = 2,
  Series = 3,
  DxSeries = 4,
  IoSeries = 5,
  CtSeries = 6,
  CrSeries = 7,
  XRay3DCraniofacialSeries = 8,
  PresentationStateSeries = 9,
  Equipment = 10,
  DxEquipment = 11,
  ScEquipment = 12,
  Instance = 13,
  Image = 14,
  DxImage = 15,
  IoImage = 16,
  CtImage = 17,
  ScImage = 18,
  VlImage = 19,
  CrImage = 20,
  XRay3DCraniofacialImage = 21,
  PresentationState = 22,
  GrayscalePresentationState = 23,
  DicomServer = 24,
  FileRepository = 25,
  Transfer = 26,
  Report = 27,
  ZediduReport = 28,
  ImplantBrand = 29,
  ImplantManufacturer = 30,
  ImplantModel = 31,
};
}  // namespace DataRowKind

// The group of kinds a row belongs to ("is this an image row?").
namespace DataRowFamily {
enum Enum : int32_t {
  None = 0,
  Patient = 1,
  Study = 2,
  Series = 3,
  Equipment = 4,
  Instance = 5,
  Image = 6,
  PresentationState = 7,
  Destination = 8,
  Transfer = 9,
  Report = 10,
  ImplantBrand = 11,
  ImplantManufacturer = 12,
  ImplantModel = 13,
};
}  // namespace DataRowFamily

// Where a row stands between its creation and its write-back. The adapters turn Added,
// Modified and Deleted into an insert, an update or a delete, then accept the row's changes.
namespace DataRowState {
enum Enum : int32_t {
  Unregistered = -1,
  New = 0,
  Added = 1,
  Removed = 2,
  Accepted = 3,
  Modified = 4,
  Deleted = 5,
};
}  // namespace DataRowState

// Anything a client hangs on a row; the row owns and deletes it.
class DataRowAttachedObject {
 public:
  virtual ~DataRowAttachedObject() = default;
};

class DataRow {
 public:
  DataRow();
  virtual ~DataRow();
  // Releases what the row owns; derived rows reset their values and, when disposing is true,
  // forward to their base.
  virtual void Dispose(bool disposing);

  // Rows are copied value by value by the derived rows' CopyFrom; the bookkeeping of this level
  // (kind, table, state, index, attached object) never travels.
  DataRow(const DataRow&) = delete;
  DataRow& operator=(const DataRow&) = delete;

  static int32_t FamilyOfKind(int32_t kind);

  int32_t GetRowKind() const { return kind_; }
  int32_t GetRowFamily() const { return FamilyOfKind(kind_); }
  bool IsOfFamily(int32_t family) const { return GetRowFamily() == family; }

  // The table whose rows include this row; null while it is not added.
  DataTable* GetTable() const { return table_; }
  // The data set that owns the row's table, or null.
  DataSet* GetDataSet() const;

  int32_t GetState() const { return state_; }
  // For the code that marks a stored row modified or deleted; the tables set every other state.
  void SetState(int32_t state) { state_ = state; }

  int32_t GetIndex() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }

  // Commits the state after a write-back: added or modified become accepted, deleted becomes
  // removed. False, with the state unchanged, for a row that has nothing to commit.
  bool AcceptChanges();

  DataRowAttachedObject* GetAttachedObject() const { return attached_.get(); }
  void SetAttachedObject(std::unique_ptr<DataRowAttachedObject> object);
  void ReleaseAttachedObject();

 protected:
  void SetRowKind(int32_t kind) { kind_ = kind; }

 private:
  friend class DataTable;

  int32_t kind_ = DataRowKind::Unknown;
  DataTable* table_ = nullptr;
  int32_t state_ = DataRowState::Unregistered;
  int32_t index_ = -1;
  std::unique_ptr<DataRowAttachedObject> attached_;
};

// The base of every row of the patient data set's tables.
class PatientDataSetDataRow : public DataRow {
 public:
  PatientDataSetDataRow() = default;
  ~PatientDataSetDataRow() override;
  void Dispose(bool disposing) override;
};

}  // namespace DataModule
}  // namespace ZenaraDental
