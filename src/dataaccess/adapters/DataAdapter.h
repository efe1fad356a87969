// The one road between the program's data sets and the stores they come from: an adapter fills
// a data set from its store and writes changed rows back, through its connection and its select,
// insert, update and delete commands. Adapters are made by kind number (Create) or by the content
// of a file (CreateForFile); every operation reports failure by its result and keeps the reason
// in the adapter's error record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapterError.h"
#include "datamodel/DataCollection.h"
#include "datamodel/TransferSyntax.h"

namespace ZenaraDental {
namespace DataModule {

class DataRow;
class DataSet;

namespace DataAdapterModule {

namespace DicomCodecModule {
class DicomDataElementHandler;
}  // namespace DicomCodecModule

class DataCommand;
class DataConnection;

// The search texts of a database Fill, used as prefixes; which of them count is the adapter's
// filter mode.
class DataFilter {
 public:
  virtual ~DataFilter() = default;

  std::string firstName;
  std::string lastName;
  std::string birthDate;
  std::string studyId;
};

using DataRowCollection = DataCollection<DataRow*>;

class DataAdapter {
 public:
  DataAdapter();
  DataAdapter(const DataAdapter&) = delete;
  DataAdapter& operator=(const DataAdapter&) = delete;
  virtual ~DataAdapter();

  // The adapter of that kind over the source text (a path, a folder), or null for a kind that
  // names no adapter here and for an adapter whose Initialize fails.
  static DataAdapter* Create(const int32_t& kind, const std::string& source);
  // Create with the kind detected from the file's first 256 bytes; null when none is detected.
  static DataAdapter* CreateForFile(const std::string& path);

  virtual bool Initialize();
  // Type 0 select, 1 insert, 2 update, 3 delete. The base answers a shared command that never
  // runs; adapters holding commands answer theirs and fall back to the base for the others.
  virtual DataCommand* GetCommand(const int32_t& type);
  virtual const DataCommand* GetCommand(const int32_t& type) const;
  virtual DataConnection* GetConnection();
  virtual const DataConnection* GetConnection() const;
  // The full fill: the rows added go into `rows`. Options: A pixel-data bits, B frame index,
  // C and D for the pixel decoder; `sopClass` 0 reads the SOP class from the source.
  virtual bool Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
                    const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
                    const int32_t* sopClass);
  // Runs the select command through the connection.
  virtual bool Fill(DataSet& dataSet);
  virtual bool ReadCustomData(DataRow* row, const std::string& key);
  // Empties `rows`; adapters that write changed rows collect them here.
  virtual bool SelectChangedRows(DataSet& source, DataRowCollection& rows);
  virtual bool UpdateRow(DataRow* row);
  virtual bool UpdateModifiedRow(DataRow* row);
  virtual bool CreateDirectory(const int32_t& profile);
  virtual bool WriteRow(DataRow* row, const std::string& target, const TransferSyntax::Enum* syntax,
                        const std::vector<int32_t>* attributeIds);
  virtual bool WriteImage(DataRow* row, const TransferSyntax::Enum* syntax, const int32_t& option);
  virtual bool WriteRows(DataRowCollection& rows);
  // Writes every changed row through the insert, update or delete command of its state.
  virtual bool Update(DataSet& dataSet);
  virtual bool ReadElements(DicomCodecModule::DicomDataElementHandler& handler);

  int32_t GetKind() const { return m_kind; }
  const DataAdapterError& GetError() const { return m_error; }
  int32_t GetFilterMode() const { return m_filterMode; }
  void SetFilterMode(int32_t mode) { m_filterMode = mode; }
  DataFilter& GetFilter() { return m_filter; }
  const DataFilter& GetFilter() const { return m_filter; }

 protected:
  int32_t m_kind = -1;
  DataAdapterError m_error;
  int32_t m_filterMode = 0;
  DataFilter m_filter;
  // Owned; each adapter's constructor makes the ones it has.
  DataConnection* m_connection = nullptr;
  DataCommand* m_selectCommand = nullptr;
  DataCommand* m_insertCommand = nullptr;
  DataCommand* m_updateCommand = nullptr;
  DataCommand* m_deleteCommand = nullptr;
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
