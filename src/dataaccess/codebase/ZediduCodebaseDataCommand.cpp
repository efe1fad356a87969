/*
 * Executes select, insert, update and delete on the patient table. The work of each runs as a body
 * inside Run, which sets the write flag, clears the error, and closes the connection and restores
 * the flag afterwards. The bodies validate parameters and conditions, open the connection and find
 * records through sorted key lists that BuildOrder makes afresh from the table. Changes go through
 * WriteFields or MarkDeleted and then Flush. During a select, m_currentRecord carries the record
 * from SelectRecords to MatchesFilter, and the command's own parameters carry the values to the
 * callback.
 */
#include "dataaccess/codebase/ZediduCodebaseDataCommand.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>

#include "dataaccess/adapters/DataAdapterError.h"
#include "dataaccess/adapters/DataConnection.h"
#include "dataaccess/codebase/CodebaseFields.h"
#include "dataaccess/codebase/DbfTable.h"
#include "dataaccess/codebase/ZediduCodebaseDataConnection.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

namespace {

// BuildOrder recognises these three tags and gives an empty order for any other. The external and
// number tags also appear in the duplicate-key message of an insert.
const char kNameOrder[] = "CRITERE_NO";
const char kExternalOrder[] = "CRITERE_EX";
const char kNumberOrder[] = "CRITERE_NU";

// Required refuses a missing parameter and an empty value, Strict accepts a missing one but not an
// empty one, and Lenient accepts both and only limits the length.
enum class Rule { Required, Strict, Lenient };

// The field rules of one command: field, rule and the code of its failure.
struct Check {
  const char* field;
  Rule rule;
  int32_t code;
};

// Checked from top to bottom, and the first failure gives the code: with both NOM and DATE missing
// the insert reports 27. NUMERO has no entry because the insert assigns it.
const Check kInsertChecks[] = {
    {"NOM", Rule::Required, 27},  {"PRENOM", Rule::Required, 28},  {"DATE", Rule::Required, 29},
    {"NOMKJ", Rule::Lenient, 30}, {"PRENOMKJ", Rule::Lenient, 31}, {"SECU", Rule::Lenient, 32},
    {"RUE", Rule::Lenient, 33},   {"CODE", Rule::Lenient, 34},     {"VILLE", Rule::Lenient, 35},
    {"TEL1", Rule::Lenient, 36},  {"TEL2", Rule::Lenient, 37},     {"INFO", Rule::Lenient, 38},
    {"PHOTO", Rule::Lenient, 39}, {"EXTNUM", Rule::Lenient, 40},
};

// Names and birth date may be left out of an update but not blanked. EXTNUM has no entry because
// it is removed before anything is written.
const Check kUpdateChecks[] = {
    {"NOM", Rule::Strict, 53},    {"PRENOM", Rule::Strict, 54},    {"DATE", Rule::Strict, 55},
    {"NOMKJ", Rule::Lenient, 56}, {"PRENOMKJ", Rule::Lenient, 57}, {"SECU", Rule::Lenient, 58},
    {"RUE", Rule::Lenient, 59},   {"CODE", Rule::Lenient, 60},     {"VILLE", Rule::Lenient, 61},
    {"TEL1", Rule::Lenient, 62},  {"TEL2", Rule::Lenient, 63},     {"INFO", Rule::Lenient, 64},
    {"PHOTO", Rule::Lenient, 65},
};

// Counts the bytes that do not have the UTF-8 continuation form 10xxxxxx, so "René" is 5 bytes but
// 4 characters.
std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Field widths are compared with characters, not bytes, after trimming. With a width of 40, a
// Lenient field passes with 0 to 40 characters, the other rules with 1 to 40.
bool Passes(const DataCommandParameter* parameter, Rule rule) {
  if (parameter == nullptr) return rule != Rule::Required;
  const int32_t id = CodebaseFieldId(parameter->GetFieldName());
  const char type = CodebaseFieldType(id);
  // Type 'M' has no length limit, so a given value passes under any rule, even when empty.
  if (type == 'M') return true;
  const std::size_t count = CharacterCount(Trim(parameter->GetValue(), kWhiteSpaces));
  // A date must have exactly 8 characters; only Lenient also lets a blank one through.
  if (type == 'D') return (rule == Rule::Lenient && count == 0) || count == 8;
  const std::size_t width = static_cast<std::size_t>(CodebaseFieldWidth(id));
  if (rule == Rule::Lenient) return count <= width;
  return count >= 1 && count <= width;
}

// The equal keys of an order, as record numbers.
std::vector<std::size_t> FindEqual(const ZediduCodebaseDataCommand::Order& order,
                                   const std::string& key) {
  std::vector<std::size_t> records;
  // Needs the sorting done by BuildOrder. Record number 0 is the smallest possible partner, so the
  // search lands on the first pair with the key: in (A,3), (B,1), (B,4) the key B yields records 1
  // and 4.
  auto it = std::lower_bound(order.begin(), order.end(), std::make_pair(key, std::size_t(0)));
  for (; it != order.end() && it->first == key; ++it) records.push_back(it->second);
  return records;
}

}  // namespace

