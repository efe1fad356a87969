/*
 * Holds one process-wide pair of observer hooks in a function-local static, built on first use
 * whatever the initialisation order; until SetImplantObserverRegistry fills them, adding and
 * removing return false.
 */
#include "appcore/program/ImplantObserver.h"

namespace ZenaraDental {

namespace {
ImplantObserverRegistry& Registry() {
  static ImplantObserverRegistry registry;
  return registry;
}
}  // namespace

void SetImplantObserverRegistry(ImplantObserverRegistry registry) { Registry() = std::move(registry); }

bool AddImplantObserver(ImplantObserver* observer) {
  if (!Registry().add || !observer) return false;
  Registry().add(observer);
  return true;
}

bool RemoveImplantObserver(ImplantObserver* observer) {
  if (!Registry().remove || !observer) return false;
  Registry().remove(observer);
  return true;
}

}  // namespace ZenaraDental
