/*
 * Copies patient cards between a folder's table and a patient data set, building a fresh command
 * for each operation and running it on the shared connection m_cards. Fill runs a select whose
 * CardReader callback turns cards into rows as they arrive. Update hands its rows to UpdateRow,
 * which picks Insert, Modify or Delete by row state; these accept the row's changes only after the
 * command has succeeded. When a command's execution fails, its error is copied to m_error.
 * RowValues and CardReader hold the two directions of the same field mapping and must agree.
 */
#include "dataaccess/codebase/ZediduCodebaseDataAdapter.h"

#include <memory>

#include "dataaccess/codebase/CodebaseFields.h"
#include "dataaccess/codebase/ZediduCodebaseDataCommand.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

namespace {

// The fields read by a select, in the order of the mapping.
const char* const kReadFields[] = {"NUMERO", "NOM",  "PRENOM", "DATE", "SECU",  "RUE",   "CODE",
                                   "VILLE",  "TEL1", "TEL2",   "INFO", "PHOTO", "EXTNUM"};

// Unset and empty text both come out as "", so a caller that must tell them apart also needs the
// set flag or HasItem.
std::string Utf8(const WStringDataType& value) {
  return value.IsUnset() ? std::string() : value.GetEncodedValue(TextEncoding::Utf8);
}

// An item of a list, "" when it has none.
std::string Item(const TextListDataType& list, unsigned int index) {
  const auto found = list.GetItems().find(index);
  return found == list.GetItems().end() ? std::string() : Utf8(found->second);
}
// An item that is present in the list but unset counts as missing, just like an absent index.
bool HasItem(const TextListDataType& list, unsigned int index) {
  const auto found = list.GetItems().find(index);
  return found != list.GetItems().end() && !found->second.IsUnset();
}

// The values of one patient row as (field, value, set) in the order of the mapping.
struct FieldValue {
  const char* field;
  std::string value;
  bool set;
};

// Insert skips the entries whose set flag is false, while Modify sends them as empty text. PHOTO
// and EXTNUM are left out because those two methods treat them differently. The list indexes must
// match those in CardReader: for example address item 1 is CODE and item 2 is VILLE.
std::vector<FieldValue> RowValues(const PatientDataRow& row) {
  const WStringDataType& last = row.patientName.GetComponent(PersonNameComponent::FamilyName);
  const WStringDataType& first = row.patientName.GetComponent(PersonNameComponent::GivenName);
  return {
      {"NOM", Utf8(last), !last.IsUnset()},
      {"PRENOM", Utf8(first), !first.IsUnset()},
      {"DATE",
       row.patientBirthDate.IsUnset() ? std::string()
                                      : row.patientBirthDate.Format(DateTimeKind::Date),
       !row.patientBirthDate.IsUnset()},
      {"SECU", Item(row.otherPatientIDs, 1), HasItem(row.otherPatientIDs, 1)},
      {"RUE", Item(row.patientAddress, 0), HasItem(row.patientAddress, 0)},
      {"CODE", Item(row.patientAddress, 1), HasItem(row.patientAddress, 1)},
      {"VILLE", Item(row.patientAddress, 2), HasItem(row.patientAddress, 2)},
      {"TEL1", Item(row.patientTelephoneNumbers, 0), HasItem(row.patientTelephoneNumbers, 0)},
      {"TEL2", Item(row.patientTelephoneNumbers, 1), HasItem(row.patientTelephoneNumbers, 1)},
      {"INFO", Utf8(row.patientComments), !row.patientComments.IsUnset()},
  };
}

// The command owns the parameter only once it has accepted it, so the pointer is released after
// that test; on refusal the unique_ptr frees it.
bool AddParameter(DataCommand& command, const char* field, const std::string& value) {
  auto parameter = std::make_unique<CodebaseDataCommandParameter>(
      kPatientsTable, field, value, CodebaseFieldType(CodebaseFieldId(field)) == 'M');
  if (!command.AddParameter(parameter.get())) return false;
  parameter.release();
  return true;
}

// Update and delete look up their card by exactly this NUMERO condition. Ownership passes as in
// AddParameter.
bool AddNumberCondition(DataCommand& command, const std::string& id) {
  auto condition = std::make_unique<CodebaseDataCommandParameter>(kPatientsTable, "NUMERO", id, 0);
  if (!command.AddCondition(condition.get())) return false;
  condition.release();
  return true;
}

// Turns each card of a select into a new patient row of the data set.
class CardReader : public DataCommandCallbackHandler {
 public:
  explicit CardReader(CorePatientDataSet& dataSet) : m_dataSet(dataSet) {}

