// The legacy patient cards: the table engine against Debian's dbfread and dbf (Python), the
// commands' validation codes and id generation, the three index orders, and the adapter's rows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "TestData.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/codebase/CodebaseFields.h"
#include "dataaccess/codebase/DbfTable.h"
#include "dataaccess/codebase/ZediduCodebaseDataAdapter.h"
#include "dataaccess/codebase/ZediduCodebaseDataCommand.h"
#include "dataaccess/codebase/ZediduCodebaseDataConnection.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/StringUtils.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::CodebaseCodecModule;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Tests the patient card store at three heights: DbfTable on raw files, the insert, update, delete
// and select commands with their error codes, and the adapter that turns cards into patient rows
// and back. Most tests create a folder with an empty table and work on it through RunCommand and
// Select, which open a connection of their own for each call, so results pass from step to step
// through the files alone. Python's table libraries act as an independent reader and writer. Other
// tests build damaged or unusual files byte by byte, or check that writers exclude each other and
// that failed writes leave the old files.
std::string NewCardFolder() {
  const std::string folder = zdtest::MakeTempDir();
  ZediduCodebaseDataConnection connection(folder, kPatientsTable);
  EXPECT_TRUE(connection.CreateTable());
  return folder;
}

// Runs one command with the parameters and, for update and delete, the "NUMERO" condition
// (or the given conditions); the error code, 1 on success.
int32_t RunCommand(const std::string& folder, int32_t type, const Fields& parameters,
                   const Fields& conditions = {}, std::string* numero = nullptr) {
  ZediduCodebaseDataConnection connection(folder, kPatientsTable);
  ZediduCodebaseDataCommand command(type);
  // The last argument is set for INFO alone, the one memo field among the cards' fields; the
  // others are passed with 0.
  for (const auto& [field, value] : parameters)
    command.AddParameter(
        new CodebaseDataCommandParameter(kPatientsTable, field, value, field == "INFO"));
  for (const auto& [field, value] : conditions)
    command.AddCondition(new CodebaseDataCommandParameter(kPatientsTable, field, value, 0));
  const bool ok = command.Execute(&connection);
  // A successful insert leaves the number it generated in its own NUMERO parameter, although the
  // caller gave none. The pointer is followed unchecked, so numero is for inserts.
  if (ok && numero != nullptr)
    *numero = command.FindParameter(kPatientsTable, "NUMERO")->GetValue();
  return ok ? 1 : command.GetError().GetCode();
}

// The three fields an insert cannot do without; the date is written as eight digits, year first.
Fields Card(const std::string& last, const std::string& first, const std::string& date) {
  return {{"NOM", last}, {"PRENOM", first}, {"DATE", date}};
}

// Collects the selected cards as "NUMERO NOM/PRENOM".
class Collector : public DataCommandCallbackHandler {
 public:
  bool OnRecord(DataCommandParameterStore& store) override {
    // The store is keyed by table and then by field. The three fields read here are the ones
    // Select asks for, so both lists must be changed together.
    auto& fields = store[kPatientsTable];
    cards.push_back(fields["NUMERO"]->GetValue() + " " + fields["NOM"]->GetValue() + "/" +
                    fields["PRENOM"]->GetValue());
    return true;
  }
  std::vector<std::string> cards;
};

// Returns the cards in the order the handler receives them. An empty last name adds no condition
// and selects the whole table.
std::vector<std::string> Select(const std::string& folder, const std::string& last) {
  ZediduCodebaseDataConnection connection(folder, kPatientsTable);
  ZediduCodebaseDataCommand select(DataCommandType::Select);
  Collector collector;
  select.SetCallbackHandler(&collector);
  // Parameters without a value name the fields that the select has to fill for the handler.
  for (const char* field : {"NUMERO", "NOM", "PRENOM"})
    select.AddParameter(new CodebaseDataCommandParameter(kPatientsTable, field, 0));
  if (!last.empty())
    select.AddCondition(new CodebaseDataCommandParameter(kPatientsTable, "NOM", last, 0));
  EXPECT_TRUE(select.Execute(&connection)) << select.GetError().GetText();
  return collector.cards;
}