ZediduCodebaseDataCommand::ZediduCodebaseDataCommand(int32_t commandType)
    : DataCommand(kCodebaseKind, commandType) {}

// The caller owns the new parameter until AddParameter accepts it.
DataCommandParameter* ZediduCodebaseDataCommand::CreateParameter(const std::string& sourceName,
                                                                 const std::string& fieldName) {
  return new CodebaseDataCommandParameter(sourceName, fieldName,
                                          CodebaseFieldType(CodebaseFieldId(fieldName)) == 'M');
}

// Deleted records are left out, so their names and ids count as free. The keys are the raw field
// texts, which is why a value must go through the table's Encode before it is looked up. All four
// columns must exist, whichever tag is asked for; otherwise the order is empty.
ZediduCodebaseDataCommand::Order ZediduCodebaseDataCommand::BuildOrder(const DbfTable& table,
                                                                       const std::string& tagName) {
  const int32_t numero = table.FieldIndex("NUMERO");
  const int32_t nom = table.FieldIndex("NOM");
  const int32_t prenom = table.FieldIndex("PRENOM");
  const int32_t extnum = table.FieldIndex("EXTNUM");
  Order order;
  if (numero < 0 || nom < 0 || prenom < 0 || extnum < 0) return order;
  order.reserve(table.GetRecordCount());
  for (std::size_t r = 0; r < table.GetRecordCount(); ++r) {
    if (table.IsDeleted(r)) continue;
    if (tagName == kNameOrder) {
      order.emplace_back(table.GetRaw(r, nom) + table.GetRaw(r, prenom), r);
    } else if (tagName == kExternalOrder) {
      order.emplace_back(table.GetRaw(r, extnum), r);
    } else if (tagName == kNumberOrder) {
      const std::string key = table.GetRaw(r, numero);
      // Only ids whose second character sorts before 'A' take part: "D0000012" is kept, "DA000012"
      // is not. An update or delete cannot find a card that is left out here.
      if (key.size() > 1 && key[1] < 'A') order.emplace_back(key, r);
    }
  }
  // Pairs sort by key, then by record number, so equal keys stand side by side with the lowest
  // record first.
  std::sort(order.begin(), order.end());
  return order;
}

// The result is false in all cases, so that callers can record the error and leave in one
// statement.
bool ZediduCodebaseDataCommand::Fail(int32_t code, int32_t detail, const std::string& reason) {
  m_error.Set(
      code, detail,
      reason.empty() ? DataAdapterErrorText(code) : DataAdapterErrorText(code) + ": " + reason);
  return false;
}

DataCommandParameter* ZediduCodebaseDataCommand::Parameter(const std::string& field) {
  return FindParameter(kPatientsTable, field);
}

