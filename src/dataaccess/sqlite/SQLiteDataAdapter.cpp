/*
 * Reads patients out of a SQLite database into the rows of a data set, and writes an instance back
 * together with its parents. Fill turns the filter into patient keys, and LoadPatient reads the
 * five levels by that key and merges them as one chain. WriteRow goes the other way: it collects
 * the parents, then InsertChain inserts from the patient down and InsertDependents adds what hangs
 * below the instance. Both open the shared database member for the call and close it before they
 * return. The keys in m_keys link the levels of an insert, so parents have to be inserted before
 * their children.
 */
#include "dataaccess/sqlite/SQLiteDataAdapter.h"

#include "dataaccess/merge/RowChainMerge.h"
#include "dataaccess/sqlite/SQLiteEntities.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/StringUtils.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace SQLiteModule {

namespace {

// A statement waits this long for a database another process holds locked.
constexpr int32_t kBusyTimeoutMs = 100000;

// Index into m_keys, which has five slots; a further level needs a larger array. Equipment and
// instance are both children of the series, so the order is that of insertion and not one straight
// line of parents.
enum Level { kPatient = 0, kStudy, kSeries, kEquipment, kInstance };

// An unset value and an empty one both become empty text, and SetText takes empty text as unset
// when reading, so the difference does not survive a round trip.
std::string Utf8(const WStringDataType& value) {
  return value.IsUnset() ? std::string() : value.GetEncodedValue(TextEncoding::Utf8);
}

// Uses the combined date and time form for every date column written here, the birth date
// included.
std::string DateText(const DateTimeDataType& value) {
  return value.IsUnset() ? std::string() : value.Format(DateTimeKind::DateTime);
}

// Serves any coded type that has IsUnset and ToString, such as sex, modality, SOP class and
// transfer syntax.
template <class Coded>
std::string CodeText(const Coded& value) {
  return value.IsUnset() ? std::string() : value.ToString();
}

std::string NumberText(const NumberDataType<int>& value) {
  return value.IsUnset() ? std::string() : std::to_string(value.GetValue());
}

// Unset becomes 0, so the stored row cannot tell it from a real 0; NumberText keeps the two apart
// by writing empty text.
int32_t NumberValue(const NumberDataType<int>& value) {
  return value.IsUnset() ? 0 : value.GetValue();
}

// Only texts the database holds set a value; an empty column leaves it unset.
void SetText(WStringDataType& value, const std::string& text) {
  if (!text.empty()) value.SetValue(text);
}

void SetDate(DateTimeDataType& value, const std::string& text) {
  if (!text.empty()) value.SetDateTimeText(text);
}

template <class Coded>
void SetCodeText(Coded& value, const std::string& text) {
  if (!text.empty()) value.SetCode(text);
}

// The number columns are read as text, and only text that is a whole number to its last character
// is taken. "12" uses both characters and sets 12; "12a" also parses as 12 but uses 2 of 3
// characters, so the value stays unset. Text that is no number, or too large for an int, makes
// std::stoi throw and leaves the value unset too.
void SetNumber(NumberDataType<int>& value, const std::string& text) {
  const std::string trimmed = Trim(text, kWhiteSpaces);
  if (trimmed.empty()) return;
  std::size_t used = 0;
  try {
    const int number = std::stoi(trimmed, &used);
    if (used == trimmed.size()) value = number;
  } catch (const std::exception&) {
  }
}

}  // namespace

// Keeps the path only; Fill opens it on each call, while WriteRow opens the target it is given.
SQLiteDataAdapter::SQLiteDataAdapter(std::string databasePath) : m_path(std::move(databasePath)) {}

// Covers a connection left over when an exception ended a call, since Fill and WriteRow otherwise
// close before they return.
SQLiteDataAdapter::~SQLiteDataAdapter() {
  Close();
}

// The object comes from new and is handed out as a plain pointer, so the caller has to delete it.
DataAdapter* SQLiteDataAdapter::Make(const std::string& databasePath) {
  return new SQLiteDataAdapter(databasePath);
}

bool SQLiteDataAdapter::Open(const std::string& path) {
  Close();
  m_database.setFileName(path);
  // The database is an existing file: a missing one is an error, never created empty here.
  if (!m_database.openExisting()) return false;
  // Closed again on failure, so that a false result leaves no connection for the caller to clean
  // up.
  if (!m_database.setBusyTimeout(kBusyTimeoutMs)) {
    Close();
    return false;
  }
  // The chain reads follow the parent keys down from the patient, through the key indexes when
  // the database has them. Without them one scan per table is cheaper than the transient index
  // SQLite would otherwise build for every read.
  m_database.executeCommand("PRAGMA automatic_index = OFF;");
  return true;
}

void SQLiteDataAdapter::Close() {
  m_database.close();
}