std::string RunPython(const std::string& script) {
  std::ifstream probe("/usr/bin/python3");
  if (!probe.is_open()) return "<no python>";
  const std::string path = zdtest::MakeTempDir() + "/script.py";
  std::ofstream(path) << script;
  // Error output is merged into the result so that the callers can find "No module named" there
  // and skip the test instead of failing it.
  std::FILE* pipe = popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(CodebaseStore, InsertGeneratesIdsAndRefusesDuplicates) {
  const std::string folder = NewCardFolder();
  std::string id;
  EXPECT_EQ(
      RunCommand(folder, DataCommandType::Insert, Card("Dupont", "Jean", "19600101"), {}, &id), 1);
  EXPECT_EQ(id, "D0000001");
  EXPECT_EQ(
      RunCommand(folder, DataCommandType::Insert, Card("Durand", "Paul", "19700101"), {}, &id), 1);
  EXPECT_EQ(id, "D0000002");
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("2nd", "Name", "19700101"), {}, &id),
            1);
  // A name without a letter initial gets a random letter: the next number of that letter (one in
  // 26 runs it is the two Ds above).
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(id[0] >= 'A' && id[0] <= 'Z') << id;
  EXPECT_EQ(id.substr(1), id[0] == 'D' ? "0000003" : "0000001");
  // A duplicate is the same last name, first name and birth date together: moving the date by one
  // day in the next call makes it a new card.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Dupont", "Jean", "19600101")), 42);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Dupont", "Jean", "19600102")), 1);

  Fields external = Card("Martin", "Anne", "19800101");
  // This number was never given as EXTNUM. The first card received it there as a copy of its
  // generated number, so the clash also shows that the copy was made.
  external.push_back({"EXTNUM", "D0000001"});
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, external), 43);

  struct Case {
    Fields fields;
    int32_t code;
  };
  // Limits are checked one past the edge: 41 characters for a last name of 40, 17 for NOMKJ of 16
  // and 21 for TEL2 of 20. Code 29 covers both a missing date and one of seven digits. An optional
  // field may be given empty, as SECU shows.
  const Case cases[] = {
      {{}, 41},
      {{{"NOM", "A"}, {"PRENOM", "B"}}, 29},
      {Card("A", "B", "1960010"), 29},
      {Card("", "B", "19600101"), 27},
      {Card("A", "", "19600101"), 28},
      {Card(std::string(41, 'x'), "B", "19600101"), 27},
      {[] {
         Fields f = Card("A", "B", "19600101");
         f.push_back({"NOMKJ", std::string(17, 'k')});
         return f;
       }(),
       30},
      {[] {
         Fields f = Card("A", "B", "19600101");
         f.push_back({"TEL2", std::string(21, '1')});
         return f;
       }(),
       37},
      {[] {
         Fields f = Card("Empty", "Secu", "19600101");
         f.push_back({"SECU", ""});
         return f;
       }(),
       1},
  };
  // The message prints the first field's value; the check for an empty list is needed because the
  // first case has no fields.
  for (const Case& c : cases)
    EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, c.fields), c.code)
        << (c.fields.empty() ? "" : c.fields[0].second);
}

