/*
 * Fills the manufacturer settings from the first top-level Constructor element of a text, starting
 * from built-in defaults so that missing elements keep usable values. An error while parsing
 * restores the complete defaults.
 */
#include "presets/ManufacturerThresholds.h"

#include <tinyxml.h>

#include "common/XmlText.h"
#include "presets/PresetXml.h"

namespace R3D {

// The order is shared with kDefaultFactors and with the factors vector, so an entry may only be
// moved in all of them together: index 1 is BoneFleshLimit, 1.6 by default.
const char* const ManufacturerThresholds::kFactorNames[9] = {
    "skinCenter", "BoneFleshLimit", "BoneStart", "BoneEnd",     "DentinStart",
    "DentinEnd",  "EnamelStart",    "EnamelEnd", "AmalgamStart"};

const double ManufacturerThresholds::kDefaultFactors[9] = {0.38, 1.6,  2.2,  2.8, 3.1,
                                                           3.45, 3.67, 5.33, 5.5};

void ManufacturerThresholds::SetDefaults() {
  name = "Default";
  factors.assign(std::begin(kDefaultFactors), std::end(kDefaultFactors));
  // ReadFromDescription passes through here too, so landmarks must be set again after each read.
  landmarks = nullptr;
  enableFilter = false;
  lutType = 0;
}

void ManufacturerThresholds::ReadFromDescription(const std::string& descriptionText) {
  SetDefaults();
  if (descriptionText.empty()) return;
  try {
    TiXmlDocument document;
    ZenaraDental::ParseXmlText(document, descriptionText, TIXML_ENCODING_UTF8);
    const TiXmlElement* constructor = nullptr;
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) {
      const TiXmlElement* element = node->ToElement();
      if (element && element->ValueStr() == "Constructor") {
        constructor = element;
        break;
      }
    }
    if (!constructor) return;
    GetStringAttribute("name", constructor, name, std::string());
    if (const TiXmlElement* thresholds = FindChildElement(constructor, "Thresholds")) {
      // Once Thresholds exists, the defaults no longer apply: an absent attribute is requested
      // with 0.0 as its fallback, and the vector still gets nine entries.
      factors.clear();
      for (const char* factor : kFactorNames)
        factors.push_back(GetDoubleAttribute(thresholds, factor, 0.0));
    }
    if (const TiXmlElement* lut = FindChildElement(constructor, "LutType")) {
      int value = 0;
      lutType = lut->QueryIntAttribute("value", &value) == TIXML_SUCCESS ? value : 0;
    }
    if (const TiXmlElement* processing = FindChildElement(constructor, "Processing")) {
      int value = 0;
      if (processing->QueryIntAttribute("EnableFilter", &value) == TIXML_SUCCESS)
        enableFilter = value != 0;
    }
  } catch (...) {
    // An exception may come after some fields were read; starting over avoids a mix of read and
    // default values.
    SetDefaults();
  }
}

// The match is case-sensitive and accepts the word anywhere in the name.
bool IsZediduManufacturer(const ManufacturerThresholds& thresholds) {
  return thresholds.name.find("Zedidu") != std::string::npos;
}

}  // namespace R3D