// A missing condition and a blank one both give "", so a blank name does not filter.
std::string ZediduCodebaseDataCommand::ConditionValue(const std::string& field) {
  DataCommandFieldMap* conditions = FindConditions(kPatientsTable);
  if (conditions == nullptr) return std::string();
  const auto found = conditions->find(field);
  return found == conditions->end() || found->second == nullptr
             ? std::string()
             : Trim(found->second->GetValue(), kWhiteSpaces);
}

// The body opens the connection itself, after the write flag is set, and may return at any point
// because closing and restoring happen here. A connection of another type fails before the error
// is reset.
template <typename Body>
bool ZediduCodebaseDataCommand::Run(DataConnection* connection, bool write, Body&& body) {
  auto* codebase = dynamic_cast<ZediduCodebaseDataConnection*>(connection);
  if (codebase == nullptr) return false;
  const bool savedWrite = codebase->GetWriteFlag();
  codebase->SetWriteFlag(write);
  m_error.Reset();
  const bool result = body(*codebase);
  codebase->Close();
  codebase->SetWriteFlag(savedWrite);
  return result;
}

// The parameters are both the list of columns to read and the place where their values are put, so
// the callback must take what it needs before the next card overwrites them.
bool ZediduCodebaseDataCommand::ReadRecord(ZediduCodebaseDataConnection& connection,
                                           std::size_t record) {
  DataCommandFieldMap* parameters = FindParameters(kPatientsTable);
  if (parameters == nullptr || parameters->empty()) return Fail(24);
  DbfTable& table = *connection.GetTable();
  for (auto& entry : *parameters) {
    DataCommandParameter* parameter = entry.second;
    // Cleared first, so that no value of the previous card remains if the column is not found.
    parameter->SetNull();
    const int32_t field = table.FieldIndex(parameter->GetFieldName());
    // A column the table lacks ends the whole select, with the field name in the error text.
    if (field < 0) return Fail(19, -1, parameter->GetFieldName());
    parameter->SetValue(Trim(table.GetText(record, field), kWhiteSpaces));
  }
  return GetCallbackHandler() == nullptr || GetCallbackHandler()->OnRecord(m_parameters);
}

// Tests m_currentRecord, which must be set before the call. The first 40 bytes of the key are the
// last name and the rest the first name: "DUPONT" padded to 40 and followed by "Jean" matches the
// card Dupont, Jeanne.
bool ZediduCodebaseDataCommand::MatchesFilter(DataConnection* connection,
                                              const std::string& tagName, const std::string& key) {
  auto* codebase = dynamic_cast<ZediduCodebaseDataConnection*>(connection);
  if (tagName != kNameOrder || codebase == nullptr || codebase->GetTable() == nullptr) return false;
  // Limiting the split to the key's size matters for short keys, as substr throws when its start
  // lies beyond the end.
  const std::size_t split = std::min<std::size_t>(key.size(), 40);
  const std::string last = ToLower(TrimRight(key.substr(0, split), kWhiteSpaces));
  const std::string first = ToLower(TrimRight(key.substr(split), kWhiteSpaces));
  DbfTable& table = *codebase->GetTable();
  const std::string nom = ToLower(table.GetText(m_currentRecord, table.FieldIndex("NOM")));
  const std::string prenom = ToLower(table.GetText(m_currentRecord, table.FieldIndex("PRENOM")));
  return StartsWith(nom, last) && StartsWith(prenom, first);
}

// A card that does not match is skipped, while a failed read or a callback that returns false
// stops the loop. An empty key bypasses the filter.
bool ZediduCodebaseDataCommand::SelectRecords(ZediduCodebaseDataConnection& connection,
                                              const std::string& tagName, const std::string& key) {
  for (const auto& entry : BuildOrder(*connection.GetTable(), tagName)) {
    m_currentRecord = entry.second;
    if ((key.empty() || MatchesFilter(&connection, tagName, key)) &&
        !ReadRecord(connection, entry.second))
      return false;
  }
  return true;
}

