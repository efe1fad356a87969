#include "appcore/params/MeasurePoint.h"

#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <wx/xml/xml.h>

namespace ZenaraDental {

wxString FormatPoint3D(const MeasurePoint& p) {
  return wxS("(") + FormatNumber(p.x) + wxS(",") + FormatNumber(p.y) + wxS(",") +
         FormatNumber(p.z) + wxS(")");
}

MeasurePoint ParsePoint3D(const wxString& text) {
  MeasurePoint point;
  if (text.length() < 2) return point;
  const wxString inner = text.Mid(1, text.length() - 2);
  double* targets[3] = {&point.x, &point.y, &point.z};
  size_t start = 0;
  for (int i = 0; i < 3 && start <= inner.length(); ++i) {
    const size_t comma = inner.find(',', start);
    const wxString piece =
        inner.Mid(start, comma == wxString::npos ? wxString::npos : comma - start);
    if (comma == wxString::npos && piece.empty() && i > 0) break;  // trailing empty piece
    StringToDouble(piece, targets[i]);
    if (comma == wxString::npos) break;
    start = comma + 1;
  }
  return point;
}

wxXmlNode* WritePoint3DXml(const MeasurePoint& p) {
  wxXmlNode* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Point"));
  node->AddAttribute(Keywords::Point::X.GetKey(), FormatNumber(p.x));
  node->AddAttribute(Keywords::Point::Y.GetKey(), FormatNumber(p.y));
  node->AddAttribute(Keywords::Point::Z.GetKey(), FormatNumber(p.z));
  return node;
}

MeasurePoint ReadPoint3DXml(const wxXmlNode* element) {
  MeasurePoint point;
  if (element == nullptr || element->GetName() != wxS("Point")) return point;
  StringToDouble(element->GetAttribute(Keywords::Point::X.GetKey(), wxString()), &point.x);
  StringToDouble(element->GetAttribute(Keywords::Point::Y.GetKey(), wxString()), &point.y);
  StringToDouble(element->GetAttribute(Keywords::Point::Z.GetKey(), wxString()), &point.z);
  return point;
}

}  // namespace ZenaraDental
