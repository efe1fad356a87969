// For the source files of table-built enumerations: defines NAME::Table() over the rows that
// follow OPTIONS (rows in value order: value, identifier, code, description, flags).
#pragma once

#include "datamodel/EnumTable.h"

#define ZD_DEFINE_ENUM_TABLE(NAME, OPTIONS, ...)                              \
  namespace NAME {                                                            \
  const ::ZenaraDental::DataModule::EnumTable& Table() {                      \
    static const ::ZenaraDental::DataModule::EnumRow kRows[] = {__VA_ARGS__}; \
    static const ::ZenaraDental::DataModule::EnumTable table(kRows, OPTIONS); \
    return table;                                                             \
  }                                                                           \
  }
