/*
 * Turns a point into text or an XML element and back. Both readers first reset the point to the
 * origin and pass coordinates through ReadCoordinate, which words the reason for a failure. A
 * reader that returns false may leave the point partly filled, so callers must check the result
 * before using it.
 */
#include "appcore/params/MeasurePoint.h"

#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {

wxString FormatPoint3D(const MeasurePoint& p) {
  return wxS("(") + FormatNumber(p.x) + wxS(",") + FormatNumber(p.y) + wxS(",") +
         FormatNumber(p.z) + wxS(")");
}

namespace {

// The coordinate read from its text into `value`; false, with the reason, for a text that is not
// a finite number.
bool ReadCoordinate(const wxString& text, const char* axis, double& value, wxString* why) {
  if (StringToDouble(text, &value)) return true;
  if (why)
    *why = wxString::Format("the point's %s \"%s\" is not a finite number", axis,
                            text.Left(40));
  return false;
}

}  // namespace

// The outer two characters are dropped without checking that they are parentheses. With "(1,,3)"
// the pieces are "1", "" and "3", giving x 1, y 0, z 3; "(1,a,3)" fails with x already set to 1.
bool ParsePoint3D(const wxString& text, MeasurePoint& point, wxString* why) {
  point = MeasurePoint();
  // Too short to hold both parentheses: an empty text counts as the origin, not as an error.
  if (text.length() < 2) return true;
  const wxString inner = text.Mid(1, text.length() - 2);
  double* targets[3] = {&point.x, &point.y, &point.z};
  const char* axes[3] = {"x", "y", "z"};
  size_t start = 0;
  // Stops after three pieces, so "(1,2,3,4)" reads as 1, 2, 3 and the fourth is never checked.
  for (int i = 0; i < 3 && start <= inner.length(); ++i) {
    const size_t comma = inner.find(',', start);
    const wxString piece =
        inner.Mid(start, comma == wxString::npos ? wxString::npos : comma - start);
    if (comma == wxString::npos && piece.empty() && i > 0) break;  // trailing empty piece
    if (!piece.empty() && !ReadCoordinate(piece, axes[i], *targets[i], why)) return false;
    if (comma == wxString::npos) break;
    start = comma + 1;
  }
  return true;
}

wxXmlNode* WritePoint3DXml(const MeasurePoint& p) {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Point"));
  node->AddAttribute(Keywords::Point::X.GetKey(), FormatNumber(p.x));
  node->AddAttribute(Keywords::Point::Y.GetKey(), FormatNumber(p.y));
  node->AddAttribute(Keywords::Point::Z.GetKey(), FormatNumber(p.z));
  return node;
}

bool ReadPoint3DXml(const wxXmlNode* element, MeasurePoint& point, wxString* why) {
  point = MeasurePoint();
  if (element == nullptr) {
    if (why) *why = "no point";
    return false;
  }
  // An element of another name is no failure; only the null element above and a bad coordinate
  // below are.
  if (element->GetName() != wxS("Point")) return true;
  const struct {
    const VoruzoKeyword& key;
    double MeasurePoint::*value;
    const char* axis;
  } coordinates[] = {{Keywords::Point::X, &MeasurePoint::x, "x"},
                     {Keywords::Point::Y, &MeasurePoint::y, "y"},
                     {Keywords::Point::Z, &MeasurePoint::z, "z"}};
  for (const auto& c : coordinates) {
    wxString text;
    // Unlike an empty piece in ParsePoint3D, an attribute that is present but empty still goes to
    // ReadCoordinate.
    if (element->GetAttribute(c.key.GetKey(), &text) &&
        !ReadCoordinate(text, c.axis, point.*c.value, why))
      return false;
  }
  return true;
}

}  // namespace ZenaraDental
