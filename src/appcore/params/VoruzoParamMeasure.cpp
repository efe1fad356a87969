/*
 * Carries one measurement between its fields, the configuration group and an XML element. Both
 * stores hold kinds and owner views as keywords, and colour, visibility and label go through one
 * shared set of keys. The points differ by store: the configuration numbers them as separate keys,
 * while XML nests them in one list element. Either reader drops a point it cannot parse, logs why
 * and goes on with the rest.
 */
#include "appcore/params/VoruzoParamMeasure.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/text/StringHelpers.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cmath>

namespace ZenaraDental {

using namespace Keywords::Measure;

namespace {

// Load and Save both build their keys here, so the numbering stays the same for both; the first
// point has index 0.
wxString PointKey(size_t index) { return Points.GetKey() + FormatInteger(static_cast<long long>(index)); }

const VoruzoParameter::AppearanceKeys kAppearance{Color, Visibility, Label};

}  // namespace

VoruzoParamMeasure::VoruzoParamMeasure() : VoruzoParameter(wxS("Measure")) {}

VoruzoParamMeasure::VoruzoParamMeasure(int type, int id, int ownerType, double value,
                                       const wxColour& colour, bool visible,
                                       const wxString& label)
    : VoruzoParameter(wxS("Measure")),
      m_type(type), m_id(id), m_value(value), m_colour(colour), m_visible(visible),
      m_label(label), m_ownerType(ownerType) {}

VoruzoParamMeasure::VoruzoParamMeasure(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Measure")) {
  // A parameter of another class leaves the field initialisers in force: the cast gives null and
  // nothing is copied.
  if (const auto* o = dynamic_cast<const VoruzoParamMeasure*>(&other)) *this = *o;
}

// The defaults come from the initialisers in the class, so a new field that has one is reset here
// without further change.
void VoruzoParamMeasure::SetDefaults() { *this = VoruzoParamMeasure(); }

bool VoruzoParamMeasure::operator==(const VoruzoParamMeasure& o) const {
  // The value is compared exactly, without a tolerance, and the points in order, so the same
  // points in another order make a different measure.
  return m_id == o.m_id && m_type == o.m_type && m_value == o.m_value &&
         VoruzoParamColors::SameColour(m_colour, o.m_colour) && m_visible == o.m_visible &&
         m_label == o.m_label && m_ownerType == o.m_ownerType && m_points == o.m_points;
}

bool VoruzoParamMeasure::Load(const wxString& suffix) {
  VoruzoConfig* config = OpenGroup(suffix);
  if (config == nullptr) return false;
  bool ok = true;
  wxString text;
  // The read stands before "&& ok" so that it still runs after an earlier failure; one missing
  // value does not stop the others from being read.
  ok = ReadText(Type, &text) && ok;
  m_type = ParseMeasureKindKeyword(text);
  double number = -1.0;
  ok = ReadNumber(ID, &number) && ok;
  m_id = ToId(number, -1);
  text.clear();
  ok = ReadText(OwnerType, &text) && ok;
  m_ownerType = ParseViewKindKeyword(text);
  ok = ReadNumber(Value, &m_value) && ok;
  ok = ReadAppearance(kAppearance, m_colour, m_visible, m_label) && ok;
  // Without this, loading into an object already in use would append to its old points.
  m_points.clear();
  // The list has no stored length: the first missing index ends it. An unreadable point does not,
  // so if index 1 of 0 to 2 is bad, points 0 and 2 are kept and move up to positions 0 and 1. The
  // result of Load is not affected.
  for (size_t i = 0;; ++i) {
    wxString text;
    if (!config->ReadString(PointKey(i), &text)) break;
    MeasurePoint point;
    wxString why;
    if (ParsePoint3D(text, point, &why))
      m_points.push_back(point);
    else
      wxLogMessage("Measure %d: a point is left out: %s", m_id, why);
  }
  return ok;
}

bool VoruzoParamMeasure::Save(const wxString& suffix) {
  // False is returned here with nothing written, so a false result from Save is not by itself a
  // sign of a failed write.
  if (!ClearGroupIfChanged(suffix, *this)) return false;
  VoruzoConfig* config = OpenGroup(suffix);
  bool ok = WriteText(Type, GetMeasureKindKeyword(m_type));
  ok = WriteInteger(ID, m_id) && ok;
  ok = WriteText(OwnerType, GetViewKindKeyword(m_ownerType)) && ok;
  ok = WriteNumber(Value, m_value) && ok;
  ok = WriteAppearance(kAppearance, m_colour, m_visible, m_label) && ok;
  // The indices must run from 0 without a gap, because Load stops at the first one missing.
  for (size_t i = 0; i < m_points.size(); ++i)
    ok = config->WriteString(PointKey(i), FormatPoint3D(m_points[i])) && ok;
  return ok;
}

wxString VoruzoParamMeasure::ToString() {
  wxString text;
  text += Line(ID, FormatInteger(m_id)) + wxS("\n");
  text += Line(Type, GetMeasureKindKeyword(m_type)) + wxS("\n");
  text += Line(OwnerType, GetViewKindKeyword(m_ownerType)) + wxS("\n");
  text += Line(Label, m_label) + wxS("\n");
  text += Line(Value, FormatShortNumber(m_value)) + wxS("\n");
  text += Line(Color, VoruzoParamColors::ColourText(m_colour)) + wxS("\n");
  text += Line(Visibility, BoolText(m_visible)) + wxS("\n");
  text += Line(Points, wxString()) + wxS("\n");
  // Each point gets a line of its own below the heading line, in list order.
  for (const MeasurePoint& p : m_points) text += FormatPoint3D(p) + wxS("\n");
  return text;
}

void VoruzoParamMeasure::ReadXml(const wxXmlNode* node) {
  SetDefaults();
  // A null node or an element of another name leaves the object at its defaults, not at its former
  // values.
  if (node == nullptr || node->GetName() != GetName()) return;
  wxString text;
  ReadXmlValue(node, Type.GetKey(), text, false);
  m_type = ParseMeasureKindKeyword(text);
  double number = 0.0;
  // The id is read before the points because the log message for a dropped point names it. Without
  // a readable id it stays -1.
  if (ReadXmlNumber(node, ID.GetKey(), &number, false)) m_id = ToId(number, -1);
  ReadXmlValue(node, OwnerType.GetKey(), text, false);
  m_ownerType = ParseViewKindKeyword(text);
  number = m_value;
  if (ReadXmlNumber(node, Value.GetKey(), &number, false)) m_value = number;
  ReadAppearanceXml(node, kAppearance, m_colour, m_visible, m_label);
  // Without a list element the measure has no points; text and comment nodes between the points
  // are passed over.
  if (const wxXmlNode* points = FirstChildElement(node, Points.GetKey())) {
    for (const wxXmlNode* c = points->GetChildren(); c != nullptr; c = c->GetNext())
      if (c->GetType() == wxXML_ELEMENT_NODE) {
        // A point whose coordinates are not numbers is no point of the measure's: one at 0 (or
        // at a half-read value) would move the measure.
        MeasurePoint point;
        wxString why;
        if (ReadPoint3DXml(c, point, &why))
          m_points.push_back(point);
        else
          wxLogMessage("Measure %d: a point is left out: %s", m_id, why);
      }
  }
}

wxXmlNode* VoruzoParamMeasure::WriteXml() {
  // The caller receives a node without a parent and must attach or delete it; the children added
  // below belong to it and go with it.
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, GetName());
  WriteXmlValue(node, Type.GetKey(), GetMeasureKindKeyword(m_type), false);
  WriteXmlValue(node, ID.GetKey(), FormatInteger(m_id), false);
  WriteXmlValue(node, OwnerType.GetKey(), GetViewKindKeyword(m_ownerType), false);
  WriteXmlNumber(node, Value.GetKey(), m_value, false);
  WriteAppearanceXml(node, kAppearance, m_colour, m_visible, m_label);
  // The list element is written even when there are no points.
  wxXmlNode* points = new wxXmlNode(wxXML_ELEMENT_NODE, Points.GetKey());
  for (const MeasurePoint& p : m_points) points->AddChild(WritePoint3DXml(p));
  node->AddChild(points);
  return node;
}

}  // namespace ZenaraDental
