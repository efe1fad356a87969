// Adapter kind numbers, and the detection of a file's kind from its first 256 bytes (DICOM
// files and DICOMDIRs, JPEG, TIFF, the program's own XML documents).
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

// The kinds that DataAdapter::Create accepts; stored, so the numbers are fixed.
namespace DataAdapterKind {
enum Enum : int32_t {
  None = -1,
  EtiamFile = 0,           // DICOM file through the vendor DICOM library
  ZediduFile = 2,          // DICOM file through the program's own reader (read only)
  EtiamDir = 3,            // DICOMDIR through the vendor library
  ImplantXml = 8,          // implant catalogue XML
  TransferSimpleXml = 9,   // transfer requests ("DicomStore", "FileCopy" documents)
  DicomServerXml = 10,     // DICOM server list ("DicomServers" document)
  FileRepositoryXml = 11,  // file repository list ("FileRepositories" document)
  ZediduCodebase = 12,     // legacy dBase patient cards
  Jpeg = 13,
  Tiff = 14,
  ProgramXml = 15,  // detected only: a document of the program of no adapter's type
  Zip = 16,         // patient zip package
  SQLite = 17,      // patient database
};
}  // namespace DataAdapterKind

// The root type names of the program's configuration documents.
namespace ConfigurationSourceType {
enum Enum : int32_t {
  Unknown = 0,
  Acquisition = 1,
  DicomStore = 2,
  FileCopy = 3,
  DicomServers = 4,
  FileRepositories = 5,
  ProcedureAcquisitionMapping = 6,
  StandardAnnotations = 7,
  Processings2D = 8,
  ImageQualityControl = 9,
};
}  // namespace ConfigurationSourceType

// The number of leading bytes that detection looks at.
constexpr int32_t kDetectionBufferSize = 256;

// The kind of the file at the UTF-8 path; -1 when it cannot be opened, is shorter than 256
// bytes or matches no signature.
int32_t DetectFileAdapterKind(const std::string& path);
// The kind of content whose first 256 bytes are in `buffer`, which must hold at least 257 bytes,
// the last one zero; -1 when no signature matches.
int32_t DetectAdapterKind(const unsigned char* buffer);
// For a text holding `marker` followed by a type name and a double quote: 9, 10 or 11 for the
// types that have an adapter, 15 for any other name (or no closing quote); -1 without marker.
int32_t GetXmlAdapterKind(const std::string& marker, const char* text);
// The number of a root type name, compared without regard to letter case; 0 when unknown.
int32_t GetConfigurationSourceType(const std::string& typeName);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
