// Locale-free number reading of the layout XML: "." and, failing that, "," as decimal
// separator; missing or unparsable text reads as 0.
#pragma once

#include <string>

double ReadLayoutDouble(const char* text);
// The double in the C locale, shortest form that reads back exactly.
std::string WriteLayoutDouble(double value);
