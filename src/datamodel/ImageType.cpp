#include "datamodel/ImageType.h"

#include <iterator>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace ImageType {

namespace {

struct ImageTypeRow {
  int32_t value;
  const char* code;
  const char* description;  // null: made from the code
};

// Underscores read as blanks; every word with its first letter in upper case and the rest in
// lower case.
std::string DescriptionFromCode(const std::string& code) {
  std::string description = ReplaceChar(code, '_', ' ');
  bool wordStart = true;
  for (char& c : description) {
    if (c == ' ') {
      wordStart = true;
      continue;
    }
    const std::string letter(1, c);
    c = (wordStart ? ToUpper(letter) : ToLower(letter))[0];
    wordStart = false;
  }
  return description;
}

}  // namespace

const EnumTable& Table() {
  static const EnumTable table = [] {
    static const ImageTypeRow kRows[] = {
#define ZD_IMAGE_TYPE(value, code, description) {value, code, description},
#include "datamodel/ImageTypeTable.inc"
#undef ZD_IMAGE_TYPE
    };
    std::vector<std::string> descriptions;
    descriptions.reserve(std::size(kRows));
    for (const ImageTypeRow& row : kRows)
      descriptions.push_back(row.description ? row.description : DescriptionFromCode(row.code));
    std::vector<EnumRow> rows{{0, nullptr, nullptr, "Unknown ImageType", 0}};
    for (std::size_t i = 0; i < std::size(kRows); ++i)
      rows.push_back({kRows[i].value, nullptr, kRows[i].code, descriptions[i].c_str(), 0});
    // The empty text is compared with value 0 first, so it never reads as Empty.
    static const EnumCode kEmptyIsUnknown[] = {{"", 0}};
    return EnumTable(
        rows.data(), rows.size(),
        EnumTable::Options().PriorityCodes(kEmptyIsUnknown, 1).OutsideDescription("Unknown"));
  }();
  return table;
}

}  // namespace ImageType
}  // namespace DataModule
}  // namespace ZenaraDental
