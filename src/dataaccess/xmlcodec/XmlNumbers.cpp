/*
 * Converts doubles to and from XML attribute text, with missing elements, names or attributes
 * giving the caller's fallback on reading and no change on writing.
 */
#include "dataaccess/xmlcodec/XmlNumbers.h"

#include <tinyxml.h>

#include <locale>
#include <sstream>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

std::string FormatXmlDouble(double value) {
  std::ostringstream out;
  // Without the classic locale, a global locale could write a decimal comma or group digits.
  // Precision stays at six digits: 1234.5678 becomes "1234.57" and 1000000 becomes "1e+06".
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

double ParseXmlDouble(const std::string& text, double fallback) {
  return ParserInternal::StringToDouble(text, fallback);
}

double GetDoubleAttribute(const TiXmlElement* element, const char* name, double fallback) {
  if (element == nullptr || name == nullptr) return fallback;
  const char* text = element->Attribute(name);
  if (text == nullptr) return fallback;
  return ParseXmlDouble(text, fallback);
}

void SetDoubleAttribute(TiXmlElement* element, const char* name, double value) {
  if (element != nullptr && name != nullptr) element->SetAttribute(name, FormatXmlDouble(value));
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
