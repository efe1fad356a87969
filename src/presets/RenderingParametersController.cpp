/*
 * Reads the rendering presets from an XML file into tables held in memory, answers queries on
 * them, edits them and writes them back. Most lookups start from an alias key: it leads to a
 * manufacturer id, and that id leads to the manufacturer's record and to its associations, which
 * name colour sets by key. Load fills this state through the table layouts below, and Save writes
 * it out through the same layouts. Edits touch only the tables and set the modified flag, so they
 * reach the disk only when Save is called. Text is held as UTF-8 and becomes wxString only at the
 * XML calls.
 */
#include "common/WxXmlText.h"
#include "presets/RenderingParametersController.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Ties one name/value record of the file to the string member that receives it. The members are
// private, so the list that uses this type stands inside Load, where they can be named.
struct NamedValue {
  const char* section;
  const char* record;  // element name of the records
  const char* name;
  std::string RenderingParametersController::*member;
};

// Describes one section of keyed records, so that ReadTable and WriteTable serve the four tables
// with the same code. An attribute not listed here is not read, and is therefore absent from the
// file after the next Save.
struct TableLayout {
  const char* section;
  const char* record;
  const char* keyName;
  std::vector<const char*> attributes;  // kept, read and written in this (name) order
};

const TableLayout kAliases = {"ManufacturerAkas", "ManufacturerAka", "key", {"idManufacturer"}};
const TableLayout kColorSets = {"ColorSets", "ColorSet", "key", {"filename", "issystem", "label"}};
const TableLayout kManufacturers = {"Manufacturers", "Manufacturer", "key", {"filename"}};
// Keyed by manufacturer id, not by alias key. The same key may appear on many records, one for
// each colour set of that manufacturer, which is why this table is a multimap.
const TableLayout kAssociations = {
    "Associations", "Association", "keyManufacturer", {"default", "favorite", "keyColorSet"}};

const char* Flag(bool value) { return value ? "1" : "0"; }
// Only the exact text "1" counts as true; an absent attribute, an empty one or "true" reads as
// false. Flag writes the matching form.
bool IsTrue(const RenderingParametersController::Attributes& record, const char* name) {
  const auto found = record.find(name);
  return found != record.end() && found->second == "1";
}
std::string Value(const RenderingParametersController::Attributes& record, const char* name) {
  const auto found = record.find(name);
  return found == record.end() ? std::string() : found->second;
}

// The number of a key: its leading decimal digits (with an optional sign), 0 without any.
long long KeyNumber(const std::string& key) {
  // strtoll leaves errno alone on success, so an older error has to be cleared first. A number out
  // of range then sets it and counts as 0, so it can't become the highest key.
  errno = 0;
  const long long value = std::strtoll(key.c_str(), nullptr, 10);
  return errno ? 0 : value;
}

// FromUTF8 gives an empty string for bytes that aren't valid UTF-8.
wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

// Looks only at the direct children of the root, and the first element of that name wins; a second
// section with the same name is ignored. The root must not be null.
wxXmlNode* FindSection(const wxXmlNode* root, const char* name) {
  for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
  return nullptr;
}

// Fills a table from its section; false only when the section itself is absent, while an empty
// section is a valid empty table. With highestKey given, it also tracks the largest key number
// met: keys "3", "12" and "7" leave "12", since the comparison is by number and not by text.
template <class Table>
bool ReadTable(const wxXmlNode* root, const TableLayout& layout, Table& table,
               std::string* highestKey) {
  const wxXmlNode* section = FindSection(root, layout.section);
  if (!section) return false;
  for (wxXmlNode* child = section->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    wxString key;
    // A record without its key attribute is skipped and doesn't fail the load.
    if (!child->GetAttribute(layout.keyName, &key)) continue;
    RenderingParametersController::Attributes record;
    // An absent attribute is stored as empty text, so a loaded record holds each name of its
    // layout.
    for (const char* name : layout.attributes) record[name] = U(child->GetAttribute(name, ""));
    const std::string keyText = U(key);
    if (highestKey && KeyNumber(keyText) > KeyNumber(*highestKey))
      *highestKey = std::to_string(KeyNumber(keyText));
    // The multimap keeps records with equal keys, in file order. In the plain maps a later record
    // replaces an earlier one with the same key.
    if constexpr (std::is_same_v<Table, std::multimap<std::string,
                                                      RenderingParametersController::Attributes>>)
      table.emplace(keyText, std::move(record));
    else
      table[keyText] = std::move(record);
  }
  return true;
}