TEST(CodebaseStore, UpdateDeleteAndSelectRules) {
  const std::string folder = NewCardFolder();
  std::string dupont, dupuis;
  ASSERT_EQ(
      RunCommand(folder, DataCommandType::Insert, Card("Dupont", "Jean", "19600101"), {}, &dupont),
      1);
  ASSERT_EQ(
      RunCommand(folder, DataCommandType::Insert, Card("Dupuis", "Marc", "19610101"), {}, &dupuis),
      1);
  ASSERT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Adup", "Luc", "19620101")), 1);

  const Fields rename = {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", "19600101"}};
  // An update finds its card by NUMERO alone. A condition on another field gives 52, none at all
  // gives 67, and a number that is not in the table gives 68.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, rename, {{"NOM", "Dupuis"}}), 52);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, rename, {}), 67);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, rename, {{"NUMERO", "Z0000099"}}), 68);
  // Neither NUMERO nor EXTNUM counts as a change, so an update naming just these two has nothing
  // to write and gives 66.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, {{"NUMERO", "x"}, {"EXTNUM", "y"}},
                       {{"NUMERO", dupuis}}),
            66);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update,
                       {{"NOM", "Dupont"}, {"PRENOM", "Jean"}, {"DATE", ""}}, {{"NUMERO", dupuis}}),
            55);
  // Renaming Dupuis to the identity of Dupont is refused as a duplicate, while the same values
  // written to Dupont's own card pass, since a card does not clash with itself.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, rename, {{"NUMERO", dupuis}}), 69);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, rename, {{"NUMERO", dupont}}), 1);
  // An update may name a single field; the later select shows Dupuis with the new first name and
  // the old last name.
  EXPECT_EQ(
      RunCommand(folder, DataCommandType::Update, {{"PRENOM", "Marcel"}}, {{"NUMERO", dupuis}}), 1);

  // The condition on NOM matches the start of the name without regard to case: "dup" finds Dupont
  // and Dupuis, but not Adup, where the letters come later.
  EXPECT_EQ(Select(folder, "dup"),
            (std::vector<std::string>{dupont + " Dupont/Jean", dupuis + " Dupuis/Marcel"}));
  EXPECT_EQ(Select(folder, "").size(), 3u);

  // Delete follows the same order of checks as update, with codes of its own: 49 without a
  // condition, 50 for a condition on another field, 51 for an unknown number.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Delete, {}, {}), 49);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Delete, {}, {{"NOM", "Dupont"}}), 50);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Delete, {}, {{"NUMERO", "Q0000001"}}), 51);
  EXPECT_EQ(RunCommand(folder, DataCommandType::Delete, {}, {{"NUMERO", dupont}}), 1);
  EXPECT_EQ(Select(folder, "dup"), (std::vector<std::string>{dupuis + " Dupuis/Marcel"}));

  // An empty table is selected without a call of the handler; a missing one is code 13.
  EXPECT_TRUE(Select(NewCardFolder(), "").empty());
  EXPECT_EQ(RunCommand(zdtest::MakeTempDir(), DataCommandType::Insert, Card("A", "B", "19600101")),
            13);
}

TEST(CodebaseStore, TheLastIdOfALetterIsGeneratedAgainAndRefused) {
  const std::string folder = NewCardFolder();
  {
    DbfTable table;
    std::string error;
    ZediduCodebaseDataConnection connection(folder, kPatientsTable);
    ASSERT_TRUE(table.Open(connection.GetTablePath(), error)) << error;
    // The records are written through the table engine, because reaching the end of the seven
    // digits by inserts would take millions of them. The surrounding block ends the table and its
    // connection before the insert opens its own.
    for (const char* id : {"D9999998", "D9999999"}) {
      const std::size_t r = table.AppendBlank();
      table.SetText(r, table.FieldIndex("NUMERO"), id);
      table.SetText(r, table.FieldIndex("EXTNUM"), id);
      table.SetText(r, table.FieldIndex("NOM"), id);
    }
    ASSERT_TRUE(table.Flush(error)) << error;
  }
  // After D9999999 no higher number fits, so the same one is generated again and meets the
  // existing card, which gives 48 instead of a second card with that number.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Dumas", "A", "19600101")), 48);
}