bool ZediduCodebaseDataCommand::ExecuteSelect(DataConnection* connection) {
  // Checked before Run, so the connection is not touched when nobody would receive the cards.
  if (GetCallbackHandler() == nullptr) return Fail(70);
  return Run(connection, false, [&](ZediduCodebaseDataConnection& codebase) {
    if (!codebase.Open(DataConnectionMode::Read)) {
      m_error = codebase.GetError();
      return false;
    }
    // One of the two names is enough to filter; with neither, the key stays empty and the select
    // reads all cards that are not deleted.
    const std::string last = ConditionValue("NOM");
    const std::string first = ConditionValue("PRENOM");
    std::string key;
    if (!last.empty() || !first.empty()) {
      // The last name is padded to its 40 bytes, so that the first name starts after it.
      key = last.size() < 40 ? last + std::string(40 - last.size(), ' ') : last.substr(0, 40);
      key += first;
    }
    return SelectRecords(codebase, kNameOrder, key);
  });
}

// The error code is the one for an empty parameter list: 41 from an insert, 67 from an update.
// Fields set before a failing one stay set in the table object, so an insert has to remove its
// record. Flushing is left to the caller.
bool ZediduCodebaseDataCommand::WriteFields(DbfTable& table, std::size_t record,
                                            int32_t errorCode) {
  DataCommandFieldMap* parameters = FindParameters(kPatientsTable);
  if (parameters == nullptr || parameters->empty()) return Fail(errorCode);
  for (auto& entry : *parameters) {
    const int32_t field = table.FieldIndex(entry.first);
    if (field < 0) return Fail(17, -1, entry.first);
    if (!table.SetText(record, field, Trim(entry.second->GetValue(), kWhiteSpaces)))
      return Fail(18, -1, entry.first);
  }
  return true;
}

// The new record is the last one in the table, so RemoveLast undoes the append on each failure
// path below.
bool ZediduCodebaseDataCommand::InsertRecord(ZediduCodebaseDataConnection& connection) {
  DbfTable& table = *connection.GetTable();
  const std::size_t record = table.AppendBlank();
  if (!WriteFields(table, record, 41)) {
    table.RemoveLast();
    return false;
  }
  // The unique orders refuse a second card with the same external or internal id.
  for (const char* tag : {kExternalOrder, kNumberOrder}) {
    // Built after the fields are written, so that the order contains the new record.
    const Order order = BuildOrder(table, tag);
    // Equal keys are neighbours, so comparing adjacent pairs is enough. A pair counts only if the
    // new record is in it: with old records 2 and 5 and new record 9 under one key, (2,5) is
    // ignored and (5,9) refuses the insert.
    for (std::size_t i = 1; i < order.size(); ++i)
      if (order[i].first == order[i - 1].first &&
          (order[i].second == record || order[i - 1].second == record)) {
        table.RemoveLast();
        return Fail(48, 0, std::string("duplicate key in ") + tag);
      }
  }
  std::string reason;
  if (!table.Flush(reason)) {
    table.RemoveLast();
    return Fail(48, 0, reason);
  }
  return true;
}