// Builds the section as a node on the heap; the caller must attach it to a parent, which then owns
// it. Records come out in key order, compared as text, so "10" is written before "2".
template <class Table>
wxXmlNode* WriteTable(const TableLayout& layout, const Table& table) {
  auto* section = new wxXmlNode(wxXML_ELEMENT_NODE, layout.section);
  for (const auto& [key, record] : table) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, layout.record);
    element->AddAttribute(layout.keyName, W(key));
    for (const auto& [name, value] : record) element->AddAttribute(W(name), W(value));
    section->AddChild(element);
  }
  return section;
}


}  // namespace

// Without any Load, the object already holds the default folders, filters and file names, with
// empty tables.
RenderingParametersController::RenderingParametersController() { Clear(); }

// Resets the tables and names but not the path, the version or the two flags, which Load sets
// itself.
void RenderingParametersController::Clear() {
  m_aliases.clear();
  m_manufacturers.clear();
  m_colorSets.clear();
  m_associations.clear();
  m_highestColorSetKey.clear();
  m_manufacturersDirectory = "Manufacturers/";
  m_palettesDirectory = "Palettes/";
  m_manufacturersFilter = "*.*";
  m_palettesFilter = "*.*";
  m_defaultManufacturerFile = "constructor_default.xml";
  m_defaultPaletteFile = "ColorSet_default.xml";
}

bool RenderingParametersController::Load(const std::string& path) {
  // The path is kept even when the load fails, so GetPath tells the last path tried.
  m_path = path;
  // Read before anything is cleared: a path that leads to no regular file, or one that cannot
  // be read, leaves the presets as they were.
  std::string text;
  if (!ZenaraDental::ReadWxXmlFileText(W(path), text)) return false;
  // From here on the former presets are gone: a later failure leaves the state partly or wholly at
  // its defaults, with IsLoaded false.
  Clear();
  m_loaded = false;
  m_modified = false;
  m_version.clear();

  wxLogNull quiet;  // a refused file is reported by the result
  wxXmlDocument document;
  if (!ZenaraDental::LoadWxXmlText(document, text)) return false;
  const wxXmlNode* root = document.GetRoot();
  if (!root || root->GetName() != "RenderingParameters") return false;
  wxString version;
  if (!root->GetAttribute("version", &version)) return false;
  m_version = U(version);
  // The version is compared as exact text, so "3" or "3.00" is refused. GetVersion still returns
  // the refused text.
  if (m_version != "3.0") return false;

  const NamedValue named[] = {
      {"Directories", "Directory", "Manufacturers",
       &RenderingParametersController::m_manufacturersDirectory},
      {"Directories", "Directory", "Palettes",
       &RenderingParametersController::m_palettesDirectory},
      {"Filters", "Filter", "Manufacturers",
       &RenderingParametersController::m_manufacturersFilter},
      {"Filters", "Filter", "Palettes", &RenderingParametersController::m_palettesFilter},
      {"Defaults", "Default", "Manufacturers",
       &RenderingParametersController::m_defaultManufacturerFile},
      {"Defaults", "Default", "Palettes",
       &RenderingParametersController::m_defaultPaletteFile},
  };
  for (const NamedValue& value : named) {
    std::string& target = this->*value.member;
    // Once the version is accepted, the file decides: an entry it doesn't have leaves an empty
    // string, not the default set by Clear.
    target.clear();
    const wxXmlNode* section = FindSection(root, value.section);
    if (!section) continue;
    for (wxXmlNode* child = section->GetChildren(); child; child = child->GetNext())
      if (child->GetType() == wxXML_ELEMENT_NODE && child->GetAttribute("name", "") == value.name) {
        target = U(child->GetAttribute("value", ""));
        break;
      }
  }
  // The four sections must be present, in whatever order, as they are found by name. Reading stops
  // at the first absent one, and the tables read before it stay filled. References between tables
  // aren't checked here; the lookups deal with an id that has no record.
  const bool read = ReadTable(root, kAliases, m_aliases, nullptr) &&
                    ReadTable(root, kColorSets, m_colorSets, &m_highestColorSetKey) &&
                    ReadTable(root, kManufacturers, m_manufacturers, nullptr) &&
                    ReadTable(root, kAssociations, m_associations, nullptr);
  m_loaded = read;
  return read;
}

