// Lengths in the user's unit: the exact millimetre-to-inch factors and the display form of a
// length (0 millimetre, 1 mil, 2 inch; any other value is undefined).
#pragma once

#include <wx/string.h>

namespace ZenaraDental {

// 1/25.4: a length in millimetres times this is inches (the visualisation core's factor of the
// inch unit). MillimetresToUnit converts through it.
double GetInchPerMillimetre();
// A length in millimetres expressed in the unit (unchanged for millimetres and undefined
// units), converted through GetInchPerMillimetre so that 25.4 mm gives exactly 1 inch and
// 1000 mil.
double MillimetresToUnit(int unit, double millimetres);

// Display form of a length already expressed in `unit`: "250 µm" / "12.3 mm", "12 mil",
// "250 mil" / "1.23 in", "3 UnDef"; empty for a negative value.
wxString FormatLength(const int& unit, const double& value);

// Form of a length a note states (what the loader changed, a gap or a distance it found),
// already expressed in `unit`: three significant digits (every digit of a whole number from 100
// on), in micrometres below 1 mm and in mils below 1 inch as above: "198 µm", "1.97 mm",
// "7.95 mil", "78.7 mil", "1.23 in"; empty for a negative value. Two lengths 1 % apart read
// different here, where the display form's one decimal or whole mils may write them alike.
wxString FormatNoteLength(int unit, double value);

}  // namespace ZenaraDental
