/*
 * Converts colour sets and rendering presets between the container structs and XML, and holds the
 * number helpers used on the way. Writers build TinyXML elements, and the text functions wrap
 * these in a document with a declaration and print it; a set without classes gives no element and
 * so no text. Readers go the other way, from text to root element to named children, and store
 * kNotSet for a number that is missing or unreadable. Reading a rendering takes the class limits
 * first, then the colour set, and merges the two class lists by type.
 */
#include "presets/PresetXml.h"

#include "common/DecimalPoint.h"
#include "common/XmlText.h"
#include <tinyxml.h>

#include <charconv>
#include <sstream>
#include <system_error>

namespace R3D {

using Container::AnatomicClass;
using Container::ColorSet;
using Container::kNotSet;
using Container::LightParameters;
using Container::Rendering;

// Same layout and units as any stored colour set: H in degrees, S, V and A in percent.
// ReadColorSetElement refuses a set that lacks Opacity, Gradient, ClassColor or LightParameters,
// so all four must stay in this text for the fallback to work.
const char* const kDefaultColorSetXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<ColorSet Version=\"1.0\"  Name=\"Bone\"  Id=\"BONE_200907011613\">"
    "<Opacity Value=\"1.0\"/>"
    "<Gradient Value=\"00.0\"/>"
    "<ClassColor>"
    "<Skin H=\"00.0\"  S=\"00.0\"  V=\"00.0\"  A=\"00.0\"/>"
    "<Flesh H=\"00.0\"  S=\"100.0\"  V=\"39.2\"  A=\"00.0\"/>"
    "<Bone H=\"00.0\"  S=\"100.0\"  V=\"49.8\"  A=\"00.0\"/>"
    "<Dentin H=\"44.5\"  S=\"80.5\"  V=\"86.7\"  A=\"85.0\"/>"
    "<Enamel H=\"00.0\"  S=\"00.0\"  V=\"100.0\"  A=\"100.0\"/>"
    "<Amalgam H=\"00.0\"  S=\"00.0\"  V=\"100.0\"  A=\"100.0\"/>"
    "</ClassColor>"
    "<LightParameters Ambient=\"0.25\"  Diffu=\"0.60\"  Specular=\"0.15\"  SuperSpecular=\"70.0\"/>"
    "</ColorSet>";

namespace {

// Reads the whole text with the given decimal point; `fallback` unless the read ends the text.
double ReadWhole(const std::string& text, char decimalPoint, double fallback) {
  // A new stream takes the program's global locale, so the decimal point has to be fixed before
  // the first extraction.
  std::istringstream in(text);
  in.imbue(ZenaraDental::ClassicLocaleWithDecimalPoint(decimalPoint));
  double value = 0.0;
  in >> value;
  // Empty text, text that starts with no number and a value out of range all end here.
  if (in.fail()) return fallback;
  // A number that ends the text has already set eof. Otherwise peek finds what was left over:
  // "0,25" read with "." stops at the comma and gives the fallback, not 0.
  if (!in.eof() && in.peek() != std::char_traits<char>::eof()) return fallback;
  return value;
}

// The plain forms the program writes ("12", "-0.25", "0,25": digits with at most one decimal
// point, no sign but "-", no exponent, no blank) read without a stream: a colour table of tens of
// thousands of entries reads hundreds of thousands of numbers, and a stream with its locale costs
// microseconds each. The result is the same correctly rounded value the stream gives; any other
// text (and a longer one) is left to the streams.
bool ReadPlainDecimal(const std::string& text, double& value) {
  // The length check also bounds the buffer: each character of the text adds at most one to
  // `digits`, so `count` cannot pass kLongest.
  constexpr std::size_t kLongest = 40;
  if (text.empty() || text.size() > kLongest) return false;
  char digits[kLongest];
  std::size_t count = 0;
  std::size_t at = 0;
  // The sign is kept apart and applied to the finished value, so `digits` holds only digits and
  // one point.
  const bool negative = text[0] == '-';
  if (negative) ++at;
  std::size_t whole = 0, fraction = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      (point ? fraction : whole) += 1;
      digits[count++] = c;
    } else if ((c == '.' || c == ',') && !point && whole > 0) {
      // A comma is stored as a point because from_chars knows no other decimal point. The test for
      // a digit before it leaves ".5" to the streams.
      point = true;
      digits[count++] = '.';
    } else {
      return false;
    }
  }
  // Turns down "-" alone and "12.", which has a point with no digit after it.
  if (whole == 0 || (point && fraction == 0)) return false;
  double read = 0.0;
  // from_chars takes no account of the locale. A range error or an unread rest sends the text to
  // the streams, and `value` is still untouched then.
  const std::from_chars_result result = std::from_chars(digits, digits + count, read);
  if (result.ec != std::errc() || result.ptr != digits + count) return false;
  value = negative ? -read : read;
  return true;
}