// The fields are checked before the connection is opened. The search for the same patient and for
// the external id comes next, and only then is an internal id worked out and the record appended.
bool ZediduCodebaseDataCommand::ExecuteInsert(DataConnection* connection) {
  return Run(connection, true, [&](ZediduCodebaseDataConnection& codebase) {
    if (CountParameters(kPatientsTable) == 0) return Fail(41);
    // The Required entries also guarantee that NOM, PRENOM and DATE exist, since they are
    // dereferenced further down without a null test.
    for (const Check& check : kInsertChecks)
      if (!Passes(Parameter(check.field), check.rule)) return Fail(check.code);
    if (!codebase.Open(DataConnectionMode::Write)) {
      m_error = codebase.GetError();
      return false;
    }
    DbfTable& table = *codebase.GetTable();
    const int32_t nom = table.FieldIndex("NOM"), prenom = table.FieldIndex("PRENOM");
    const int32_t date = table.FieldIndex("DATE"), numero = table.FieldIndex("NUMERO");
    const int32_t extnum = table.FieldIndex("EXTNUM");
    if (nom < 0 || prenom < 0 || date < 0 || numero < 0 || extnum < 0) return Fail(21, -1);
    const std::string last = Trim(Parameter("NOM")->GetValue(), kWhiteSpaces);
    const std::string birth = Trim(Parameter("DATE")->GetValue(), kWhiteSpaces);
    // Encoding both names gives the form of the raw keys in the name order; unencoded text could
    // miss an equal card.
    const std::string nameKey =
        table.Encode(nom, last) +
        table.Encode(prenom, Trim(Parameter("PRENOM")->GetValue(), kWhiteSpaces));
    // Only the same names together with the same birth date are refused; namesakes born on
    // different days may both have a card.
    for (std::size_t record : FindEqual(BuildOrder(table, kNameOrder), nameKey))
      if (Trim(table.GetRaw(record, date), kWhiteSpaces) == birth) return Fail(42);
    if (DataCommandParameter* external = Parameter("EXTNUM")) {
      const std::string key = table.Encode(extnum, Trim(external->GetValue(), kWhiteSpaces));
      if (!FindEqual(BuildOrder(table, kExternalOrder), key).empty()) return Fail(43);
    }

    // The internal id: the name's initial (or a random letter) and the next number of it.
    static std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
    // Only the first byte is looked at. A name starting with "É" begins with byte 0xC3, which is
    // outside A to Z, so it gets a random letter, as does one starting with a digit.
    char letter =
        last.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
    if (letter < 'A' || letter > 'Z') letter = static_cast<char>('A' + random() % 26);
    const Order numbers = BuildOrder(table, kNumberOrder);
    const std::string top = std::string(1, letter) + "9999999";
    // Finds the end of the letter's range, so the entry before it has the highest number. With
    // D0000012, D0000041 and E0000003, the letter D stops at E0000003, steps back to D0000041 and
    // gives D0000042. A letter without cards starts at 1.
    auto it = std::lower_bound(numbers.begin(), numbers.end(), std::make_pair(top, std::size_t(0)));
    long n = 0;
    if (it != numbers.begin()) {
      const std::string& previous = std::prev(it)->first;
      if (!previous.empty() && previous[0] == letter) n = std::atol(previous.c_str() + 1);
    }
    // Padding to 7 digits makes text order equal number order; unpadded, D9 would sort after D10
    // and the search above would pick the wrong card.
    std::string digits = std::to_string(n + 1);
    if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
    const std::string id = std::string(1, letter) + digits;

    // Both parameters must exist so that they are written with the card and the caller can read
    // the ids back from the command. One that the command refuses still belongs to this code and
    // is deleted.
    for (const auto& [field, code] : {std::make_pair("NUMERO", 44), std::make_pair("EXTNUM", 45)}) {
      if (Parameter(field) != nullptr) continue;
      DataCommandParameter* added = CreateParameter(kPatientsTable, field);
      if (!AddParameter(added)) {
        delete added;
        return Fail(code);
      }
    }
    // Overwrites a NUMERO given by the caller.
    Parameter("NUMERO")->SetValue(id);
    // A card without an external id gets the internal one as both. This value is set after the
    // external id check above, so the duplicate check in InsertRecord is what covers it.
    if (Trim(Parameter("EXTNUM")->GetValue(), kWhiteSpaces).empty())
      Parameter("EXTNUM")->SetValue(id);
    return InsertRecord(codebase);
  });
}