// Writes the whole state as a version 3.0 file. The highest colour set key isn't written, because
// Load works it out again from the keys.
bool RenderingParametersController::Save(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    // Opening in append mode tests whether an existing file can be written without cutting its
    // content. A read-only file thus ends the save before the tree is built.
    std::ofstream probe(path, std::ios::app);
    if (!probe.good()) return false;
  }
  // Each node is handed to its parent by AddChild, and the root to the document by SetRoot; the
  // document then frees the whole tree, so nothing is deleted by hand.
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "RenderingParameters");
  root->AddAttribute("version", "3.0");
  auto pair = [](const char* section, const char* record, const std::string& first,
                 const std::string& second) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, section);
    auto* a = new wxXmlNode(wxXML_ELEMENT_NODE, record);
    a->AddAttribute("name", "Manufacturers");
    a->AddAttribute("value", W(first));
    auto* b = new wxXmlNode(wxXML_ELEMENT_NODE, record);
    b->AddAttribute("name", "Palettes");
    b->AddAttribute("value", W(second));
    node->AddChild(a);
    node->AddChild(b);
    return node;
  };
  // AddChild appends: the sections go in the written order.
  root->AddChild(pair("Directories", "Directory", m_manufacturersDirectory, m_palettesDirectory));
  root->AddChild(pair("Filters", "Filter", m_manufacturersFilter, m_palettesFilter));
  root->AddChild(WriteTable(kAliases, m_aliases));
  root->AddChild(WriteTable(kManufacturers, m_manufacturers));
  root->AddChild(WriteTable(kColorSets, m_colorSets));
  root->AddChild(WriteTable(kAssociations, m_associations));
  root->AddChild(pair("Defaults", "Default", m_defaultManufacturerFile, m_defaultPaletteFile));
  wxXmlDocument document;
  document.SetRoot(root);
  document.SetFileEncoding("UTF-8");
  if (!ZenaraDental::SaveWxXmlFile(document, W(path))) return false;
  // Reached only after a successful write, so a failed save keeps the state marked as modified.
  m_modified = false;
  return true;
}

// The pointer leads into the alias table and holds only until the next Load clears it; null for an
// unknown key.
const RenderingParametersController::Attributes* RenderingParametersController::FindAlias(
    const std::string& aliasKey) const {
  const auto found = m_aliases.find(aliasKey);
  return found == m_aliases.end() ? nullptr : &found->second;
}

// True means that the alias exists; the id may still be empty when its record has no
// idManufacturer.
bool RenderingParametersController::GetManufacturerId(const std::string& aliasKey,
                                                      std::string& id) const {
  id.clear();
  const Attributes* alias = FindAlias(aliasKey);
  if (!alias) return false;
  id = Value(*alias, "idManufacturer");
  return true;
}

bool RenderingParametersController::HasManufacturerAka(const std::string& aliasKey) const {
  return FindAlias(aliasKey) != nullptr;
}

// Goes from alias to id to manufacturer record, and fails at the first step that finds nothing. An
// empty alias key returns before the output is cleared, so filename then keeps its old value.
bool RenderingParametersController::GetManufacturerFilename(const std::string& aliasKey,
                                                            std::string& filename) const {
  if (aliasKey.empty()) return false;
  filename.clear();
  std::string id;
  if (!GetManufacturerId(aliasKey, id)) return false;
  const auto found = m_manufacturers.find(id);
  if (found == m_manufacturers.end()) return false;
  filename = Value(found->second, "filename");
  return true;
}

bool RenderingParametersController::GetAssociation(const std::string& aliasKey,
                                                   const std::string& colorSetKey,
                                                   bool& isDefault, bool& isFavorite) const {
  isDefault = isFavorite = false;
  std::string id;
  if (aliasKey.empty() || colorSetKey.empty() || !GetManufacturerId(aliasKey, id)) return false;
  // The associations are stored under the manufacturer id, so two aliases of one manufacturer
  // share the same colour sets and flags. The first match in insertion order supplies the flags.
  const auto range = m_associations.equal_range(id);
  for (auto it = range.first; it != range.second; ++it)
    if (Value(it->second, "keyColorSet") == colorSetKey) {
      isDefault = IsTrue(it->second, "default");
      isFavorite = IsTrue(it->second, "favorite");
      return true;
    }
  return false;
}

