// The single, process-wide object through which the application handles the colour sets of the
// current device: parsed colour-set entries, the current colour set of the 3D tools, observers
// told of changes, and the text that gives the 3D renderer its manufacturer data and palette.
#pragma once

#include <string>
#include <vector>

#include "presets/Containers.h"
#include "presets/VoruzoRenderingParameters.h"

struct ColorSetData {
  ColorSetData() { colorSet.Reset(); }
  ColorSetData(const ColorSetData& other) = default;
  ColorSetData& operator=(const ColorSetData& other) {
    if (this != &other) {
      key = other.key;
      label = other.label;
      isDefault = other.isDefault;
      isFavorite = other.isFavorite;
      isSystem = other.isSystem;
      colorSet.CopyFrom(other.colorSet);
    }
    return *this;
  }

  std::string key;
  std::string label;
  bool isDefault = false;
  bool isFavorite = false;
  bool isSystem = false;
  R3D::Container::ColorSet colorSet;
};

class IObserverRenderingManager {
 public:
  virtual void OnRenderingManagerChanged() = 0;
  virtual ~IObserverRenderingManager() = default;
};

class VoruzoRenderingManager : public VoruzoRenderingParameters {
 public:
  static VoruzoRenderingManager* GetInstance();
  // Saves the configuration when it was loaded and changed since, then destroys the instance.
  static void ReleaseInstance();

  ~VoruzoRenderingManager() override = default;

  bool GetColorSetData(const std::string& key, ColorSetData& data) const;
  bool AddColorSet(ColorSetData& data);
  bool SetColorSet(const ColorSetData& data);
  std::vector<ColorSetData> GetColorSets(bool onlyFavorites) const;
  // The device's manufacturer document followed by its default colour set.
  bool GetManufacturerRenderingData(std::string& text) const;

  void SetCurrentColorSet(const ColorSetData& data);
  void GetCurrentColorSet(ColorSetData& data) const { data = m_currentColorSet; }
  bool HasCurrentColorSet() const { return m_hasCurrentColorSet; }

  void AddObserver(IObserverRenderingManager* observer);
  void RemoveObserver(IObserverRenderingManager* observer);
  void NotifyObservers();

 protected:
  VoruzoRenderingManager() = default;

 private:
  std::vector<IObserverRenderingManager*> m_observers;
  bool m_hasCurrentColorSet = false;
  ColorSetData m_currentColorSet;
};
