// The adapter framework: error texts, the base Fill and Update through a connection and
// commands, the parameter store, and what an adapter without store answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/adapters/DataCommand.h"
#include "dataaccess/adapters/DataConnection.h"
#include "datamodel/DataRow.h"
#include "datamodel/DataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

namespace {

// Drives the adapter base class with fakes in place of a real store. FakeAdapter plugs a
// FakeConnection and four FakeCommands into the base members; Fill and Update then open the
// connection, run the commands and close it, while the fakes record modes, closings and the order
// of commands. Tests steer the outcome through the opens and fails switches and the list of
// changed rows. The rest checks the error texts, the no-op objects handed out when a store is
// missing, and the parameter rules of a command. Connection and commands must share this kind, or
// Execute refuses to run.
constexpr int32_t kTestKind = 9;

// A store whose answers the test chooses; it records what the adapter asked of it.
class FakeConnection : public DataConnection {
 public:
  explicit FakeConnection(int32_t kind = kTestKind) : DataConnection(kind) {}
  bool IsValid() override { return valid; }
  bool Open(const int32_t& mode) override {
    // The mode is noted before the outcome is decided, so failed attempts are recorded as well.
    openedWith.push_back(mode);
    if (!opens) m_error.Set(76, 0, DataAdapterErrorText(76));
    return opens;
  }
  bool Close() override {
    ++closed;
    return true;
  }
  bool Load(const int32_t&) override { return true; }

  bool valid = true;
  bool opens = true;
  std::vector<int32_t> openedWith;
  int closed = 0;
};

// The four Execute overrides differ in the word they log. The log belongs to the creator and must
// outlive the command; sharing one log among several commands is what makes their order visible.
class FakeCommand : public DataCommand {
 public:
  FakeCommand(int32_t type, std::vector<std::string>* log)
      : DataCommand(kTestKind, type), m_log(log) {}
  bool ExecuteSelect(DataConnection*) override { return Run("select"); }
  bool ExecuteInsert(DataConnection*) override { return Run("insert"); }
  bool ExecuteUpdate(DataConnection*) override { return Run("update"); }
  bool ExecuteDelete(DataConnection*) override { return Run("delete"); }

  bool fails = false;

 private:
  bool Run(const char* name) {
    // Logged before the failure check, so a failing command still shows that it was reached.
    m_log->push_back(name);
    if (fails) m_error.Set(75, 0, DataAdapterErrorText(75));
    return !fails;
  }
  std::vector<std::string>* m_log;
};

// The base class works through its own m_ members, and the typed pointers kept beside them let a
// test reach the switches and counters of the fakes. Without a store the constructor leaves the
// base members as they are.
class FakeAdapter : public DataAdapter {
 public:
  explicit FakeAdapter(bool withStore) {
    if (!withStore) return;
    connection = new FakeConnection();
    m_connection = connection;
    m_selectCommand = select = new FakeCommand(DataCommandType::Select, &log);
    m_insertCommand = insert = new FakeCommand(DataCommandType::Insert, &log);
    m_updateCommand = new FakeCommand(DataCommandType::Update, &log);
    m_deleteCommand = new FakeCommand(DataCommandType::Delete, &log);
  }
  // Stands in for the search for changed rows: a test puts its rows into changed, and whatever the
  // collection held before is dropped. The rows stay owned by the test.
  bool SelectChangedRows(DataSet&, DataRowCollection& rows) override {
    rows.Clear();
    for (DataRow* row : changed) rows.Add(row);
    return true;
  }