bool SQLiteDataAdapter::Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
                             const int32_t*, const int32_t*, const int32_t*, const int32_t*) {
  // The data set and the filter mode are checked before the database is opened, so a request that
  // cannot be served costs no file access.
  auto* patients = dynamic_cast<PatientDataSet*>(&dataSet);
  if (patients == nullptr) return false;
  const int32_t mode = GetFilterMode();
  // Accepts 0 and 2 to 5. Mode 1 is not All and lies below LastName (2), so it is refused.
  if (mode != SQLiteFilterMode::All &&
      (mode < SQLiteFilterMode::LastName || mode > SQLiteFilterMode::StudyID))
    return false;
  if (!Open(m_path)) return false;

  // From here on there is no early return: both branches only set ok, so that the Close at the end
  // is reached. It starts false, which is also the answer when the table has no patients.
  bool ok = false;
  if (mode == SQLiteFilterMode::All) {
    SQLitePatientEntity patient(m_database);
    int32_t count = 0;
    patient.CountAll(&count);
    if (count > 0) {
      // Declared in this inner block so that its statement is finalized before Close; SQLite
      // refuses to close a connection that still has open statements.
      SQLite::Query query;
      ok = m_database.executeQuery(SqlStatementText(24), query);
      // executeQuery has already stepped to the first row, so the body reads before it advances.
      // With three patients the third nextRecord meets the end, returns true and sets eof, and ok
      // stays true. A zero key or a failed load ends the loop with false, and patients merged
      // before it are not taken back here.
      while (ok && !query.eof()) {
        const int32_t key = query.getIntValue(0);
        ok = key != 0 && LoadPatient(key, *patients, rows, optionA) && query.nextRecord();
      }
    }
  } else {
    // Only the first matching patient is loaded, so the search stops at the first match: a
    // count of the matches first would scan the whole table once more for the same answer.
    const DataFilter& filter = GetFilter();
    // Stays 0 when the search finds nothing, which the check after the switch turns into a false
    // result.
    int32_t key = 0;
    SQLitePatientEntity patient(m_database);
    SQLiteStudyEntity study(m_database);
    switch (mode) {
      case SQLiteFilterMode::LastName:
        if (patient.FindByLastName(filter.lastName)) key = patient.foundKey;
        break;
      case SQLiteFilterMode::Name:
        if (patient.FindByName(filter.firstName, filter.lastName)) key = patient.foundKey;
        break;
      case SQLiteFilterMode::BirthDate:
        if (patient.FindByBirthDate(filter.birthDate)) key = patient.foundKey;
        break;
      // Only StudyID gets here, because the range check above refused all other modes. The search
      // finds a study, and the load starts from the patient that study belongs to.
      default:
        if (study.FindByStudyID(filter.studyId)) key = study.patientKey;
        break;
    }
    ok = key != 0 && LoadPatient(key, *patients, rows, optionA);
  }
  Close();
  return ok;
}

