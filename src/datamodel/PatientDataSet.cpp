/*
 * Keeps patients, studies, series, equipments and instances as rows of five tables joined by four
 * parent-child relations. A row is made by a New method, then an Add method looks for an equal row
 * under the same parent, puts the row in its table, links it and raises the added event. What
 * counts as equal is decided by the data set's comparer, and the comparer classes for patient data
 * are defined here too. The queries refuse rows their table does not hold, and the tables are used
 * only while ready_ is true. The free functions at the end start from a bare row and find its data
 * set first.
 */
#include "datamodel/PatientDataSet.h"

#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "common/StringConversionUtils.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

template <class Row>
void RaiseAdded(const event<DataRowEventArgs<Row>>& added, Row* row) {
  // Without handlers no argument object is built. With handlers, args lives on this stack frame,
  // so its address is no longer valid once this function has returned.
  if (added.IsEmpty()) return;
  DataRowEventArgs<Row> args(row, 0);
  added.Raise(&args);
}

// The first row of the collection the comparer finds equal to the candidate.
template <class Row>
bool FindEqual(const DataSetComparer& comparer, const DataCollection<Row*>& rows,
               const DataRow* candidate, Row*& match) {
  // On a miss match is left untouched, which is why the callers set it to null beforehand.
  for (Row* row : rows) {
    if (comparer.Equals(candidate, row)) {
      match = row;
      return true;
    }
  }
  return false;
}

// The comparers whose instance test is known here: rows of the same kind whose SOP
// Instance UIDs are both set and equal. On a long series the search of an equal instance runs
// on every merge, so for these the two fields are compared directly instead of through the
// comparer's casts; any other comparer (a derived one included) is asked row by row.
bool ComparesInstancesByUid(const DataSetComparer& comparer) {
  // typeid on the reference gives the object's exact class. A dynamic_cast would also accept
  // subclasses, whose own EqualInstances would then be bypassed.
  const std::type_info& type = typeid(comparer);
  return type == typeid(BasicPatientDataSetComparer) ||
         type == typeid(LoosyPatientDataSetComparer);
}

// The children of a series as its typed query reads them: a child that is no instance row
// leaves the series without instances to match, wherever it lies among them.
bool FindEqualInstanceByUid(const DataCollection<DataRow*>& children,
                            const InstanceDataRow& candidate, InstanceDataRow*& match) {
  const int32_t kind = candidate.GetRowKind();
  InstanceDataRow* found = nullptr;
  for (DataRow* child : children) {
    auto* row = dynamic_cast<InstanceDataRow*>(child);
    if (row == nullptr) return false;
    // The first match is kept and ends the UID comparisons, but the loop runs on: with children
    // [equal instance, other row] the second one must still turn the result into false.
    if (found == nullptr && row->GetRowKind() == kind &&
        candidate.sopInstanceUID.Equals(row->sopInstanceUID))
      found = row;
  }
  // Written only after the whole walk, so an early false leaves match as the caller set it.
  match = found;
  return found != nullptr;
}

// The single parent of a child in a relation.
template <class Parent>
bool SingleParent(const DataRelation& relation, DataRow* child, Parent*& parent) {
  // An unlinked child has no parent and gives false, as does a child with several; parent is then
  // left untouched.
  DataCollection<Parent*> parents;
  if (!relation.GetParentRows(child, parents) || parents.Count() != 1) return false;
  parent = *parents.begin();
  return true;
}

// Adds a row to its table, links it under its parent, and takes it out again when the link
// is refused.
bool AddAndLink(DataTable& table, DataRelation& relation, DataRow* parent, DataRow* row,
                bool accept) {
  // The link comes second and can fail on its own, so a refusal has to undo the table entry.
  // Otherwise the table would hold a row that cannot be reached from a parent.
  if (!table.AddRow(row, accept)) return false;
  if (relation.Link(parent, row)) return true;
  table.RemoveRow(row);
  return false;
}

bool SameSopClass(const CodedStringDataType<SOPClass::Enum>& a,
                  const CodedStringDataType<SOPClass::Enum>& b) {
  // Two unset classes are not the same class: a missing value on either side gives false, so rows
  // that need this test must both state their class.
  return !a.IsUnset() && !b.IsUnset() && a.GetValue() == b.GetValue();
}

