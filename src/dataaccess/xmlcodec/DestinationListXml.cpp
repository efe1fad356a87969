/*
 * Reads and writes the XML lists of DICOM servers and file repositories, driven by two field
 * tables that tie each record member to a field id, a value element and a pair of text converters.
 * Reading runs through the select command, which loads the document, checks its type and turns
 * each row element into a data row. Writing runs through the adapter's Update, which has the
 * connection check the folder, builds the whole tree in memory and only then replaces the file.
 * Both lists share these classes: a constant supplies their numbers and tags, and the runtime type
 * of the row or data set picks the table.
 */
#include "dataaccess/xmlcodec/DestinationListXml.h"

#include <vector>

#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/storefiles/StoreFiles.h"
#include "dataaccess/xmlcodec/XmlNames.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"
#include "datamodel/FileUtils.h"
#include "datamodel/StringUtils.h"
#include "datamodel/TransferRecords.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlCodecModule {

// The values are positional: 79 is an invalid path, 80 a missing folder, 81 a folder that cannot
// be written and 82 a missing file. Connections, commands and adapters keep a reference to the
// constant they are given, so it must outlive them.
const DestinationListKind kDicomServerList = {
    10, 4, DataSetKind::DicomServers, XmlTag::DicomServers, XmlTag::DicomServer, 79, 80, 81, 82};
const DestinationListKind kFileRepositoryList = {
    11, 5, DataSetKind::FileRepositories, XmlTag::FileRepositories, XmlTag::FileRepository, 79, 80,
    81, 82};

