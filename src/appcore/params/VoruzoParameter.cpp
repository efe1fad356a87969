/*
 * Provides the default behaviour and the shared storage helpers that parameter classes build on. A
 * derived Load or Save calls OpenGroup, which points the configuration instance at the parameter's
 * group, and then reads or writes single entries by keyword. That path is shared state, so loading
 * another parameter in between means opening the group again. The XML helpers work on the nodes
 * passed in and need no configuration. The appearance methods combine both sets for the colour,
 * visibility and label of an item.
 */
#include "appcore/params/VoruzoParameter.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/VoruzoKeyword.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

#include <cmath>

namespace ZenaraDental {

VoruzoParameter::VoruzoParameter(const wxString& name) : m_name(name) {}
VoruzoParameter::VoruzoParameter(const VoruzoParameter& other) = default;
VoruzoParameter& VoruzoParameter::operator=(const VoruzoParameter& other) = default;
VoruzoParameter::~VoruzoParameter() = default;

bool VoruzoParameter::Load(const wxString&) { return false; }
bool VoruzoParameter::Save(const wxString&) { return false; }

bool VoruzoParameter::RemoveFromConfig(const wxString& suffix) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr) return false;
  return config->DeleteGroup(MakeKey(suffix));
}

wxString VoruzoParameter::ToString() { return BoolText(false); }
void VoruzoParameter::SetDefaults() {}
void VoruzoParameter::ReadXml(const wxXmlNode*) { SetDefaults(); }
wxXmlNode* VoruzoParameter::WriteXml() { return nullptr; }

wxString VoruzoParameter::MakeKey(const wxString& suffix) const {
  // No separator is added before the suffix: the name "Integration" with "/2" gives
  // "/Integration/2", with "2" it gives "/Integration2".
  return wxS("/") + m_name + suffix;
}

void VoruzoParameter::WriteXmlValue(wxXmlNode* node, const wxString& key, const wxString& value,
                                    bool asAttribute) {
  if (node == nullptr) return;
  if (asAttribute) {
    node->AddAttribute(key, value);
    return;
  }
  // The parent node owns and later deletes the child, so nothing is freed here.
  wxXmlNode* child = new wxXmlNode(wxXML_ELEMENT_NODE, key);
  child->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), value));
  node->AddChild(child);
}

void VoruzoParameter::WriteXmlNumber(wxXmlNode* node, const wxString& key, double value,
                                     bool asAttribute) {
  WriteXmlValue(node, key, FormatNumber(value), asAttribute);
}

bool VoruzoParameter::ReadXmlValue(const wxXmlNode* node, const wxString& key, wxString& out,
                                   bool asAttribute) {
  out.clear();
  if (node == nullptr) return false;
  if (asAttribute) {
    // A missing attribute and an empty one both give empty text with true, so a caller that needs
    // a value must test the text.
    out = node->GetAttribute(key, wxString());
    return true;
  }
  for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != key) continue;
    const wxXmlNode* content = child->GetChildren();
    // Only the first node inside the first matching element is taken; an element without content
    // leaves out empty.
    if (content != nullptr) out = content->GetContent();
    break;
  }
  return true;
}

bool VoruzoParameter::ReadXmlNumber(const wxXmlNode* node, const wxString& key, double* out,
                                    bool asAttribute) {
  wxString text;
  // Empty text is rejected here so that a missing value keeps the default the caller put in out.
  if (!ReadXmlValue(node, key, text, asAttribute) || text.empty()) return false;
  // A text that is no finite number leaves the value as it was (StringToDouble).
  return StringToDouble(text, out);
}

wxString VoruzoParameter::BoolText(bool value) { return value ? wxS("true") : wxS("false"); }

wxString VoruzoParameter::Line(const VoruzoKeyword& keyword, const wxString& value) {
  return keyword.GetLabel() + wxS(" : ") + value;
}

VoruzoConfig* VoruzoParameter::OpenGroup(const wxString& suffix) const {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr) return nullptr;
  // ReadFlag and the other keyword helpers take no group and rely on the path set here.
  config->SetPath(MakeKey(suffix));
  return config;
}

bool VoruzoParameter::ReadFlag(const VoruzoKeyword& keyword, bool* out) {
  wxString text;
  // The instance is used without a null check, so a successful OpenGroup must come first; this
  // holds for the other keyword helpers too.
  if (!VoruzoConfig::GetInstance()->ReadString(keyword.GetKey(), &text)) return false;
  *out = text != wxS("0");
  return true;
}

