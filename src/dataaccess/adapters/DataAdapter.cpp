/*
 * Supplies the base behaviour that concrete adapters override, and the two operations that drive a
 * connection and its commands. Fill opens the connection for reading and runs the select command
 * on a data set. Update opens it for writing, asks SelectChangedRows for the rows and hands each
 * one to the command that fits its state. Absent connections and commands are replaced by shared
 * dummies, so neither operation tests for null.
 */
#include "dataaccess/adapters/DataAdapter.h"

#include "dataaccess/adapters/DataCommand.h"
#include "dataaccess/adapters/DataConnection.h"
#include "datamodel/DataRow.h"
#include "datamodel/DataSet.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// Shared by every adapter and never changed after construction, so the function-local statics
// need no lock of their own.
DataCommand* SharedDummyCommand() {
  static DummyDataCommand command;
  return &command;
}
const DataCommand* SharedConstDummyCommand() {
  static const DummyDataCommand command;
  return &command;
}
DataConnection* SharedDummyConnection() {
  static DummyDataConnection connection;
  return &connection;
}
const DataConnection* SharedConstDummyConnection() {
  static const DummyDataConnection connection;
  return &connection;
}

// Any state other than these three gives None, which Update treats as a wrong row state and not as
// a row to skip.
int32_t CommandTypeOfRowState(int32_t state) {
  switch (state) {
    case DataRowState::Added:
      return DataCommandType::Insert;
    case DataRowState::Modified:
      return DataCommandType::Update;
    case DataRowState::Deleted:
      return DataCommandType::Delete;
    default:
      return DataCommandType::None;
  }
}

// Clears the data set's filling flag and closes the connection however the fill ends.
class FillScope {
 public:
  FillScope(DataSet& dataSet, DataConnection* connection)
      : m_dataSet(dataSet), m_connection(connection) {
    m_dataSet.SetFilling(true);
  }
  // Runs on every return from Fill, including those before a successful Open, so Close must accept
  // a connection that was never opened.
  ~FillScope() {
    m_dataSet.SetFilling(false);
    m_connection->Close();
  }
  FillScope(const FillScope&) = delete;
  FillScope& operator=(const FillScope&) = delete;

 private:
  DataSet& m_dataSet;
  DataConnection* m_connection;
};

}  // namespace

DataAdapter::DataAdapter() = default;

// Deleting null does nothing, so an adapter sets only the members it has. The connection goes
// first, so a command's destructor must not use it.
DataAdapter::~DataAdapter() {
  delete m_connection;
  delete m_selectCommand;
  delete m_insertCommand;
  delete m_updateCommand;
  delete m_deleteCommand;
}

bool DataAdapter::Initialize() {
  return true;
}

DataCommand* DataAdapter::GetCommand(const int32_t& type) {
  // The order must follow the DataCommandType numbers, because the type is the index: 2 picks
  // m_updateCommand. The range test below comes before the indexing, so -1 or 4 reaches the dummy
  // without reading outside the array.
  DataCommand* const commands[] = {m_selectCommand, m_insertCommand, m_updateCommand,
                                   m_deleteCommand};
  if (type >= DataCommandType::Select && type <= DataCommandType::Delete && commands[type])
    return commands[type];
  return SharedDummyCommand();
}

const DataCommand* DataAdapter::GetCommand(const int32_t& type) const {
  const DataCommand* const commands[] = {m_selectCommand, m_insertCommand, m_updateCommand,
                                         m_deleteCommand};
  if (type >= DataCommandType::Select && type <= DataCommandType::Delete && commands[type])
    return commands[type];
  return SharedConstDummyCommand();
}

DataConnection* DataAdapter::GetConnection() {
  return m_connection ? m_connection : SharedDummyConnection();
}

const DataConnection* DataAdapter::GetConnection() const {
  return m_connection ? m_connection : SharedConstDummyConnection();
}

bool DataAdapter::Fill(DataSet&, DataRowCollection&, const int32_t*, const int32_t*, const int32_t*,
                       const int32_t*, const int32_t*) {
  return false;
}

bool DataAdapter::Fill(DataSet& dataSet) {
  DataConnection* connection = GetConnection();
  DataCommand* select = GetCommand(DataCommandType::Select);
  // Built before the first check so that each early return below also clears the filling flag and
  // closes the connection.
  FillScope scope(dataSet, connection);
  m_error.Reset();
  if (!connection->IsValid()) {
    m_error.Set(DataAdapterErrorCode::FillNoConnection, 0, std::string());
    return false;
  }
  if (!connection->Open(DataConnectionMode::Read)) {
    m_error = connection->GetError();
    return false;
  }
  // Binding drops the parameters and the bound row of an earlier run, so it has to come before
  // Execute.
  select->BindDataSet(&dataSet);
  // Callers must go by the result: Execute refuses a connection of another kind without setting an
  // error, and the record copied here then says nothing new.
  if (!select->Execute(connection)) {
    m_error = select->GetError();
    return false;
  }
  return true;
}

bool DataAdapter::ReadCustomData(DataRow*, const std::string&) {
  return false;
}

// An adapter that does not override this makes Update fail with UpdateNoAffectedRows.
bool DataAdapter::SelectChangedRows(DataSet&, DataRowCollection& rows) {
  rows.Clear();
  return false;
}

bool DataAdapter::UpdateRow(DataRow*) {
  return false;
}

bool DataAdapter::UpdateModifiedRow(DataRow*) {
  return false;
}

bool DataAdapter::CreateDirectory(const int32_t&) {
  return false;
}

bool DataAdapter::WriteRow(DataRow*, const std::string&, const TransferSyntax::Enum*,
                           const std::vector<int32_t>*) {
  return false;
}

bool DataAdapter::WriteImage(DataRow*, const TransferSyntax::Enum*, const int32_t&) {
  return false;
}

bool DataAdapter::WriteRows(DataRowCollection&) {
  return false;
}

bool DataAdapter::Update(DataSet& dataSet) {
  DataRowCollection changed;
  DataConnection* connection = GetConnection();
  m_error.Reset();
  bool result = false;
  // The checks run in this order and the first to fail sets the error; result then stays false and
  // control falls through to the Close at the end.
  if (!connection->IsValid()) {
    m_error.Set(DataAdapterErrorCode::UpdateNoConnection, 0, std::string());
  } else if (!connection->Open(DataConnectionMode::Write)) {
    m_error = connection->GetError();
  } else if (!SelectChangedRows(dataSet, changed)) {
    m_error.Set(DataAdapterErrorCode::UpdateNoAffectedRows, 0, std::string());
  } else {
    // Rows written before a failure keep their committed state: nothing is rolled back.
    result = true;
    for (DataRow* row = changed.First(); row != nullptr && result; row = changed.Next()) {
      const int32_t type = CommandTypeOfRowState(row->GetState());
      if (type == DataCommandType::None) {
        m_error.Set(DataAdapterErrorCode::UpdateWrongRowState, 0, std::string());
        result = false;
        break;
      }
      DataCommand* command = GetCommand(type);
      // Removes the parameters left by the previous row, since one command object serves all rows
      // of the same state.
      command->BindRow(row);
      if (!command->Execute(connection)) {
        m_error = command->GetError();
        result = false;
        break;
      }
      // Reached only after the command succeeded. If the second of three rows fails, the first is
      // already accepted, the second is not, and the third is never tried.
      row->AcceptChanges();
    }
  }
  connection->Close();
  return result;
}

bool DataAdapter::ReadElements(DicomCodecModule::DicomDataElementHandler&) {
  return false;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
