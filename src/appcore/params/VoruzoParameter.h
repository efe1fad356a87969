// Base of every setting and piece of view state the application persists, shows or passes
// between views: a named value that loads from and saves to the configuration (only when it
// changed), resets to its defaults, describes itself as text and reads and writes itself as an
// XML element.
#pragma once

#include <wx/string.h>

#include <cstdint>

class wxColour;
class wxXmlNode;

namespace ZenaraDental {

class VoruzoKeyword;
class VoruzoConfig;

class VoruzoParameter {
 public:
  explicit VoruzoParameter(const wxString& name);
  VoruzoParameter(const VoruzoParameter& other);
  VoruzoParameter& operator=(const VoruzoParameter& other);
  virtual ~VoruzoParameter();

  // Reads the values from the configuration group MakeKey(suffix). Base: false.
  virtual bool Load(const wxString& suffix);
  // Writes the values when they differ from what is stored. Base: false.
  virtual bool Save(const wxString& suffix);
  // Deletes the whole group MakeKey(suffix).
  virtual bool RemoveFromConfig(const wxString& suffix);
  // Display text of the values. Base: "false".
  virtual wxString ToString();
  virtual void SetDefaults();
  // Restores the values from an element of the parameter's name. Base: SetDefaults.
  virtual void ReadXml(const wxXmlNode* node);
  // A new element owned by the caller, or null when the class has no XML form.
  virtual wxXmlNode* WriteXml();

  const wxString& GetName() const { return m_name; }
  // "/" + name + suffix.
  wxString MakeKey(const wxString& suffix) const;

  // XML values shared by the parameter classes. As attribute or as a child element holding
  // one text node. Nothing happens for a null node.
  static void WriteXmlValue(wxXmlNode* node, const wxString& key, const wxString& value,
                            bool asAttribute);
  // Written in the C locale with round-trip precision.
  static void WriteXmlNumber(wxXmlNode* node, const wxString& key, double value,
                             bool asAttribute);
  // Clears `out`; false only for a null node. A missing value leaves `out` empty.
  static bool ReadXmlValue(const wxXmlNode* node, const wxString& key, wxString& out,
                           bool asAttribute);
  // Parses a present, non-empty value ("." or ","); false and `*out` untouched otherwise.
  static bool ReadXmlNumber(const wxXmlNode* node, const wxString& key, double* out,
                            bool asAttribute);

  // Shared text of the display forms.
  static wxString BoolText(bool value);  // "true" / "false"
  // Label of the keyword, " : " and the value.
  static wxString Line(const VoruzoKeyword& keyword, const wxString& value);

  // The keywords under which a placed item (an implant, a measurement) keeps its colour,
  // visibility and label.
  struct AppearanceKeys {
    const VoruzoKeyword& colour;
    const VoruzoKeyword& visibility;
    const VoruzoKeyword& label;
  };

 protected:
  // Configuration helpers used by the classes' Load and Save. A flag reads as false only for
  // the exact text "0".
  static bool ReadFlag(const VoruzoKeyword& keyword, bool* out);
  static bool WriteFlag(const VoruzoKeyword& keyword, bool value);
  static bool ReadText(const VoruzoKeyword& keyword, wxString* out);
  static bool WriteText(const VoruzoKeyword& keyword, const wxString& value);
  static bool ReadNumber(const VoruzoKeyword& keyword, double* out);
  static bool WriteNumber(const VoruzoKeyword& keyword, double value);
  static bool WriteInteger(const VoruzoKeyword& keyword, long long value);
  // Gets the configuration and sets its path to MakeKey(suffix); null without one.
  VoruzoConfig* OpenGroup(const wxString& suffix) const;

  // For the classes that rewrite their whole group: true when the group opens and `current`
  // differs from what is stored there, after the stored group has been deleted.
  template <class Param>
  bool ClearGroupIfChanged(const wxString& suffix, const Param& current) {
    if (OpenGroup(suffix) == nullptr) return false;
    Param stored;
    stored.Load(suffix);
    if (stored == current) return false;
    RemoveFromConfig(suffix);
    return true;
  }

  // An identifier read as a number; `fallback` for one out of the int32 range.
  static int32_t ToId(double value, int32_t fallback);
  // The first child element of that name, or null.
  static const wxXmlNode* FirstChildElement(const wxXmlNode* node, const wxString& name);

  // The colour, visibility and label of a placed item (an implant, a measurement), read in
  // that order; a missing colour keeps the given one, a missing visibility reads as hidden.
  // False when any of the three is missing.
  static bool ReadAppearance(const AppearanceKeys& keys, wxColour& colour, bool& visible,
                             wxString& label);
  static bool WriteAppearance(const AppearanceKeys& keys, const wxColour& colour, bool visible,
                              const wxString& label);
  // As child elements; a missing visibility reads as visible.
  static void ReadAppearanceXml(const wxXmlNode* node, const AppearanceKeys& keys,
                                wxColour& colour, bool& visible, wxString& label);
  static void WriteAppearanceXml(wxXmlNode* node, const AppearanceKeys& keys,
                                 const wxColour& colour, bool visible, const wxString& label);

 private:
  wxString m_name;
};

// The parameter of the notification codes that carry no value: empty name, no payload.
const VoruzoParameter& EmptyParameter();

}  // namespace ZenaraDental
