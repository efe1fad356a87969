/*
 * Keeps one maker function per cut-plane kind in a process-wide table guarded by a mutex, and
 * calls it to build the plane drawing for a manager. Kinds other than 1, 2 and 4 are turned away
 * before the table is locked.
 */
#include "visu/pipelines/PlanesRepresentation3D.h"

#include <mutex>

namespace {

struct Makers {
  std::mutex lock;
  std::map<int, PlanesRepresentation3DMaker> byKind;
};

Makers& GetMakers() {
  static Makers makers;
  return makers;
}

bool HasRepresentation(int kind) { return kind == 1 || kind == 2 || kind == 4; }

}  // namespace

bool SetPlanesRepresentation3DMaker(int kind, PlanesRepresentation3DMaker maker) {
  if (!HasRepresentation(kind)) return false;
  Makers& makers = GetMakers();
  std::lock_guard<std::mutex> guard(makers.lock);
  if (maker) makers.byKind[kind] = std::move(maker);
  else makers.byKind.erase(kind);
  return true;
}

std::unique_ptr<CPlanesRepresentation3D> CreatePlanesRepresentation3D(CVisuManager* manager,
                                                                      int kind) {
  if (!HasRepresentation(kind)) return nullptr;
  PlanesRepresentation3DMaker maker;
  {
    Makers& makers = GetMakers();
    std::lock_guard<std::mutex> guard(makers.lock);
    auto it = makers.byKind.find(kind);
    if (it == makers.byKind.end()) return nullptr;
    // The maker is copied out and run after the lock is released, so it may itself install makers
    // without a deadlock.
    maker = it->second;
  }
  std::unique_ptr<CPlanesRepresentation3D> made = maker(manager);
  if (made) made->SetVisuManager(manager);
  return made;
}