  // Returning false ends the whole select, because ReadRecord passes this result on to
  // SelectRecords.
  bool OnRecord(DataCommandParameterStore& store) override {
    PatientDataRow* row = m_dataSet.NewPatientRow();
    if (row == nullptr) return false;
    const DataCommandFieldMap& fields = store[kPatientsTable];
    // Leaves out untouched when the field is missing, and text is reused from field to field, so
    // its content may be used only after a true result.
    auto value = [&fields](const char* name, std::string& out) {
      const auto found = fields.find(name);
      if (found == fields.end() || found->second == nullptr) return false;
      out = found->second->GetValue();
      return true;
    };
    std::string text;
    if (value("NUMERO", text)) row->patientID.SetValue(text);
    if (value("NOM", text))
      row->patientName.Component(PersonNameComponent::FamilyName).SetValue(text);
    if (value("PRENOM", text))
      row->patientName.Component(PersonNameComponent::GivenName).SetValue(text);
    // A card without a birth date gives empty text, which must not reach the date parser.
    if (value("DATE", text) && !text.empty()) row->patientBirthDate.SetDateTimeText(text);
    if (value("SECU", text)) row->otherPatientIDs[1].SetValue(text);
    if (value("EXTNUM", text)) row->otherPatientIDs[0].SetValue(text);
    if (value("RUE", text)) row->patientAddress[0].SetValue(text);
    if (value("CODE", text)) row->patientAddress[1].SetValue(text);
    if (value("VILLE", text)) row->patientAddress[2].SetValue(text);
    if (value("TEL1", text)) row->patientTelephoneNumbers[0].SetValue(text);
    if (value("TEL2", text)) row->patientTelephoneNumbers[1].SetValue(text);
    if (value("INFO", text)) row->patientComments.SetValue(text);
    // Any text left after the select's trimming means there is a photo, so the "B" that Insert
    // writes reads back as true and its " " as false. The value is marked present in both cases,
    // which makes a blank column a known "no".
    if (value("PHOTO", text)) {
      row->photo = !text.empty();
      row->photo.SetPresent(true);
    }
    return m_dataSet.AddPatient(row, true);
  }

 private:
  CorePatientDataSet& m_dataSet;
};

}  // namespace

// The commands open the connection when they execute and close it afterwards, so the adapter holds
// it between operations without managing its state.
ZediduCodebaseDataAdapter::ZediduCodebaseDataAdapter(const std::string& folder)
    : m_cards(folder, kPatientsTable) {}

ZediduCodebaseDataAdapter::~ZediduCodebaseDataAdapter() = default;

// With m_clearBeforeFill off, the cards are added to the rows already there.
bool ZediduCodebaseDataAdapter::Fill(DataSet& dataSet) {
  if (m_clearBeforeFill) dataSet.DeleteRows();
  m_error.Reset();
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (patients == nullptr || dataSet.GetKind() != DataSetKind::PatientData) return false;
  // No return may be placed between here and SetFilling(false), or the data set would stay in
  // filling mode.
  dataSet.SetFilling(true);
  CardReader reader(*patients);
  ZediduCodebaseDataCommand select(DataCommandType::Select);
  select.SetCallbackHandler(&reader);
  bool ok = true;
  // The empty values only name the columns to read; the select overwrites them for each card it
  // hands over. After a first refusal no further parameter is added and the select is not run.
  for (const char* field : kReadFields) ok = ok && AddParameter(select, field, std::string());
  ok = ok && select.Execute(&m_cards);
  if (!ok) m_error = select.GetError();
  dataSet.SetFilling(false);
  return ok;
}