// A text that is blank once the blanks around it are taken away.
bool IsBlank(const WStringDataType& text) {
  // Just these four characters count as blanks. They are single bytes in UTF-8 and never occur
  // inside a longer character, so trimming bytes cannot cut one apart.
  return Trim(text.GetEncodedValue(TextEncoding::Utf8), " \t\r\n").empty();
}

}  // namespace

CorePatientDataSet::CorePatientDataSet() : CorePatientDataSet(DataSetKind::PatientData, true) {}

CorePatientDataSet::CorePatientDataSet(int32_t kind, bool setUpTables) : DataSet(kind) {
  // With setUpTables false no table is made and ready_ stays false: the New methods then give
  // null, and the Add, Find and Get methods give false.
  Initialize(setUpTables);
}

CorePatientDataSet::~CorePatientDataSet() {
  // The qualified call does not dispatch to a derived class, and with false it returns at once.
  // The tables are left to the base class, which took them over in SetUpTables.
  CorePatientDataSet::Dispose(false);
}

void CorePatientDataSet::Dispose(bool disposing) {
  if (!disposing) return;
  // ready_ goes first and the borrowed pointers are cleared before the base class disposes. A call
  // arriving during or after that is turned away by ready_ instead of following a pointer to a
  // table that may be gone.
  ready_ = false;
  patients_ = nullptr;
  studies_ = nullptr;
  series_ = nullptr;
  equipments_ = nullptr;
  instances_ = nullptr;
  patientStudy_ = nullptr;
  studySeries_ = nullptr;
  seriesEquipment_ = nullptr;
  seriesInstance_ = nullptr;
  DataSet::Dispose(true);
}

void CorePatientDataSet::Initialize(bool setUpTables) {
  // ready_ becomes true only when all five tables and all four relations were accepted; one
  // refusal leaves the whole data set unusable.
  ready_ = setUpTables && SetUpTables();
}

bool CorePatientDataSet::SetUpTables() {
  // Owned here until the data set has taken them over, so a failure leaks nothing.
  std::unique_ptr<DataTableInterface<PatientDataRow>> patients(
      new (std::nothrow) DataTableInterface<PatientDataRow>("Patients"));
  std::unique_ptr<DataTableInterface<StudyDataRow>> studies(
      new (std::nothrow) DataTableInterface<StudyDataRow>("Studies"));
  std::unique_ptr<SeriesDataTable> series(new (std::nothrow) SeriesDataTable("Series"));
  std::unique_ptr<EquipmentDataTable> equipments(new (std::nothrow)
                                                     EquipmentDataTable("Equipments"));
  std::unique_ptr<InstanceDataTable> instances(new (std::nothrow) InstanceDataTable("Instances"));
  // The nothrow allocations give null when memory runs out. Everything is created before the first
  // handover, so a failure up to the relation test below leaves the base class without a partial
  // set of tables.
  if (!patients || !studies || !series || !equipments || !instances) return false;

  // The relations hold plain pointers to the tables. They are declared after them, so on an early
  // return they are destroyed first, while the tables still exist.
  std::unique_ptr<OneToManyDataRelation> patientStudy(
      new (std::nothrow) OneToManyDataRelation(patients.get(), studies.get()));
  std::unique_ptr<OneToManyDataRelation> studySeries(
      new (std::nothrow) OneToManyDataRelation(studies.get(), series.get()));
  std::unique_ptr<OneToOneDataRelation> seriesEquipment(
      new (std::nothrow) OneToOneDataRelation(series.get(), equipments.get()));
  std::unique_ptr<OneToManyDataRelation> seriesInstance(
      new (std::nothrow) OneToManyDataRelation(series.get(), instances.get()));
  if (!patientStudy || !studySeries || !seriesEquipment || !seriesInstance) return false;

  // The plain pointers are taken before release(), which empties the owners.
  patients_ = patients.get();
  studies_ = studies.get();
  series_ = series.get();
  equipments_ = equipments.get();
  instances_ = instances.get();
  bool added = AddTable(patients.release());
  // The call stands to the left of &&, so each table is handed over even after an earlier one was
  // refused. With the operands swapped, a refusal would skip the rest, and their owners would
  // delete them at return.
  added = AddTable(studies.release()) && added;
  added = AddTable(series.release()) && added;
  added = AddTable(equipments.release()) && added;
  added = AddTable(instances.release()) && added;
  // The relations still belong to their owners here and are freed on return. The table pointers
  // stay set, but Initialize then sets ready_ to false, so they are not used.
  if (!added) return false;

  patientStudy_ = patientStudy.get();
  studySeries_ = studySeries.get();
  seriesEquipment_ = seriesEquipment.get();
  seriesInstance_ = seriesInstance.get();
  added = AddRelation(patientStudy.release());
  added = AddRelation(studySeries.release()) && added;
  added = AddRelation(seriesEquipment.release()) && added;
  added = AddRelation(seriesInstance.release()) && added;
  return added;
}