namespace {

// One field of a destination: its field id, the value element it is written as, and how its
// text is taken from and given to the record (false: unset, not written).
template <class Record>
struct FieldIo {
  int32_t field;
  int32_t tag;
  // Plain function pointers are enough, because the record member is a template argument of the
  // converter and so fixed at compile time.
  bool (*get)(const Record&, std::string&);
  void (*set)(Record&, const std::string&);
};

template <class Record, WStringDataType Record::*M>
bool GetWide(const Record& r, std::string& out) {
  if ((r.*M).IsUnset()) return false;
  out = (r.*M).GetEncodedValue(TextEncoding::Utf8);
  return true;
}
// The field is marked present whatever the text is, an empty one included.
template <class Record, WStringDataType Record::*M>
void SetWide(Record& r, const std::string& text) {
  (r.*M).SetValue(text);
  (r.*M).SetPresent(true);
}
// The text type is a parameter so that identifiers and plain strings share one converter; the
// value passes through without a choice of encoding.
template <class Record, class Text, Text Record::*M>
bool GetPlain(const Record& r, std::string& out) {
  if ((r.*M).IsUnset()) return false;
  out = (r.*M).GetValue();
  return true;
}
template <class Record, class Text, Text Record::*M>
void SetPlain(Record& r, const std::string& text) {
  (r.*M).Assign(text);
  (r.*M).SetPresent(true);
}
// Flags are written in lower case, whatever case ToString uses.
template <class Record, BooleanDataType Record::*M>
bool GetFlag(const Record& r, std::string& out) {
  if ((r.*M).IsUnset()) return false;
  out = ToLower((r.*M).ToString());
  return true;
}
// The text goes to SetCode just as it was read; only writing changes the letter case.
template <class Record, BooleanDataType Record::*M>
void SetFlag(Record& r, const std::string& text) {
  (r.*M).SetCode(text);
  (r.*M).SetPresent(true);
}
template <class Record, CoreDataType<int> Record::*M>
bool GetNumber(const Record& r, std::string& out) {
  if ((r.*M).IsUnset()) return false;
  out = std::to_string((r.*M).GetValue());
  return true;
}
template <class Record, CoreDataType<int> Record::*M>
void SetNumber(Record& r, const std::string& text) {
  // Starting from zero keeps the value defined should the conversion leave the variable alone.
  int32_t number = 0;
  StringToInt(text, number);
  r.*M = number;
  (r.*M).SetPresent(true);
}

using Server = DicomServerDataType;
using Repository = FileRepositoryDataType;

// Each macro expands to the getter and setter that fill the last two members of a FieldIo, so a
// table row names its member once and the two cannot drift apart.
#define ZD_WIDE(R, m) &GetWide<R, &R::m>, &SetWide<R, &R::m>
#define ZD_PLAIN(R, T, m) &GetPlain<R, T, &R::m>, &SetPlain<R, T, &R::m>
#define ZD_FLAG(R, m) &GetFlag<R, &R::m>, &SetFlag<R, &R::m>
#define ZD_NUMBER(R, m) &GetNumber<R, &R::m>, &SetNumber<R, &R::m>

// The order here is the order of the value elements in the file; reading goes by key and does not
// depend on it. The id decides the key, so changing one changes the file format. A called port of
// 104, for example, becomes a Number element whose key is the name of field 21 and whose value is
// "104".
const FieldIo<Server> kServerFields[] = {
    {14, XmlTag::String, ZD_PLAIN(Server, UIDDataType, identifier)},
    {15, XmlTag::String, ZD_WIDE(Server, name)},
    {16, XmlTag::String, ZD_WIDE(Server, description)},
    {17, XmlTag::Boolean, ZD_FLAG(Server, enabled)},
    {18, XmlTag::String, ZD_PLAIN(Server, StringDataType, callingAeTitle)},
    {19, XmlTag::String, ZD_PLAIN(Server, StringDataType, calledAeTitle)},
    {20, XmlTag::String, ZD_WIDE(Server, calledHostName)},
    {21, XmlTag::Number, ZD_NUMBER(Server, calledPortNumber)},
    {22, XmlTag::Boolean, ZD_FLAG(Server, verificationSupported)},
    {23, XmlTag::Boolean, ZD_FLAG(Server, verificationRequired)},
    {24, XmlTag::Boolean, ZD_FLAG(Server, modalityWorklistSupported)},
    {25, XmlTag::Boolean, ZD_FLAG(Server, queryRetrieveSupported)},
    {26, XmlTag::Boolean, ZD_FLAG(Server, storageSupported)},
    {27, XmlTag::Boolean, ZD_FLAG(Server, inDistributionList)},
    {28, XmlTag::Boolean, ZD_FLAG(Server, xRay3DSupported)},
    {29, XmlTag::Boolean, ZD_FLAG(Server, verboseTracing)},
    {30, XmlTag::Boolean, ZD_FLAG(Server, debugTracing)},
    {31, XmlTag::Number, ZD_NUMBER(Server, connectionTimeout)},
    {32, XmlTag::Number, ZD_NUMBER(Server, responseTimeout)},
};

// The ids go on from the server table, so a member both records have, such as the identifier, has
// two ids: 14 for a server and 33 for a repository.
const FieldIo<Repository> kRepositoryFields[] = {
    {33, XmlTag::String, ZD_PLAIN(Repository, UIDDataType, identifier)},
    {34, XmlTag::String, ZD_WIDE(Repository, name)},
    {35, XmlTag::String, ZD_WIDE(Repository, description)},
    {36, XmlTag::Boolean, ZD_FLAG(Repository, enabled)},
    {37, XmlTag::String, ZD_PLAIN(Repository, StringDataType, location)},
    {38, XmlTag::Boolean, ZD_FLAG(Repository, inDistributionList)},
    {39, XmlTag::Boolean, ZD_FLAG(Repository, xRay3DSupported)},
};

#undef ZD_WIDE
#undef ZD_PLAIN
#undef ZD_FLAG
#undef ZD_NUMBER

// This name and the next are built once and kept, since they are needed for each field of each
// row.
const std::string& KeyAttribute() {
  static const std::string name = XmlAttributeName(3);
  return name;
}
const std::string& ValueAttribute() {
  static const std::string name = XmlAttributeName(4);
  return name;
}

// The array size N is deduced from the table, so a new table row needs no change here. The row
// element is linked to the parent before its fields are written, so after false the parent may
// hold a partial row and its tree should not be saved.
template <class Record, std::size_t N>
bool WriteDestination(IXmlElement& parent, int32_t rowTag, const Record& record,
                      const FieldIo<Record> (&fields)[N]) {
  IXmlElement* element = parent.CreateElement(XmlTagName(rowTag));
  if (element == nullptr || !element->SetAttribute(XmlAttributeName(2), "1.0") ||
      !parent.LinkEndChild(element))
    return false;
  for (const FieldIo<Record>& field : fields) {
    std::string text;
    // An unset field leaves no element behind, and reading the row back leaves it reset, so unset
    // survives the round trip.
    if (!field.get(record, text)) continue;
    IXmlElement* value = element->CreateElement(XmlTagName(field.tag));
    if (value == nullptr || !value->SetAttribute(KeyAttribute(), XmlFieldName(field.field)) ||
        !value->SetAttribute(ValueAttribute(), text) || !element->LinkEndChild(value))
      return false;
  }
  return true;
}

// Resetting first means that a field missing from the element keeps nothing from the record's
// earlier content. When a key occurs twice, the later element wins.
template <class Record, std::size_t N>
void ReadDestination(IXmlElement& element, int32_t rowTag, Record& record,
                     const FieldIo<Record> (&fields)[N]) {
  record.Reset();
  for (IXmlElement* child = element.IterateChildren(nullptr); child != nullptr;
       child = element.IterateChildren(child)) {
    std::string key, value;
    // The results need no check: a missing attribute leaves the text empty. Comment and text nodes
    // come through this loop as well.
    child->GetAttribute(KeyAttribute(), key);
    child->GetAttribute(ValueAttribute(), value);
    // The lookup is told the row's tag as well as the key, because ids differ between the two
    // records. An id that is not in the table matches no field and is passed over.
    const int32_t id = XmlFieldFromName(rowTag, key);
    for (const FieldIo<Record>& field : fields)
      if (field.field == id) field.set(record, value);
  }
}

}  // namespace

