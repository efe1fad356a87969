// A 3D point of a measure with its configuration text "(x,y,z)" and its XML element "Point"
// (attributes "x", "y", "z"). Numbers are written in the C locale with round-trip precision,
// so a stored point reads back exactly in every language.
#pragma once

#include <wx/string.h>

class wxXmlNode;

namespace ZenaraDental {

struct MeasurePoint {
  double x = 0.0, y = 0.0, z = 0.0;
  bool operator==(const MeasurePoint& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const MeasurePoint& o) const { return !(*this == o); }
};

wxString FormatPoint3D(const MeasurePoint& point);
// Drops the first and last character, splits at ","; missing or unreadable pieces give 0.
MeasurePoint ParsePoint3D(const wxString& text);
// A new element owned by the caller.
wxXmlNode* WritePoint3DXml(const MeasurePoint& point);
// (0, 0, 0) unless the element is named "Point"; a missing attribute gives 0.
MeasurePoint ReadPoint3DXml(const wxXmlNode* element);

}  // namespace ZenaraDental
