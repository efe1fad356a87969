/*
 * Holds the codes and descriptions of the transfer states and sorts the states into open and
 * closed ones.
 */
#include "datamodel/TransferStatus.h"

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace TransferStatus {

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {0, "Unknown", nullptr, "Unknown", 0},
      {1, "New", "New", "New", 0},
      {2, "InProgress", "In progress", "In progress", 0},
      {3, "Suspended", "Suspended", "Suspended", 0},
      {4, "Canceled", "Canceled", "Canceled", 0},
      {5, "Success", "Success", "Done with success", 0},
      {6, "Warning", "Warning", "Done with warning", 0},
      {7, "Error", "Error", "Not done due to error", 0},
  };
  // The look-up lower-cases the text, so it meets the codes in their lower-case spelling.
  static const EnumCode kLowerCase[] = {
      {"unknown", 0},  {"new", 1},     {"in progress", 2}, {"suspended", 3},
      {"canceled", 4}, {"success", 5}, {"warning", 6},     {"error", 7},
  };
  // Text is lower-cased before the search, so "IN PROGRESS" becomes "in progress" and gives 2. A
  // value outside the rows, such as 8, has an empty code and description.
  static const EnumTable table(kRows, EnumTable::Options()
                                          .FurtherCodes(kLowerCase)
                                          .Normalise(&ToLower)
                                          .OutsideCode("")
                                          .OutsideDescription(""));
  return table;
}

}  // namespace TransferStatus

TransferStatusGroup GetTransferStatusGroup(TransferStatus::Enum status) {
  // Relies on the numeric order of the states: 1 to 3 are open, 4 to 7 closed, and 0 or an outside
  // number gives none. A new state must keep both ranges unbroken.
  if (status >= TransferStatus::New && status <= TransferStatus::Suspended)
    return TransferStatusGroupOpen;
  if (status >= TransferStatus::Canceled && status <= TransferStatus::Error)
    return TransferStatusGroupClosed;
  return TransferStatusGroupNone;
}

}  // namespace DataModule
}  // namespace ZenaraDental