bool VoruzoParameter::WriteFlag(const VoruzoKeyword& keyword, bool value) {
  return VoruzoConfig::GetInstance()->WriteString(keyword.GetKey(), value ? wxS("1") : wxS("0"));
}

bool VoruzoParameter::ReadText(const VoruzoKeyword& keyword, wxString* out) {
  return VoruzoConfig::GetInstance()->ReadString(keyword.GetKey(), out);
}

bool VoruzoParameter::WriteText(const VoruzoKeyword& keyword, const wxString& value) {
  return VoruzoConfig::GetInstance()->WriteString(keyword.GetKey(), value);
}

bool VoruzoParameter::ReadNumber(const VoruzoKeyword& keyword, double* out) {
  return VoruzoConfig::GetInstance()->ReadDouble(keyword.GetKey(), out);
}

bool VoruzoParameter::WriteNumber(const VoruzoKeyword& keyword, double value) {
  return VoruzoConfig::GetInstance()->WriteDouble(keyword.GetKey(), value);
}

bool VoruzoParameter::WriteInteger(const VoruzoKeyword& keyword, long long value) {
  // Stored as digits through FormatInteger, because a double cannot hold every long long above
  // 2^53 exactly.
  return VoruzoConfig::GetInstance()->WriteString(keyword.GetKey(), FormatInteger(value));
}

int32_t VoruzoParameter::ToId(double value, int32_t fallback) {
  // Infinity and NaN are excluded before the cast, as converting them is undefined; 2147483648
  // gives the fallback and 7.9 gives 7.
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return fallback;
  return static_cast<int32_t>(value);
}

const wxXmlNode* VoruzoParameter::FirstChildElement(const wxXmlNode* node, const wxString& name) {
  // Looks at direct children only and dereferences node at once, so node must not be null.
  for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext())
    if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name) return c;
  return nullptr;
}

bool VoruzoParameter::ReadAppearance(const AppearanceKeys& keys, wxColour& colour,
                                     bool& visible, wxString& label) {
  bool ok = true;
  wxString text;
  if (ReadText(keys.colour, &text))
    VoruzoParamColors::ParseColour(text, colour);
  else
    ok = false;
  double number = -1.0;
  ok = ReadNumber(keys.visibility, &number) && ok;
  visible = number != 0.0;
  // Clearing drops the colour text, which could otherwise end up as the label when none is stored.
  text.clear();
  ok = ReadText(keys.label, &text) && ok;
  label = text;
  return ok;
}

bool VoruzoParameter::WriteAppearance(const AppearanceKeys& keys, const wxColour& colour,
                                      bool visible, const wxString& label) {
  bool ok = WriteText(keys.colour, VoruzoParamColors::ColourText(colour));
  ok = WriteNumber(keys.visibility, visible ? 1.0 : 0.0) && ok;
  ok = WriteText(keys.label, label) && ok;
  return ok;
}

void VoruzoParameter::ReadAppearanceXml(const wxXmlNode* node, const AppearanceKeys& keys,
                                        wxColour& colour, bool& visible, wxString& label) {
  wxString text;
  ReadXmlValue(node, keys.colour.GetKey(), text, false);
  VoruzoParamColors::ParseColour(text, colour);
  double number = 1.0;
  if (ReadXmlNumber(node, keys.visibility.GetKey(), &number, false)) visible = number == 1.0;
  // ReadXmlValue clears text first, so a missing label comes out empty and not as the colour.
  ReadXmlValue(node, keys.label.GetKey(), text, false);
  label = text;
}

void VoruzoParameter::WriteAppearanceXml(wxXmlNode* node, const AppearanceKeys& keys,
                                         const wxColour& colour, bool visible,
                                         const wxString& label) {
  WriteXmlValue(node, keys.colour.GetKey(), VoruzoParamColors::ColourText(colour), false);
  WriteXmlValue(node, keys.visibility.GetKey(), visible ? wxS("1") : wxS("0"), false);
  WriteXmlValue(node, keys.label.GetKey(), label, false);
}

const VoruzoParameter& EmptyParameter() {
  // A function-local static is built on first use and lives until the program ends, so callers may
  // keep the reference and do not depend on the initialisation order of other files.
  static const VoruzoParameter empty{wxString()};
  return empty;
}

}  // namespace ZenaraDental
