// Conversions between the GUI toolkit's strings and the UTF-8 narrow strings of the data and
// rendering layers, and the locale-proof number texts of everything written to the
// configuration or to XML (C locale, round-trip precision; "." or "," read as decimal point).
#pragma once

#include <wx/string.h>

#include <string>

namespace ZenaraDental {

// UTF-8 form of the text; empty when the text cannot be encoded.
std::string ToStdString(const wxString& text);
// The whole string (NUL bytes included) decoded from UTF-8; empty when it is not UTF-8.
wxString ToWxString(const std::string& text);
// Decoded up to the first NUL byte.
wxString ToWxString(const char* text);
// One byte per character, '_' for every character above 127; ends at the first NUL.
std::string ToStdStringAscii(const wxString& text);

// Parses a decimal number written with '.' or ',' as the decimal separator, whatever the
// current locale: true, with `*out` set, only when the whole text is a finite number in the form
// the program writes (ReadFiniteDecimal); false, `*out` untouched, for anything else ("nan",
// "inf", "0x1p3", "1e400", "1.5abc", "1 ").
bool StringToDouble(wxString text, double* out);
bool StringToDouble(const std::string& text, double* out);

// Shortest text that reads back to exactly the same double, in the C locale ("0.1", "1e+300",
// "1234567"); "nan", "inf" and "-inf" for the special values.
wxString FormatNumber(double value);
std::string FormatNumberStd(double value);
// Decimal integer in the C locale.
wxString FormatInteger(long long value);

// printf-style "%g" (six significant digits) in the C locale, for display texts that the
// original forms fix.
wxString FormatShortNumber(double value);

// Number of decimals with which angles are displayed.
int GetAnglePrecision();

}  // namespace ZenaraDental