bool RenderingParametersController::GetColorSetInfo(const std::string& colorSetKey,
                                                    std::string& filename, std::string& label,
                                                    bool& isSystem) const {
  filename.clear();
  label.clear();
  isSystem = false;
  const auto found = m_colorSets.find(colorSetKey);
  if (found == m_colorSets.end()) return false;
  filename = Value(found->second, "filename");
  label = Value(found->second, "label");
  isSystem = IsTrue(found->second, "issystem");
  return true;
}

bool RenderingParametersController::GetColorSetOfManufacturer(
    const std::string& aliasKey, const std::string& colorSetKey, std::string& filename,
    std::string& label, bool& isDefault, bool& isFavorite, bool& isSystem) const {
  if (aliasKey.empty() || colorSetKey.empty()) return false;
  // Both lookups run before the results are combined, so one that fails doesn't keep the other
  // from filling its outputs. A colour set that exists but isn't associated still gives its file
  // name and label, with a false result.
  const bool association = GetAssociation(aliasKey, colorSetKey, isDefault, isFavorite);
  const bool info = GetColorSetInfo(colorSetKey, filename, label, isSystem);
  return association && info;
}

// Keys come in insertion order, which after a Load is the file's order. They aren't checked
// against the colour set table, so a key may have no record there.
std::vector<std::string> RenderingParametersController::GetColorSetKeys(
    const std::string& aliasKey) const {
  std::vector<std::string> keys;
  std::string id;
  if (!GetManufacturerId(aliasKey, id)) return keys;
  const auto range = m_associations.equal_range(id);
  for (auto it = range.first; it != range.second; ++it)
    keys.push_back(Value(it->second, "keyColorSet"));
  return keys;
}

std::string RenderingParametersController::GetDefaultColorSetKey(
    const std::string& aliasKey) const {
  std::string id;
  if (!GetManufacturerId(aliasKey, id)) return std::string();
  const auto range = m_associations.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    const std::string key = Value(it->second, "keyColorSet");
    // More than one association of a manufacturer may carry the default flag, since setting it on
    // one leaves the others alone; the first with a usable key is returned.
    if (IsTrue(it->second, "default") && !key.empty()) return key;
  }
  return std::string();
}

bool RenderingParametersController::HasAssociation(const std::string& aliasKey,
                                                   const std::string& colorSetKey) const {
  // Left unset on purpose of the call: GetAssociation writes both before it can return, and the
  // values are dropped here.
  bool isDefault, isFavorite;
  return GetAssociation(aliasKey, colorSetKey, isDefault, isFavorite);
}

bool RenderingParametersController::IsColorSetUsed(const std::string& colorSetKey) const {
  if (colorSetKey.empty()) return false;
  // Scans the associations of every manufacturer, because the table is ordered by manufacturer id
  // and can't be searched by colour set.
  for (const auto& [key, record] : m_associations)
    if (Value(record, "keyColorSet") == colorSetKey) return true;
  return false;
}

bool RenderingParametersController::IsSystemColorSet(const std::string& colorSetKey) const {
  if (colorSetKey.empty()) return false;
  const auto found = m_colorSets.find(colorSetKey);
  return found != m_colorSets.end() && IsTrue(found->second, "issystem");
}

// Does nothing, and reports nothing, for an empty key, an unknown alias or a pair that already
// exists; the flags of an existing pair are changed by SetAssociationFlags. The colour set itself
// isn't looked up.
void RenderingParametersController::AddAssociation(const std::string& aliasKey,
                                                   const std::string& colorSetKey,
                                                   bool isDefault, bool isFavorite) {
  std::string id;
  // GetManufacturerId stands last and fills id as it is tested, so id is set whenever the code
  // goes past this condition.
  if (aliasKey.empty() || colorSetKey.empty() || HasAssociation(aliasKey, colorSetKey) ||
      !GetManufacturerId(aliasKey, id))
    return;
  m_associations.emplace(
      id, Attributes{{"keyColorSet", colorSetKey}, {"default", Flag(isDefault)},
                     {"favorite", Flag(isFavorite)}});
  m_modified = true;
}

