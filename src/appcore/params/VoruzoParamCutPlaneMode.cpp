/*
 * Converts a drawing mode between its number in memory and its keyword in the configuration and
 * XML. The keyword parser and formatter are shared by both forms of storage. Saving goes through
 * SaveMode, which loads a temporary to see whether the stored mode differs.
 */
#include "appcore/params/VoruzoParamCutPlaneMode.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {

VoruzoParamCutPlaneMode::VoruzoParamCutPlaneMode(const VoruzoParameter& other)
    : VoruzoParameter(wxS("CutPlaneMode")) {
  if (const auto* o = dynamic_cast<const VoruzoParamCutPlaneMode*>(&other)) *this = *o;
}

bool VoruzoParamCutPlaneMode::Load(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  wxString text;
  const bool present = ReadText(Keywords::CutPlaneMode::Type, &text);
  // The parser also runs when the key is missing, so m_mode changes even though the result is
  // false. Only a group that cannot be opened leaves it untouched.
  m_mode = ParseCutPlaneDisplayKeyword(text);
  return present;
}

bool VoruzoParamCutPlaneMode::SaveMode(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamCutPlaneMode stored;
  const bool present = stored.Load(suffix);
  // A missing key is written even when the temporary happens to hold the same mode.
  if (present && stored.m_mode == m_mode) return false;
  OpenGroup(suffix);
  return WriteText(Keywords::CutPlaneMode::Type, GetCutPlaneDisplayKeyword(m_mode));
}

wxString VoruzoParamCutPlaneMode::ToString() {
  // Prints the number, unlike storage: mode 1 appears as 1 and not as its keyword.
  return Line(Keywords::CutPlaneMode::Type, FormatInteger(m_mode)) + wxS("\n");
}

void VoruzoParamCutPlaneMode::ReadXml(const wxXmlNode* node) {
  SetDefaults();
  if (node == nullptr || node->GetName() != GetName()) return;
  wxString text;
  // The last argument selects a child element instead of an attribute and must match the one in
  // WriteXml.
  ReadXmlValue(node, Keywords::CutPlaneMode::Type.GetKey(), text, false);
  m_mode = ParseCutPlaneDisplayKeyword(text);
}

wxXmlNode* VoruzoParamCutPlaneMode::WriteXml() {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlValue(node, Keywords::CutPlaneMode::Type.GetKey(), GetCutPlaneDisplayKeyword(m_mode),
                false);
  return node;
}

}  // namespace ZenaraDental