TEST(CodebaseStore, TablesReadByDbfreadAndWrittenByDbf) {
  const std::string folder = NewCardFolder();
  Fields card = Card("M\xC3\xBCller", "\xC3\x89lise", "19750203");
  // The line break and the euro sign test the memo path: the break must be stored as it is, and
  // the euro sign has a place in CP1252.
  card.push_back({"INFO", "Allergic to penicillin.\r\nSecond line \xE2\x82\xAC"});
  // Four characters come back as "?ód?": the first and last are not in CP1252 and turn into
  // question marks, while the o with accent is kept. The literal is split because the letter d
  // would be read as part of the hex escape before it.
  card.push_back({"VILLE",
                  "\xC5\x81\xC3\xB3"
                  "d\xC5\xBA"});  // Lodz: L-stroke is not in CP1252
  ASSERT_EQ(RunCommand(folder, DataCommandType::Insert, card), 1);
  ASSERT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Smith", "Al", "19800101")), 1);
  ZediduCodebaseDataConnection connection(folder, kPatientsTable);
  // The script prints each record with repr, so line breaks inside the memo appear as escapes and
  // one card stays on one line of output.
  const std::string out = RunPython(
      "import dbfread\n"
      "t = dbfread.DBF('" +
      connection.GetTablePath() +
      "', encoding='cp1252')\n"
      "for r in t: print(repr((r['NUMERO'], r['NOM'], r['PRENOM'], str(r['DATE']), r['VILLE'], "
      "r['INFO'])))\n");
  if (out.find("No module named") != std::string::npos || out == "<no python>")
    GTEST_SKIP() << "python3-dbfread is not installed (scripts/setup.sh)";
  // The card without a memo is read as None, whereas its empty VILLE is an empty text.
  EXPECT_EQ(out,
            "('M0000001', 'Müller', 'Élise', '1975-02-03', '?ód?', 'Allergic to penicillin.\\r\\n"
            "Second line €')\n('S0000001', 'Smith', 'Al', '1980-01-01', '', None)\n");

  // A table written by python3-dbf, with memos, read by the program.
  const std::string other = zdtest::MakeTempDir();
  // The field list repeats the names and widths of the card table, with INFO as a memo. The second
  // card leaves INFO, DATE and EXTNUM unset, so the reader also meets empty fields.
  const std::string written = RunPython(
      "import dbf, datetime\n"
      "t = dbf.Table('" +
      other +
      "/PATIENTS.dbf', 'NUMERO C(8); NOM C(40); PRENOM C(30); "
      "NOMKJ C(16); PRENOMKJ C(16); DATE D; SECU C(31); RUE C(32); CODE C(10); VILLE C(25); "
      "TEL1 C(20); TEL2 C(20); INFO M; PHOTO C(1); EXTNUM C(16)', dbf_type='fp', "
      "codepage='cp1252')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append({'numero': 'B0000001', 'nom': 'Bernard', 'prenom': 'Zoé', "
      "'date': datetime.date(1990, 5, 6), 'info': 'memo text', 'photo': 'B', 'extnum': 'X1'})\n"
      "t.append({'numero': 'A0000001', 'nom': 'André', 'prenom': 'Léa', 'photo': ' '})\n"
      "t.close()\nprint('ok')\n");
  if (written.find("No module named") != std::string::npos)
    GTEST_SKIP() << "python3-dbf is not installed (scripts/setup.sh)";
  ASSERT_EQ(written, "ok\n");
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(12, other));
  ASSERT_NE(adapter, nullptr);
  PatientDataSet dataSet;
  ASSERT_TRUE(adapter->Fill(dataSet)) << adapter->GetError().GetText();
  DataCollection<PatientDataRow*> rows;
  ASSERT_TRUE(dataSet.GetPatients(rows));
  ASSERT_EQ(rows.Count(), 2u);
  for (PatientDataRow* row : rows) {
    // The cards were written with B before A, and the loop tells them apart by number instead of
    // relying on the order of the rows. The value is returned in UTF-8: the first name Zoé ends in
    // the two bytes C3 A9.
    const std::string id = row->patientID.GetEncodedValue(1);
    if (id == "B0000001") {
      EXPECT_EQ(row->patientName.GetComponent(PersonNameComponent::GivenName).GetEncodedValue(1),
                "Zo\xC3\xA9");
      EXPECT_EQ(row->patientBirthDate.Format(0), "19900506");
      EXPECT_EQ(row->patientComments.GetEncodedValue(1), "memo text");
      EXPECT_TRUE(row->photo.GetValue());
      EXPECT_EQ(row->otherPatientIDs.GetItems().at(0).GetEncodedValue(1), "X1");
    } else {
      EXPECT_EQ(id, "A0000001");
      EXPECT_EQ(row->patientName.GetComponent(PersonNameComponent::FamilyName).GetEncodedValue(1),
                "Andr\xC3\xA9");
      EXPECT_FALSE(row->photo.GetValue());
      // A blank PHOTO reads as false but still as present, which is different from a value that
      // was not read at all.
      EXPECT_TRUE(row->photo.IsPresent());
    }
  }
}