bool CorePatientDataSet::IsHeld(DataTable* table, DataRow* row) const {
  // ready_ is tested first because the table pointer is null after Dispose. The query methods rely
  // on this test and do not check ready_ or a null row themselves.
  return ready_ && row != nullptr && table->Contains(row);
}

PatientDataRow* CorePatientDataSet::NewPatientRow() {
  // Null is the one sign of failure of the New methods, so callers have to test the result before
  // filling in the row.
  return ready_ ? patients_->NewRow() : nullptr;
}

StudyDataRow* CorePatientDataSet::NewStudyRow() {
  return ready_ ? studies_->NewRow() : nullptr;
}

SeriesDataRow* CorePatientDataSet::NewSeriesRow(SOPClass::Enum sopClass) {
  return ready_ ? series_->NewRow(sopClass) : nullptr;
}

EquipmentDataRow* CorePatientDataSet::NewEquipmentRow(SOPClass::Enum sopClass) {
  return ready_ ? equipments_->NewRow(sopClass) : nullptr;
}

InstanceDataRow* CorePatientDataSet::NewInstanceRow(SOPClass::Enum sopClass) {
  return ready_ ? instances_->NewRow(sopClass) : nullptr;
}

// Copies the fields into a fresh row made by this data set, so the source may belong to another
// one. A null source is turned away before a row is made.
PatientDataRow* CorePatientDataSet::NewPatientRowFrom(const PatientDataRow* row) {
  if (row == nullptr) return nullptr;
  PatientDataRow* copy = NewPatientRow();
  if (copy != nullptr) copy->CopyFrom(*row);
  return copy;
}

StudyDataRow* CorePatientDataSet::NewStudyRowFrom(const StudyDataRow* row) {
  if (row == nullptr) return nullptr;
  StudyDataRow* copy = NewStudyRow();
  if (copy != nullptr) copy->CopyFrom(*row);
  return copy;
}

// The series, equipment and instance copies are left to their table's own NewRowFrom, which
// receives the row as it is, null included.
SeriesDataRow* CorePatientDataSet::NewSeriesRowFrom(const SeriesDataRow* row) {
  return ready_ ? series_->NewRowFrom(row) : nullptr;
}

EquipmentDataRow* CorePatientDataSet::NewEquipmentRowFrom(const EquipmentDataRow* row) {
  return ready_ ? equipments_->NewRowFrom(row) : nullptr;
}

InstanceDataRow* CorePatientDataSet::NewInstanceRowFrom(const InstanceDataRow* row) {
  return ready_ ? instances_->NewRowFrom(row) : nullptr;
}

// A patient has no parent, so the duplicate search covers all patients and no link is made. False
// can mean a data set that is not ready, a null row, a duplicate or a refusal by the table; the
// event is raised only on success.
bool CorePatientDataSet::AddPatient(PatientDataRow* patient, bool checkDuplicate) {
  if (!ready_ || patient == nullptr) return false;
  PatientDataRow* match = nullptr;
  if (checkDuplicate && FindMatchingPatient(patient, match)) return false;
  if (!patients_->AddRow(patient, GetAcceptOnAdd())) return false;
  RaiseAdded(patientAdded_, patient);
  return true;
}

