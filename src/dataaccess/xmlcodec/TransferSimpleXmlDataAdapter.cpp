/*
 * Stores transfer requests as XML files, one request per file, and reads them back into a transfer
 * data set. Update gathers the changed transfer rows, points one connection at the path kept in
 * each row, and runs the insert, update or delete command that fits the row's state. Insert and
 * update both rewrite the whole file through WriteRequest, delete removes it, and select parses a
 * file into new rows and notes its path on the transfer. That path links the two directions: a row
 * without one cannot be saved. A command must have its row or data set bound before it is
 * executed.
 */
#include "dataaccess/xmlcodec/TransferSimpleXmlDataAdapter.h"

#include <cstdio>

#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/storefiles/StoreFiles.h"
#include "dataaccess/xmlcodec/RowXml.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"
#include "datamodel/DataRow.h"
#include "datamodel/TransferDataSet.h"
#include "datamodel/TransferRecords.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlServicesModule {

namespace {

// Document types of a request file by its destination.
constexpr int32_t kDicomStoreDocument = 2;
constexpr int32_t kFileCopyDocument = 3;

// The request files share the list files' connection tests, with their own error codes.
const XmlCodecModule::DestinationListKind kTransferRequestFile = {
    DataAdapterKind::TransferSimpleXml, 0, DataSetKind::Transfers, 0, 0, 76, 77, 78, 77};

// Null both when no row is bound and when the bound row is of another family, so callers need only
// one test.
TransferDataRow* BoundTransfer(const DataCommand& command) {
  DataRow* row = command.GetBoundRow();
  return row != nullptr && row->IsOfFamily(DataRowFamily::Transfer)
             ? static_cast<TransferDataRow*>(row)
             : nullptr;
}

}  // namespace

// The row's spare text holds the path: it has no XML key, so it never travels into the file.
StringDataType& TransferFilePath(TransferDataRow& transfer) {
  return transfer.spareText;
}

TransferSimpleXmlDataConnection::TransferSimpleXmlDataConnection(const std::string& path)
    : DestinationListXmlDataConnection(kTransferRequestFile, path) {}

TransferSimpleXmlDataCommand::TransferSimpleXmlDataCommand(int32_t type)
    : DataCommand(DataAdapterKind::TransferSimpleXml, type) {}

// Select needs a bound transfer data set, while the other commands need a bound transfer row.
// Delete stops there because it uses only the path; insert and update also need the destination
// and the series or instance that will be written.
bool TransferSimpleXmlDataCommand::IsValid() {
  if (m_commandType == DataCommandType::Select)
    return GetBoundDataSet() != nullptr && GetBoundDataSet()->GetKind() == DataSetKind::Transfers;
  TransferDataRow* transfer = BoundTransfer(*this);
  if (transfer == nullptr) return false;
  if (m_commandType == DataCommandType::Delete) return true;
  if (GetDestinationOfTransferRow(transfer) == nullptr) return false;
  return IsSeriesTransferRow(transfer) ? GetSeriesOfTransferRow(transfer) != nullptr
                                       : GetInstanceOfTransferRow(transfer) != nullptr;
}

// Shared gate of all the commands; `path` is filled only when it gives true. A command that
// carries parameters is refused.
bool TransferSimpleXmlDataCommand::CanRun(DataConnection* connection, std::string& path) {
  // The cast gives null for a null connection as well as for one of another type, so `file` has to
  // be tested before `connection` is dereferenced.
  auto* file = dynamic_cast<TransferSimpleXmlDataConnection*>(connection);
  if (!IsValid() || file == nullptr || connection->GetKind() != GetKind() || !file->IsValid() ||
      !m_parameters.empty())
    return false;
  path = file->GetPath();
  return true;
}