TEST(CodebaseAdapter, RowsInsertedUpdatedAndDeletedThroughTheCards) {
  const std::string folder = NewCardFolder();
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(12, folder));
  ASSERT_NE(adapter, nullptr);
  PatientDataSet dataSet;
  PatientDataRow* row = dataSet.NewPatientRow();
  row->patientName.Component(PersonNameComponent::FamilyName).SetValue("Dupont");
  row->patientName.Component(PersonNameComponent::GivenName).SetValue("Jean");
  row->patientBirthDate.SetDateTimeText("19600101000000");
  // Item 2 is the city. The items before it are left unset, and the value must come back at the
  // same position when the card is read again.
  row->patientAddress[2].SetValue("Lyon");
  row->photo = true;
  row->photo.SetPresent(true);
  ASSERT_TRUE(dataSet.AddPatient(row, false));
  // Adding a row to the data set marks it as Added, and this state is what sends it to the insert
  // command in Update.
  ASSERT_EQ(row->GetState(), DataRowState::Added);
  ASSERT_TRUE(adapter->Update(dataSet)) << adapter->GetError().GetText();
  // The generated number is written back into the row, both as patient ID and as other patient ID.
  // Later updates of the same row need it to find the card.
  EXPECT_EQ(row->patientID.GetEncodedValue(1), "D0000001");
  EXPECT_EQ(row->otherPatientIDs.GetItems().at(0).GetEncodedValue(1), "D0000001");
  EXPECT_EQ(row->GetState(), DataRowState::Accepted);

  // An update without birth date is refused with its code.
  row->patientBirthDate.Reset();
  row->SetState(DataRowState::Modified);
  // The refused row keeps its state and its other values, so correcting the date is enough for the
  // second try.
  EXPECT_FALSE(adapter->UpdateRow(row));
  EXPECT_EQ(adapter->GetError().GetCode(), 55);
  row->patientBirthDate.SetDateTimeText("19600101000000");
  row->patientName.Component(PersonNameComponent::GivenName).SetValue("Jeanne");
  EXPECT_TRUE(adapter->UpdateRow(row));

  // A new data set is filled so that the values come from the files and not from the row that was
  // just written.
  PatientDataSet read;
  ASSERT_TRUE(adapter->Fill(read));
  DataCollection<PatientDataRow*> rows;
  read.GetPatients(rows);
  ASSERT_EQ(rows.Count(), 1u);
  PatientDataRow* card = *rows.begin();
  EXPECT_EQ(card->patientName.GetComponent(PersonNameComponent::GivenName).GetEncodedValue(1),
            "Jeanne");
  EXPECT_EQ(card->patientAddress.GetItems().at(2).GetEncodedValue(1), "Lyon");
  EXPECT_TRUE(card->photo.GetValue());

  // The row belongs to the data set read above, so the deletion goes through that one, and its
  // patient ID tells which card to remove.
  card->SetState(DataRowState::Deleted);
  EXPECT_TRUE(adapter->Update(read));
  PatientDataSet empty;
  EXPECT_TRUE(adapter->Fill(empty));
  EXPECT_EQ(empty.GetPatientsTable()->GetRowCount(false), 0u);

  // A deleted row without patient ID stops the update; another data set kind is refused.
  PatientDataRow* orphan = empty.NewPatientRow();
  ASSERT_TRUE(empty.AddPatient(orphan, false));
  // The row was never stored and has no number, so there is no card that the delete could be aimed
  // at.
  orphan->SetState(DataRowState::Deleted);
  EXPECT_FALSE(adapter->Update(empty));
}

