// The medical object shown by the program: the one loaded volume and its display. Getting a new
// one releases the previous one first; everything here is used on the GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "gui/shell/LoadedVolume.h"

class PlainVisuScene;

namespace Voruzo {

class MedicalObjects {
 public:
  static MedicalObjects* Get();
  // Releases the current object (display first, then the voxels).
  static void Clear();

  // Registers the volume under its name and builds its display.
  void Set(std::shared_ptr<LoadedVolume> volume);
  std::shared_ptr<const LoadedVolume> GetVolume() const { return m_volume; }
  PlainVisuScene* GetScene() const { return m_scene.get(); }
  std::string GetName() const { return m_volume ? m_volume->name : std::string(); }

  ~MedicalObjects();

 private:
  std::shared_ptr<const LoadedVolume> m_volume;
  std::unique_ptr<PlainVisuScene> m_scene;
};

}  // namespace Voruzo
