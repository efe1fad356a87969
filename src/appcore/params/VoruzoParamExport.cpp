/*
 * Stores a folder and a flag that says whether to use it. Load starts from an empty folder and a
 * false flag and overrides each by itself, so its true means only that the group opened.
 */
#include "appcore/params/VoruzoParamExport.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

using namespace Keywords::Export;

namespace {

// Two names that are not valid count as equal, and one valid name differs from an invalid one;
// SameAs compares only when both are valid.
bool SameFile(const wxFileName& a, const wxFileName& b) {
  if (!a.IsOk() || !b.IsOk()) return a.IsOk() == b.IsOk();
  return a.SameAs(b);
}

}  // namespace

VoruzoParamExport::VoruzoParamExport() : VoruzoParameter(wxS("Export")) { SetDefaults(); }

void VoruzoParamExport::SetDefaults() {
  m_directory.Clear();
  m_useDirectory = false;
}

bool VoruzoParamExport::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  wxString text;
  // The setting names a folder, stored with or without its trailing separator: its last name is
  // a folder's, never a file's.
  if (ReadText(Directory, &text) && !text.empty()) m_directory = wxFileName::DirName(text);
  bool use = m_useDirectory;
  if (ReadFlag(UseDirectory, &use)) m_useDirectory = use;
  return true;
}

bool VoruzoParamExport::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamExport stored;
  stored.Load(suffix);
  if (SameFile(stored.m_directory, m_directory) && stored.m_useDirectory == m_useDirectory)
    return false;
  OpenGroup(suffix);
  // Each result goes into its own variable so that the flag is written even when the folder fails;
  // joining the calls with && would skip the second one.
  const bool a = WriteText(Directory, m_directory.GetFullPath());
  const bool b = WriteFlag(UseDirectory, m_useDirectory);
  return a && b;
}

wxString VoruzoParamExport::ToString() {
  return Line(Directory, m_directory.GetFullPath()) + wxS("\n") +
         Line(UseDirectory, BoolText(m_useDirectory)) + wxS("\n");
}

}  // namespace ZenaraDental