int32_t GetXmlDocumentType(TiXmlDocument& document) {
  TiXmlElement* root = document.FirstChildElement();
  if (root == nullptr || root->ValueStr() != XmlTagName(XmlTag::Zedidu)) return 0;
  // The attribute holds the type as text, which is turned into the number that DestinationListKind
  // carries; TinyXML returns null when it is missing.
  const char* type = root->Attribute(XmlAttributeName(1).c_str());
  return type == nullptr ? 0 : GetConfigurationSourceType(type);
}

// The row's class alone picks the tag and the table. A null row fails both casts and gives false.
bool WriteDestinationXml(DataRow* row, IXmlElement* parent) {
  if (parent == nullptr) return false;
  if (auto* server = dynamic_cast<DicomServerDataRow*>(row))
    return WriteDestination(*parent, XmlTag::DicomServer, server->GetServer(), kServerFields);
  if (auto* repository = dynamic_cast<FileRepositoryDataRow*>(row))
    return WriteDestination(*parent, XmlTag::FileRepository, repository->GetRepository(),
                            kRepositoryFields);
  return false;
}

// A null element or null row also gives false, before any record is reset.
bool ReadDestinationXml(IXmlElement* element, DataRow* row) {
  if (element == nullptr) return false;
  if (auto* server = dynamic_cast<DicomServerDataRow*>(row)) {
    ReadDestination(*element, XmlTag::DicomServer, server->GetServer(), kServerFields);
    return true;
  }
  if (auto* repository = dynamic_cast<FileRepositoryDataRow*>(row)) {
    ReadDestination(*element, XmlTag::FileRepository, repository->GetRepository(),
                    kRepositoryFields);
    return true;
  }
  return false;
}

