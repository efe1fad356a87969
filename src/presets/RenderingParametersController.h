// The application's rendering configuration, kept in "RenderingConfigParameters.xml": folders
// and default files of the palettes and manufacturer data, manufacturer aliases, manufacturers,
// colour sets and which colour sets belong to which manufacturer. It knows keys, labels and
// file names only, never the colour-set contents.
#pragma once

#include <map>
#include <string>
#include <vector>

class RenderingParametersController {
 public:
  typedef std::map<std::string, std::string> Attributes;  // ordered by attribute name

  RenderingParametersController();
  virtual ~RenderingParametersController() = default;

  // Replaces the whole state from the file; false (and the tables empty) for a missing or
  // unreadable file, a parse error, another root or a version other than "3.0".
  bool Load(const std::string& path);
  bool Save(const std::string& path);
  // Whether the last Load succeeded, and whether the state changed since it or the last Save.
  bool IsLoaded() const { return m_loaded; }
  bool IsModified() const { return m_modified; }
  const std::string& GetVersion() const { return m_version; }
  const std::string& GetPath() const { return m_path; }

  std::string GetManufacturersDirectory() const { return m_manufacturersDirectory; }
  std::string GetPalettesDirectory() const { return m_palettesDirectory; }
  std::string GetManufacturersFilter() const { return m_manufacturersFilter; }
  std::string GetPalettesFilter() const { return m_palettesFilter; }
  std::string GetDefaultManufacturerFile() const { return m_defaultManufacturerFile; }
  std::string GetDefaultPaletteFile() const { return m_defaultPaletteFile; }

  bool GetManufacturerId(const std::string& aliasKey, std::string& id) const;
  bool HasManufacturerAka(const std::string& aliasKey) const;
  bool GetManufacturerFilename(const std::string& aliasKey, std::string& filename) const;
  bool GetAssociation(const std::string& aliasKey, const std::string& colorSetKey, bool& isDefault,
                      bool& isFavorite) const;
  bool GetColorSetInfo(const std::string& colorSetKey, std::string& filename, std::string& label,
                       bool& isSystem) const;
  bool GetColorSetOfManufacturer(const std::string& aliasKey, const std::string& colorSetKey,
                                 std::string& filename, std::string& label, bool& isDefault,
                                 bool& isFavorite, bool& isSystem) const;
  std::vector<std::string> GetColorSetKeys(const std::string& aliasKey) const;
  std::string GetDefaultColorSetKey(const std::string& aliasKey) const;
  bool HasAssociation(const std::string& aliasKey, const std::string& colorSetKey) const;
  bool IsColorSetUsed(const std::string& colorSetKey) const;
  bool IsSystemColorSet(const std::string& colorSetKey) const;

  void AddAssociation(const std::string& aliasKey, const std::string& colorSetKey, bool isDefault,
                      bool isFavorite);
  bool SetAssociationFlags(const std::string& aliasKey, const std::string& colorSetKey,
                           bool isDefault, bool isFavorite);
  bool RemoveAssociation(const std::string& aliasKey, const std::string& colorSetKey);
  std::string AddColorSet(const std::string& aliasKey, const std::string& filename,
                          const std::string& label, bool isDefault, bool isFavorite,
                          bool isSystem);
  bool UpdateColorSet(const std::string& aliasKey, const std::string& colorSetKey,
                      const std::string& filename, const std::string& label, bool isDefault,
                      bool isFavorite, bool isSystem);
  bool RemoveColorSet(const std::string& aliasKey, const std::string& colorSetKey);

 private:
  friend struct RenderingParametersControllerTestAccess;

  void Clear();
  const Attributes* FindAlias(const std::string& aliasKey) const;

  std::string m_manufacturersDirectory, m_palettesDirectory;
  std::string m_manufacturersFilter, m_palettesFilter;
  std::string m_defaultManufacturerFile, m_defaultPaletteFile;
  std::map<std::string, Attributes> m_aliases;
  std::map<std::string, Attributes> m_manufacturers;
  std::map<std::string, Attributes> m_colorSets;
  std::multimap<std::string, Attributes> m_associations;  // equal keys keep insertion order
  std::string m_highestColorSetKey;
  std::string m_path;
  std::string m_version;
  bool m_loaded = false;
  bool m_modified = false;
};