bool TransferSimpleXmlDataCommand::ExecuteSelect(DataConnection* connection) {
  std::string path;
  if (!CanRun(connection, path)) return false;
  auto* dataSet = dynamic_cast<TransferDataSet*>(GetBoundDataSet());
  if (dataSet == nullptr) return false;
  // A file that does not read leaves why in the error, as a refused source: false alone told a
  // file too large to read from a damaged one or one that is not there.
  std::string refusal;
  ZediduTiXmlDocument document(path, &refusal);
  if (document.Error()) {
    m_error.Set(DataAdapterErrorCode::FillRefused, 0, refusal);
    return false;
  }
  const int32_t type = XmlCodecModule::GetXmlDocumentType(document);
  if (type != kDicomStoreDocument && type != kFileCopyDocument) return false;
  // The document type picks the row kind, and the read below fails unless the destination element
  // is of that kind. A file of type 2 therefore needs a DICOM server element.
  DestinationDataRow* destination = dataSet->NewDestinationRow(
      type == kDicomStoreDocument ? DestinationType::DicomServer : DestinationType::FileRepository);
  TransferDataRow* transfer = dataSet->NewTransferRow();
  if (destination == nullptr || transfer == nullptr) return false;
  ZediduTiXmlElement root(document.FirstChildElement());
  if (!XmlCodecModule::ReadTransferEntryXml(&root, *dataSet, transfer, destination, false))
    return false;
  // The path is not part of the XML, so it is set by hand once the read has filled the row. Update
  // later looks here for the file to write.
  TransferFilePath(*transfer).Assign(path);
  return true;
}

bool TransferSimpleXmlDataCommand::WriteRequest(DataConnection* connection) {
  std::string path;
  if (!CanRun(connection, path)) return false;
  TransferDataRow* transfer = BoundTransfer(*this);
  DestinationDataRow* destination = GetDestinationOfTransferRow(transfer);
  // IsValid, run through CanRun, has already ensured a destination for insert and update. Any kind
  // other than a DICOM server is written as type 3; ExecuteSelect accepts only these two numbers,
  // so both sides must change together.
  ZediduTiXmlDocument document(destination->GetRowKind() == DataRowKind::DicomServer
                                   ? kDicomStoreDocument
                                   : kFileCopyDocument);
  if (document.FirstChildElement() == nullptr) return false;
  ZediduTiXmlElement root(document.FirstChildElement());
  // `update` is false even for an update command: the document is new and has no "transfer"
  // element to replace, which would make the call fail.
  if (!XmlCodecModule::WriteTransferEntryXml(transfer, destination, &root, false)) return false;
  // The text is complete before the file is replaced, so a failure in the steps above leaves this
  // method without having written anything.
  std::string text;
  document.ToString(text);
  return WriteFileReplacing(path, text);
}

bool TransferSimpleXmlDataCommand::ExecuteInsert(DataConnection* connection) {
  return WriteRequest(connection);
}

bool TransferSimpleXmlDataCommand::ExecuteUpdate(DataConnection* connection) {
  return WriteRequest(connection);
}

// std::remove reports failure for a missing file, so deleting a request whose file is already gone
// gives false.
bool TransferSimpleXmlDataCommand::ExecuteDelete(DataConnection* connection) {
  std::string path;
  return CanRun(connection, path) && std::remove(path.c_str()) == 0;
}

TransferSimpleXmlDataAdapter::TransferSimpleXmlDataAdapter(const std::string& path) {
  auto* connection = new TransferSimpleXmlDataConnection(std::string());
  connection->Dispose(true);
  if (!path.empty()) connection->SetPath(path);
  m_connection = connection;
  m_selectCommand = new TransferSimpleXmlSelectDataCommand();
  m_insertCommand = new TransferSimpleXmlInsertDataCommand();
  m_updateCommand = new TransferSimpleXmlUpdateDataCommand();
  m_deleteCommand = new TransferSimpleXmlDeleteDataCommand();
}

TransferSimpleXmlDataAdapter::~TransferSimpleXmlDataAdapter() = default;

bool TransferSimpleXmlDataAdapter::Initialize() {
  return m_connection != nullptr && m_selectCommand != nullptr && m_insertCommand != nullptr &&
         m_updateCommand != nullptr && m_deleteCommand != nullptr;
}

namespace {

// A template so that both GetCommand overloads share one switch, with `Command` being either the
// plain or the const type. Null means an unknown type or a command that was not created, and the
// callers then turn to the base class.
template <class Command>
Command* CommandOfType(int32_t type, Command* select, Command* insert, Command* update,
                       Command* remove) {
  switch (type) {
    case DataCommandType::Select: return select;
    case DataCommandType::Insert: return insert;
    case DataCommandType::Update: return update;
    case DataCommandType::Delete: return remove;
    default: return nullptr;
  }
}

}  // namespace

