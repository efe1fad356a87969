/*
 * Builds the modality table on first use from the same list that generates the enumeration, which
 * keeps values and rows in step.
 */
#include "datamodel/Modality.h"

namespace ZenaraDental {
namespace DataModule {
namespace Modality {

const EnumTable& Table() {
  static const EnumRow kRows[] = {
#define ZD_MODALITY(value, identifier, code, description) \
  {value, #identifier, code, description, 0},
#include "datamodel/ModalityTable.inc"
#undef ZD_MODALITY
  };
  static const EnumTable table(kRows);
  return table;
}

}  // namespace Modality
}  // namespace DataModule
}  // namespace ZenaraDental
