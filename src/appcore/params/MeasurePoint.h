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
// Drops the first and last character, splits at ","; missing pieces give 0. False, with the
// reason in `why` when given, when a piece is not a finite number (StringToDouble): the point is
// then no point of the measure's.
bool ParsePoint3D(const wxString& text, MeasurePoint& point, wxString* why = nullptr);
// A new element owned by the caller.
wxXmlNode* WritePoint3DXml(const MeasurePoint& point);
// (0, 0, 0) for an element of another name; false when an attribute of a "Point" element is not
// a finite number (StringToDouble), the reason in `why` when given; a missing attribute gives 0.
bool ReadPoint3DXml(const wxXmlNode* element, MeasurePoint& point, wxString* why = nullptr);

}  // namespace ZenaraDental