DataCommand* TransferSimpleXmlDataAdapter::GetCommand(const int32_t& type) {
  DataCommand* command =
      CommandOfType(type, m_selectCommand, m_insertCommand, m_updateCommand, m_deleteCommand);
  return command != nullptr ? command : DataAdapter::GetCommand(type);
}

const DataCommand* TransferSimpleXmlDataAdapter::GetCommand(const int32_t& type) const {
  const DataCommand* command =
      CommandOfType<const DataCommand>(type, m_selectCommand, m_insertCommand, m_updateCommand,
                                       m_deleteCommand);
  return command != nullptr ? command : DataAdapter::GetCommand(type);
}

DataConnection* TransferSimpleXmlDataAdapter::GetConnection() {
  return m_connection != nullptr ? m_connection : DataAdapter::GetConnection();
}

const DataConnection* TransferSimpleXmlDataAdapter::GetConnection() const {
  return m_connection != nullptr ? m_connection : DataAdapter::GetConnection();
}

// `rows` is emptied first, so it holds nothing old when the result is false. False also covers a
// data set whose transfers have no pending change.
bool TransferSimpleXmlDataAdapter::SelectChangedRows(DataSet& source, DataRowCollection& rows) {
  rows.Clear();
  auto* dataSet = dynamic_cast<TransferDataSet*>(&source);
  if (source.GetKind() != DataSetKind::Transfers || dataSet == nullptr ||
      dataSet->CountTransfers(TransferStatus::Unknown) == 0)
    return false;
  DataCollection<TransferDataRow*> transfers;
  dataSet->GetTransfersWithStatus(transfers, TransferStatus::Unknown);
  for (TransferDataRow* transfer : transfers) {
    const int32_t state = transfer->GetState();
    if (state == DataRowState::Added || state == DataRowState::Modified ||
        state == DataRowState::Deleted)
      rows.Add(transfer);
  }
  return !rows.IsEmpty();
}

// Stops at the first failure without undoing earlier rows. If the second of three rows fails, the
// first is already saved and accepted, while the other two keep their pending state. A data set
// with nothing to save is reported as UpdateNoAffectedRows, not as success.
bool TransferSimpleXmlDataAdapter::Update(DataSet& dataSet) {
  m_error.Reset();
  // A local connection, because each row brings its own path; the adapter's own connection is not
  // redirected.
  TransferSimpleXmlDataConnection connection{std::string()};
  DataRowCollection changed;
  if (!SelectChangedRows(dataSet, changed)) {
    m_error.Set(DataAdapterErrorCode::UpdateNoAffectedRows, 0, std::string());
    return false;
  }
  bool result = true;
  for (DataRow* row : changed) {
    // The cast relies on SelectChangedRows adding transfer rows only.
    const StringDataType& path = TransferFilePath(static_cast<TransferDataRow&>(*row));
    if (path.IsUnset()) {
      m_error.Set(DataAdapterErrorCode::UpdateNoConnection, 0, std::string());
      result = false;
      break;
    }
    connection.SetPath(path.GetValue());
    if (!connection.Open(DataConnectionMode::Write)) {
      m_error = connection.GetError();
      result = false;
      break;
    }
    int32_t type = DataCommandType::None;
    switch (row->GetState()) {
      case DataRowState::Added: type = DataCommandType::Insert; break;
      case DataRowState::Modified: type = DataCommandType::Update; break;
      case DataRowState::Deleted: type = DataCommandType::Delete; break;
      default: break;
    }
    if (type == DataCommandType::None) {
      m_error.Set(DataAdapterErrorCode::UpdateWrongRowState, 0, std::string());
      result = false;
      break;
    }
    DataCommand* command = GetCommand(type);
    // The command object is reused for every row of the same state, so it must be bound anew
    // before each Execute.
    command->BindRow(row);
    if (!command->Execute(&connection)) {
      m_error = command->GetError();
      result = false;
      break;
    }
    // Accepted only after the file operation succeeded; otherwise the row would lose the state
    // that makes the next Update pick it up.
    row->AcceptChanges();
  }
  // Failures inside the loop break instead of returning, so that the connection is closed on those
  // paths too.
  connection.Close();
  return result;
}

}  // namespace XmlServicesModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