// Only checks the path and keeps nothing open; the file is read or written later, by path. Any
// mode other than Read is treated as writing.
bool DestinationListXmlDataConnection::Load(const int32_t& mode) {
  if (!IsValid()) {
    m_error.Set(m_list.codeInvalid, 0, DataAdapterErrorText(m_list.codeInvalid));
    return false;
  }
  if (mode == DataConnectionMode::Read) {
    if (!FileExists(m_path)) {
      m_error.Set(m_list.codeNoFile, 0, DataAdapterErrorText(m_list.codeNoFile));
      return false;
    }
    return true;
  }
  // Either kind of slash ends the folder part: "/data/lists/servers.xml" gives "/data/lists",
  // while "/servers.xml" has its slash at 0 and gives "/" instead of an empty name.
  const std::size_t slash = m_path.find_last_of("/\\");
  // A bare file name has no folder part: it is refused, never written into the working folder.
  const std::string folder = slash == std::string::npos ? std::string()
                             : slash == 0               ? std::string("/")
                                                        : m_path.substr(0, slash);
  if (!DirectoryExists(folder)) {
    m_error.Set(m_list.codeNoDirectory, 0, DataAdapterErrorText(m_list.codeNoDirectory));
    return false;
  }
  // The folder is tested and not the file, which need not exist before the first save.
  if (!IsWritable(folder)) {
    m_error.Set(m_list.codeNotWritable, 0, DataAdapterErrorText(m_list.codeNotWritable));
    return false;
  }
  return true;
}

// Guards against filling a data set of the other list, and against having none bound.
bool DestinationListXmlSelectDataCommand::IsValid() {
  return GetBoundDataSet() != nullptr && GetBoundDataSet()->GetKind() == m_list.dataSetKind;
}

// Fills the bound data set from the connection's path. Both lists use the same connection class,
// so the kinds are compared too: a command of kind 10 refuses a connection of kind 11.
bool DestinationListXmlSelectDataCommand::ExecuteSelect(DataConnection* connection) {
  auto* list = dynamic_cast<DestinationListXmlDataConnection*>(connection);
  if (!IsValid() || list == nullptr || connection->GetKind() != GetKind()) return false;
  DataSet& dataSet = *GetBoundDataSet();
  // The old rows go before the file is looked at, so a select that fails from here on leaves the
  // data set empty or partly filled, never with its former content.
  dataSet.DeleteRows();
  // The list is read only as a whole; a command with parameters is refused, not run unfiltered.
  if (!m_parameters.empty()) return false;
  // A file that does not read leaves why in the error, as a refused source: false alone told a
  // file too large to read from a damaged one or one that is not there.
  std::string refusal;
  ZediduTiXmlDocument document(list->GetPath(), &refusal);
  if (document.Error()) {
    m_error.Set(DataAdapterErrorCode::FillRefused, 0, refusal);
    return false;
  }
  // Keeps a repository document (type 5) from being read as a list of servers (type 4), and the
  // other way round.
  if (GetXmlDocumentType(document) != m_list.documentType) return false;
  ZediduTiXmlElement root(document.FirstChildElement());
  IXmlElement* rows = root.FirstChild(XmlTagName(m_list.listTag));
  // A missing list element is a failure, but one without rows is a valid empty list and gives
  // true.
  if (rows == nullptr) return false;
  const std::string rowName = XmlTagName(m_list.rowTag);
  for (IXmlElement* child = rows->IterateChildren(nullptr); child != nullptr;
       child = rows->IterateChildren(child)) {
    // Only destination elements are destinations: comments and text are no blank rows.
    if (child->GetName() != rowName) continue;
    if (auto* servers = dynamic_cast<DicomServerDataSet*>(&dataSet)) {
      // The row is filled before it is added, so the data set sees its fields when it decides
      // whether to take it.
      DicomServerDataRow* row = servers->NewDicomServerRow();
      if (row == nullptr) return false;
      ReadDestination(*child, m_list.rowTag, row->GetServer(), kServerFields);
      // One refused row ends the select; the rows added before it stay in the data set.
      if (!servers->AddDicomServer(row)) return false;
    } else if (auto* repositories = dynamic_cast<FileRepositoryDataSet*>(&dataSet)) {
      FileRepositoryDataRow* row = repositories->NewFileRepositoryRow();
      if (row == nullptr) return false;
      ReadDestination(*child, m_list.rowTag, row->GetRepository(), kRepositoryFields);
      if (!repositories->AddFileRepository(row)) return false;
    } else {
      // Reached when the data set reports the right kind but is of neither list class.
      return false;
    }
  }
  return true;
}