// Writes the colours only. Min and Max of a class belong to "ClassesLimits" and are written by
// WriteClassesLimitsElement.
void SetClassColours(TiXmlElement& element, const AnatomicClass& c) {
  SetDoubleAttribute(&element, "H", c.H);
  SetDoubleAttribute(&element, "S", c.S);
  SetDoubleAttribute(&element, "V", c.V);
  SetDoubleAttribute(&element, "A", c.A);
}

std::unique_ptr<TiXmlElement> ValueElement(const char* name, double value) {
  auto element = std::make_unique<TiXmlElement>(name);
  SetDoubleAttribute(element.get(), "Value", value);
  return element;
}

// The document takes ownership of both linked nodes and deletes them when the function returns,
// which is why the text is made here and no node is handed back.
std::string PrintDocument(std::unique_ptr<TiXmlElement> root) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  document.LinkEndChild(root.release());
  return PrintXmlStream(document);
}

}  // namespace

// The inner read with "." runs first and its result is the fallback of the read with ",". For
// "1.5e1" the plain reader refuses the "e", the point read gives 15, the comma read stops at the
// point and so 15 is returned; for "2,5e1" the point read fails and the comma read gives 25.
double StringToDouble(const std::string& text, double fallback) {
  double value = 0.0;
  if (ReadPlainDecimal(text, value)) return value;
  return ReadWhole(text, ',', ReadWhole(text, '.', fallback));
}

// The stream's default precision applies, so a value can lose digits when written and read back:
// 1234567 becomes 1.23457e+06, which StringToDouble reads through a stream as 1234570.
std::string FormatDouble(double value, char decimalPoint) {
  std::ostringstream out;
  out.imbue(ZenaraDental::ClassicLocaleWithDecimalPoint(decimalPoint));
  out << value;
  return out.str();
}

double GetDoubleAttribute(const TiXmlElement* element, const char* name, double fallback) {
  if (!element) return fallback;
  const char* value = element->Attribute(name);
  if (!value) return fallback;
  return StringToDouble(value, fallback);
}

void SetDoubleAttribute(TiXmlElement* element, const char* name, double value) {
  if (element) element->SetAttribute(name, FormatDouble(value, '.'));
}

// `text` is overwritten in every case, also for a null element, so no earlier content survives.
void GetStringAttribute(const char* name, const TiXmlElement* element, std::string& text,
                        const std::string& fallback) {
  const char* value = element ? element->Attribute(name) : nullptr;
  text = value ? std::string(value) : fallback;
}

// Looks at direct children only, not deeper, and the comparison is case-sensitive. With several of
// the same name the first in document order wins.
const TiXmlElement* FindChildElement(const TiXmlNode* element, const char* name) {
  if (!element) return nullptr;
  for (const TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement())
    if (child->ValueStr() == name) return child;
  return nullptr;
}

std::string PrintXmlStream(const TiXmlNode& node) {
  std::string text;
  ZenaraDental::PrintXmlText(node, text, "", "");
  return text;
}

// Null for an empty list is the signal WriteColorSetElement passes on to refuse the set. A list in
// which no class has a name still gives an element, only without children.
std::unique_ptr<TiXmlElement> WriteClassColorElement(const std::vector<AnatomicClass>& classes) {
  if (classes.empty()) return nullptr;
  auto element = std::make_unique<TiXmlElement>("ClassColor");
  for (const AnatomicClass& c : classes) {
    const std::string name = c.GetClassTypeName();
    if (name.empty()) continue;  // an element needs a name: classes without a type are dropped
    auto child = std::make_unique<TiXmlElement>(name);
    SetClassColours(*child, c);
    element->LinkEndChild(child.release());
  }
  return element;
}

// The list is emptied first, even for a null element, so limits already held in it would be lost;
// RenderingFromElement therefore reads into a separate set. Children are taken in document order,
// duplicates included.
bool ReadClassColorElement(const TiXmlElement* element, std::vector<AnatomicClass>& classes) {
  classes.clear();
  if (!element) return false;
  for (const TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    AnatomicClass c(Container::GetClassTypeFromName(child->ValueStr()));
    c.H = GetDoubleAttribute(child, "H", kNotSet);
    c.S = GetDoubleAttribute(child, "S", kNotSet);
    c.V = GetDoubleAttribute(child, "V", kNotSet);
    c.A = GetDoubleAttribute(child, "A", kNotSet);
    classes.push_back(c);
  }
  return true;
}

