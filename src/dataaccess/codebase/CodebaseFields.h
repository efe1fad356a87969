// The legacy patient-card table PATIENTS: its fields (the program's numbering, names, widths,
// types) and the command parameter that carries one field's text.
#pragma once

#include <cstdint>
#include <string>

#include "dataaccess/adapters/DataCommand.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

constexpr int32_t kCodebaseKind = 12;
extern const char* const kPatientsTable;  // "PATIENTS"
constexpr int32_t kCodebaseFieldCount = 15;

// Name, width and type of a field id (0 to 14); "", 0 and ' ' for any other id.
std::string CodebaseFieldName(int32_t id);
int32_t CodebaseFieldWidth(int32_t id);
char CodebaseFieldType(int32_t id);
// The id of a field name, -1 when none.
int32_t CodebaseFieldId(const std::string& name);

class CodebaseDataCommandParameter : public DataCommandParameter {
 public:
  CodebaseDataCommandParameter(const std::string& source, const std::string& field, int32_t memo)
      : DataCommandParameter(kCodebaseKind, source, field), m_memo(memo) {}
  CodebaseDataCommandParameter(const std::string& source, const std::string& field,
                               const std::string& value, int32_t memo)
      : DataCommandParameter(kCodebaseKind, source, field), m_memo(memo) {
    SetValue(value);
  }
  int32_t IsMemo() const { return m_memo; }

 private:
  int32_t m_memo;
};

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