// Every level is looked up by the patient key, not by the key of the row above it. Any level that
// cannot be read ends the load before the merge at the end, so an incomplete chain is not merged
// into the rows.
bool SQLiteDataAdapter::LoadPatient(int32_t key, CorePatientDataSet& dataSet,
                                    DataRowCollection& rows, const int32_t* fillOptions) {
  // The instance's SOP class decides the kinds of the series, equipment and instance rows; one
  // that cannot be read leaves them of the unknown class.
  SQLiteInstanceEntity instanceEntity(m_database);
  SOPClass::Enum sopClass = SOPClass::Unknown;
  if (instanceEntity.ReadSOPClassUID(key) && !instanceEntity.sopClassUID.empty())
    sopClass = SOPClass::FromCode(instanceEntity.sopClassUID);

  PatientDataRow* patient = dataSet.NewPatientRow();
  SQLitePatientEntity patientEntity(m_database);
  if (patient == nullptr || !patientEntity.ReadByPatient(key)) return false;
  SetText(patient->patientID, patientEntity.patientID);
  SetText(patient->patientName.Component(PersonNameComponent::FamilyName), patientEntity.lastName);
  SetText(patient->patientName.Component(PersonNameComponent::GivenName), patientEntity.firstName);
  SetCodeText(patient->patientSex, patientEntity.sex);
  SetDate(patient->patientBirthDate, patientEntity.birthDate);

  StudyDataRow* study = dataSet.NewStudyRow();
  SQLiteStudyEntity studyEntity(m_database);
  if (study == nullptr || !studyEntity.ReadByPatient(key)) return false;
  // An empty column leaves the UID as the new row has it, the same rule SetText follows for texts.
  if (!studyEntity.uid.empty()) study->studyInstanceUID.Assign(studyEntity.uid);
  SetDate(study->studyDate, studyEntity.date);
  SetText(study->studyID, studyEntity.studyID);
  SetText(study->accessionNumber, studyEntity.accessionNumber);
  SetText(study->studyDescription, studyEntity.description);

  SeriesDataRow* series = dataSet.NewSeriesRow(sopClass);
  SQLiteSeriesEntity seriesEntity(m_database);
  if (series == nullptr || !seriesEntity.ReadByPatient(key)) return false;
  if (!seriesEntity.uid.empty()) series->seriesInstanceUID.Assign(seriesEntity.uid);
  SetNumber(series->seriesNumber, seriesEntity.number);
  SetCodeText(series->modality, seriesEntity.modality);
  SetDate(series->seriesDate, seriesEntity.date);
  SetText(series->seriesDescription, seriesEntity.description);

  EquipmentDataRow* equipment = dataSet.NewEquipmentRow(sopClass);
  SQLiteEquipmentEntity equipmentEntity(m_database);
  if (equipment == nullptr || !equipmentEntity.ReadByPatient(key)) return false;
  SetText(equipment->manufacturer, equipmentEntity.manufacturerName);
  SetText(equipment->manufacturerModelName, equipmentEntity.modelName);
  SetText(equipment->institutionName, equipmentEntity.institutionName);
  SetText(equipment->institutionalDepartmentName, equipmentEntity.departmentName);
  SetText(equipment->stationName, equipmentEntity.stationName);

  InstanceDataRow* instance = dataSet.NewInstanceRow(sopClass);
  if (instance == nullptr || !instanceEntity.ReadByPatient(key)) return false;
  if (!instanceEntity.uid.empty()) instance->sopInstanceUID.Assign(instanceEntity.uid);
  SetCodeText(instance->sopClass, instanceEntity.sopClassUID);
  SetDate(instance->instanceCreationDate, instanceEntity.date);
  SetNumber(instance->instanceNumber, instanceEntity.number);
  if (!instanceEntity.sourceFile.empty()) instance->filePath.Assign(instanceEntity.sourceFile);
  SetCodeText(instance->fileMetaInformation.transferSyntax, instanceEntity.transferSyntaxUID);

  // Comes last because the merge takes the finished rows; the caller's collection and fill options
  // are used nowhere else in this method.
  return MergeRowChain(dataSet, rows, patient, study, series, equipment, instance, fillOptions);
}

// Transfer syntax and attribute list are ignored: the columns written are fixed, and the transfer
// syntax comes from the instance row itself.
bool SQLiteDataAdapter::WriteRow(DataRow* row, const std::string& target,
                                 const TransferSyntax::Enum*, const std::vector<int32_t>*) {
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(row);
  if (instance == nullptr || dataSet == nullptr) return false;
  // The parents are found before the database is touched: a row without its chain opens
  // nothing and never waits for another writer's lock.
  Chain chain;
  chain.instance = instance;
  // The order matters: equipment and study are found through the series, and the patient through
  // the study. A lookup that succeeds but yields a null row is refused as well, because
  // InsertChain dereferences all of them.
  if (!dataSet->GetSeriesOfInstance(instance, chain.series) ||
      !dataSet->GetEquipmentOfSeries(chain.series, chain.equipment) ||
      !dataSet->GetStudyOfSeries(chain.series, chain.study) ||
      !dataSet->GetPatientOfStudy(chain.study, chain.patient) || chain.series == nullptr ||
      chain.equipment == nullptr || chain.study == nullptr || chain.patient == nullptr)
    return false;
  if (!Open(target)) return false;
  // The whole chain or nothing: a failure part-way leaves no partial chain behind.
  bool ok = m_database.executeCommand("BEGIN IMMEDIATE;") && InsertChain(chain);
  // The commit is part of the result, since the rows are stored only once it succeeds.
  ok = ok && m_database.executeCommand("COMMIT;");
  // A failed COMMIT can leave the transaction open, so the rollback covers that case besides a
  // failed insert. Its own result is ignored, as ok is already false.
  if (!ok && m_database.isOpen()) m_database.executeCommand("ROLLBACK;");
  Close();
  return ok;
}

