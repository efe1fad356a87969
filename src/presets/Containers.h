// Value types of a 3D rendering preset: a tissue class with its colour and limits, the light
// parameters, a colour set and a rendering (model name plus colour set). Every number is a
// double and -1.0 marks a value that is not set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace R3D {
namespace Container {

typedef uint32_t AnatomicClassType;

enum : AnatomicClassType {
  kClassNone = 0,
  kClassSkin = 1,
  kClassFlesh = 2,
  kClassBone = 3,
  kClassDentin = 4,
  kClassEnamel = 5,
  kClassAmalgam = 6,
};

// The value every number of the containers takes when it is not set.
constexpr double kNotSet = -1.0;

// Name of the class type ("Skin" ... "Amalgam"); "" for a type without a name.
std::string GetClassTypeName(AnatomicClassType type);
// Type of an exact (case-sensitive) class-type name; 0 when there is none.
AnatomicClassType GetClassTypeFromName(const std::string& name);

class IContainerBase {
 public:
  virtual void Reset() = 0;
  // One-line readable text of the values, for log lines.
  virtual std::string Dump() const = 0;
  virtual ~IContainerBase() = default;
};

template <class T>
class IContainer : public IContainerBase {
 public:
  virtual void CopyFrom(const T& other) = 0;
};

class AnatomicClass : public IContainer<AnatomicClass> {
 public:
  AnatomicClass() = default;
  explicit AnatomicClass(AnatomicClassType classType) : type(classType) {}

  void Reset() override;
  std::string Dump() const override;
  void CopyFrom(const AnatomicClass& other) override;
  std::string GetClassTypeName() const { return Container::GetClassTypeName(type); }

  AnatomicClassType type = kClassNone;
  double H = kNotSet;  // hue, degrees
  double S = kNotSet;  // saturation, percent
  double V = kNotSet;  // value, percent
  double A = kNotSet;  // opacity, percent
  double Min = kNotSet;
  double Max = kNotSet;
};

class LightParameters : public IContainer<LightParameters> {
 public:
  void Reset() override;
  std::string Dump() const override;
  void CopyFrom(const LightParameters& other) override;

  double Ambient = kNotSet;
  double Specular = kNotSet;
  double Diffu = kNotSet;
  double SuperSpecular = kNotSet;  // specular power
};

class ColorSet : public IContainer<ColorSet> {
 public:
  ColorSet() = default;
  ColorSet(const ColorSet& other) { CopyFrom(other); }
  ColorSet& operator=(const ColorSet& other) {
    CopyFrom(other);
    return *this;
  }

  void Reset() override;
  std::string Dump() const override;
  void CopyFrom(const ColorSet& other) override;

  std::string Id;
  std::string Name;
  double Opacity = kNotSet;
  double Gradient = kNotSet;
  LightParameters light;
  std::vector<AnatomicClass> classes;
};

class Rendering : public IContainer<Rendering> {
 public:
  Rendering() { colorSet.Reset(); }

  // Resets the colour set only; the name stays.
  void Reset() override;
  std::string Dump() const override;
  // Copies the colour set only; the name stays.
  void CopyFrom(const Rendering& other) override;

  std::string name;
  ColorSet colorSet;
};

}  // namespace Container
}  // namespace R3D
