/*
 * Holds the loaded volume and its scene in one lazily created instance, replaced as a pair.
 */
#include "gui/shell/MedicalObjects.h"

#include "gui/canvas/PlainVisuScene.h"

namespace Voruzo {

namespace {
std::unique_ptr<MedicalObjects>& Instance() {
  static std::unique_ptr<MedicalObjects> instance;
  return instance;
}
}  // namespace

MedicalObjects* MedicalObjects::Get() {
  if (!Instance()) Instance().reset(new MedicalObjects());
  return Instance().get();
}

// Pointers from earlier Get calls dangle afterwards; the next Get makes a new, empty instance.
void MedicalObjects::Clear() { Instance().reset(); }

MedicalObjects::~MedicalObjects() {
  m_scene.reset();
  m_volume.reset();
}

void MedicalObjects::Set(std::shared_ptr<LoadedVolume> volume) {
  m_scene.reset();
  m_volume.reset();
  // A null volume just empties the instance, so GetScene then returns null.
  if (!volume) return;
  m_volume = volume;
  m_scene.reset(new PlainVisuScene(m_volume));
}

}  // namespace Voruzo
