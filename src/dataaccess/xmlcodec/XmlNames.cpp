/*
 * Translates between numeric ids and the small-letter names used in XML documents, for attributes,
 * tags and row fields. An entry's position in its constant table is its id, and entry 0 stands for
 * the unknown. Lowered copies of the tables are built on first use and kept in function statics,
 * so later calls just index or search them. Going from a name back to an id works for tags through
 * a map, and for fields through a scan that also needs the kind of the row element.
 */
#include "dataaccess/xmlcodec/XmlNames.h"

#include <iterator>
#include <map>
#include <vector>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlCodecModule {

namespace {

// clang-format off
const char* const kAttributes[] = {
  "Unknown", "Type", "Version", "Key", "Value", "Meaning", "Status", "Day", "Month", "Year",
  "Hour", "Minute", "Second", "Family", "Given", "Middle", "Suffix", "Prefix", "ISO", "US",
};

// Positions must match the XmlTag numbers in the header: "Transfer" stands at 23, as
// XmlTag::Transfer does. An entry inserted in the middle would shift the kinds after it, and with
// them the meaning of the contexts in kFields.
const char* const kTags[] = {
  "Unknown", "Zedidu", "String", "Number", "Boolean", "Date", "Time", "DateTime", "Name",
  "PhoneticName", "IdeographicName", "Teeth", "Tooth", "Information", "Data", "General",
  "Patient", "Study", "Series", "Equipment", "Instance", "Instances", "Image", "Transfer",
  "DicomServer", "DicomServers", "FileRepository", "FileRepositories", "ImplantLibrary",
  "AcquisitionPano", "AcquisitionCeph", "AcquisitionVolume", "AcquisitionCR",
  "AcquisitionIntraOral", "AcquisitionScanned", "ProcedureDescription", "ProcedureCode",
  "ProtocolCode",
};

// Field id (the position), the element kind of its row and its name.
struct Field {
  int32_t context;
  const char* name;
};
// A name may occur under several kinds, so a name alone does not identify a field: "Description"
// is id 9 under kind 23, 16 under kind 24 and 35 under kind 26. Keep the order, since moving a row
// changes the ids behind it.
const Field kFields[] = {
  {0, "Unknown"},
  {23, "Guid"}, {23, "Status"}, {23, "Code"}, {23, "Message"}, {23, "SubmissionDate"},
  {23, "LastAttemptDate"}, {23, "UserID"}, {23, "HostName"}, {23, "Description"}, {23, "Count"},
  {23, "Success"}, {23, "Warning"}, {23, "Error"},
  {24, "Guid"}, {24, "UserName"}, {24, "Description"}, {24, "Enabled"}, {24, "CallingAeTitle"},
  {24, "CalledAeTitle"}, {24, "CalledHostName"}, {24, "CalledPortNumber"},
  {24, "VerificationSupported"}, {24, "VerificationRequired"}, {24, "ModalityWorklistSupported"},
  {24, "QueryRetrieveSupported"}, {24, "StorageSupported"}, {24, "InDistributionList"},
  {24, "XRay3DSupported"}, {24, "VerboseTracing"}, {24, "DebugTracing"},
  {24, "ConnectionTimeout"}, {24, "ResponseTimeout"},
  {26, "Guid"}, {26, "UserName"}, {26, "Description"}, {26, "Enabled"}, {26, "Location"},
  {26, "InDistributionList"}, {26, "XRay3DSupported"},
  {16, "Name"}, {16, "ID"}, {16, "BirthDate"}, {16, "Sex"}, {16, "OtherID"},
  {17, "UID"}, {17, "Date"}, {17, "ID"}, {17, "AccessionNumber"}, {17, "Description"},
  {17, "Physician"},
  {18, "Modality"}, {18, "UID"}, {18, "Number"}, {18, "Date"}, {18, "Description"},
  {19, "Manufacturer"}, {19, "InstitutionName"}, {19, "InstitutionAddress"}, {19, "StationName"},
  {19, "DepartmentName"}, {19, "ModelName"}, {19, "DeviceSerialNumber"},
  {20, "Class"}, {20, "UID"}, {20, "Date"}, {20, "Number"}, {20, "TransferSyntax"},
  {20, "Syntax"}, {20, "Status"}, {20, "File"},
  {22, "Comments"}, {22, "NumberOfFrames"}, {22, "SamplesPerPixel"},
  {22, "PhotometricInterpretation"}, {22, "Rows"}, {22, "Columns"}, {22, "BitsStored"},
  {22, "BitsAllocated"}, {22, "PatientOrientation"}, {22, "KVP"}, {22, "XRayTubeCurrent"},
  {22, "ExposureTime"}, {22, "RelativeXRayExposure"}, {22, "AreaDoseProduct"}, {22, "Date"},
  {22, "Type"}, {22, "Family"}, {22, "SubFamily"},
  {35, "ProcedureId"}, {35, "StepId"},
  {36, "CodeValue"}, {36, "CodingSchemeDesignator"}, {36, "CodingSchemeVersion"},
  {36, "CodeMeaning"},
  {37, "CodeValue"}, {37, "CodingSchemeDesignator"}, {37, "CodingSchemeVersion"},
  {37, "CodeMeaning"},
};
// clang-format on
static_assert(std::size(kAttributes) == 20, "20 attribute names");
// The size checks catch an entry dropped or added, but not two entries swapped.
static_assert(std::size(kTags) == 38, "38 tags");
static_assert(std::size(kFields) == 99, "99 field keys");

// A table of names lowered once, on first use (thread-safe static initialisation).
template <std::size_t N>
std::vector<std::string> Lowered(const char* const (&names)[N]) {
  std::vector<std::string> lowered;
  lowered.reserve(N);
  for (const char* name : names) lowered.push_back(ToLower(name));
  return lowered;
}

// Needs a table with at least one entry. Both bounds are tested before indexing, so -1 and
// table.size() give entry 0, "unknown" in lowered form.
const std::string& Entry(const std::vector<std::string>& table, int32_t id) {
  return id >= 0 && id < static_cast<int32_t>(table.size()) ? table[id] : table[0];
}

// Shared by both field lookups. Index i here is the same field as kFields[i], which
// XmlFieldFromName relies on when it tests the two side by side.
const std::vector<std::string>& FieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> lowered;
    for (const Field& field : kFields) lowered.push_back(ToLower(field.name));
    return lowered;
  }();
  return names;
}

}  // namespace

