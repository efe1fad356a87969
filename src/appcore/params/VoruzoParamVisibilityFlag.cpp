/*
 * Loads, saves and converts to XML one visibility flag, with the parameter's name deciding the
 * group, the XML element and the keyword. The two concrete classes differ only in the name they
 * pass on. The shared methods reach the right keyword through KeywordOf.
 */
#include "appcore/params/VoruzoParamVisibilityFlag.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {
namespace {

// Both flags use the key "visibility" (each module has its own keyword of that key).
const VoruzoKeyword& KeywordOf(const VoruzoParameter& p) {
  // A name other than "VoruzoParamShowCropTool" gets the 3D tools keyword, so a further flag class
  // with its own keyword needs a case here.
  return p.GetName() == wxS("VoruzoParamShowCropTool") ? Keywords::CropTool::Visibility
                                                        : Keywords::Tools3D::Visibility;
}

}  // namespace

bool VoruzoParamVisibleFlag::Load(const wxString& suffix) {
  bool value = true;
  // OpenGroup is tested first because ReadFlag uses the configuration instance without a null
  // check.
  if (OpenGroup(suffix) == nullptr || !ReadFlag(KeywordOf(*this), &value)) {
    SetDefaults();
    return false;
  }
  m_visible = value;
  return true;
}

bool VoruzoParamVisibleFlag::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamVisibleFlag stored(GetName(), true);
  const bool present = stored.Load(suffix);
  // A missing flag loads as true, so without the test of present a first save of true would look
  // unchanged and not be stored.
  if (present && stored.m_visible == m_visible) return false;
  OpenGroup(suffix);
  return WriteFlag(KeywordOf(*this), m_visible);
}

wxString VoruzoParamVisibleFlag::ToString() {
  return Line(KeywordOf(*this), BoolText(m_visible)) + wxS("\n");
}

void VoruzoParamVisibleFlag::ReadXml(const wxXmlNode* node) {
  SetDefaults();
  if (node == nullptr || node->GetName() != GetName()) return;
  // The starting 0 survives a missing or unparsable attribute, which is how such an element ends
  // up hidden.
  double number = 0.0;
  ReadXmlNumber(node, KeywordOf(*this).GetKey(), &number, true);
  m_visible = number == 1.0;
}

wxXmlNode* VoruzoParamVisibleFlag::WriteXml() {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlNumber(node, KeywordOf(*this).GetKey(), m_visible ? 1.0 : 0.0, true);
  return node;
}

VoruzoParam3DTools::VoruzoParam3DTools(const VoruzoParameter& other)
    : VoruzoParamVisibleFlag(wxS("VoruzoParam3DTools"), true) {
  if (const auto* o = dynamic_cast<const VoruzoParam3DTools*>(&other)) *this = *o;
}

VoruzoParamShowCropTool::VoruzoParamShowCropTool(const VoruzoParameter& other)
    : VoruzoParamVisibleFlag(wxS("VoruzoParamShowCropTool"), true) {
  if (const auto* o = dynamic_cast<const VoruzoParamShowCropTool*>(&other)) *this = *o;
}

}  // namespace ZenaraDental
