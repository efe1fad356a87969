#include "appcore/params/VoruzoParameter.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/VoruzoKeyword.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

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
  return wxS("/") + m_name + suffix;
}

void VoruzoParameter::WriteXmlValue(wxXmlNode* node, const wxString& key, const wxString& value,
                                    bool asAttribute) {
  if (node == nullptr) return;
  if (asAttribute) {
    node->AddAttribute(key, value);
    return;
  }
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
    out = node->GetAttribute(key, wxString());
    return true;
  }
  for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != key) continue;
    const wxXmlNode* content = child->GetChildren();
    if (content != nullptr) out = content->GetContent();
    break;
  }
  return true;
}

bool VoruzoParameter::ReadXmlNumber(const wxXmlNode* node, const wxString& key, double* out,
                                    bool asAttribute) {
  wxString text;
  if (!ReadXmlValue(node, key, text, asAttribute) || text.empty()) return false;
  double value = 0.0;
  const bool ok = StringToDouble(text, &value);
  if (out != nullptr) *out = value;
  return ok;
}

wxString VoruzoParameter::BoolText(bool value) { return value ? wxS("true") : wxS("false"); }

wxString VoruzoParameter::Line(const VoruzoKeyword& keyword, const wxString& value) {
  return keyword.GetLabel() + wxS(" : ") + value;
}

VoruzoConfig* VoruzoParameter::OpenGroup(const wxString& suffix) const {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr || !config->HasStore()) return nullptr;
  config->SetPath(MakeKey(suffix));
  return config;
}

bool VoruzoParameter::ReadFlag(const VoruzoKeyword& keyword, bool* out) {
  wxString text;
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
  return VoruzoConfig::GetInstance()->WriteString(keyword.GetKey(), FormatInteger(value));
}

const VoruzoParameter& EmptyParameter() {
  static const VoruzoParameter empty{wxString()};
  return empty;
}

}  // namespace ZenaraDental