// Has to run inside the transaction of WriteRow: a false return part-way leaves the rows inserted
// so far for the caller to roll back. Each Insert puts its new key into m_keys for the children,
// so if the patient gets key 7, the study is written with patientKey 7. No existing parent is
// searched for; the chain gets its own parent rows.
bool SQLiteDataAdapter::InsertChain(const Chain& chain) {
  PatientDataRow* patient = chain.patient;
  StudyDataRow* study = chain.study;
  SeriesDataRow* series = chain.series;
  EquipmentDataRow* equipment = chain.equipment;
  InstanceDataRow& instance = *chain.instance;

  SQLitePatientEntity patientEntity(m_database);
  patientEntity.patientID = Utf8(patient->patientID);
  patientEntity.lastName = Utf8(patient->patientName.GetComponent(PersonNameComponent::FamilyName));
  patientEntity.firstName = Utf8(patient->patientName.GetComponent(PersonNameComponent::GivenName));
  patientEntity.sex = CodeText(patient->patientSex);
  patientEntity.birthDate = DateText(patient->patientBirthDate);
  if (!patientEntity.Insert(&m_keys[kPatient])) return false;

  SQLiteStudyEntity studyEntity(m_database);
  studyEntity.patientKey = m_keys[kPatient];
  studyEntity.uid = study->studyInstanceUID.GetValue();
  studyEntity.date = DateText(study->studyDate);
  studyEntity.studyID = Utf8(study->studyID);
  studyEntity.accessionNumber = Utf8(study->accessionNumber);
  studyEntity.description = Utf8(study->studyDescription);
  if (!studyEntity.Insert(&m_keys[kStudy])) return false;

  SQLiteSeriesEntity seriesEntity(m_database);
  seriesEntity.studyKey = m_keys[kStudy];
  seriesEntity.uid = series->seriesInstanceUID.GetValue();
  seriesEntity.number = NumberText(series->seriesNumber);
  seriesEntity.modality = CodeText(series->modality);
  seriesEntity.date = DateText(series->seriesDate);
  seriesEntity.description = Utf8(series->seriesDescription);
  if (!seriesEntity.Insert(&m_keys[kSeries])) return false;

  SQLiteEquipmentEntity equipmentEntity(m_database);
  equipmentEntity.seriesKey = m_keys[kSeries];
  equipmentEntity.manufacturerName = Utf8(equipment->manufacturer);
  equipmentEntity.modelName = Utf8(equipment->manufacturerModelName);
  equipmentEntity.institutionName = Utf8(equipment->institutionName);
  equipmentEntity.departmentName = Utf8(equipment->institutionalDepartmentName);
  equipmentEntity.stationName = Utf8(equipment->stationName);
  if (!equipmentEntity.Insert(&m_keys[kEquipment])) return false;

  SQLiteInstanceEntity instanceEntity(m_database);
  // The instance hangs from the series, as the equipment does, although the equipment was inserted
  // just before it.
  instanceEntity.seriesKey = m_keys[kSeries];
  // The same row kind test picks the branch in InsertDependents, so the type written here and the
  // dependent rows have to change together.
  instanceEntity.typeToWrite =
      instance.GetRowKind() == DataRowKind::GrayscalePresentationState ? 2 : 1;
  instanceEntity.uid = instance.sopInstanceUID.GetValue();
  instanceEntity.sopClassUID = CodeText(instance.sopClass);
  instanceEntity.date = DateText(instance.instanceCreationDate);
  instanceEntity.number = NumberText(instance.instanceNumber);
  instanceEntity.sourceFile = instance.filePath.GetValue();
  instanceEntity.transferSyntaxUID = CodeText(instance.fileMetaInformation.transferSyntax);
  if (!instanceEntity.Insert(&m_keys[kInstance])) return false;

  return InsertDependents(instance);
}

// Needs the instance key that InsertChain has just stored. A presentation state gets one row per
// custom data entry, and none at all is still a success; any other instance gets one image row.
bool SQLiteDataAdapter::InsertDependents(InstanceDataRow& instance) {
  if (instance.GetRowKind() == DataRowKind::GrayscalePresentationState) {
    for (const auto& entry : instance.customData.GetItems()) {
      SQLitePresentationStateEntity state(m_database);
      state.instanceKey = m_keys[kInstance];
      state.key = entry.first;
      state.item = entry.second.ToString();
      // Traces the key and the size in bytes, not the text of the entry.
      ZDDebuggerString(__FILE__, __LINE__, "SQLiteDataAdapter")(
          "custom data \"%s\": %zu bytes", state.key.c_str(), state.item.size());
      // No key is asked for, because nothing is stored below these rows.
      if (!state.Insert(nullptr)) return false;
    }
    return true;
  }
  auto* image = dynamic_cast<ImageDataRow*>(&instance);
  // An instance that is neither a presentation state nor an image fails here, which makes WriteRow
  // roll back its whole chain.
  if (image == nullptr) return false;
  SQLiteImageEntity imageEntity(m_database);
  imageEntity.instanceKey = m_keys[kInstance];
  imageEntity.imageComments = Utf8(image->imageComments);
  imageEntity.numberOfFrames = NumberValue(image->numberOfFrames);
  imageEntity.rows = NumberValue(image->imagePixel.rows);
  imageEntity.columns = NumberValue(image->imagePixel.columns);
  imageEntity.bitsStored = NumberValue(image->imagePixel.bitsStored);
  return imageEntity.Insert(nullptr);
}

}  // namespace SQLiteModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
