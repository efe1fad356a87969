/*
 * Finds out from a file's first bytes which kind of data it holds and makes the adapter that reads
 * it. CreateForFile reads a fixed-size head of the file, compares it with a table of signatures
 * and passes the kind found to Create, which looks up the maker in a second table. XML of the
 * program's own is told apart further by the type name in its root element. The order of the
 * signature rows and of the type names carries meaning, so neither can be rearranged freely.
 */
#include "dataaccess/adapters/AdapterFactory.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "common/RegularFile.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/codebase/ZediduCodebaseDataAdapter.h"
#include "dataaccess/fileadapter/EtiamDirDataAdapter.h"
#include "dataaccess/fileadapter/EtiamFileDataAdapter.h"
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"
#include "dataaccess/imagefiles/JpegDataAdapter.h"
#include "dataaccess/imagefiles/TiffDataAdapter.h"
#include "dataaccess/sqlite/SQLiteDataAdapter.h"
#include "dataaccess/xmlcodec/DestinationListXml.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "dataaccess/xmlcodec/TransferSimpleXmlDataAdapter.h"
#include "dataaccess/zip/ZipDataAdapter.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// How a signature's pattern is compared with the bytes at its offset.
enum class MatchMode { Exact, NonZeroBytes, XmlRoot };

// The pattern is raw bytes with a length, since several hold zeros. Offset plus length must stay
// within the detection buffer, which the DICOMDIR row needs to be at least 128 + 58 = 186 bytes.
// An XmlRoot row has its pattern searched for as a string, and its length is not used.
struct Signature {
  int32_t offset;
  int32_t length;
  const char* pattern;
  int32_t kind;
  MatchMode mode;
};

// "DICM", then (0002,0000) UL 4, (0002,0001) OB with its reserved bytes and length 2, and
// (0002,0002) UI of 20 bytes holding the Media Storage Directory Storage UID, little endian.
// Its zero bytes match anything: the group length, the reserved bytes and the version vary.
// clang-format off
const char kDicomDirPattern[] =
    "DICM"
    "\x02\x00\x00\x00" "UL" "\x04\x00" "\x00\x00\x00\x00"
    "\x02\x00\x01\x00" "OB" "\x00\x00" "\x02\x00\x00\x00" "\x00\x00"
    "\x02\x00\x02\x00" "UI" "\x14\x00" "1.2.840.10008.1.3.10";
// clang-format on
static_assert(sizeof(kDicomDirPattern) - 1 == 58, "the DICOMDIR signature has 58 bytes");

// Ends with the opening quote, so the type name starts right after the marker.
const char kXmlMarker[] = "<zedidu type=\"";

// Tried in this order: the DICOMDIR signature must come before the part-10 one.
const Signature kSignatures[] = {
    {128, 58, kDicomDirPattern, DataAdapterKind::EtiamDir, MatchMode::NonZeroBytes},
    {128, 4, "DICM", DataAdapterKind::EtiamFile, MatchMode::Exact},
    {0, 2, "\xFF\xD8", DataAdapterKind::Jpeg, MatchMode::Exact},
    {0, 4, "II*\x00", DataAdapterKind::Tiff, MatchMode::Exact},
    {0, 4, "MM\x00*", DataAdapterKind::Tiff, MatchMode::Exact},
    // Data sets without preamble that start with the group length of group 0008 or 0002.
    {0, 4, "\x00\x08\x00\x00", DataAdapterKind::EtiamFile, MatchMode::Exact},
    {0, 4, "\x08\x00\x00\x00", DataAdapterKind::EtiamFile, MatchMode::Exact},
    {0, 4, "\x00\x02\x00\x00", DataAdapterKind::EtiamFile, MatchMode::Exact},
    {0, 4, "\x02\x00\x00\x00", DataAdapterKind::EtiamFile, MatchMode::Exact},
    {0, kDetectionBufferSize, kXmlMarker, DataAdapterKind::ProgramXml, MatchMode::XmlRoot},
};

bool Matches(const Signature& signature, const unsigned char* buffer) {
  const auto* pattern = reinterpret_cast<const unsigned char*>(signature.pattern);
  const unsigned char* bytes = buffer + signature.offset;
  // Here zeros count like other bytes, and memcmp does not stop at them, so "MM", 0, "*" is
  // compared in full.
  if (signature.mode == MatchMode::Exact)
    return std::memcmp(bytes, pattern, static_cast<std::size_t>(signature.length)) == 0;
  for (int32_t i = 0; i < signature.length; ++i)
    if (pattern[i] != 0 && pattern[i] != bytes[i]) return false;
  return true;
}

// In the order of ConfigurationSourceType.
const char* const kConfigurationSourceTypes[] = {
    "Unknown",
    "Acquisition",
    "DicomStore",
    "FileCopy",
    "DicomServers",
    "FileRepositories",
    "ProcedureAcquisitionMapping",
    "StandardAnnotations",
    "Processings2D",
    "ImageQualityControl",
};

// One row per kind that Create knows; a kind whose adapter this build lacks has no maker and
// is answered like a kind that cannot be made.
struct AdapterMaker {
  // A null `make` is allowed and handled in Create. The object a maker returns is owned by Create
  // until it is handed to the caller.
  int32_t kind;
  DataAdapter* (*make)(const std::string& source);
};

