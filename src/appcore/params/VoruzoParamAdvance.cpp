/*
 * Stores a row of on/off switches, each under its own key. A table gives the key and default for
 * each position in m_flags, and the methods loop over both with one index. Loading starts from the
 * defaults and replaces just the flags it can read.
 */
#include "appcore/params/VoruzoParamAdvance.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {
namespace {

struct FlagRow {
  const VoruzoKeyword* keyword;
  bool defaultValue;
};

// Rows must follow the order of the Flag enum, or a switch would be loaded and saved under another
// one's key. Raising kCount without adding a row would leave a null keyword that Load
// dereferences.
const FlagRow kRows[VoruzoParamAdvance::kCount] = {
    {&Keywords::Advance::DebugDialog, false},      {&Keywords::Advance::SettingPage, false},
    {&Keywords::Advance::UniqueInstance, true},    {&Keywords::Advance::ShowFilename, false},
    {&Keywords::Advance::FiltersParameters, false}, {&Keywords::Advance::SegmentationTool, false},
    {&Keywords::Advance::FilterTool, false},       {&Keywords::Advance::DraftMode, false}};

}  // namespace

VoruzoParamAdvance::VoruzoParamAdvance() : VoruzoParameter(wxS("Advance")) { SetDefaults(); }

void VoruzoParamAdvance::SetDefaults() {
  for (int i = 0; i < kCount; ++i) m_flags[i] = kRows[i].defaultValue;
}

bool VoruzoParamAdvance::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  for (int i = 0; i < kCount; ++i) {
    bool value = m_flags[i];
    if (ReadFlag(*kRows[i].keyword, &value)) m_flags[i] = value;
  }
  // True means that the group opened, even if no flag was found in it.
  return true;
}

bool VoruzoParamAdvance::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamAdvance stored;
  stored.Load(suffix);
  if (stored == *this) return false;
  OpenGroup(suffix);
  bool ok = true;
  for (int i = 0; i < kCount; ++i) ok = WriteFlag(*kRows[i].keyword, m_flags[i]) && ok;
  return ok;
}

wxString VoruzoParamAdvance::ToString() {
  wxString text;
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) text += wxS("\n");
    text += Line(*kRows[i].keyword, BoolText(m_flags[i]));
  }
  return text;
}

}  // namespace ZenaraDental