bool CorePatientDataSet::AddStudy(PatientDataRow* patient, StudyDataRow* study,
                                  bool checkDuplicate) {
  if (!ready_ || study == nullptr) return false;
  StudyDataRow* match = nullptr;
  // Only the studies of this patient are searched, so an equal study under another patient does
  // not stop the addition. A null patient, or one not in the table, has no studies to match and
  // passes on to the link step.
  if (checkDuplicate && FindMatchingStudy(patient, study, match)) return false;
  if (!AddAndLink(*studies_, *patientStudy_, patient, study, GetAcceptOnAdd())) return false;
  // Raised after the link, so a handler can already go from the study to its patient.
  RaiseAdded(studyAdded_, study);
  return true;
}

bool CorePatientDataSet::AddSeries(StudyDataRow* study, SeriesDataRow* series,
                                   bool checkDuplicate) {
  if (!ready_ || series == nullptr) return false;
  SeriesDataRow* match = nullptr;
  // The search is limited to this study, as in AddStudy, and a null study is likewise not turned
  // away before the link step.
  if (checkDuplicate && FindMatchingSeries(study, series, match)) return false;
  if (!AddAndLink(*series_, *studySeries_, study, series, GetAcceptOnAdd())) return false;
  RaiseAdded(seriesAdded_, series);
  return true;
}

// The last argument is ignored: a series has at most one equipment, so an existing one refuses the
// new row whether or not the caller asks for a duplicate check.
bool CorePatientDataSet::AddEquipment(SeriesDataRow* series, EquipmentDataRow* equipment, bool) {
  if (!ready_ || series == nullptr || equipment == nullptr) return false;
  // Two rows of the general kinds go together without a look at their SOP classes. As soon as one
  // of them is of a special kind, both must have a class set and the classes must be equal.
  const bool plainRows = series->GetRowKind() == DataRowKind::Series &&
                         equipment->GetRowKind() == DataRowKind::Equipment;
  if (!plainRows && !SameSopClass(series->sopClass, equipment->sopClass)) return false;
  EquipmentDataRow* existing = nullptr;
  // This is also false for a series that is not in the table, so such a series gets past this test
  // and reaches the link step.
  if (GetEquipmentOfSeries(series, existing)) return false;
  if (!AddAndLink(*equipments_, *seriesEquipment_, series, equipment, GetAcceptOnAdd()))
    return false;
  RaiseAdded(equipmentAdded_, equipment);
  return true;
}

bool CorePatientDataSet::AddInstance(SeriesDataRow* series, InstanceDataRow* instance,
                                     bool checkDuplicate) {
  if (!ready_ || series == nullptr || instance == nullptr) return false;
  const int32_t instanceKind = instance->GetRowKind();
  // The same rule as for equipment, except that two instance kinds count as general: a plain
  // series takes a plain instance or a plain image whatever their SOP classes say.
  const bool plainRows =
      series->GetRowKind() == DataRowKind::Series &&
      (instanceKind == DataRowKind::Instance || instanceKind == DataRowKind::Image);
  if (!plainRows && !SameSopClass(series->sopClass, instance->sopClass)) return false;
  InstanceDataRow* match = nullptr;
  if (checkDuplicate && FindMatchingInstance(series, instance, match)) return false;
  if (!AddAndLink(*instances_, *seriesInstance_, series, instance, GetAcceptOnAdd())) return false;
  RaiseAdded(instanceAdded_, instance);
  return true;
}

bool CorePatientDataSet::FindMatchingPatient(const PatientDataRow* candidate,
                                             PatientDataRow*& match) {
  match = nullptr;
  // Without a comparer nothing matches, so the duplicate check of the Add methods then lets each
  // row through.
  if (!ready_ || GetComparer() == nullptr) return false;
  DataCollection<PatientDataRow*> patients;
  return GetPatients(patients) && FindEqual(*GetComparer(), patients, candidate, match);
}

bool CorePatientDataSet::FindMatchingStudy(PatientDataRow* patient, const StudyDataRow* candidate,
                                           StudyDataRow*& match) {
  match = nullptr;
  if (GetComparer() == nullptr) return false;
  DataCollection<StudyDataRow*> studies;
  return GetStudiesOfPatient(patient, studies) &&
         FindEqual(*GetComparer(), studies, candidate, match);
}