// ProgramXml has no row, so a document recognised as the program's XML but of no more specific
// kind yields no adapter. ZediduFile, ImplantXml, ZediduCodebase, Zip and SQLite are not answers
// of the detection above and have to be asked for by kind.
const AdapterMaker kAdapterMakers[] = {
    {DataAdapterKind::EtiamFile, DicomCodecModule::EtiamFileDataAdapter::Make},
    {DataAdapterKind::ZediduFile, DicomCodecModule::ZediduFileDataAdapter::Make},
    {DataAdapterKind::EtiamDir, DicomCodecModule::EtiamDirDataAdapter::Make},
    {DataAdapterKind::ImplantXml, XmlCodecModule::ImplantXmlDataAdapter::Make},
    {DataAdapterKind::TransferSimpleXml, XmlServicesModule::TransferSimpleXmlDataAdapter::Make},
    {DataAdapterKind::DicomServerXml, XmlCodecModule::DicomServerXmlDataAdapter::Make},
    {DataAdapterKind::FileRepositoryXml, XmlCodecModule::FileRepositoryXmlDataAdapter::Make},
    {DataAdapterKind::ZediduCodebase, CodebaseCodecModule::ZediduCodebaseDataAdapter::Make},
    {DataAdapterKind::Jpeg, JpegCodecModule::JpegDataAdapter::Make},
    {DataAdapterKind::Tiff, TiffCodecModule::TiffDataAdapter::Make},
    {DataAdapterKind::Zip, ZipModule::ZipDataAdapter::Make},
    {DataAdapterKind::SQLite, SQLiteModule::SQLiteDataAdapter::Make},
};

}  // namespace

// The index in the name table is the value returned, so a name added in the middle would shift
// those after it. "filecopy" matches at index 3; a name not in the table gives Unknown.
int32_t GetConfigurationSourceType(const std::string& typeName) {
  const std::string name = ToLower(typeName);
  for (std::size_t i = 0; i < std::size(kConfigurationSourceTypes); ++i)
    if (name == ToLower(kConfigurationSourceTypes[i])) return static_cast<int32_t>(i);
  return ConfigurationSourceType::Unknown;
}

// The text must end in a NUL, and the search ends at the first one. The marker may stand after a
// declaration or comment, but its one blank and double quote must match exactly. A root of <zedidu
// type="DicomServers"> gives DicomServerXml.
int32_t GetXmlAdapterKind(const std::string& marker, const char* text) {
  if (text == nullptr) return DataAdapterKind::None;
  const char* found = std::strstr(text, marker.c_str());
  if (found == nullptr) return DataAdapterKind::None;
  const char* name = found + marker.size();
  const char* quote = std::strchr(name, '"');
  // The root was recognised but its type name is cut off by the end of the text, so the general
  // kind is the answer.
  if (quote == nullptr) return DataAdapterKind::ProgramXml;
  switch (GetConfigurationSourceType(std::string(name, quote))) {
    case ConfigurationSourceType::DicomStore:
    case ConfigurationSourceType::FileCopy:
      return DataAdapterKind::TransferSimpleXml;
    case ConfigurationSourceType::DicomServers:
      return DataAdapterKind::DicomServerXml;
    case ConfigurationSourceType::FileRepositories:
      return DataAdapterKind::FileRepositoryXml;
    default:
      return DataAdapterKind::ProgramXml;
  }
}

// The buffer must hold kDetectionBufferSize bytes and a NUL after them, as the XML search reads it
// as a string. The first matching row decides.
int32_t DetectAdapterKind(const unsigned char* buffer) {
  if (buffer == nullptr) return DataAdapterKind::None;
  for (const Signature& signature : kSignatures) {
    if (signature.mode == MatchMode::XmlRoot) {
      const int32_t kind = GetXmlAdapterKind(
          signature.pattern, reinterpret_cast<const char*>(buffer + signature.offset));
      if (kind != DataAdapterKind::None) return kind;
    } else if (Matches(signature, buffer)) {
      return signature.kind;
    }
  }
  return DataAdapterKind::None;
}

int32_t DetectFileAdapterKind(const std::string& path) {
  RegularFile file(path);
  // One byte more than is read, and zeroed, so that the terminating NUL is there even when the
  // file fills the buffer.
  unsigned char buffer[kDetectionBufferSize + 1] = {};
  // A file shorter than the buffer is not recognised, whatever it starts with, so the fixed
  // offsets are never compared with bytes that were not read.
  if (file.Read(buffer, kDetectionBufferSize) != kDetectionBufferSize)
    return DataAdapterKind::None;
  return DetectAdapterKind(buffer);
}

// The caller owns the adapter returned and must delete it. Null is the one answer for an unknown
// kind, a kind without a maker, a maker that gives nothing and a failed Initialize.
DataAdapter* DataAdapter::Create(const int32_t& kind, const std::string& source) {
  for (const AdapterMaker& maker : kAdapterMakers) {
    if (maker.kind != kind) continue;
    if (maker.make == nullptr) return nullptr;
    DataAdapter* adapter = maker.make(source);
    if (adapter == nullptr) return nullptr;
    if (!adapter->Initialize()) {
      delete adapter;
      return nullptr;
    }
    // Set after Initialize has succeeded, so Initialize cannot count on finding the kind here.
    adapter->m_kind = kind;
    return adapter;
  }
  return nullptr;
}

// The file opened for detection is a local of DetectFileAdapterKind and gone by the time the maker
// receives the path as its source.
DataAdapter* DataAdapter::CreateForFile(const std::string& path) {
  const int32_t kind = DetectFileAdapterKind(path);
  if (kind == DataAdapterKind::None) return nullptr;
  return Create(kind, path);
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
