/*
 * Converts between the XML text of palettes and parsed colour sets, on top of the file and
 * configuration handling of the base class. One instance is created on first use; releasing it
 * clears the pointer, so a later GetInstance starts afresh with nothing loaded. Observers are held
 * as plain pointers and not owned.
 */
#include "presets/VoruzoRenderingManager.h"

#include <algorithm>

#include "presets/PresetXml.h"

namespace {
// GUI thread only, like every use of the manager.
VoruzoRenderingManager* g_instance = nullptr;
}  // namespace

VoruzoRenderingManager* VoruzoRenderingManager::GetInstance() {
  if (!g_instance) g_instance = new VoruzoRenderingManager();
  return g_instance;
}

void VoruzoRenderingManager::ReleaseInstance() {
  if (!g_instance) return;
  // A refused or unreadable configuration must never be overwritten by the empty tables.
  const RenderingParametersController& controller = g_instance->GetController();
  if (controller.IsLoaded() && controller.IsModified()) g_instance->Save();
  delete g_instance;
  g_instance = nullptr;
}

// GetPalette returns false when it had to substitute the default palette, so a substitute is not
// reported under the requested key. In that case data stays untouched; if only the parsing fails,
// its label, key and flags are already filled in.
bool VoruzoRenderingManager::GetColorSetData(const std::string& key, ColorSetData& data) const {
  std::string xml, label;
  bool isDefault = false, isFavorite = false, isSystem = false;
  if (!GetPalette(key, xml, label, isDefault, isFavorite, isSystem)) return false;
  data.isDefault = isDefault;
  data.isFavorite = isFavorite;
  data.isSystem = isSystem;
  data.label = label;
  data.key = key;
  return R3D::ColorSetFromXml(xml, data.colorSet);
}

// A default set is also stored as a favourite. The new key is written back into data, and an empty
// key means failure.
bool VoruzoRenderingManager::AddColorSet(ColorSetData& data) {
  std::string xml;
  if (!R3D::ColorSetToXml(xml, data.colorSet)) return false;
  data.key = AddPalette(xml, data.label, data.isDefault, data.isDefault || data.isFavorite);
  return !data.key.empty();
}

// Conversion comes first, so a set that cannot be written as XML changes neither the palette file
// nor the configuration.
bool VoruzoRenderingManager::SetColorSet(const ColorSetData& data) {
  std::string xml;
  if (!R3D::ColorSetToXml(xml, data.colorSet)) return false;
  return SetPalette(data.key, xml, data.label, data.isDefault, data.isDefault || data.isFavorite);
}

std::vector<ColorSetData> VoruzoRenderingManager::GetColorSets(bool onlyFavorites) const {
  std::vector<ColorSetData> sets;
  for (const std::string& key : GetColorSetKeys()) {
    ColorSetData data;
    // Unreadable sets are left out, so the result can be shorter than the key list.
    if (!GetColorSetData(key, data)) continue;
    if (onlyFavorites && !data.isFavorite) continue;
    sets.push_back(data);
  }
  return sets;
}

bool VoruzoRenderingManager::GetManufacturerRenderingData(std::string& text) const {
  std::string xml, label;
  bool isDefault = false, isFavorite = false, isSystem = false;
  // The results of both reads are ignored on purpose of the final test: either part alone is
  // enough, and GetPalette supplies the default palette even for an empty key.
  GetPalette(GetDefaultColorSetKey(), xml, label, isDefault, isFavorite, isSystem);
  std::string manufacturer;
  GetManufacturerData(manufacturer);
  text = manufacturer + xml;
  return !text.empty();
}

void VoruzoRenderingManager::SetCurrentColorSet(const ColorSetData& data) {
  m_hasCurrentColorSet = true;
  m_currentColorSet = data;
}

void VoruzoRenderingManager::AddObserver(IObserverRenderingManager* observer) {
  if (observer) m_observers.push_back(observer);
}

// Removes one registration; an observer added twice is still told once per round afterwards.
void VoruzoRenderingManager::RemoveObserver(IObserverRenderingManager* observer) {
  const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
  if (observer && found != m_observers.end()) m_observers.erase(found);
}

void VoruzoRenderingManager::NotifyObservers() {
  // A copy: an observer may remove itself while being told.
  const std::vector<IObserverRenderingManager*> observers = m_observers;
  for (IObserverRenderingManager* observer : observers) observer->OnRenderingManagerChanged();
}