TEST(CodebaseAdapter, ACompoundIndexBesideTheTableRefusesWrites) {
  const std::string folder = NewCardFolder();
  ASSERT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Dupont", "Jean", "19600101")), 1);
  std::ofstream(folder + "/PATIENTS.cdx") << "tags of the legacy program";
  // The file holds plain text, so its mere presence is enough to refuse the insert. Changing the
  // table would leave that index out of step with it; reading changes nothing and stays possible.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Durand", "Paul", "19700101")), 13);
  EXPECT_EQ(Select(folder, "").size(), 1u);
}

// A dBase table written byte by byte: the header, `fields` descriptors of one memo field of
// width 10 each, and `records` records naming memo block `block`.
std::string HandMadeTable(uint16_t declaredHeader, int fields, uint32_t records, uint32_t block) {
  std::string bytes(32, '\0');
  bytes[0] = static_cast<char>(0xF5);
  // One byte for the deletion flag and ten for each field's memo block number.
  const uint16_t recordLength = static_cast<uint16_t>(1 + 10 * fields);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
  // The header length is the caller's claim and is not compared with the bytes really written,
  // which lets a test declare more than the file holds.
  bytes[8] = static_cast<char>(declaredHeader & 0xFF);
  bytes[9] = static_cast<char>(declaredHeader >> 8);
  bytes[10] = static_cast<char>(recordLength & 0xFF);
  bytes[11] = static_cast<char>(recordLength >> 8);
  for (int f = 0; f < fields; ++f) {
    std::string field(32, '\0');
    field.replace(0, 4, "MEMO");
    field[4] = static_cast<char>('0' + f);
    field[11] = 'M';
    field[16] = 10;
    bytes += field;
  }
  if (fields > 0) bytes += '\x0D';
  std::string slot = std::to_string(block);
  // The block number is right-aligned in its ten places: 8 becomes nine spaces and an 8. A 32-bit
  // number has at most ten digits, so the subtraction cannot go below zero.
  slot.insert(0, 10 - slot.size(), ' ');
  // The leading space is the deletion flag of a record that is in use.
  for (uint32_t r = 0; r < records; ++r) bytes += " " + slot;
  return bytes;
}