bool ZediduCodebaseDataAdapter::UpdateRow(DataRow* row) {
  auto* patient = dynamic_cast<PatientDataRow*>(row);
  if (patient == nullptr || !row->IsOfFamily(DataRowFamily::Patient)) return false;
  switch (row->GetState()) {
    case DataRowState::Added:
      return Insert(*patient);
    case DataRowState::Modified:
      return Modify(*patient);
    case DataRowState::Deleted:
      return Delete(*patient);
    // Rows in other states need no write and count as success, so Update passes over them.
    default:
      return true;
  }
}

// Unset fields are not sent, so the command can report them as missing: a row with valid names but
// no birth date fails with code 29.
bool ZediduCodebaseDataAdapter::Insert(PatientDataRow& row) {
  ZediduCodebaseDataCommand insert(DataCommandType::Insert);
  for (const FieldValue& value : RowValues(row))
    if (value.set && !AddParameter(insert, value.field, value.value)) return false;
  if (row.photo.IsPresent() && !AddParameter(insert, "PHOTO", row.photo.GetValue() ? "B" : " "))
    return false;
  if (HasItem(row.otherPatientIDs, 0) &&
      !AddParameter(insert, "EXTNUM", Item(row.otherPatientIDs, 0)))
    return false;
  if (!insert.Execute(&m_cards)) {
    m_error = insert.GetError();
    return false;
  }
  // When the row brings no external id, the command adds an EXTNUM parameter itself and sets it to
  // the new internal id, which is read back here.
  if (!HasItem(row.otherPatientIDs, 0)) {
    DataCommandParameter* external = insert.FindParameter(kPatientsTable, "EXTNUM");
    if (external == nullptr) return false;
    row.otherPatientIDs[0].SetValue(external->GetValue());
  }
  // The internal id is chosen during the insert. The row needs it, since Modify and Delete refuse
  // a row without a patient id.
  DataCommandParameter* number = insert.FindParameter(kPatientsTable, "NUMERO");
  if (number == nullptr) return false;
  row.patientID.SetValue(number->GetValue());
  row.AcceptChanges();
  return true;
}

// All mapped fields are sent, the unset ones as empty text. An unset telephone number therefore
// blanks TEL1, while an unset birth date is refused with code 55. EXTNUM is sent too, but the
// update command drops it before writing.
bool ZediduCodebaseDataAdapter::Modify(PatientDataRow& row) {
  if (row.patientID.IsUnset()) return false;
  ZediduCodebaseDataCommand update(DataCommandType::Update);
  if (!AddNumberCondition(update, Utf8(row.patientID))) return false;
  for (const FieldValue& value : RowValues(row))
    if (!AddParameter(update, value.field, value.value)) return false;
  if (!AddParameter(update, "PHOTO", row.photo.GetValue() ? "B" : "") ||
      !AddParameter(update, "EXTNUM", Item(row.otherPatientIDs, 0)))
    return false;
  if (!update.Execute(&m_cards)) {
    m_error = update.GetError();
    return false;
  }
  row.AcceptChanges();
  return true;
}

bool ZediduCodebaseDataAdapter::Delete(PatientDataRow& row) {
  if (row.patientID.IsUnset()) return false;
  ZediduCodebaseDataCommand remove(DataCommandType::Delete);
  if (!AddNumberCondition(remove, Utf8(row.patientID))) return false;
  if (!remove.Execute(&m_cards)) {
    m_error = remove.GetError();
    return false;
  }
  row.AcceptChanges();
  return true;
}

// There is no rollback: rows handled before the failing one are already in the table and have
// accepted their changes.
bool ZediduCodebaseDataAdapter::Update(DataSet& dataSet) {
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (patients == nullptr || dataSet.GetKind() != DataSetKind::PatientData) return false;
  DataCollection<PatientDataRow*> rows;
  if (!patients->GetPatients(rows)) return false;
  for (PatientDataRow* row : rows)
    if (!UpdateRow(row)) return false;
  return true;
}

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
