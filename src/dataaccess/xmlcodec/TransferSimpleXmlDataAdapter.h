// The transfer-request store (adapter kind 9): one XML file per request, which asks that a
// patient's series or instance be sent to a DICOM server or copied to a file repository. The
// select reads one request file into a transfer data set; Update writes each added or modified
// request into its own file and removes the file of each deleted one.
#pragma once

#include <cstdint>
#include <string>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/adapters/DataCommand.h"
#include "dataaccess/xmlcodec/DestinationListXml.h"

namespace ZenaraDental {
namespace DataModule {

class StringDataType;
class TransferDataRow;

namespace DataAdapterModule {
namespace XmlServicesModule {

// The request file a transfer row is kept in: unset until the row is read from a file or the
// caller names one for a new request.
StringDataType& TransferFilePath(TransferDataRow& transfer);

// Read: the file exists (code 77). Write: its folder exists (77) and can be written (78). An
// empty path is code 76.
class TransferSimpleXmlDataConnection : public XmlCodecModule::DestinationListXmlDataConnection {
 public:
  explicit TransferSimpleXmlDataConnection(const std::string& path);
};

class TransferSimpleXmlDataCommand : public DataCommand {
 public:
  explicit TransferSimpleXmlDataCommand(int32_t type);
  bool IsValid() override;
  bool ExecuteSelect(DataConnection* connection) override;
  // Insert and update both write the whole request file from the row's current values.
  bool ExecuteInsert(DataConnection* connection) override;
  bool ExecuteUpdate(DataConnection* connection) override;
  bool ExecuteDelete(DataConnection* connection) override;

 private:
  // The command is valid, the connection is a request file of the same kind with a path, and
  // no parameter is set; the path is returned through `path`.
  bool CanRun(DataConnection* connection, std::string& path);
  bool WriteRequest(DataConnection* connection);
};

class TransferSimpleXmlSelectDataCommand : public TransferSimpleXmlDataCommand {
 public:
  TransferSimpleXmlSelectDataCommand() : TransferSimpleXmlDataCommand(DataCommandType::Select) {}
};
class TransferSimpleXmlInsertDataCommand : public TransferSimpleXmlDataCommand {
 public:
  TransferSimpleXmlInsertDataCommand() : TransferSimpleXmlDataCommand(DataCommandType::Insert) {}
};
class TransferSimpleXmlUpdateDataCommand : public TransferSimpleXmlDataCommand {
 public:
  TransferSimpleXmlUpdateDataCommand() : TransferSimpleXmlDataCommand(DataCommandType::Update) {}
};
class TransferSimpleXmlDeleteDataCommand : public TransferSimpleXmlDataCommand {
 public:
  TransferSimpleXmlDeleteDataCommand() : TransferSimpleXmlDataCommand(DataCommandType::Delete) {}
};

class TransferSimpleXmlDataAdapter : public DataAdapter {
 public:
  explicit TransferSimpleXmlDataAdapter(const std::string& path);
  ~TransferSimpleXmlDataAdapter() override;
  static DataAdapter* Make(const std::string& path) {
    return new TransferSimpleXmlDataAdapter(path);
  }

  bool Initialize() override;
  DataCommand* GetCommand(const int32_t& type) override;
  const DataCommand* GetCommand(const int32_t& type) const override;
  DataConnection* GetConnection() override;
  const DataConnection* GetConnection() const override;
  // The added, modified and deleted transfers of a transfer data set; false when none.
  bool SelectChangedRows(DataSet& source, DataRowCollection& rows) override;
  // Each changed transfer goes to its own file path, in turn; requests written before a
  // failure stay written and accepted.
  bool Update(DataSet& dataSet) override;
};

}  // namespace XmlServicesModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
