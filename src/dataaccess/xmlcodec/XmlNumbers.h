// Numbers in XML attributes, whatever the user's locale: written with a point as decimal
// separator in the default stream form, read with a point or else a comma.
#pragma once

#include <string>

class TiXmlElement;

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

// The default stream form (six significant digits, exponent form when shorter), point decimal.
std::string FormatXmlDouble(double value);
// The whole text read as a number with "." and else with "," as decimal point; `fallback`
// when neither reading takes the whole text.
double ParseXmlDouble(const std::string& text, double fallback);

// `fallback` when the attribute is missing or not wholly a number.
double GetDoubleAttribute(const TiXmlElement* element, const char* name, double fallback);
void SetDoubleAttribute(TiXmlElement* element, const char* name, double value);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
