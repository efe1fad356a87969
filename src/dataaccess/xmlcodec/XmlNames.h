// The vocabulary of the program's XML documents: attribute names, element names (tags) and the
// field keys of each row element, numbered, written in small letters and looked up without
// regard to letter case.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlCodecModule {

// Element kinds used by the code (the table holds 38).
namespace XmlTag {
enum Enum : int32_t {
  Unknown = 0,
  Zedidu = 1,
  String = 2,
  Number = 3,
  Boolean = 4,
  Date = 5,
  Time = 6,
  DateTime = 7,
  Name = 8,
  PhoneticName = 9,
  IdeographicName = 10,
  Teeth = 11,
  Tooth = 12,
  Information = 13,
  Data = 14,
  General = 15,
  Patient = 16,
  Study = 17,
  Series = 18,
  Equipment = 19,
  Instance = 20,
  Instances = 21,
  Image = 22,
  Transfer = 23,
  DicomServer = 24,
  DicomServers = 25,
  FileRepository = 26,
  FileRepositories = 27,
};
}  // namespace XmlTag

// "unknown" for an id outside 0..19.
std::string XmlAttributeName(const int32_t& id);
// "unknown" for a kind outside 0..37.
std::string XmlTagName(const int32_t& kind);
// 0 for a name that is no tag.
int32_t XmlTagFromName(const std::string& name);
// "unknown" for an id outside 0..98.
std::string XmlFieldName(const int32_t& id);
// The field of that name among the fields of the row element kind; 0 for any other pair.
int32_t XmlFieldFromName(const int32_t& context, const std::string& name);

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
