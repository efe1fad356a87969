// XML of the rendering presets (the "ColorSet" and "Model" documents) and the locale-free number
// helpers that every XML reader and writer of the rendering and visualisation code uses: numbers
// are written with "." and read with "." or ",", whatever the user's locale.
#pragma once

#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "presets/Containers.h"

class TiXmlElement;
class TiXmlNode;

namespace R3D {

// The whole text read as a double with "." or "," as decimal point; `fallback` when the text is
// not exactly one number (trailing blanks or letters, digit grouping, empty text).
double StringToDouble(const std::string& text, double fallback);
// Six significant digits in general notation with the given decimal point: 0.25, 70, 0.123457.
std::string FormatDouble(double value, char decimalPoint = '.');

// `fallback` when the element is null or lacks the attribute, else StringToDouble of its value.
double GetDoubleAttribute(const TiXmlElement* element, const char* name, double fallback);
void SetDoubleAttribute(TiXmlElement* element, const char* name, double value);
void GetStringAttribute(const char* name, const TiXmlElement* element, std::string& text,
                        const std::string& fallback);
// First child element of that exact name, or null.
const TiXmlElement* FindChildElement(const TiXmlNode* element, const char* name);

// The built-in colour set used when a given one cannot be read ("Bone").
extern const char* const kDefaultColorSetXml;

// Colour-set document, root "ColorSet"; false and an empty text for a set without classes.
bool ColorSetToXml(std::string& text, const Container::ColorSet& colorSet);
bool ColorSetFromXml(const std::string& text, Container::ColorSet& colorSet);
// Rendering document, root "Model" with "ClassesLimits" and "ColorSet".
bool RenderingToXml(std::string& text, const Container::Rendering& rendering);
// Appends the classes read to those already in the rendering (expected empty).
bool RenderingFromXml(const std::string& text, Container::Rendering& rendering);
// The same from the document's "Model" element as it stands, without writing and reading it again.
bool RenderingFromElement(const TiXmlElement* model, Container::Rendering& rendering);

std::unique_ptr<TiXmlElement> WriteColorSetElement(const Container::ColorSet& colorSet);
bool ReadColorSetElement(const TiXmlElement* element, Container::ColorSet& colorSet);
std::unique_ptr<TiXmlElement> WriteClassColorElement(
    const std::vector<Container::AnatomicClass>& classes);
bool ReadClassColorElement(const TiXmlElement* element,
                           std::vector<Container::AnatomicClass>& classes);
std::unique_ptr<TiXmlElement> WriteLightParametersElement(const Container::LightParameters& light);
bool ReadLightParametersElement(Container::LightParameters& light, const TiXmlElement* element);
// The "Model" element holding "ClassesLimits" (no "ColorSet" yet).
std::unique_ptr<TiXmlElement> WriteClassesLimitsElement(const Container::Rendering& rendering);
bool ReadClassesLimitsElement(const TiXmlElement* element, Container::Rendering& rendering);
// Limits first; each colour class fills the unset values of the first limits class of its type,
// and colour classes without such a class go, in order, in front of the result.
std::vector<Container::AnatomicClass> MergeClassLists(
    const std::vector<Container::AnatomicClass>& limits,
    const std::vector<Container::AnatomicClass>& colours);

// The document printed in stream form (no indentation, no line breaks).
std::string PrintXmlStream(const TiXmlNode& node);

}  // namespace R3D