DestinationListXmlDataAdapter::DestinationListXmlDataAdapter(const DestinationListKind& list,
                                                             const std::string& path)
    : m_list(list) {
  // Both are made from the same list, which gives them the equal kinds that ExecuteSelect asks
  // for.
  m_connection = new DestinationListXmlDataConnection(list, path);
  m_selectCommand = new DestinationListXmlSelectDataCommand(list);
}

DestinationListXmlDataAdapter::~DestinationListXmlDataAdapter() = default;

bool DestinationListXmlDataAdapter::Initialize() {
  return m_connection != nullptr && m_selectCommand != nullptr;
}

// Only Select is answered here, other types go to the base class; saving has no command of its own
// and goes through Update.
DataCommand* DestinationListXmlDataAdapter::GetCommand(const int32_t& type) {
  return type == DataCommandType::Select && m_selectCommand != nullptr
             ? m_selectCommand
             : DataAdapter::GetCommand(type);
}

const DataCommand* DestinationListXmlDataAdapter::GetCommand(const int32_t& type) const {
  return type == DataCommandType::Select && m_selectCommand != nullptr
             ? m_selectCommand
             : DataAdapter::GetCommand(type);
}

DataConnection* DestinationListXmlDataAdapter::GetConnection() {
  return m_connection != nullptr ? m_connection : DataAdapter::GetConnection();
}

const DataConnection* DestinationListXmlDataAdapter::GetConnection() const {
  return m_connection != nullptr ? m_connection : DataAdapter::GetConnection();
}

// Builds the complete document before touching the file, so a failure on the way leaves the file
// at the path as it was. An empty data set still writes its list element, which a later select
// reads as an empty list.
bool DestinationListXmlDataAdapter::Update(DataSet& dataSet) {
  ZediduTiXmlDocument document(m_list.documentType);
  m_error.Reset();
  auto* connection = dynamic_cast<DestinationListXmlDataConnection*>(m_connection);
  if (dataSet.GetKind() != m_list.dataSetKind || connection == nullptr ||
      m_selectCommand == nullptr)
    return false;
  // Tested ahead of Open, so an empty path gives error 3 here and not the connection's own
  // invalid-path code.
  if (!connection->IsValid()) {
    m_error.Set(3, 0, std::string());
    return false;
  }
  // Checks the folder before any XML is built; the connection's error is copied so that the caller
  // finds it on the adapter.
  if (!connection->Open(DataConnectionMode::Write)) {
    m_error = connection->GetError();
    return false;
  }
  TiXmlElement* rootNode = document.FirstChildElement();
  if (rootNode == nullptr) return false;
  ZediduTiXmlElement root(rootNode);
  // Stays outside the document until each row has been written into it.
  ZediduTiXmlElement rows(XmlTagName(m_list.listTag));
  bool ok = true;
  if (auto* servers = dynamic_cast<DicomServerDataSet*>(&dataSet)) {
    DataCollection<DicomServerDataRow*> collection;
    // Once this or a row fails, ok stays false and the remaining rows are skipped.
    ok = servers->GetDicomServers(collection);
    for (DicomServerDataRow* row : collection)
      ok = ok && WriteDestination(rows, m_list.rowTag, row->GetServer(), kServerFields);
  } else if (auto* repositories = dynamic_cast<FileRepositoryDataSet*>(&dataSet)) {
    DataCollection<FileRepositoryDataRow*> collection;
    ok = repositories->GetFileRepositories(collection);
    for (FileRepositoryDataRow* row : collection)
      ok = ok && WriteDestination(rows, m_list.rowTag, row->GetRepository(), kRepositoryFields);
  } else {
    ok = false;
  }
  // From a successful link on, the tree owns the list element; the local wrapper only refers to
  // it.
  if (!ok || !root.LinkEndChild(&rows)) return false;
  std::string text;
  document.ToString(text);
  // The first step that changes anything on disk, and its result is the result of the update.
  return WriteFileReplacing(connection->GetPath(), text);
}

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
