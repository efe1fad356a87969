// The disposal, copy and destruction of one level of a row class, generated from the level's
// member list (see MemberList.h). Each level resets and copies only its own members:
//   Dispose(disposing): reset the level's members; with true, go on to the base level, so that
//                       the chain ends in DataRow::Dispose.
//   CopyFrom(other):    reset the level's members, copy them from other (values, flags and
//                       codes, never the defaults), then the base level's CopyFrom.
//   destructor:         the level's own Dispose(false).
// A level with a member outside its list (table bookkeeping such as a row's SOP class)
// neither resets nor copies it.
#pragma once

#include "datamodel/DataRow.h"
#include "datamodel/MemberList.h"

// clang-format off
#define ZD_ROW_LEVEL_DISPOSE(Class, Base, LIST)   \
  Class::~Class() { Class::Dispose(false); }      \
  void Class::Dispose(bool disposing) {           \
    LIST(ZD_RESET_MEMBER)                         \
    if (disposing) Base::Dispose(true);           \
  }

// The first level below PatientDataSetDataRow: its CopyFrom ends the chain.
#define ZD_DEFINE_TOP_ROW_LEVEL(Class, Base, LIST) \
  ZD_ROW_LEVEL_DISPOSE(Class, Base, LIST)          \
  void Class::CopyFrom(const Class& other) {       \
    Class::Dispose(false);                         \
    LIST(ZD_COPY_MEMBER)                           \
  }

#define ZD_DEFINE_ROW_LEVEL(Class, Base, LIST)     \
  ZD_ROW_LEVEL_DISPOSE(Class, Base, LIST)          \
  void Class::CopyFrom(const Class& other) {       \
    Class::Dispose(false);                         \
    LIST(ZD_COPY_MEMBER)                           \
    Base::CopyFrom(other);                         \
  }

// A level without members of its own: disposal only goes on to the base, and the base's
// CopyFrom serves.
#define ZD_DEFINE_EMPTY_ROW_LEVEL(Class, Base)     \
  Class::~Class() = default;                       \
  void Class::Dispose(bool disposing) {            \
    if (disposing) Base::Dispose(true);            \
  }
// clang-format on
