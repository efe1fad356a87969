// The commands on the patient cards: a select hands every card (optionally those whose names
// start with the given last and first names) to a callback in last-name, first-name order; an
// insert validates the fields, refuses a patient already there and gives the card a new
// internal id; an update and a delete address one card by its internal id. Failures carry the
// adapter error codes of the patient-card store.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dataaccess/adapters/DataCommand.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

class DbfTable;
class ZediduCodebaseDataConnection;

class ZediduCodebaseDataCommand : public DataCommand {
 public:
  explicit ZediduCodebaseDataCommand(int32_t commandType);

  bool IsValid() override { return true; }
  DataCommandParameter* CreateParameter(const std::string& sourceName,
                                        const std::string& fieldName) override;
  bool ExecuteSelect(DataConnection* connection) override;
  bool ExecuteInsert(DataConnection* connection) override;
  bool ExecuteUpdate(DataConnection* connection) override;
  bool ExecuteDelete(DataConnection* connection) override;
  // For the name order only: the record's names start with the key's parts, letter case aside.
  virtual bool MatchesFilter(DataConnection* connection, const std::string& tagName,
                             const std::string& key);

  // Keys of one index order, ascending, with their record numbers.
  using Order = std::vector<std::pair<std::string, std::size_t>>;
  static Order BuildOrder(const DbfTable& table, const std::string& tagName);

 private:
  template <typename Run>
  bool Run(DataConnection* connection, bool write, Run&& run);
  bool SelectRecords(ZediduCodebaseDataConnection& connection, const std::string& tagName,
                     const std::string& key);
  bool ReadRecord(ZediduCodebaseDataConnection& connection, std::size_t record);
  bool WriteFields(DbfTable& table, std::size_t record, int32_t errorCode);
  bool InsertRecord(ZediduCodebaseDataConnection& connection);
  bool Fail(int32_t code, int32_t detail = 0, const std::string& reason = std::string());
  std::string ConditionValue(const std::string& field);
  DataCommandParameter* Parameter(const std::string& field);

  std::size_t m_currentRecord = 0;
};

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
