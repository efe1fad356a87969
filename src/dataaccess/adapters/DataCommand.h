// A select, insert, update or delete that runs against a connection of its own kind, with its
// named parameters and conditions, bound to one row or to one data set.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dataaccess/adapters/DataAdapterError.h"
#include "datamodel/DataSetDisposer.h"

namespace ZenaraDental {
namespace DataModule {

class DataRow;
class DataSet;

namespace DataAdapterModule {

class DataConnection;

namespace DataCommandType {
enum Enum : int32_t { None = -1, Select = 0, Insert = 1, Update = 2, Delete = 3 };
}  // namespace DataCommandType

// A named value of a command: source (table) name, field name and the value as text.
class DataCommandParameter : public IDisposer {
 public:
  DataCommandParameter(int32_t kind, const std::string& sourceName, const std::string& fieldName)
      : m_kind(kind), m_sourceName(sourceName), m_fieldName(fieldName) {}
  DataCommandParameter(const DataCommandParameter&) = delete;
  DataCommandParameter& operator=(const DataCommandParameter&) = delete;
  ~DataCommandParameter() override { DataCommandParameter::Dispose(false); }

  using IDisposer::Dispose;
  // Empties the field name.
  void Dispose(bool disposing) override;
  virtual bool IsNull() const { return m_value.empty(); }
  virtual void SetNull() { m_value.clear(); }

  int32_t GetKind() const { return m_kind; }
  const std::string& GetSourceName() const { return m_sourceName; }
  const std::string& GetFieldName() const { return m_fieldName; }
  const std::string& GetValue() const { return m_value; }
  void SetValue(const std::string& value) { m_value = value; }

 private:
  int32_t m_kind;
  std::string m_sourceName;
  std::string m_fieldName;
  std::string m_value;
};

// Field name -> parameter, per source name. The command owns the parameters.
using DataCommandFieldMap = std::map<std::string, DataCommandParameter*>;
using DataCommandParameterStore = std::map<std::string, DataCommandFieldMap>;

// The receiver of the records that a select reads, one call per record with the command's
// whole parameter store, whose values hold the current record. False stops the select.
class DataCommandCallbackHandler {
 public:
  virtual ~DataCommandCallbackHandler() = default;
  virtual bool OnRecord(DataCommandParameterStore& parameters) = 0;
};

class DataCommand : public IDisposer {
 public:
  DataCommand(int32_t kind, int32_t commandType) : m_kind(kind), m_commandType(commandType) {}
  DataCommand(const DataCommand&) = delete;
  DataCommand& operator=(const DataCommand&) = delete;
  ~DataCommand() override;

  using IDisposer::Dispose;
  // Deletes every parameter and condition, whatever the flag.
  void Dispose(bool disposing) override;
  virtual bool IsValid() { return false; }
  // Dispatches on the command type; false, with the error untouched, for a connection of
  // another kind.
  virtual bool Execute(DataConnection* connection);
  // A new parameter of the command's kind with an empty value; the caller owns it until it is
  // added.
  virtual DataCommandParameter* CreateParameter(const std::string& sourceName,
                                                const std::string& fieldName);
  virtual bool ExecuteSelect(DataConnection*) { return false; }
  virtual bool ExecuteInsert(DataConnection*) { return false; }
  virtual bool ExecuteUpdate(DataConnection*) { return false; }
  virtual bool ExecuteDelete(DataConnection*) { return false; }

  void SetCallbackHandler(DataCommandCallbackHandler* handler) { m_callbackHandler = handler; }
  DataCommandCallbackHandler* GetCallbackHandler() const { return m_callbackHandler; }

  // Both drop the parameter store and bind the one target.
  bool BindRow(DataRow* row);
  bool BindDataSet(DataSet* dataSet);
  DataRow* GetBoundRow() const { return m_boundRow; }
  DataSet* GetBoundDataSet() const { return m_boundDataSet; }

  // Take ownership on success; a null parameter, one of another kind or a field name already
  // present for its source is refused and stays with the caller.
  bool AddCondition(DataCommandParameter* condition);
  bool AddParameter(DataCommandParameter* parameter);

  DataCommandFieldMap* FindConditions(const std::string& sourceName);
  DataCommandFieldMap* FindParameters(const std::string& sourceName);
  DataCommandParameter* FindParameter(const std::string& sourceName, const std::string& fieldName);
  uint32_t CountParameters(const std::string& sourceName) const;
  bool RemoveParameter(const std::string& sourceName, const std::string& fieldName);

  int32_t GetKind() const { return m_kind; }
  int32_t GetCommandType() const { return m_commandType; }
  const DataAdapterError& GetError() const { return m_error; }
  DataAdapterError& GetError() { return m_error; }
  DataCommandParameterStore& GetParameterStore() { return m_parameters; }

 protected:
  int32_t m_kind;
  int32_t m_commandType;
  DataAdapterError m_error;
  DataCommandCallbackHandler* m_callbackHandler = nullptr;
  DataCommandParameterStore m_conditions;
  DataCommandParameterStore m_parameters;
  DataRow* m_boundRow = nullptr;
  DataSet* m_boundDataSet = nullptr;
};

// What an adapter without commands answers: never valid, never executes.
class DummyDataCommand : public DataCommand {
 public:
  DummyDataCommand() : DataCommand(-1, DataCommandType::None) {}
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
