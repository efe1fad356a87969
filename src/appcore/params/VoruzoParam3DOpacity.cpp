/*
 * Moves two small sets of doubles, the opacity window and the levels window, between memory, the
 * configuration and XML. Load, Save and ReadXml build a local table of keywords and member
 * pointers, and three shared templates walk it. A configuration load is all or nothing, while XML
 * reading settles each attribute by itself. Save first loads the stored values into a temporary
 * and writes only when they differ, so its false can mean either a failure or that nothing had
 * changed.
 */
#include "appcore/params/VoruzoParam3DOpacity.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {
namespace {

// Pairs a key with the double it fills or supplies. The pointer refers to a member of the calling
// object, so a table must not outlive that object; the callers keep theirs as locals.
struct NumberField {
  const VoruzoKeyword* keyword;
  double* value;
};

// Reads every field; true only when all were present.
template <size_t N>
bool ReadAll(const NumberField (&fields)[N]) {
  bool all = true;
  // The read stands before "&& all" so that a missing field does not stop the later ones from
  // being read. Other fields may already be overwritten when this answers false, which is why both
  // Load methods then restore the defaults.
  for (const NumberField& f : fields)
    all = VoruzoConfig::GetInstance()->ReadDouble(f.keyword->GetKey(), f.value) && all;
  return all;
}

// Tries every field even after a failed write, so false can leave some values new and others old.
template <size_t N>
bool WriteAll(const NumberField (&fields)[N]) {
  bool all = true;
  for (const NumberField& f : fields)
    all = VoruzoConfig::GetInstance()->WriteDouble(f.keyword->GetKey(), *f.value) && all;
  return all;
}

// Fills the fields one by one and reports nothing; callers check the node for null and set the
// defaults beforehand.
template <size_t N>
void ReadXmlAttributes(const wxXmlNode* node, const NumberField (&fields)[N]) {
  for (const NumberField& f : fields) {
    // The copy starts from the current value and is stored back only after a successful read, so
    // an absent attribute leaves the member as it was.
    double value = *f.value;
    if (VoruzoParameter::ReadXmlNumber(node, f.keyword->GetKey(), &value, true)) *f.value = value;
  }
}

}  // namespace

// ---- Opacity ----

VoruzoParam3DOpacity::VoruzoParam3DOpacity() : VoruzoParameter(wxS("Opacity")) {}
VoruzoParam3DOpacity::VoruzoParam3DOpacity(double levelMin, double levelMax, double opacityMax)
    : VoruzoParameter(wxS("Opacity")),
      m_levelMin(levelMin), m_levelMax(levelMax), m_opacityMax(opacityMax) {}
VoruzoParam3DOpacity::VoruzoParam3DOpacity(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Opacity")) {
  if (const auto* o = dynamic_cast<const VoruzoParam3DOpacity*>(&other)) *this = *o;
}

void VoruzoParam3DOpacity::SetDefaults() {
  // The default window is inverted, with the minimum at 1 above the maximum at 0, so a width taken
  // as maximum minus minimum is -1. Keep these numbers equal to the member initialisers in the
  // header, since the default constructor relies on those and does not call this.
  m_levelMin = 1.0;
  m_levelMax = 0.0;
  m_opacityMax = 1.0;
}

bool VoruzoParam3DOpacity::Load(const wxString& suffix) {
  if (OpenGroup(suffix) != nullptr) {
    // The reads go straight into the members. If LevelMax is stored as 900 and OpacityMax is
    // missing, m_levelMax is 900 for a moment and ends at 0 through SetDefaults.
    const NumberField fields[] = {{&Keywords::Opacity::LevelMax, &m_levelMax},
                                  {&Keywords::Opacity::LevelMin, &m_levelMin},
                                  {&Keywords::Opacity::OpacityMax, &m_opacityMax}};
    if (ReadAll(fields)) return true;
  }
  SetDefaults();
  return false;
}

bool VoruzoParam3DOpacity::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParam3DOpacity stored;
  stored.Load(suffix);
  // An incomplete group leaves the defaults in the temporary, so an object that equals the
  // defaults is not written in that case.
  if (stored == *this) return false;
  // The temporary made its own OpenGroup call while loading, so this object opens its group again
  // before writing.
  OpenGroup(suffix);
  const NumberField fields[] = {{&Keywords::Opacity::LevelMax, &m_levelMax},
                                {&Keywords::Opacity::LevelMin, &m_levelMin},
                                {&Keywords::Opacity::OpacityMax, &m_opacityMax}};
  return WriteAll(fields);
}

