// Locale-free number reading of the layout XML: "." and, failing that, "," as decimal
// separator; missing or unparsable text reads as 0.
#pragma once

#include <string>

double ReadLayoutDouble(const char* text);
// The same for the attribute `field`; a text that is present but no finite number reads as 0 and
// puts the reason, naming the field, in `why` (cleared when the field reads).
double ReadLayoutDouble(const char* text, const char* field, std::string* why);
// The double in the C locale, shortest form that reads back exactly.
std::string WriteLayoutDouble(double value);
