// Helpers several data-model tests share: the escape byte of ISO 2022 texts, a character-set
// list made from one Specific Character Set value, the generator type a UID was made for, and
// an attachment that records its own deletion.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CharSet.h"
#include "datamodel/DataRow.h"
#include "datamodel/UIDGenerator.h"

namespace dmtest {

inline const std::string kEsc = "\x1B";

// The character sets of a Specific Character Set value ("\ISO 2022 IR 87" and the like).
inline ZenaraDental::DataModule::MultiCharSetDataType CharSets(const std::string& term) {
  ZenaraDental::DataModule::MultiCharSetDataType set;
  set.SetCode(term, "\\");
  return set;
}

// True when the UID was made by the program's generator for the given type.
inline bool HasUIDType(const ZenaraDental::DataModule::UIDDataType& uid, int32_t type) {
  using ZenaraDental::DataModule::UIDGenerator;
  const std::string head = UIDGenerator::GetInstance().GetRoot() + "." + std::to_string(type) + ".";
  return uid.GetValue().compare(0, head.size(), head) == 0;
}

// Attached to a row; sets the flag it was given when the row deletes it.
struct DeletionMarker : ZenaraDental::DataModule::DataRowAttachedObject {
  explicit DeletionMarker(bool& deleted) : deleted(deleted) {}
  ~DeletionMarker() override { deleted = true; }
  bool& deleted;
};

}  // namespace dmtest