wxString VoruzoParam3DOpacity::ToString() {
  return Line(Keywords::Opacity::LevelMax, FormatShortNumber(m_levelMax)) + wxS("\n") +
         Line(Keywords::Opacity::LevelMin, FormatShortNumber(m_levelMin)) + wxS("\n");
}

void VoruzoParam3DOpacity::ReadXml(const wxXmlNode* node) {
  SetDefaults();
  if (node == nullptr || node->GetName() != GetName()) return;
  const NumberField fields[] = {{&Keywords::Opacity::LevelMin, &m_levelMin},
                                {&Keywords::Opacity::LevelMax, &m_levelMax},
                                {&Keywords::Opacity::OpacityMax, &m_opacityMax}};
  ReadXmlAttributes(node, fields);
}

wxXmlNode* VoruzoParam3DOpacity::WriteXml() {
  // The new node has no parent; the caller takes it over and must attach or delete it.
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlNumber(node, Keywords::Opacity::LevelMin.GetKey(), m_levelMin, true);
  WriteXmlNumber(node, Keywords::Opacity::LevelMax.GetKey(), m_levelMax, true);
  WriteXmlNumber(node, Keywords::Opacity::OpacityMax.GetKey(), m_opacityMax, true);
  return node;
}

// ---- Levels ----

VoruzoParamLevels::VoruzoParamLevels() : VoruzoParameter(wxS("Levels")) {}
VoruzoParamLevels::VoruzoParamLevels(double levelMin, double levelMax)
    : VoruzoParameter(wxS("Levels")), m_levelMin(levelMin), m_levelMax(levelMax) {}
VoruzoParamLevels::VoruzoParamLevels(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Levels")) {
  // Another parameter type makes the cast yield null, and the initialisers 1 and 0 stay in place.
  if (const auto* o = dynamic_cast<const VoruzoParamLevels*>(&other)) *this = *o;
}

void VoruzoParamLevels::SetDefaults() {
  m_levelMin = 1.0;
  m_levelMax = 0.0;
}

bool VoruzoParamLevels::Load(const wxString& suffix) {
  if (OpenGroup(suffix) != nullptr) {
    const NumberField fields[] = {{&Keywords::Levels::LevelMax, &m_levelMax},
                                  {&Keywords::Levels::LevelMin, &m_levelMin}};
    // One value alone is not kept: a stored maximum without a minimum still ends in the defaults.
    if (ReadAll(fields)) return true;
  }
  SetDefaults();
  return false;
}

bool VoruzoParamLevels::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamLevels stored;
  stored.Load(suffix);
  if (stored == *this) return false;
  OpenGroup(suffix);
  const NumberField fields[] = {{&Keywords::Levels::LevelMax, &m_levelMax},
                                {&Keywords::Levels::LevelMin, &m_levelMin}};
  return WriteAll(fields);
}

wxString VoruzoParamLevels::ToString() {
  return Line(Keywords::Levels::LevelMax, FormatShortNumber(m_levelMax)) + wxS("\n") +
         Line(Keywords::Levels::LevelMin, FormatShortNumber(m_levelMin)) + wxS("\n");
}

void VoruzoParamLevels::ReadXml(const wxXmlNode* node) {
  // Defaults come first because a null node or an element of another name returns early, and the
  // caller then gets 1 and 0 rather than earlier values.
  SetDefaults();
  if (node == nullptr || node->GetName() != GetName()) return;
  const NumberField fields[] = {{&Keywords::Levels::LevelMin, &m_levelMin},
                                {&Keywords::Levels::LevelMax, &m_levelMax}};
  ReadXmlAttributes(node, fields);
}

wxXmlNode* VoruzoParamLevels::WriteXml() {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlNumber(node, Keywords::Levels::LevelMin.GetKey(), m_levelMin, true);
  WriteXmlNumber(node, Keywords::Levels::LevelMax.GetKey(), m_levelMax, true);
  return node;
}

}  // namespace ZenaraDental