bool RenderingParametersController::SetAssociationFlags(const std::string& aliasKey,
                                                        const std::string& colorSetKey,
                                                        bool isDefault, bool isFavorite) {
  std::string id;
  if (aliasKey.empty() || colorSetKey.empty() || !GetManufacturerId(aliasKey, id)) return false;
  const auto range = m_associations.equal_range(id);
  for (auto it = range.first; it != range.second; ++it)
    if (Value(it->second, "keyColorSet") == colorSetKey) {
      it->second["default"] = Flag(isDefault);
      it->second["favorite"] = Flag(isFavorite);
      // Set even when the flags were already at these values.
      m_modified = true;
      return true;
    }
  return false;
}

// True tells that the alias is known and the association table isn't empty, not that a pair was
// found. RemoveColorSet relies on this to go on with a colour set that has no association left.
bool RenderingParametersController::RemoveAssociation(const std::string& aliasKey,
                                                      const std::string& colorSetKey) {
  std::string id;
  if (aliasKey.empty() || colorSetKey.empty() || m_associations.empty() ||
      !GetManufacturerId(aliasKey, id))
    return false;
  const auto range = m_associations.equal_range(id);
  auto last = m_associations.end();
  // Only remembers the match and erases after the loop, so the loop never steps from an erased
  // iterator. With duplicate pairs the last one goes, and the first, which GetAssociation reads,
  // stays.
  for (auto it = range.first; it != range.second; ++it)
    if (Value(it->second, "keyColorSet") == colorSetKey) last = it;
  if (last != m_associations.end()) {
    m_associations.erase(last);
    m_modified = true;
  }
  return true;
}

std::string RenderingParametersController::AddColorSet(const std::string& aliasKey,
                                                       const std::string& filename,
                                                       const std::string& label, bool isDefault,
                                                       bool isFavorite, bool isSystem) {
  if (aliasKey.empty()) return std::string();
  // The new key is one above the highest number seen: "12" gives "13", and an empty value counts
  // as 0 and gives "1". Removing a colour set doesn't lower the number, so a key isn't given out
  // twice between two loads.
  m_highestColorSetKey = std::to_string(KeyNumber(m_highestColorSetKey) + 1);
  const std::string key = m_highestColorSetKey;
  m_colorSets[key] =
      Attributes{{"label", label}, {"filename", filename}, {"issystem", Flag(isSystem)}};
  m_modified = true;
  // Needs the new key, so it comes after the record is stored. AddAssociation ignores an unknown
  // alias, so the returned key proves the colour set, not the association.
  AddAssociation(aliasKey, key, isDefault, isFavorite);
  return key;
}

bool RenderingParametersController::UpdateColorSet(const std::string& aliasKey,
                                                   const std::string& colorSetKey,
                                                   const std::string& filename,
                                                   const std::string& label, bool isDefault,
                                                   bool isFavorite, bool isSystem) {
  if (aliasKey.empty() || colorSetKey.empty()) return false;
  const auto found = m_colorSets.find(colorSetKey);
  if (found == m_colorSets.end()) return false;
  // Label, file name and system flag belong to the colour set and change for each manufacturer
  // that uses it; the default and favorite flags change for this manufacturer only. The record is
  // changed before the association is looked up, so a false result can still come with a changed
  // record.
  found->second["label"] = label;
  found->second["filename"] = filename;
  found->second["issystem"] = Flag(isSystem);
  m_modified = true;
  return SetAssociationFlags(aliasKey, colorSetKey, isDefault, isFavorite);
}

bool RenderingParametersController::RemoveColorSet(const std::string& aliasKey,
                                                   const std::string& colorSetKey) {
  // The association has to go first, or IsColorSetUsed would still find it and the colour set
  // would never be erased. For a set shared by two manufacturers, the first call removes one
  // association and returns true with the set kept; the second call removes the other and erases
  // the set. A system colour set loses the association but keeps its record.
  const bool removed = RemoveAssociation(aliasKey, colorSetKey);
  if (!removed || IsColorSetUsed(colorSetKey) || IsSystemColorSet(colorSetKey)) return removed;
  const bool erased = m_colorSets.erase(colorSetKey) > 0;
  if (erased) m_modified = true;
  // False here means that the key had no colour set record, even though an association may just
  // have been removed.
  return erased;
}