std::string XmlAttributeName(const int32_t& id) {
  static const std::vector<std::string> names = Lowered(kAttributes);
  return Entry(names, id);
}

std::string XmlTagName(const int32_t& kind) {
  static const std::vector<std::string> names = Lowered(kTags);
  return Entry(names, kind);
}

// The result 0 has two sources: a name missing from the map, and the name "unknown" itself, which
// is stored with id 0.
int32_t XmlTagFromName(const std::string& name) {
  static const std::map<std::string, int32_t> kinds = [] {
    std::map<std::string, int32_t> map;
    for (std::size_t i = 0; i < std::size(kTags); ++i)
      map.emplace(ToLower(kTags[i]), static_cast<int32_t>(i));
    return map;
  }();
  const auto found = kinds.find(ToLower(name));
  return found == kinds.end() ? 0 : found->second;
}

std::string XmlFieldName(const int32_t& id) {
  return Entry(FieldNames(), id);
}

// Both context and name must match, and the first match wins. For context 24 and "DESCRIPTION" the
// scan passes id 9, whose context is 23, and returns 16. It starts at 1 because 0 is the answer
// for no match.
int32_t XmlFieldFromName(const int32_t& context, const std::string& name) {
  if (context == 0) return 0;
  const std::string lowered = ToLower(name);
  const std::vector<std::string>& names = FieldNames();
  for (std::size_t id = 1; id < names.size(); ++id)
    if (kFields[id].context == context && names[id] == lowered) return static_cast<int32_t>(id);
  return 0;
}

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
