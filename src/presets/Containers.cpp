/*
 * Implements resetting, copying and dumping for the preset value types, and the mapping between
 * class types and names. The calls nest: a Rendering hands its work to its ColorSet, which hands
 * the light on to LightParameters and, for a dump, each class to AnatomicClass. Fields are listed
 * by hand, so a new one has to be considered in Reset, Dump and CopyFrom alike.
 */
#include "presets/Containers.h"

#include <locale>
#include <sstream>

namespace R3D {
namespace Container {

namespace {

struct ClassTypeEntry {
  AnatomicClassType type;
  const char* name;
};

// Walked in this order by both look-ups; the unnamed type comes last.
constexpr ClassTypeEntry kClassTypes[] = {
    {kClassSkin, "Skin"},     {kClassFlesh, "Flesh"},   {kClassBone, "Bone"},
    {kClassDentin, "Dentin"}, {kClassEnamel, "Enamel"}, {kClassAmalgam, "Amalgam"},
    {kClassNone, ""},
};

class DumpWriter {
 public:
  // The classic locale keeps the decimal point: 0.5 is written as 0.5 even where the global locale
  // uses a comma.
  DumpWriter() { m_out.imbue(std::locale::classic()); }
  DumpWriter& Raw(const char* text) {
    m_out << text;
    return *this;
  }
  DumpWriter& Tag(const char* key, const std::string& value) {
    m_out << '<' << key << " value=\"" << value << "\"/>";
    return *this;
  }
  // Default stream precision gives six significant digits, so 1234.5678 is written as 1234.57; an
  // unset value shows as -1.
  DumpWriter& Tag(const char* key, double value) {
    m_out << '<' << key << " value=\"" << value << "\"/>";
    return *this;
  }
  std::string Text() const { return m_out.str(); }

 private:
  std::ostringstream m_out;
};

}  // namespace

std::string GetClassTypeName(AnatomicClassType type) {
  for (const ClassTypeEntry& entry : kClassTypes)
    if (entry.type == type) return entry.name;
  return std::string();
}

// An unknown name and the empty name both give kClassNone, so the result does not tell them apart.
AnatomicClassType GetClassTypeFromName(const std::string& name) {
  for (const ClassTypeEntry& entry : kClassTypes)
    if (name == entry.name) return entry.type;
  return kClassNone;
}

void AnatomicClass::Reset() {
  // The type is cleared too, so the class has to be given a type again before reuse.
  type = kClassNone;
  H = S = V = A = Min = Max = kNotSet;
}

std::string AnatomicClass::Dump() const {
  DumpWriter out;
  out.Raw("<AnatomicClass>").Tag("Type", GetClassTypeName()).Raw("<Colour>");
  out.Tag("H", H).Tag("S", S).Tag("V", V).Raw("</Colour>").Tag("Opacity", A);
  out.Raw("<Limits>").Tag("Min", Min).Tag("Max", Max).Raw("</Limits>").Raw("</AnatomicClass>");
  return out.Text();
}

void AnatomicClass::CopyFrom(const AnatomicClass& other) {
  if (&other == this) return;
  type = other.type;
  H = other.H;
  S = other.S;
  V = other.V;
  A = other.A;
  Min = other.Min;
  Max = other.Max;
}

void LightParameters::Reset() { Ambient = Specular = Diffu = SuperSpecular = kNotSet; }

std::string LightParameters::Dump() const {
  DumpWriter out;
  out.Raw("<LightParameters>").Tag("Ambient", Ambient).Tag("Specular", Specular);
  out.Tag("Diffu", Diffu).Tag("SuperSpecular", SuperSpecular).Raw("</LightParameters>");
  return out.Text();
}

void LightParameters::CopyFrom(const LightParameters& other) {
  if (&other == this) return;
  Ambient = other.Ambient;
  Specular = other.Specular;
  Diffu = other.Diffu;
  SuperSpecular = other.SuperSpecular;
}

void ColorSet::Reset() {
  Id.clear();
  Name.clear();
  Opacity = Gradient = kNotSet;
  classes.clear();
  light.Reset();
}

std::string ColorSet::Dump() const {
  DumpWriter out;
  out.Raw("<ColorSet>").Tag("UID", Id).Tag("Opacity", Opacity).Tag("Gradient", Gradient);
  std::string text = out.Text();
  for (const AnatomicClass& c : classes) text += c.Dump();
  text += light.Dump();
  text += "</ColorSet>";
  return text;
}

// The copy constructor and assignment operator go through here, so a field left out is lost in
// ordinary copies as well.
void ColorSet::CopyFrom(const ColorSet& other) {
  if (&other == this) return;
  Id = other.Id;
  Name = other.Name;
  light.CopyFrom(other.light);
  classes = other.classes;
  Opacity = other.Opacity;
  Gradient = other.Gradient;
}

void Rendering::Reset() { colorSet.Reset(); }

std::string Rendering::Dump() const { return name + " " + colorSet.Dump(); }

// Plain assignment, in contrast, also copies the name.
void Rendering::CopyFrom(const Rendering& other) {
  if (&other == this) return;
  colorSet.CopyFrom(other.colorSet);
}

}  // namespace Container
}  // namespace R3D