TEST(CodebaseStore, HeaderLongerThanTheTableIsRefusedWithoutReadingPastIt) {
  // 33 bytes whose header declares 64: the one descriptor it names lies beyond the end.
  const std::string folder = zdtest::MakeTempDir();
  std::string bytes = HandMadeTable(64, 0, 0, 0);
  // Zero fields means that neither a descriptor nor a terminator was written, so the 32-byte
  // header is followed by this single byte, the place where the declared descriptor would begin.
  bytes += 'A';
  ASSERT_EQ(bytes.size(), 33u);
  zdtest::WriteFileBytes(folder + "/CUT.DBF", bytes);
  DbfTable table;
  std::string error;
  EXPECT_FALSE(table.Open(folder + "/CUT.DBF", error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

// A header that ends with its last descriptor (no terminator byte): the table reads, and is
// written back with the terminator in place and its records whole.
TEST(CodebaseStore, AHeaderWithoutRoomForItsTerminatorIsWrittenWithIt) {
  const std::string folder = zdtest::MakeTempDir();
  std::string bytes(32, '\0');
  bytes[0] = 0x03;
  bytes[4] = 2;             // two records
  bytes[8] = 64;            // the header: 32 bytes, one descriptor, nothing after it
  bytes[10] = 1 + 5;        // the deletion flag and one text of 5
  std::string field(32, '\0');
  field.replace(0, 4, "NAME");
  field[11] = 'C';
  field[16] = 5;
  // Each record is six bytes, the flag and a name padded to five, and 1A marks the end of the
  // file.
  bytes += field + " Anna " + " Bert " + "\x1A";
  zdtest::WriteFileBytes(folder + "/T.DBF", bytes);
  DbfTable table;
  std::string error;
  ASSERT_TRUE(table.Open(folder + "/T.DBF", error)) << error;
  ASSERT_EQ(table.GetRecordCount(), 2u);
  table.SetText(1, 0, "Carl");
  ASSERT_TRUE(table.Flush(error)) << error;

  const std::string written = zdtest::ReadFileBytes(folder + "/T.DBF");
  ASSERT_GT(written.size(), 65u);
  // The length is stored low byte first. It grows from 64 to 65 because the terminator now follows
  // the descriptor at offset 64, and the records move one byte back to make room; otherwise the
  // first flag would be overwritten.
  EXPECT_EQ(static_cast<unsigned char>(written[8]) | static_cast<unsigned char>(written[9]) << 8, 65);
  EXPECT_EQ(written[64], '\x0D');
  EXPECT_EQ(written.substr(65, 12), " Anna  Carl ");
  DbfTable again;
  ASSERT_TRUE(again.Open(folder + "/T.DBF", error)) << error;
  ASSERT_EQ(again.GetRecordCount(), 2u);
  // GetText returns the field in its full width, padding included, so callers that compare names
  // have to trim.
  EXPECT_EQ(again.GetText(0, 0), "Anna ");
  EXPECT_EQ(again.GetText(1, 0), "Carl ");
}

TEST(CodebaseStore, OneMemoNamedByManyRecordsCannotBlowTheTableUp) {
  // A memo of 300 KiB named by 1,000 records would expand to 300 MB.
  const std::string folder = zdtest::MakeTempDir();
  // A FoxPro memo file: a 512-byte header giving blocks of 64 bytes, then the memo in block 8.
  std::string memo(512, '\0');
  // The block size is stored high byte first in bytes 6 and 7. With 64-byte blocks, block 8 starts
  // at 8 * 64 = 512, right behind the header.
  memo[7] = static_cast<char>(64);
  const uint32_t length = 300 << 10;
  std::string head(8, '\0');
  head[3] = 1;
  // Unlike the numbers in the table file, the memo's length is stored high byte first: 307,200 is
  // 4B000 hex and becomes 00 04 B0 00.
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
  memo += head + std::string(length, 'm');
  zdtest::WriteFileBytes(folder + "/MANY.FPT", memo);
  // 65 is the true header length this time, so the file is well formed and the refusal concerns
  // the size of the texts. The table file itself has about 11 KB.
  zdtest::WriteFileBytes(folder + "/MANY.DBF", HandMadeTable(32 + 32 + 1, 1, 1000, 8));
  DbfTable table;
  std::string error;
  EXPECT_FALSE(table.Open(folder + "/MANY.DBF", error));
  EXPECT_NE(error.find("memo"), std::string::npos) << error;
  // A few records naming it are a table like any other.
  zdtest::WriteFileBytes(folder + "/MANY.DBF", HandMadeTable(32 + 32 + 1, 1, 3, 8));
  // The same table object is used again after its failed Open, so a failure must not leave
  // anything behind that spoils the next one.
  ASSERT_TRUE(table.Open(folder + "/MANY.DBF", error)) << error;
  EXPECT_EQ(table.GetText(2, 0).size(), length);
}

// Reads the memo through the table engine and not through a command, so a test sees what the files
// hold. Names are trimmed before comparing because they are padded, and the first match is
// returned.
std::string InfoOf(const std::string& folder, const std::string& last) {
  ZediduCodebaseDataConnection connection(folder, kPatientsTable);
  DbfTable table;
  std::string error;
  EXPECT_TRUE(table.Open(connection.GetTablePath(), error)) << error;
  for (std::size_t r = 0; r < table.GetRecordCount(); ++r)
    if (Trim(table.GetText(r, table.FieldIndex("NOM")), kWhiteSpaces) == last)
      return table.GetText(r, table.FieldIndex("INFO"));
  return "<no card>";
}

TEST(CodebaseStore, WritersExcludeEachOtherAndNoInsertIsLost) {
  const std::string folder = NewCardFolder();
  // A writer holding the table keeps a second writer out; the second one gets in once it closed.
  {
    ZediduCodebaseDataConnection holder(folder, kPatientsTable);
    holder.SetWriteFlag(true);
    ASSERT_TRUE(holder.Open(DataConnectionMode::Write)) << holder.GetError().GetText();
    // The wait is shared by the connections of the process and therefore also reaches the one
    // RunCommand creates. It is shortened so that the refused insert gives up soon, and raised
    // again before the threads start, which have to wait for each other.
    ZediduCodebaseDataConnection::SetLockWaitForTests(50);
    EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Held", "Out", "19600101")), 13);
    // Readers are not kept out.
    EXPECT_TRUE(Select(folder, "").empty());
    ZediduCodebaseDataConnection::SetLockWaitForTests(30000);
    holder.Close();
  }
  // The same card goes in now. Had the refused attempt left it in the table, this would be the
  // duplicate code 42.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Insert, Card("Held", "Out", "19600101")), 1);

  // Two connections inserting side by side: every insert that reports success is in the file.
  constexpr int kEach = 15;
  int succeeded[2] = {0, 0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w)
    writers.emplace_back([&, w] {
      // The names differ between the threads and from one round to the next, so no insert can be
      // refused as a duplicate and a missing card points to a lost write.
      for (int i = 0; i < kEach; ++i)
        if (RunCommand(folder, DataCommandType::Insert,
                       Card(std::string(w == 0 ? "Left" : "Right") + std::to_string(i), "A",
                            "19600101")) == 1)
          ++succeeded[w];
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(succeeded[0] + succeeded[1], 2 * kEach);
  // Two times 15 cards plus the one inserted before make 31. A writer working from an old copy of
  // the table would overwrite the other's card, and the count would fall short.
  EXPECT_EQ(Select(folder, "").size(), static_cast<std::size_t>(2 * kEach + 1));
}

TEST(CodebaseStore, AFailedWriteLeavesTheOldTableAndMemoPair) {
  const std::string folder = NewCardFolder();
  Fields first = Card("Memo", "One", "19600101");
  first.push_back({"INFO", "the first text"});
  std::string id;
  ASSERT_EQ(RunCommand(folder, DataCommandType::Insert, first, {}, &id), 1);
  ASSERT_EQ(InfoOf(folder, "Memo"), "the first text");
  const std::string tablePath = ZediduCodebaseDataConnection(folder, kPatientsTable).GetTablePath();
  // The memo file stands beside the table under the same name; the last four characters, the
  // extension, are replaced.
  const std::string memoPath = tablePath.substr(0, tablePath.size() - 4) + ".fpt";
  const std::string memoBefore = zdtest::ReadFileBytes(memoPath);

  // The table cannot be replaced (read-only): the memo file must not be replaced either.
  ASSERT_EQ(::chmod(tablePath.c_str(), 0444), 0);
  EXPECT_NE(RunCommand(folder, DataCommandType::Update, {{"INFO", "a second, longer text"}},
                       {{"NUMERO", id}}),
            1);
  ASSERT_EQ(::chmod(tablePath.c_str(), 0644), 0);
  // The memo file is compared byte by byte and the card is read again as well, since the table
  // holds just a block number: a new memo file beside an old table could make that number lead to
  // the wrong text.
  EXPECT_EQ(zdtest::ReadFileBytes(memoPath), memoBefore);
  EXPECT_EQ(InfoOf(folder, "Memo"), "the first text");
  // The same update succeeds once the table is writable again, so the refusal came from the file
  // mode and not from the values.
  EXPECT_EQ(RunCommand(folder, DataCommandType::Update, {{"INFO", "a second, longer text"}},
                       {{"NUMERO", id}}),
            1);
  EXPECT_EQ(InfoOf(folder, "Memo"), "a second, longer text");
}

}  // namespace