  FakeConnection* connection = nullptr;
  FakeCommand* select = nullptr;
  FakeCommand* insert = nullptr;
  std::vector<std::string> log;
  std::vector<DataRow*> changed;
};

TEST(DataAdapterErrorText, GivesTheEightyOneTextsAndNothingElse) {
  EXPECT_EQ(DataAdapterErrorText(2),
            "Can't perform Update operation: adapter parameters not initialized");
  EXPECT_EQ(DataAdapterErrorText(8),
            "Can't perform Fill operation: adapter connection not initialized");
  EXPECT_EQ(DataAdapterErrorText(9), "Can't allocated memory (NULL pointer returned)");
  EXPECT_EQ(DataAdapterErrorText(42), "Can't insert record: patient already exists");
  EXPECT_EQ(DataAdapterErrorText(70), "Can't select record(s): missing required callback handler");
  EXPECT_EQ(DataAdapterErrorText(73), "Can't test connection: C-ECHO failed");
  EXPECT_EQ(DataAdapterErrorText(82), "Can't open connection: database file not accessible");
  int withText = 0;
  for (int32_t code = -5; code <= 90; ++code)
    if (!DataAdapterErrorText(code).empty()) ++withText;
  // 81 is the number of codes from 2 to 82. The range tried reaches beyond both ends, so an extra
  // text just outside would be counted too.
  EXPECT_EQ(withText, 81);
  for (int32_t code : {-1, 0, 1, 83}) EXPECT_EQ(DataAdapterErrorText(code), "") << code;
}

TEST(DataAdapterError, ResetKeepsTheBaseDetailAndCopiesTakeEverything) {
  DataAdapterError error;
  // Code 1 is the neutral state, meaning no error, and a new error object starts with it.
  EXPECT_EQ(error.GetCode(), 1);
  EXPECT_FALSE(error.IsError());
  error.Set(13, 42, "text");
  DataAdapterError copy;
  copy = error;
  EXPECT_EQ(copy.GetCode(), 13);
  EXPECT_EQ(copy.GetDetail(), 42);
  EXPECT_EQ(copy.GetText(), "text");
  // Brings the code back to 1 and clears the detail 42 and the text as well.
  copy.Dispose(false);
  EXPECT_EQ(copy.GetCode(), 1);
  EXPECT_EQ(copy.GetDetail(), 0);
  EXPECT_EQ(copy.GetText(), "");
}

TEST(DataAdapterFill, WithoutConnectionFailsWithCodeEightAndClearsTheFillingFlag) {
  FakeAdapter adapter(false);
  DataSet dataSet(1);
  EXPECT_FALSE(adapter.Fill(dataSet));
  EXPECT_EQ(adapter.GetError().GetCode(), 8);
  // The adapter sets just the code here; the sentence for code 8 has to be fetched with
  // DataAdapterErrorText.
  EXPECT_EQ(adapter.GetError().GetText(), "");
  EXPECT_FALSE(dataSet.IsFilling());
}

TEST(DataAdapterFill, RunsTheSelectBoundToTheDataSetAndReportsWhatFailed) {
  FakeAdapter adapter(true);
  DataSet dataSet(1);
  ASSERT_TRUE(adapter.Fill(dataSet));
  EXPECT_EQ(adapter.log, std::vector<std::string>{"select"});
  EXPECT_EQ(adapter.select->GetBoundDataSet(), &dataSet);
  EXPECT_EQ(adapter.connection->openedWith, std::vector<int32_t>{DataConnectionMode::Read});
  EXPECT_EQ(adapter.connection->closed, 1);
  EXPECT_FALSE(dataSet.IsFilling());

  // The command's own error must travel up to the adapter, code and text alike, since a caller of
  // Fill looks at the adapter.
  adapter.select->fails = true;
  EXPECT_FALSE(adapter.Fill(dataSet));
  EXPECT_EQ(adapter.GetError().GetCode(), 75);
  EXPECT_EQ(adapter.GetError().GetText(), DataAdapterErrorText(75));

  // The select is still set to fail with 75, yet 76 is reported: opening comes first and its error
  // ends the Fill.
  adapter.connection->opens = false;
  EXPECT_FALSE(adapter.Fill(dataSet));
  EXPECT_EQ(adapter.GetError().GetCode(), 76);
  // Three calls of Fill and three closings, so Close is called even after an Open that failed.
  EXPECT_EQ(adapter.connection->closed, 3);
}

TEST(DataAdapterUpdate, EmptySelectionSucceedsWithoutCommands) {
  FakeAdapter adapter(true);
  DataSet dataSet(1);
  // With no changed rows the connection is still opened for writing and closed again.
  EXPECT_TRUE(adapter.Update(dataSet));
  EXPECT_TRUE(adapter.log.empty());
  EXPECT_EQ(adapter.connection->openedWith, std::vector<int32_t>{DataConnectionMode::Write});
  EXPECT_EQ(adapter.connection->closed, 1);
}

TEST(DataAdapterUpdate, CommitsTheRowsBeforeAWrongStateThenStopsWithCodeFive) {
  FakeAdapter adapter(true);
  DataSet dataSet(1);
  DataRow rows[3];
  // The collection walks rows in address order: the last row of the array comes last.
  rows[0].SetState(DataRowState::Added);
  rows[1].SetState(DataRowState::Added);
  rows[2].SetState(DataRowState::Accepted);
  adapter.changed = {&rows[0], &rows[1], &rows[2]};
  // Rows are handled one by one, and nothing is taken back when a later one fails. Accepted is not
  // a pending change, so the third row has no command to run and ends the update with code 5.
  EXPECT_FALSE(adapter.Update(dataSet));
  EXPECT_EQ(adapter.GetError().GetCode(), 5);
  EXPECT_EQ(adapter.log, (std::vector<std::string>{"insert", "insert"}));
  EXPECT_EQ(rows[0].GetState(), DataRowState::Accepted);
  EXPECT_EQ(rows[1].GetState(), DataRowState::Accepted);
  // A row is bound to the command just before it runs, so the binding still shows the last row
  // inserted.
  EXPECT_EQ(adapter.insert->GetBoundRow(), &rows[1]);
}

TEST(DataAdapterUpdate, EachStateRunsItsCommandAndAFailureKeepsItsRowUncommitted) {
  FakeAdapter adapter(true);
  DataSet dataSet(1);
  DataRow rows[3];
  rows[0].SetState(DataRowState::Modified);
  rows[1].SetState(DataRowState::Deleted);
  rows[2].SetState(DataRowState::Added);
  adapter.changed = {&rows[0], &rows[1], &rows[2]};
  adapter.insert->fails = true;
  // A successful row is committed at once: Modified becomes Accepted and Deleted becomes Removed.
  // The failed insert leaves its row as Added, so a later update would find it still pending.
  EXPECT_FALSE(adapter.Update(dataSet));
  EXPECT_EQ(adapter.log, (std::vector<std::string>{"update", "delete", "insert"}));
  EXPECT_EQ(adapter.GetError().GetCode(), 75);
  EXPECT_EQ(rows[0].GetState(), DataRowState::Accepted);
  EXPECT_EQ(rows[1].GetState(), DataRowState::Removed);
  EXPECT_EQ(rows[2].GetState(), DataRowState::Added);
}

TEST(DataAdapterUpdate, BaseAdapterReportsNoConnectionThenNoAffectedRows) {
  DataAdapter plain;
  DataSet dataSet(1);
  EXPECT_FALSE(plain.Update(dataSet));
  // A missing connection is reported as 3. With a connection in place, the base class's own row
  // selection yields nothing to work on, which is 4.
  EXPECT_EQ(plain.GetError().GetCode(), 3);

  // A store but no changed-row selection of its own.
  class StoreOnly : public DataAdapter {
   public:
    StoreOnly() { m_connection = new FakeConnection(); }
  } storeOnly;
  EXPECT_FALSE(storeOnly.Update(dataSet));
  EXPECT_EQ(storeOnly.GetError().GetCode(), 4);
}

TEST(DataAdapter, UnknownCommandTypesAndMissingStoresGetTheSharedNoOps) {
  FakeAdapter adapter(true);
  DataAdapter plain;
  EXPECT_EQ(adapter.GetCommand(0), adapter.select);
  DataCommand* dummy = adapter.GetCommand(7);
  EXPECT_NE(dummy, nullptr);
  // The same object is returned for an unknown type and for an adapter without commands, even
  // across two adapters. Callers can therefore use the result without a null check and recognise
  // it by kind -1.
  EXPECT_EQ(dummy, plain.GetCommand(0));
  EXPECT_EQ(dummy->GetKind(), -1);
  EXPECT_EQ(dummy->GetCommandType(), -1);
  EXPECT_FALSE(dummy->IsValid());
  EXPECT_EQ(plain.GetConnection()->GetKind(), -1);
  EXPECT_FALSE(plain.GetConnection()->IsValid());
  EXPECT_EQ(plain.GetKind(), -1);
  // A const reference is needed to reach the versions that can be called on a const adapter.
  const DataAdapter& constPlain = plain;
  EXPECT_NE(constPlain.GetCommand(0), nullptr);
  EXPECT_NE(constPlain.GetConnection(), nullptr);
}

TEST(DataCommand, ExecuteAgainstAnotherKindFailsWithoutTouchingTheError) {
  std::vector<std::string> log;
  FakeCommand select(DataCommandType::Select, &log);
  FakeConnection otherKind(11);
  // The command has kind 9 and the connection 11. The refusal comes before any Execute override
  // runs, so the log stays empty and the code stays at 1.
  EXPECT_FALSE(select.Execute(&otherKind));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(select.GetError().GetCode(), 1);
  // Here the kinds agree and the type is what matches no operation.
  FakeCommand unknownType(7, &log);
  FakeConnection sameKind;
  EXPECT_FALSE(unknownType.Execute(&sameKind));
  EXPECT_TRUE(log.empty());
}

TEST(DataCommand, ParameterStoreRefusesDuplicatesAndOtherKinds) {
  std::vector<std::string> log;
  FakeCommand command(DataCommandType::Insert, &log);
  DataCommandParameter* first = command.CreateParameter("PATIENTS", "NOM");
  first->SetValue("Doe");
  ASSERT_TRUE(command.AddParameter(first));
  DataCommandParameter* twin = command.CreateParameter("PATIENTS", "NOM");
  // Table and field together form the key, and the second NOM is refused whatever its value. A
  // refused parameter stays with the caller, which is why the twin is deleted here and the next
  // one can live on the stack.
  EXPECT_FALSE(command.AddParameter(twin));
  delete twin;
  DataCommandParameter otherKind(3, "PATIENTS", "PRENOM");
  EXPECT_FALSE(command.AddParameter(&otherKind));
  EXPECT_FALSE(command.AddParameter(nullptr));
  EXPECT_EQ(command.FindParameter("PATIENTS", "NOM"), first);
  EXPECT_EQ(command.FindParameter("PATIENTS", "NOM")->GetValue(), "Doe");
  EXPECT_EQ(command.CountParameters("PATIENTS"), 1u);
  EXPECT_EQ(command.CountParameters("OTHER"), 0u);
  // A table without parameters gives null and not an empty set, so callers have to check before
  // using the result.
  EXPECT_EQ(command.FindParameters("OTHER"), nullptr);

  ASSERT_TRUE(command.AddCondition(command.CreateParameter("PATIENTS", "ID")));
  EXPECT_NE(command.FindConditions("PATIENTS"), nullptr);

  // Binding a row drops the parameters, not the conditions; adding a parameter unbinds the row.
  DataRow row;
  EXPECT_TRUE(command.BindRow(&row));
  EXPECT_EQ(command.CountParameters("PATIENTS"), 0u);
  EXPECT_NE(command.FindConditions("PATIENTS"), nullptr);
  ASSERT_TRUE(command.AddParameter(command.CreateParameter("PATIENTS", "NOM")));
  EXPECT_EQ(command.GetBoundRow(), nullptr);
  EXPECT_TRUE(command.RemoveParameter("PATIENTS", "NOM"));
  EXPECT_FALSE(command.RemoveParameter("PATIENTS", "NOM"));
  DataSet dataSet(1);
  command.BindRow(&row);
  command.BindDataSet(&dataSet);
  // One binding replaces the other: binding a data set releases the row bound just before.
  EXPECT_EQ(command.GetBoundRow(), nullptr);
  EXPECT_EQ(command.GetBoundDataSet(), &dataSet);
}

TEST(DataCommandParameter, NullMeansAnEmptyValue) {
  // Null is not a separate flag: a new parameter has an empty value and counts as null, and
  // SetNull returns it to that state.
  DataCommandParameter parameter(kTestKind, "T", "F");
  EXPECT_TRUE(parameter.IsNull());
  parameter.SetValue("x");
  EXPECT_FALSE(parameter.IsNull());
  parameter.SetNull();
  EXPECT_TRUE(parameter.IsNull());
  parameter.Dispose();
  EXPECT_EQ(parameter.GetFieldName(), "");
}

}  // namespace