bool CorePatientDataSet::FindMatchingSeries(StudyDataRow* study, const SeriesDataRow* candidate,
                                            SeriesDataRow*& match) {
  match = nullptr;
  if (GetComparer() == nullptr) return false;
  DataCollection<SeriesDataRow*> series;
  return GetSeriesOfStudy(study, series) && FindEqual(*GetComparer(), series, candidate, match);
}

// Has a quick path for the comparers that test instances by UID and a general one that asks the
// comparer row by row. Both must give the same answer, so a change to
// BasicPatientDataSetComparer::EqualInstances has to be made in FindEqualInstanceByUid as well.
bool CorePatientDataSet::FindMatchingInstance(SeriesDataRow* series,
                                              const InstanceDataRow* candidate,
                                              InstanceDataRow*& match) {
  match = nullptr;
  const DataSetComparer* comparer = GetComparer();
  if (comparer == nullptr) return false;
  const auto* patientComparer = dynamic_cast<const PatientDataSetComparer*>(comparer);
  // Asked before the children are listed, which saves the walk through the series. The quick path
  // depends on it, because FindEqualInstanceByUid does not ask the comparer.
  if (patientComparer != nullptr && patientComparer->InstancesNeverMatch()) return false;
  // A null candidate, or one of another family, is left to the general path, where
  // PatientDataSetComparer::Equals refuses it.
  if (candidate != nullptr && ComparesInstancesByUid(*comparer) &&
      (candidate->IsOfFamily(DataRowFamily::Instance) ||
       candidate->IsOfFamily(DataRowFamily::Image))) {
    DataCollection<DataRow*> children;
    return IsHeld(series_, series) && seriesInstance_->GetChildRows(series, children) &&
           FindEqualInstanceByUid(children, *candidate, match);
  }
  DataCollection<InstanceDataRow*> instances;
  return GetInstancesOfSeries(series, instances) &&
         FindEqual(*comparer, instances, candidate, match);
}

// No candidate is compared: the series' single equipment is the match. The comparer only has to
// exist, so that without one nothing is found, as in the other Find methods.
bool CorePatientDataSet::FindEquipmentOfSeries(SeriesDataRow* series,
                                               EquipmentDataRow*& equipment) {
  equipment = nullptr;
  if (GetComparer() == nullptr) return false;
  return GetEquipmentOfSeries(series, equipment);
}

bool CorePatientDataSet::GetStudiesOfPatient(PatientDataRow* patient,
                                             DataCollection<StudyDataRow*>& studies) {
  // Cleared before the test, so a refused patient leaves an empty list and not the rows of an
  // earlier call. The other list queries do the same.
  studies.Clear();
  return IsHeld(patients_, patient) && patientStudy_->GetChildRows(patient, studies);
}

bool CorePatientDataSet::GetSeriesOfStudy(StudyDataRow* study,
                                          DataCollection<SeriesDataRow*>& series) {
  series.Clear();
  return IsHeld(studies_, study) && studySeries_->GetChildRows(study, series);
}

bool CorePatientDataSet::GetInstancesOfSeries(SeriesDataRow* series,
                                              DataCollection<InstanceDataRow*>& instances) {
  instances.Clear();
  return IsHeld(series_, series) && seriesInstance_->GetChildRows(series, instances);
}

bool CorePatientDataSet::GetPatients(DataCollection<PatientDataRow*>& patients) {
  patients.Clear();
  return ready_ && patients.Assign(patients_->GetRows());
}

// Lists the instances of all series, straight from the table and without regard to links.
bool CorePatientDataSet::GetInstances(DataCollection<InstanceDataRow*>& instances) {
  instances.Clear();
  return ready_ && instances.Assign(instances_->GetRows());
}

bool CorePatientDataSet::GetPatientOfStudy(StudyDataRow* study, PatientDataRow*& patient) {
  patient = nullptr;
  // A study that is in the table but has no link gives false with a null patient.
  return IsHeld(studies_, study) && SingleParent(*patientStudy_, study, patient);
}

bool CorePatientDataSet::GetStudyOfSeries(SeriesDataRow* series, StudyDataRow*& study) {
  study = nullptr;
  return IsHeld(series_, series) && SingleParent(*studySeries_, series, study);
}

