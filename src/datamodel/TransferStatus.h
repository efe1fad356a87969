// The state of the transfer of an instance or a series to a destination.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {
namespace TransferStatus {

enum Enum : int32_t {
  Unknown = 0,
  New = 1,
  InProgress = 2,
  Suspended = 3,
  Canceled = 4,
  Success = 5,
  Warning = 6,
  Error = 7,
};

// Codes are read without regard to letter case and written in their own spelling; a value
// holder starts at New.
ZD_TEXT_ENUM_FUNCTIONS(New)

}  // namespace TransferStatus

// The transfer records' grouping of states.
enum TransferStatusGroup : int32_t {
  TransferStatusGroupNone = 0,
  TransferStatusGroupOpen = 1,    // new, in progress, suspended
  TransferStatusGroupClosed = 2,  // canceled, success, warning, error
};

TransferStatusGroup GetTransferStatusGroup(TransferStatus::Enum status);

}  // namespace DataModule
}  // namespace ZenaraDental
