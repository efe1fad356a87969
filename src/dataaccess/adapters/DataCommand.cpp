/*
 * Runs a command by its type and keeps the parameters and conditions it works with. Both stores
 * are maps of raw pointers owned by the command, grouped by source name and then by field name.
 * Binding a row or a data set empties the parameters first, so a command is bound, then given
 * parameters if needed, then executed.
 */
#include "dataaccess/adapters/DataCommand.h"

#include "dataaccess/adapters/DataConnection.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// The maps do not free what they point to, so the deletes must come before the clear.
void DeleteAll(DataCommandParameterStore& store) {
  for (auto& source : store)
    for (auto& field : source.second) delete field.second;
  store.clear();
}

bool AddTo(DataCommandParameterStore& store, int32_t kind, DataCommandParameter* parameter) {
  if (parameter == nullptr || parameter->GetKind() != kind) return false;
  DataCommandFieldMap& fields = store[parameter->GetSourceName()];
  // emplace does not overwrite: a second parameter for the same field gives false, the first
  // stays, and the caller still owns the second.
  return fields.emplace(parameter->GetFieldName(), parameter).second;
}

DataCommandFieldMap* FindIn(DataCommandParameterStore& store, const std::string& sourceName) {
  const auto found = store.find(sourceName);
  return found == store.end() ? nullptr : &found->second;
}

}  // namespace

// The field map has its own copy of the name as key, so emptying this one does not disturb the
// lookup.
void DataCommandParameter::Dispose(bool) {
  m_fieldName.clear();
}

void DataConnection::Dispose(bool) {
  m_error.Reset();
}

DataCommand::~DataCommand() {
  // Named with its class because derived parts are already gone here; a derived command must
  // release its own resources itself.
  DataCommand::Dispose(false);
}

void DataCommand::Dispose(bool) {
  DeleteAll(m_parameters);
  DeleteAll(m_conditions);
}

bool DataCommand::Execute(DataConnection* connection) {
  if (connection == nullptr || connection->GetKind() != m_kind) return false;
  switch (m_commandType) {
    case DataCommandType::Select:
      return ExecuteSelect(connection);
    case DataCommandType::Insert:
      return ExecuteInsert(connection);
    case DataCommandType::Update:
      return ExecuteUpdate(connection);
    case DataCommandType::Delete:
      return ExecuteDelete(connection);
    default:
      return false;
  }
}

DataCommandParameter* DataCommand::CreateParameter(const std::string& sourceName,
                                                   const std::string& fieldName) {
  return new DataCommandParameter(m_kind, sourceName, fieldName);
}

bool DataCommand::BindRow(DataRow* row) {
  // Ends the life of every parameter, so pointers obtained earlier from FindParameter are no
  // longer valid. Conditions stay.
  DeleteAll(m_parameters);
  m_boundRow = row;
  m_boundDataSet = nullptr;
  return true;
}

bool DataCommand::BindDataSet(DataSet* dataSet) {
  DeleteAll(m_parameters);
  m_boundDataSet = dataSet;
  m_boundRow = nullptr;
  return true;
}

bool DataCommand::AddCondition(DataCommandParameter* condition) {
  return AddTo(m_conditions, m_kind, condition);
}

bool DataCommand::AddParameter(DataCommandParameter* parameter) {
  // Parameters given one by one replace the values a bound row would supply.
  m_boundRow = nullptr;
  return AddTo(m_parameters, m_kind, parameter);
}

DataCommandFieldMap* DataCommand::FindConditions(const std::string& sourceName) {
  return FindIn(m_conditions, sourceName);
}

DataCommandFieldMap* DataCommand::FindParameters(const std::string& sourceName) {
  return FindIn(m_parameters, sourceName);
}

DataCommandParameter* DataCommand::FindParameter(const std::string& sourceName,
                                                 const std::string& fieldName) {
  DataCommandFieldMap* fields = FindParameters(sourceName);
  if (fields == nullptr) return nullptr;
  const auto found = fields->find(fieldName);
  return found == fields->end() ? nullptr : found->second;
}

uint32_t DataCommand::CountParameters(const std::string& sourceName) const {
  const auto found = m_parameters.find(sourceName);
  return found == m_parameters.end() ? 0u : static_cast<uint32_t>(found->second.size());
}

bool DataCommand::RemoveParameter(const std::string& sourceName, const std::string& fieldName) {
  DataCommandFieldMap* fields = FindParameters(sourceName);
  if (fields == nullptr) return false;
  const auto found = fields->find(fieldName);
  if (found == fields->end()) return false;
  // The delete comes first because erase invalidates the iterator. The source keeps its field map
  // even when this was the last field, so CountParameters then gives 0.
  delete found->second;
  fields->erase(found);
  return true;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