bool CorePatientDataSet::GetSeriesOfInstance(InstanceDataRow* instance, SeriesDataRow*& series) {
  series = nullptr;
  return IsHeld(instances_, instance) && SingleParent(*seriesInstance_, instance, series);
}

bool CorePatientDataSet::GetEquipmentOfSeries(SeriesDataRow* series, EquipmentDataRow*& equipment) {
  equipment = nullptr;
  if (!IsHeld(series_, series)) return false;
  DataCollection<EquipmentDataRow*> equipments;
  // The series is the parent in this relation, so its equipment is read as a child. None at all
  // gives false, just like a series that is not held.
  if (!seriesEquipment_->GetChildRows(series, equipments) || equipments.Count() != 1) return false;
  equipment = *equipments.begin();
  return true;
}

bool CorePatientDataSet::GetStudyOfInstance(InstanceDataRow* instance, StudyDataRow*& study) {
  // Needed because a failed first step returns before GetStudyOfSeries gets to clear the result.
  study = nullptr;
  SeriesDataRow* series = nullptr;
  return GetSeriesOfInstance(instance, series) && GetStudyOfSeries(series, study);
}

bool CorePatientDataSet::GetPatientOfInstance(InstanceDataRow* instance, PatientDataRow*& patient) {
  patient = nullptr;
  StudyDataRow* study = nullptr;
  // Climbs one level at a time, from instance to series, study and patient. The first missing link
  // ends the climb and leaves patient null.
  return GetStudyOfInstance(instance, study) && GetPatientOfStudy(study, patient);
}

// Picks the comparison by row family and hands the typed rows to the matching Equal method, which
// derived comparers supply. Rows of different families never match, so an image is not equal to a
// plain instance even if their UIDs agree.
bool PatientDataSetComparer::Equals(const DataRow* candidate, const DataRow* existing) const {
  if (candidate == nullptr || existing == nullptr) return false;
  const int32_t family = candidate->GetRowFamily();
  if (family != existing->GetRowFamily()) return false;
  // The casts only fail for a row whose kind and class disagree; such rows never match.
  switch (family) {
    case DataRowFamily::Patient: {
      const auto* a = dynamic_cast<const PatientDataRow*>(candidate);
      const auto* b = dynamic_cast<const PatientDataRow*>(existing);
      return a != nullptr && b != nullptr && EqualPatients(*a, *b);
    }
    case DataRowFamily::Study: {
      const auto* a = dynamic_cast<const StudyDataRow*>(candidate);
      const auto* b = dynamic_cast<const StudyDataRow*>(existing);
      return a != nullptr && b != nullptr && EqualStudies(*a, *b);
    }
    case DataRowFamily::Series: {
      const auto* a = dynamic_cast<const SeriesDataRow*>(candidate);
      const auto* b = dynamic_cast<const SeriesDataRow*>(existing);
      return a != nullptr && b != nullptr && EqualSeries(*a, *b);
    }
    // Both families are compared as InstanceDataRow, so they share one method.
    case DataRowFamily::Instance:
    case DataRowFamily::Image: {
      const auto* a = dynamic_cast<const InstanceDataRow*>(candidate);
      const auto* b = dynamic_cast<const InstanceDataRow*>(existing);
      return a != nullptr && b != nullptr && EqualInstances(*a, *b);
    }
    // A row of any other family never equals another one.
    default:
      return false;
  }
}

bool BasicPatientDataSetComparer::EqualInstances(const InstanceDataRow& candidate,
                                                 const InstanceDataRow& existing) const {
  // Repeated here for callers that use Equals directly and do not come through
  // FindMatchingInstance.
  if (InstancesNeverMatch()) return false;
  // The same UID on rows of different kinds is no match.
  if (candidate.GetRowKind() != existing.GetRowKind()) return false;
  return candidate.sopInstanceUID.Equals(existing.sopInstanceUID);
}

bool BasicPatientDataSetComparer::EqualSeries(const SeriesDataRow& candidate,
                                              const SeriesDataRow& existing) const {
  return candidate.GetRowKind() == existing.GetRowKind() &&
         candidate.seriesInstanceUID.Equals(existing.seriesInstanceUID);
}

