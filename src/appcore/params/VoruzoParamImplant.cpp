/*
 * Holds an implant's identity, appearance, dimensions and position and converts them to and from
 * configuration text, XML and display text. One table of dimension keys and member pointers drives
 * every dimension loop. Stored dimensions are written without unit conversion, while display text
 * converts them to the user's unit. Load and ReadXml reset the object before filling it, which
 * matters because ParsePosition appends. Load keeps what it could read even when it answers false.
 */
#include "appcore/params/VoruzoParamImplant.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/text/StringHelpers.h"
#include "appcore/text/Units.h"

#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <cctype>
#include <cmath>

namespace ZenaraDental {

using namespace Keywords::Implant;
namespace Dim = Keywords::ImplantDimensions;

namespace {

// The member pointer names a field, not an object, so one constant table serves every
// ImplantDimensions.
struct DimensionRow {
  const VoruzoKeyword* keyword;
  double ImplantDimensions::*value;
};

const DimensionRow kDimensions[] = {{&Dim::Diameter1, &ImplantDimensions::diameter1},
                                    {&Dim::Diameter2, &ImplantDimensions::diameter2},
                                    {&Dim::Height, &ImplantDimensions::height}};

const VoruzoParameter::AppearanceKeys kAppearance{Color, Visibility, Label};

}  // namespace

wxString ImplantDimensions::ToDisplayText(int unit) const {
  wxString text;
  for (const DimensionRow& row : kDimensions)
    text += VoruzoParameter::Line(*row.keyword,
                                  FormatLength(unit, MillimetresToUnit(unit, this->*row.value))) +
            wxS("\n");
  return text;
}

// Writes one "key : value" line per dimension with no newline after the last, the form that
// FromText reads back.
wxString ImplantDimensions::ToStoredText() const {
  wxString text;
  for (const DimensionRow& row : kDimensions) {
    if (!text.empty()) text += wxS("\n");
    text += row.keyword->GetKey() + wxS(" : ") + FormatNumber(this->*row.value);
  }
  return text;
}

// Searches for each key separately, so the order of lines does not matter and a key that is not
// found leaves its field at the initial value.
ImplantDimensions ImplantDimensions::FromText(const wxString& text) {
  ImplantDimensions result;
  const std::string narrow = ToStdStringAscii(text);
  for (const DimensionRow& row : kDimensions) {
    const std::string key = ToStdStringAscii(row.keyword->GetKey());
    std::string::size_type at = 0;
    // The key as a whole word ("diameter1", also after the "@" of an untranslated label).
    while ((at = narrow.find(key, at)) != std::string::npos) {
      // In "diameter1 : 4.5" followed by a newline, the key ends at 9, the blanks and colon are
      // skipped to 12, and the number runs up to 15, giving 4.5.
      std::string::size_type p = at + key.size();
      at = p;
      // A letter or digit right after the key means a longer word such as "diameter12", so the
      // search goes on behind it. The cast is needed because isalnum is undefined for negative
      // char values.
      if (p < narrow.size() && std::isalnum(static_cast<unsigned char>(narrow[p]))) continue;
      while (p < narrow.size() && (narrow[p] == ' ' || narrow[p] == ':')) ++p;
      std::string::size_type end = p;
      while (end < narrow.size() && narrow[end] != ' ' && narrow[end] != '\n') ++end;
      double value = 0.0;
      StringToDouble(narrow.substr(p, end - p), &value);
      result.*row.value = value;
      // The first whole-word match wins; later ones are ignored.
      break;
    }
  }
  return result;
}

VoruzoParamImplant::VoruzoParamImplant() : VoruzoParameter(wxS("Implant")) {}

VoruzoParamImplant::VoruzoParamImplant(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Implant")) {
  if (const auto* o = dynamic_cast<const VoruzoParamImplant*>(&other)) *this = *o;
}

// Assigning a fresh object keeps the member initialisers as the one source of defaults and also
// empties m_position.
void VoruzoParamImplant::SetDefaults() { *this = VoruzoParamImplant(); }

bool VoruzoParamImplant::operator==(const VoruzoParamImplant& o) const {
  return m_id == o.m_id && VoruzoParamColors::SameColour(m_colour, o.m_colour) &&
         m_visible == o.m_visible && m_label == o.m_label && m_dimensions == o.m_dimensions &&
         m_position == o.m_position;
}

wxString VoruzoParamImplant::PositionText() const {
  wxString text;
  for (size_t i = 0; i < m_position.size(); ++i) {
    if (i > 0) text += wxS(";");
    text += FormatNumber(m_position[i]);
  }
  return text;
}

void VoruzoParamImplant::ParsePosition(const wxString& text) {
  // This mode drops empty tokens, so "1;;3" gives the two values 1 and 3, not three with a gap.
  wxStringTokenizer tokens(text, wxS(";"), wxTOKEN_STRTOK);
  while (tokens.HasMoreTokens()) {
    double value = 0.0;
    StringToDouble(tokens.GetNextToken(), &value);
    m_position.push_back(value);
  }
}

bool VoruzoParamImplant::Load(const wxString& suffix) {
  // Checked before the reset, so a group that cannot be opened leaves the object as it was.
  if (OpenGroup(suffix) == nullptr) return false;
  SetDefaults();
  // SetDefaults has just assigned over the whole object, base part included, so the group is
  // opened again before reading.
  OpenGroup(suffix);
  bool ok = true;
  double number = -1.0;
  ok = ReadNumber(ID, &number) && ok;
  m_id = ToId(number, -1);
  ok = ReadAppearance(kAppearance, m_colour, m_visible, m_label) && ok;
  wxString text;
  ok = ReadText(Dimensions, &text) && ok;
  // Runs even when the text was not read; text is cleared afterwards so that a failed position
  // read cannot parse the dimensions.
  m_dimensions = ImplantDimensions::FromText(text);
  text.clear();
  ok = ReadText(Position, &text) && ok;
  ParsePosition(text);
  return ok;
}

bool VoruzoParamImplant::Save(const wxString& suffix) {
  // False here ends the save with nothing written; otherwise every field is written again, not
  // only the changed ones.
  if (!ClearGroupIfChanged(suffix, *this)) return false;
  OpenGroup(suffix);
  bool ok = WriteInteger(ID, m_id);
  ok = WriteAppearance(kAppearance, m_colour, m_visible, m_label) && ok;
  ok = WriteText(Dimensions, m_dimensions.ToStoredText()) && ok;
  ok = WriteText(Position, PositionText()) && ok;
  return ok;
}

wxString VoruzoParamImplant::ToString() {
  VoruzoParamUnits units;
  // The unit is read from the configuration on each call, so the text follows the current setting.
  units.Load(wxString());
  wxString text;
  text += Line(ID, FormatInteger(m_id)) + wxS("\n");
  text += Line(Label, m_label) + wxS("\n");
  text += Line(Color, VoruzoParamColors::ColourText(m_colour)) + wxS("\n");
  text += Line(Visibility, BoolText(m_visible)) + wxS("\n");
  text += Line(Position, PositionText()) + wxS("\n");
  // The heading line has no value of its own; the dimension lines follow it.
  text += Line(Dimensions, wxString()) + m_dimensions.ToDisplayText(units.GetUnit());
  return text;
}

void VoruzoParamImplant::ReadXml(const wxXmlNode* node) {
  SetDefaults();
  if (node == nullptr || node->GetName() != GetName()) return;
  double number = 0.0;
  if (ReadXmlNumber(node, ID.GetKey(), &number, false)) m_id = ToId(number, -1);
  ReadAppearanceXml(node, kAppearance, m_colour, m_visible, m_label);
  // Without this element the default dimensions stay. When it exists, each dimension is
  // overwritten from a variable that starts at 0, even if its attribute is absent.
  if (const wxXmlNode* dims = FirstChildElement(node, Dimensions.GetKey())) {
    for (const DimensionRow& row : kDimensions) {
      double value = 0.0;
      StringToDouble(dims->GetAttribute(row.keyword->GetKey(), wxString()), &value);
      m_dimensions.*row.value = value;
    }
  }
  wxString text;
  ReadXmlValue(node, Position.GetKey(), text, false);
  ParsePosition(text);
}

wxXmlNode* VoruzoParamImplant::WriteXml() {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlValue(node, ID.GetKey(), FormatInteger(m_id), false);
  WriteAppearanceXml(node, kAppearance, m_colour, m_visible, m_label);
  wxXmlNode* dims = new wxXmlNode(wxXML_ELEMENT_NODE, Dimensions.GetKey());
  for (const DimensionRow& row : kDimensions)
    dims->AddAttribute(row.keyword->GetKey(), FormatNumber(m_dimensions.*row.value));
  // AddChild hands dims over to node, which deletes it along with its other children.
  node->AddChild(dims);
  WriteXmlValue(node, Position.GetKey(), PositionText(), false);
  return node;
}

}  // namespace ZenaraDental
