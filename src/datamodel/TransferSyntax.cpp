/*
 * Builds the transfer syntax table from the same include list that makes the enum in the header,
 * so a syntax added to that list gains its value and row together.
 */
#include "datamodel/TransferSyntax.h"

#include "datamodel/OrganisationUID.h"

namespace ZenaraDental {
namespace DataModule {
namespace TransferSyntax {

const EnumTable& Table() {
  static const EnumRow kRows[] = {
#define ZD_TRANSFER_SYNTAX(value, identifier, uid, description, flags) \
  {value, #identifier, uid, description, flags},
#include "datamodel/TransferSyntaxTable.inc"
#undef ZD_TRANSFER_SYNTAX
  };
  static const EnumTable table(kRows, EnumTable::Options().CodesUnderRoot(GetOrganisationUIDRoot()));
  return table;
}

}  // namespace TransferSyntax
}  // namespace DataModule
}  // namespace ZenaraDental
