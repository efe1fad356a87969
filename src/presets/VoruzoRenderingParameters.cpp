/*
 * Finds, reads, writes and deletes the palette and manufacturer files of the current device. The
 * controller maps a device key, built from manufacturer and model at each call, to file names and
 * flags; the folders are worked out from the configuration path, so path, names and Load must be
 * in place before the lookups. Reads fall back from the device's own file to the configured
 * defaults. Changes to entries stay in the controller until Save writes them.
 */
#include "presets/VoruzoRenderingParameters.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <filesystem>

#include "common/ProgramPaths.h"
#include "common/RegularFile.h"
#include "common/WxXmlText.h"
#include <fstream>

namespace fs = std::filesystem;

namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// An absolute name replaces the folder, as the path operator does.
std::string Join(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

}  // namespace

bool VoruzoRenderingParameters::Load() {
  // Asked only to leave the controller untouched when there is no file; the controller's
  // reading opens the file itself and reads it only when it is a regular one.
  if (!ZenaraDental::IsRegularFile(m_configPath)) return false;
  return m_controller.Load(m_configPath);
}

bool VoruzoRenderingParameters::Save() { return m_controller.Save(m_configPath); }

bool VoruzoRenderingParameters::HasManufacturerAka() const {
  return m_controller.HasManufacturerAka(AliasKey());
}

std::string VoruzoRenderingParameters::GetDefaultColorSetKey() const {
  return m_controller.GetDefaultColorSetKey(AliasKey());
}

std::vector<std::string> VoruzoRenderingParameters::GetColorSetKeys() const {
  return m_controller.GetColorSetKeys(AliasKey());
}

// The result is the lookup key in the controller, so the separator must match the one in the
// configuration: "A" and "B" give "A - B", while an empty model gives just "A".
std::string VoruzoRenderingParameters::MakeManufacturerAkaKey(const std::string& manufacturer,
                                                              const std::string& model) {
  return model.empty() ? manufacturer : manufacturer + " - " + model;
}