std::unique_ptr<TiXmlElement> WriteLightParametersElement(const LightParameters& light) {
  auto element = std::make_unique<TiXmlElement>("LightParameters");
  SetDoubleAttribute(element.get(), "Ambient", light.Ambient);
  SetDoubleAttribute(element.get(), "Diffu", light.Diffu);
  SetDoubleAttribute(element.get(), "Specular", light.Specular);
  SetDoubleAttribute(element.get(), "SuperSpecular", light.SuperSpecular);
  return element;
}

// Only a missing element gives false. A missing attribute leaves its field at kNotSet and the
// result is still true.
bool ReadLightParametersElement(LightParameters& light, const TiXmlElement* element) {
  if (!element) return false;
  light.Ambient = GetDoubleAttribute(element, "Ambient", kNotSet);
  light.Diffu = GetDoubleAttribute(element, "Diffu", kNotSet);
  light.Specular = GetDoubleAttribute(element, "Specular", kNotSet);
  light.SuperSpecular = GetDoubleAttribute(element, "SuperSpecular", kNotSet);
  return true;
}

// The class colours are built first, so that a set without classes is refused before anything else
// is made. The order of the children is free for ReadColorSetElement, which finds them by name.
std::unique_ptr<TiXmlElement> WriteColorSetElement(const ColorSet& colorSet) {
  std::unique_ptr<TiXmlElement> classColor = WriteClassColorElement(colorSet.classes);
  if (!classColor) return nullptr;
  auto element = std::make_unique<TiXmlElement>("ColorSet");
  element->SetAttribute("Name", colorSet.Name);
  element->SetAttribute("Version", "1.0");
  element->SetAttribute("Id", colorSet.Id);
  element->LinkEndChild(ValueElement("Opacity", colorSet.Opacity).release());
  element->LinkEndChild(ValueElement("Gradient", colorSet.Gradient).release());
  element->LinkEndChild(classColor.release());
  element->LinkEndChild(WriteLightParametersElement(colorSet.light).release());
  return element;
}

// The element's own name is not checked: having the four children is what makes it a colour set,
// and ExtractPaletteText relies on this to tell documents apart. Reading stops at the first
// missing child, so after false the set may be partly filled.
bool ReadColorSetElement(const TiXmlElement* element, ColorSet& colorSet) {
  if (!element) return false;
  GetStringAttribute("Name", element, colorSet.Name, std::string());
  GetStringAttribute("Id", element, colorSet.Id, std::string());
  const TiXmlElement* opacity = FindChildElement(element, "Opacity");
  if (!opacity) return false;
  colorSet.Opacity = GetDoubleAttribute(opacity, "Value", kNotSet);
  const TiXmlElement* gradient = FindChildElement(element, "Gradient");
  if (!gradient) return false;
  colorSet.Gradient = GetDoubleAttribute(gradient, "Value", kNotSet);
  const TiXmlElement* classColor = FindChildElement(element, "ClassColor");
  if (!classColor) return false;
  ReadClassColorElement(classColor, colorSet.classes);
  const TiXmlElement* light = FindChildElement(element, "LightParameters");
  if (!light) return false;
  return ReadLightParametersElement(colorSet.light, light);
}

bool ColorSetToXml(std::string& text, const ColorSet& colorSet) {
  text.clear();
  std::unique_ptr<TiXmlElement> root = WriteColorSetElement(colorSet);
  if (!root) return false;
  text = PrintDocument(std::move(root));
  return !text.empty();
}

// After false the set may hold some of the values read, so a caller that goes on to use it has to
// reset it first, as ApplyPaletteText does.
bool ColorSetFromXml(const std::string& text, ColorSet& colorSet) {
  if (text.empty()) return false;
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.FirstChildElement();
  if (!root) return false;
  return ReadColorSetElement(root, colorSet);
}

