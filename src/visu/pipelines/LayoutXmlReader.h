// Locale-free number reading of the layout XML: "." and, failing that, "," as decimal
// separator; missing or unparsable text reads as 0.
#pragma once

#include <string>

// A text that is present but no finite number reads as 0 too; with `why`, the reason, naming the
// attribute `field`, goes there (cleared when the field reads).
double ReadLayoutDouble(const char* text, const char* field = "number", std::string* why = nullptr);
// The double in the C locale, shortest form that reads back exactly.
std::string WriteLayoutDouble(double value);