// For example, "/opt/app/config.xml" with "\presets\palettes\" gives "/opt/app/presets/palettes".
std::string VoruzoRenderingParameters::MakeDirectoryPath(const std::string& configPath,
                                                         const std::string& relativeDir) {
  std::error_code error;
  fs::path folder = fs::absolute(fs::path(configPath), error).parent_path();
  std::string relative = relativeDir;
  for (char& c : relative)
    if (c == '\\') c = '/';  // folders written on Windows
  // Appending a root part would discard the folder built so far, so "/" is skipped and a leading
  // separator still means a subfolder.
  for (const fs::path& part : fs::path(relative))
    if (!part.empty() && part != "/" && part != ".") folder /= part;
  // Resolves ".." in the text alone, without touching the disk, so the folder need not exist yet.
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string VoruzoRenderingParameters::ReadXmlFileAsText(const std::string& folder,
                                                         const std::string& name) {
  const std::string path = Join(folder, name);
  // Silences wxWidgets logging until the function returns; callers learn of a failure from the
  // empty text.
  wxLogNull quiet;
  wxXmlDocument document;
  if (!ZenaraDental::LoadWxXmlFile(document, W(path)) || !document.GetRoot())
    return std::string();
  wxMemoryOutputStream out;
  if (!ZenaraDental::SaveWxXmlStream(document, out)) return std::string();
  std::string text(out.GetLength(), '\0');
  out.CopyTo(text.data(), text.size());
  return text;
}

// The text is parsed before anything is saved, so malformed XML leaves an existing file as it was.
bool VoruzoRenderingParameters::WriteXmlTextToFile(const std::string& text,
                                                   const std::string& folder,
                                                   const std::string& name) {
  const std::string path = Join(folder, name);
  std::error_code error;
  // Append mode tests that the file can be written without truncating it. The probe is limited to
  // existing files because opening a new one this way would create it empty.
  if (fs::exists(path, error)) {
    std::ofstream probe(path, std::ios::app);
    if (!probe.good()) return false;
  }
  wxLogNull quiet;
  wxXmlDocument document;
  if (!ZenaraDental::LoadWxXmlText(document, text) || !document.GetRoot()) return false;
  return ZenaraDental::SaveWxXmlFile(document, W(path));
}

// Both separators are refused on every platform. An embedded null is refused too, since system
// calls would end the name there.
bool VoruzoRenderingParameters::IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string VoruzoRenderingParameters::GetPalettesFolder() const {
  return MakeDirectoryPath(m_configPath, m_controller.GetPalettesDirectory());
}

std::string VoruzoRenderingParameters::GetManufacturersFolder() const {
  return MakeDirectoryPath(m_configPath, m_controller.GetManufacturersDirectory());
}

std::string VoruzoRenderingParameters::ReadPaletteFile(const std::string& name) const {
  return ReadXmlFileAsText(GetPalettesFolder(), name);
}

// Takes the lowest free number: with 0 and 1 present the result is user_colorset_2.xml, and gaps
// left by deleted palettes are reused. Nothing is created here, so the same name comes back until
// its file is written.
std::string VoruzoRenderingParameters::MakeNewPaletteFileName() const {
  const std::string folder = GetPalettesFolder();
  for (unsigned long long n = 0;; ++n) {
    const std::string name = "user_colorset_" + std::to_string(n) + ".xml";
    std::error_code error;
    if (!fs::exists(Join(folder, name), error)) return name;
  }
}

std::string VoruzoRenderingParameters::GetDefaultColorSetData() const {
  const std::string text = ReadPaletteFile(m_controller.GetDefaultPaletteFile());
  if (text.empty())
    wxLogMessage("VoruzoRenderingParameters::GetDefaultColorSetData unable to find default palette");
  return text;
}

std::string VoruzoRenderingParameters::GetDefaultManufacturerData() const {
  // The default constructor document lies in the manufacturers folder with the others; the
  // palettes folder is tried after it for configurations that keep it there.
  const std::string file = m_controller.GetDefaultManufacturerFile();
  std::string text = ReadXmlFileAsText(GetManufacturersFolder(), file);
  if (text.empty()) text = ReadPaletteFile(file);
  if (text.empty())
    wxLogMessage(
        "VoruzoRenderingParameters::GetDefaultManufacturerData unable to find default "
        "constructor data");
  return text;
}

// Fails at once when the controller has no file name for the device; the default data replaces
// only a named file that gave no text.
bool VoruzoRenderingParameters::GetManufacturerData(std::string& text) const {
  std::string filename;
  if (!m_controller.GetManufacturerFilename(AliasKey(), filename)) return false;
  text = ReadXmlFileAsText(GetManufacturersFolder(), filename);
  if (text.empty()) text = GetDefaultManufacturerData();
  return !text.empty();
}

// Uses the first entry flagged as default. The configuration-wide palette is read only when no
// entry has the flag, so a flagged entry with an unreadable file gives empty text.
std::string VoruzoRenderingParameters::GetDefaultPalette() const {
  std::string text;
  bool found = false;
  for (const std::string& key : GetColorSetKeys()) {
    std::string filename, label;
    bool isDefault = false, isFavorite = false, isSystem = false;
    m_controller.GetColorSetOfManufacturer(AliasKey(), key, filename, label, isDefault, isFavorite,
                                           isSystem);
    if (isDefault) {
      text = ReadPaletteFile(filename);
      found = true;
      break;
    }
  }
  if (!found) text = GetDefaultColorSetData();
  if (text.empty())
    wxLogMessage(
        "VoruzoRenderingParameters::GetDefaultPalette unable to find manufacturer default palette");
  return text;
}

// True means that xml is the requested palette. On false, xml may still hold the default palette,
// and label and flags may describe the requested entry if it exists but its file could not be
// read.
bool VoruzoRenderingParameters::GetPalette(const std::string& colorSetKey, std::string& xml,
                                           std::string& label, bool& isDefault, bool& isFavorite,
                                           bool& isSystem) const {
  xml.clear();
  label.clear();
  isDefault = isFavorite = isSystem = false;
  bool result = false;
  if (!colorSetKey.empty()) {
    std::string filename;
    if (m_controller.GetColorSetOfManufacturer(AliasKey(), colorSetKey, filename, label, isDefault,
                                               isFavorite, isSystem)) {
      xml = ReadPaletteFile(filename);
      result = !xml.empty();
    }
  }
  if (xml.empty()) xml = GetDefaultPalette();
  return result;
}

// The file is written before the entry is added, so a failed write leaves no entry naming it. The
// last argument marks the entry as not a system one.
std::string VoruzoRenderingParameters::AddPalette(const std::string& xml, const std::string& label,
                                                  bool isDefault, bool isFavorite) {
  const std::string name = MakeNewPaletteFileName();
  if (!WriteXmlTextToFile(xml, GetPalettesFolder(), name)) return std::string();
  return m_controller.AddColorSet(AliasKey(), name, label, isDefault, isFavorite, false);
}

bool VoruzoRenderingParameters::SetPalette(const std::string& colorSetKey, const std::string& xml,
                                           const std::string& label, bool isDefault,
                                           bool isFavorite) {
  std::string filename, storedLabel;
  bool wasDefault = false, wasFavorite = false, isSystem = false;
  if (!m_controller.GetColorSetOfManufacturer(AliasKey(), colorSetKey, filename, storedLabel,
                                              wasDefault, wasFavorite, isSystem))
    return false;
  // For a system set only the default and favourite flags can change: the stored label is kept,
  // and the xml and label passed in are ignored.
  if (isSystem)
    return m_controller.UpdateColorSet(AliasKey(), colorSetKey, filename, storedLabel, isDefault,
                                       isFavorite, true);
  // The file name comes from the configuration: only a plain name inside the palettes folder
  // is ever written.
  if (!IsPlainFileName(filename)) {
    wxLogError("Refused palette file name %s\n", W(filename));
    return false;
  }
  // The entry is updated even if the write failed; success needs both.
  const bool written = WriteXmlTextToFile(xml, GetPalettesFolder(), filename);
  const bool updated = m_controller.UpdateColorSet(AliasKey(), colorSetKey, filename, label,
                                                   isDefault, isFavorite, false);
  return written && updated;
}

bool VoruzoRenderingParameters::RemovePalette(const std::string& colorSetKey) {
  if (colorSetKey.empty()) return false;
  std::string filename, label;
  bool isDefault = false, isFavorite = false, isSystem = false;
  const bool found = m_controller.GetColorSetOfManufacturer(AliasKey(), colorSetKey, filename,
                                                            label, isDefault, isFavorite, isSystem);
  if (!found)
    wxLogError("Do not find Manufacturer %s ColorSet %s\n", W(AliasKey()), W(colorSetKey));
  // The entry goes first, so that the usage test below sees only the remaining references to the
  // colour set.
  bool result = m_controller.RemoveColorSet(AliasKey(), colorSetKey) && found;
  // A file still used by another entry, or belonging to a system set, stays on disk and the
  // removal counts as successful.
  if (result && !m_controller.IsColorSetUsed(colorSetKey) && !isSystem) {
    const std::string path = Join(GetPalettesFolder(), filename);
    // Only a plain file name inside the palettes folder is ever deleted.
    std::error_code error;
    // The name is checked before the delete is tried. remove also returns false when the file is
    // already gone, so that case reports failure although the entry has been removed.
    result = IsPlainFileName(filename) && fs::remove(path, error) && !error;
    if (!result) wxLogError("Canot delete current file %s\n", W(path));
  }
  return result;
}
