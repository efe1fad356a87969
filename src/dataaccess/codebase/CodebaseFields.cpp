/*
 * Maps the field ids 0 to 14 of the patient-card table to name, type and width through one
 * constant array, and a name back to its id. The id is the array index, so the order of the rows
 * is part of the contract.
 */
#include "dataaccess/codebase/CodebaseFields.h"

#include <iterator>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

const char* const kPatientsTable = "PATIENTS";

namespace {

struct FieldRow {
  const char* name;
  char type;
  int32_t width;
};

// In the order of the field ids.
const FieldRow kFields[kCodebaseFieldCount] = {
    {"NUMERO", 'C', 8},    {"NOM", 'C', 40},   {"PRENOM", 'C', 30}, {"NOMKJ", 'C', 16},
    {"PRENOMKJ", 'C', 16}, {"DATE", 'D', 8},   {"SECU", 'C', 31},   {"RUE", 'C', 32},
    {"CODE", 'C', 10},     {"VILLE", 'C', 25}, {"TEL1", 'C', 20},   {"TEL2", 'C', 20},
    {"INFO", 'M', 10},     {"PHOTO", 'C', 1},  {"EXTNUM", 'C', 16},
};

// Guards each lookup by id: -1, which CodebaseFieldId gives for an unknown name, falls through to
// the empty answers instead of indexing the array.
bool Known(int32_t id) {
  return id >= 0 && id < kCodebaseFieldCount;
}

}  // namespace

std::string CodebaseFieldName(int32_t id) {
  return Known(id) ? kFields[id].name : "";
}
int32_t CodebaseFieldWidth(int32_t id) {
  return Known(id) ? kFields[id].width : 0;
}
char CodebaseFieldType(int32_t id) {
  return Known(id) ? kFields[id].type : ' ';
}

// Linear search; the first matching row wins.
int32_t CodebaseFieldId(const std::string& name) {
  for (int32_t id = 0; id < kCodebaseFieldCount; ++id)
    if (StringEquals(name, kFields[id].name)) return id;
  return -1;
}

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