bool BasicPatientDataSetComparer::EqualStudies(const StudyDataRow& candidate,
                                               const StudyDataRow& existing) const {
  // Unlike series and instances, studies are compared by UID alone, without their row kind.
  return candidate.studyInstanceUID.Equals(existing.studyInstanceUID);
}

bool BasicPatientDataSetComparer::EqualPatients(const PatientDataRow& candidate,
                                                const PatientDataRow& existing) const {
  const WStringDataType& family =
      candidate.patientName.GetComponent(PersonNameComponent::FamilyName);
  const WStringDataType& given = candidate.patientName.GetComponent(PersonNameComponent::GivenName);
  // The ID, family name and given name must all agree and none may be blank; other name parts are
  // not looked at. Without the blank tests, two patients who both lack an ID and a name would
  // count as one. Testing the candidate is enough, since the existing values are equal to it by
  // then, and the text conversion runs only after the three comparisons have succeeded.
  return candidate.patientID == existing.patientID &&
         family == existing.patientName.GetComponent(PersonNameComponent::FamilyName) &&
         given == existing.patientName.GetComponent(PersonNameComponent::GivenName) &&
         !IsBlank(candidate.patientID) && !IsBlank(family) && !IsBlank(given);
}

bool LoosyPatientDataSetComparer::EqualPatients(const PatientDataRow& candidate,
                                                const PatientDataRow& existing) const {
  // The ID decides alone: ID "17" under two different names is one patient here but two for the
  // basic comparer. A blank ID still matches nothing.
  return candidate.patientID == existing.patientID && !IsBlank(candidate.patientID);
}

CorePatientDataSet* GetPatientDataSetOfRow(const DataRow* row) {
  DataSet* dataSet = row != nullptr ? row->GetDataSet() : nullptr;
  if (dataSet == nullptr) return nullptr;
  // Only these two kinds are taken for patient data. A data set of another kind gives null before
  // the cast is tried.
  if (dataSet->GetKind() != DataSetKind::PatientData &&
      dataSet->GetKind() != DataSetKind::Transfers)
    return nullptr;
  return dynamic_cast<CorePatientDataSet*>(dataSet);
}

PatientDataRow* GetPatientOfStudyRow(StudyDataRow* study) {
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(study);
  PatientDataRow* patient = nullptr;
  // && binds more tightly than ?:, so the patient is returned only when a data set was found and
  // the query succeeded. Each other case, a null study included, gives null.
  return dataSet != nullptr && dataSet->GetPatientOfStudy(study, patient) ? patient : nullptr;
}

StudyDataRow* GetStudyOfSeriesRow(SeriesDataRow* series) {
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(series);
  StudyDataRow* study = nullptr;
  return dataSet != nullptr && dataSet->GetStudyOfSeries(series, study) ? study : nullptr;
}

EquipmentDataRow* GetEquipmentOfSeriesRow(SeriesDataRow* series) {
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(series);
  EquipmentDataRow* equipment = nullptr;
  // Null may mean that the series has no equipment or that it belongs to no patient data set; the
  // caller cannot tell which.
  return dataSet != nullptr && dataSet->GetEquipmentOfSeries(series, equipment) ? equipment
                                                                                : nullptr;
}

SeriesDataRow* GetSeriesOfInstanceRow(InstanceDataRow* instance) {
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(instance);
  SeriesDataRow* series = nullptr;
  return dataSet != nullptr && dataSet->GetSeriesOfInstance(instance, series) ? series : nullptr;
}

EquipmentDataRow* GetEquipmentOfInstanceRow(InstanceDataRow* instance) {
  // An instance has no direct relation to equipment, so the way leads through its series.
  SeriesDataRow* series = GetSeriesOfInstanceRow(instance);
  return series != nullptr ? GetEquipmentOfSeriesRow(series) : nullptr;
}

bool GetInstancesOfSeriesRow(SeriesDataRow* series, DataCollection<InstanceDataRow*>& instances) {
  // Cleared here as well, because without a data set GetInstancesOfSeries is not reached and old
  // rows would stay in the list.
  instances.Clear();
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(series);
  return dataSet != nullptr && dataSet->GetInstancesOfSeries(series, instances);
}

}  // namespace DataModule
}  // namespace ZenaraDental
