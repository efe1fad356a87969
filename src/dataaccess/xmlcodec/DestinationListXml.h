// The lists of DICOM servers (adapter kind 10) and of file repositories (kind 11), each one XML
// file of the program's documents: a "dicomservers" ("filerepositories") element holding one
// element per destination, whose set fields are value elements with a key and a value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/adapters/DataCommand.h"
#include "dataaccess/adapters/DataConnection.h"

class TiXmlDocument;

namespace ZenaraDental {
namespace DataModule {

class DataRow;

namespace DataAdapterModule {
namespace XmlCodecModule {

class IXmlElement;

// The type of a loaded program document: 0 without a "zedidu" root that names its type.
int32_t GetXmlDocumentType(TiXmlDocument& document);

// What tells the two lists apart: adapter kind, document type, data set kind, element names
// and the error codes of the connection.
struct DestinationListKind {
  int32_t adapterKind;
  int32_t documentType;
  int32_t dataSetKind;
  int32_t listTag;
  int32_t rowTag;
  int32_t codeInvalid, codeNoDirectory, codeNotWritable, codeNoFile;
};
extern const DestinationListKind kDicomServerList;
extern const DestinationListKind kFileRepositoryList;

// The element of one destination row (a DICOM server or a file repository) appended to the
// parent, with its set fields; false for a row of another kind or when an element cannot be
// made.
bool WriteDestinationXml(DataRow* row, IXmlElement* parent);
// Resets the row's destination, then reads every keyed value of the element; false only for a
// row that is no DICOM server or file repository.
bool ReadDestinationXml(IXmlElement* element, DataRow* row);

class DestinationListXmlDataConnection : public DataConnection {
 public:
  DestinationListXmlDataConnection(const DestinationListKind& list, std::string path)
      : DataConnection(list.adapterKind), m_list(list), m_path(std::move(path)) {}

  bool IsValid() override { return !m_path.empty(); }
  bool Open(const int32_t& mode) override { return Load(mode); }
  bool Close() override { return true; }
  // Read: the file exists. Write: its folder exists and can be written.
  bool Load(const int32_t& mode) override;
  const std::string& GetPath() const { return m_path; }
  void SetPath(const std::string& path) { m_path = path; }

 private:
  const DestinationListKind& m_list;
  std::string m_path;
};

class DestinationListXmlSelectDataCommand : public DataCommand {
 public:
  explicit DestinationListXmlSelectDataCommand(const DestinationListKind& list)
      : DataCommand(list.adapterKind, DataCommandType::Select), m_list(list) {}
  bool IsValid() override;
  bool ExecuteSelect(DataConnection* connection) override;

 private:
  const DestinationListKind& m_list;
};

class DestinationListXmlDataAdapter : public DataAdapter {
 public:
  DestinationListXmlDataAdapter(const DestinationListKind& list, const std::string& path);
  ~DestinationListXmlDataAdapter() override;

  bool Initialize() override;
  DataCommand* GetCommand(const int32_t& type) override;
  const DataCommand* GetCommand(const int32_t& type) const override;
  DataConnection* GetConnection() override;
  const DataConnection* GetConnection() const override;
  // Writes every row of the list data set into a new file at the path.
  bool Update(DataSet& dataSet) override;

 private:
  const DestinationListKind& m_list;
};

class DicomServerXmlDataAdapter : public DestinationListXmlDataAdapter {
 public:
  explicit DicomServerXmlDataAdapter(const std::string& path)
      : DestinationListXmlDataAdapter(kDicomServerList, path) {}
  static DataAdapter* Make(const std::string& path) { return new DicomServerXmlDataAdapter(path); }
};

class FileRepositoryXmlDataAdapter : public DestinationListXmlDataAdapter {
 public:
  explicit FileRepositoryXmlDataAdapter(const std::string& path)
      : DestinationListXmlDataAdapter(kFileRepositoryList, path) {}
  static DataAdapter* Make(const std::string& path) {
    return new FileRepositoryXmlDataAdapter(path);
  }
};

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