std::unique_ptr<TiXmlElement> WriteClassesLimitsElement(const Rendering& rendering) {
  if (rendering.colorSet.classes.empty()) return nullptr;
  auto model = std::make_unique<TiXmlElement>("Model");
  model->SetAttribute("name", rendering.name);
  // RealistModel::FromXml reads this attribute as an integer, where "2.0" gives 2 and matches its
  // kVersion.
  model->SetAttribute("version", "2.0");
  auto limits = std::make_unique<TiXmlElement>("ClassesLimits");
  limits->SetAttribute("Version", "1.0");
  for (const AnatomicClass& c : rendering.colorSet.classes) {
    const std::string name = c.GetClassTypeName();
    if (name.empty()) continue;
    auto child = std::make_unique<TiXmlElement>(name);
    SetDoubleAttribute(child.get(), "min", c.Min);
    SetDoubleAttribute(child.get(), "max", c.Max);
    limits->LinkEndChild(child.release());
  }
  model->LinkEndChild(limits.release());
  return model;
}

// Classes are appended, not replaced, so reading twice into the same rendering would double them.
// Only Min and Max are read; the colours come from the "ColorSet" element through the merge. The
// name is set even when the limits are missing.
bool ReadClassesLimitsElement(const TiXmlElement* element, Rendering& rendering) {
  if (!element) return false;
  GetStringAttribute("name", element, rendering.name, std::string());
  const TiXmlElement* limits = FindChildElement(element, "ClassesLimits");
  if (!limits) return false;
  for (const TiXmlElement* child = limits->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    AnatomicClass c(Container::GetClassTypeFromName(child->ValueStr()));
    c.Min = GetDoubleAttribute(child, "min", kNotSet);
    c.Max = GetDoubleAttribute(child, "max", kNotSet);
    rendering.colorSet.classes.push_back(c);
  }
  return true;
}

bool RenderingToXml(std::string& text, const Rendering& rendering) {
  text.clear();
  // Both elements come from the same class list, so an empty list makes both null. The colour set
  // becomes the last child of "Model", after the limits.
  std::unique_ptr<TiXmlElement> model = WriteClassesLimitsElement(rendering);
  std::unique_ptr<TiXmlElement> colorSet = WriteColorSetElement(rendering.colorSet);
  if (!model || !colorSet) return false;
  model->LinkEndChild(colorSet.release());
  text = PrintDocument(std::move(model));
  return !text.empty();
}

bool RenderingFromXml(const std::string& text, Rendering& rendering) {
  if (text.empty()) return false;
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text, TIXML_ENCODING_UTF8);
  return RenderingFromElement(document.FirstChildElement(), rendering);
}

bool RenderingFromElement(const TiXmlElement* root, Rendering& rendering) {
  if (!root) return false;
  // The result is not needed: a "Model" without limits is still accepted, and its classes then
  // come from the colour set alone.
  ReadClassesLimitsElement(root, rendering);
  const TiXmlElement* colorSetElement = FindChildElement(root, "ColorSet");
  if (!colorSetElement) return false;
  // A separate set, because ReadClassColorElement clears its list and would wipe the limits just
  // read into the rendering.
  ColorSet read;
  ReadColorSetElement(colorSetElement, read);
  ColorSet& target = rendering.colorSet;
  target.light.CopyFrom(read.light);
  target.Name = read.Name;
  target.Gradient = read.Gradient;
  target.Opacity = read.Opacity;
  target.Id = read.Id;
  target.classes = MergeClassLists(target.classes, read.classes);
  return true;
}

// With limits for Skin and colours for Bone and Skin, the result is Bone, then Skin with its
// limits and its colours. Colour classes are compared with the limits only, so two of the same
// type without limits both stay.
std::vector<AnatomicClass> MergeClassLists(const std::vector<AnatomicClass>& limits,
                                           const std::vector<AnatomicClass>& colours) {
  std::vector<AnatomicClass> result = limits;
  std::vector<AnatomicClass> extra;
  // The exact comparison works because kNotSet is assigned as it stands, never computed. A value
  // already set wins over the colour list.
  auto fill = [](double& target, double value) {
    if (target == kNotSet) target = value;
  };
  for (const AnatomicClass& c : colours) {
    AnatomicClass* match = nullptr;
    for (AnatomicClass& r : result)
      if (r.type == c.type) {
        // The pointer stays valid because `result` does not grow inside the loop; classes without
        // a match wait in `extra` until it has ended.
        match = &r;
        break;
      }
    if (!match) {
      extra.push_back(c);
      continue;
    }
    fill(match->H, c.H);
    fill(match->S, c.S);
    fill(match->V, c.V);
    fill(match->A, c.A);
    fill(match->Min, c.Min);
    fill(match->Max, c.Max);
  }
  result.insert(result.begin(), extra.begin(), extra.end());
  return result;
}

}  // namespace R3D
