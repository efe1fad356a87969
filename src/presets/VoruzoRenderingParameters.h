// The application's access to the rendering presets of the current acquisition device: the
// configuration file, the device's manufacturer and model names, and the colour-set files
// (palettes) and manufacturer data files the configuration names.
#pragma once

#include <string>
#include <vector>

#include "presets/RenderingParametersController.h"

class VoruzoRenderingParameters {
 public:
  VoruzoRenderingParameters() = default;
  virtual ~VoruzoRenderingParameters() = default;

  void SetConfigFilePath(const std::string& path) { m_configPath = path; }
  const std::string& GetConfigFilePath() const { return m_configPath; }
  void SetManufacturer(const std::string& name) { m_manufacturer = name; }
  void SetModel(const std::string& name) { m_model = name; }
  const std::string& GetManufacturer() const { return m_manufacturer; }
  const std::string& GetModel() const { return m_model; }

  virtual bool Load();
  virtual bool Save();

  bool HasManufacturerAka() const;
  std::string GetDefaultColorSetKey() const;
  std::vector<std::string> GetColorSetKeys() const;

  static std::string MakeManufacturerAkaKey(const std::string& manufacturer,
                                            const std::string& model);
  // The folder of the configuration path with the relative folders appended, no trailing '/'.
  static std::string MakeDirectoryPath(const std::string& configPath,
                                       const std::string& relativeDir);
  // The document re-written by the XML library (declaration first, indentation step 1); empty
  // when the file is missing, unreadable or does not parse.
  static std::string ReadXmlFileAsText(const std::string& folder, const std::string& name);
  static bool WriteXmlTextToFile(const std::string& text, const std::string& folder,
                                 const std::string& name);
  // A plain file name (no folder part, not "." or ".."): the only names palettes are written
  // to and deleted under.
  static bool IsPlainFileName(const std::string& name);

  std::string GetPalettesFolder() const;
  std::string GetManufacturersFolder() const;
  std::string ReadPaletteFile(const std::string& name) const;
  std::string MakeNewPaletteFileName() const;
  std::string GetDefaultColorSetData() const;
  std::string GetDefaultManufacturerData() const;
  bool GetManufacturerData(std::string& text) const;
  std::string GetDefaultPalette() const;

  bool GetPalette(const std::string& colorSetKey, std::string& xml, std::string& label,
                  bool& isDefault, bool& isFavorite, bool& isSystem) const;
  std::string AddPalette(const std::string& xml, const std::string& label, bool isDefault,
                         bool isFavorite);
  bool SetPalette(const std::string& colorSetKey, const std::string& xml, const std::string& label,
                  bool isDefault, bool isFavorite);
  bool RemovePalette(const std::string& colorSetKey);

  RenderingParametersController& GetController() { return m_controller; }
  const RenderingParametersController& GetController() const { return m_controller; }

 protected:
  std::string AliasKey() const { return MakeManufacturerAkaKey(m_manufacturer, m_model); }

  std::string m_configPath;
  std::string m_manufacturer;
  std::string m_model;
  RenderingParametersController m_controller;
};