// Changes only the given fields of the card named by the NUMERO condition. The id parameters are
// removed from the command itself, so they are gone after the call.
bool ZediduCodebaseDataCommand::ExecuteUpdate(DataConnection* connection) {
  return Run(connection, true, [&](ZediduCodebaseDataConnection& codebase) {
    DataCommandFieldMap* conditions = FindConditions(kPatientsTable);
    if (conditions == nullptr || conditions->empty()) return Fail(67);
    const auto number = conditions->find("NUMERO");
    if (number == conditions->end() || !Passes(number->second, Rule::Required)) return Fail(52);
    if (CountParameters(kPatientsTable) == 0) return Fail(67);
    for (const Check& check : kUpdateChecks)
      if (!Passes(Parameter(check.field), check.rule)) return Fail(check.code);
    // Neither id can be changed.
    RemoveParameter(kPatientsTable, "NUMERO");
    RemoveParameter(kPatientsTable, "EXTNUM");
    // Code 66 means that only ids were given, while 67 above means that nothing was given at all.
    if (CountParameters(kPatientsTable) == 0) return Fail(66);
    if (!codebase.Open(DataConnectionMode::Write)) {
      m_error = codebase.GetError();
      return false;
    }
    DbfTable& table = *codebase.GetTable();
    const int32_t numero = table.FieldIndex("NUMERO"), date = table.FieldIndex("DATE");
    const int32_t nom = table.FieldIndex("NOM"), prenom = table.FieldIndex("PRENOM");
    if (numero < 0 || date < 0 || nom < 0 || prenom < 0) return Fail(23, -1);
    const std::string id = table.Encode(numero, Trim(number->second->GetValue(), kWhiteSpaces));
    const std::vector<std::size_t> found = FindEqual(BuildOrder(table, kNumberOrder), id);
    if (found.empty()) return Fail(68);
    // With several records under one id, this is the one with the lowest record number.
    const std::size_t record = found.front();

    // The new names and birth date must not be another card's.
    auto valueOr = [&](const char* field, int32_t index) {
      // A field that is not given keeps its stored value, so the duplicate check sees the card as
      // it will be after the update. If only DATE is given, the stored names are combined with the
      // new date.
      DataCommandParameter* given = Parameter(field);
      return given != nullptr ? table.Encode(index, Trim(given->GetValue(), kWhiteSpaces))
                              : table.GetRaw(record, index);
    };
    const std::string nameKey = valueOr("NOM", nom) + valueOr("PRENOM", prenom);
    const std::string birth = Trim(valueOr("DATE", date), kWhiteSpaces);
    // The card being updated is skipped, as is any record with the same internal id, so saving
    // unchanged names and date is not refused.
    for (std::size_t other : FindEqual(BuildOrder(table, kNameOrder), nameKey))
      if (other != record && Trim(table.GetRaw(other, date), kWhiteSpaces) == birth &&
          table.GetRaw(other, numero) != table.GetRaw(record, numero))
        return Fail(69);

    // Writing starts only after the checks above, so an update refused by them has changed no
    // field.
    if (!WriteFields(table, record, 67)) return false;
    std::string reason;
    if (!table.Flush(reason)) return Fail(16, 0, reason);
    return true;
  });
}

// Needs only the NUMERO condition; parameters are not looked at. Code 49 stands for no condition
// at all, 50 for a missing or badly sized number and 51 for an id that no card has.
bool ZediduCodebaseDataCommand::ExecuteDelete(DataConnection* connection) {
  return Run(connection, true, [&](ZediduCodebaseDataConnection& codebase) {
    DataCommandFieldMap* conditions = FindConditions(kPatientsTable);
    if (conditions == nullptr || conditions->empty()) return Fail(49);
    const auto number = conditions->find("NUMERO");
    if (number == conditions->end() || !Passes(number->second, Rule::Required)) return Fail(50);
    if (!codebase.Open(DataConnectionMode::Write)) {
      m_error = codebase.GetError();
      return false;
    }
    DbfTable& table = *codebase.GetTable();
    const int32_t numero = table.FieldIndex("NUMERO");
    if (numero < 0) return Fail(23, -1);
    const std::string id = table.Encode(numero, Trim(number->second->GetValue(), kWhiteSpaces));
    const std::vector<std::size_t> found = FindEqual(BuildOrder(table, kNumberOrder), id);
    if (found.empty()) return Fail(51);
    // The record is marked rather than taken out, so the others keep their record numbers, and
    // BuildOrder passes over it from then on.
    table.MarkDeleted(found.front());
    std::string reason;
    if (!table.Flush(reason)) return Fail(16, 0, reason);
    return true;
  });
}

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
