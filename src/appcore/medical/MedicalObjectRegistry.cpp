/*
 * Keeps medical objects in one map by name whose unique pointers own them, so erasing an entry
 * deletes the object and ends the raw pointers handed out for it. GetOrCreateMedicalObject
 * releases the first entry before it builds a new object.
 */
#include "appcore/medical/MedicalObjectRegistry.h"

#include <map>
#include <memory>
#include <new>

#include "appcore/medical/MedicalObject3D.h"

namespace {

using Registry = std::map<std::string, std::unique_ptr<VoruzoMedicalObject>>;

Registry& Objects() {
  static Registry objects;
  return objects;
}

}  // namespace

VoruzoMedicalObject* FindMedicalObject(const std::string& name) {
  const auto found = Objects().find(name);
  return found == Objects().end() ? nullptr : found->second.get();
}

std::string GetMedicalObjectName(const VoruzoMedicalObject* object) {
  for (const auto& entry : Objects())
    if (entry.second.get() == object) return entry.first;
  return std::string();
}

VoruzoMedicalObject3D* GetOrCreateMedicalObject(const std::string& name) {
  const auto found = Objects().find(name);
  // Null when the name belongs to an object that is not a 3D one.
  if (found != Objects().end()) return dynamic_cast<VoruzoMedicalObject3D*>(found->second.get());
  // Must come before the constructor: the new object takes the single displayed volume, which the
  // old one holds until it is deleted.
  ReleaseFirstMedicalObject();
  std::unique_ptr<VoruzoMedicalObject3D> made(new (std::nothrow) VoruzoMedicalObject3D());
  if (!made) return nullptr;
  VoruzoMedicalObject3D* object = made.get();
  Objects().emplace(name, std::move(made));
  return object;
}

void ReleaseFirstMedicalObject() {
  if (!Objects().empty()) Objects().erase(Objects().begin());
}

void RemoveMedicalObject(const std::string& name) { Objects().erase(name); }

void ClearMedicalObjects() {
  // Deleted in key order, then the map is emptied.
  for (auto& entry : Objects()) entry.second.reset();
  Objects().clear();
}
