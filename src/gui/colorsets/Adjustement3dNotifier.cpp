/*
 * Passes a colour set on along two routes: the rendering manager's observers are told first,
 * without any data, then the set is converted to a 3D adjustment and sent through the mediator in
 * this object's own graphical context. The context is created and connected in the constructor, so
 * requests can be sent from then on.
 */
#include "gui/colorsets/Adjustement3dNotifier.h"

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "presets/VoruzoRenderingManager.h"

namespace Voruzo {

Adjustement3dNotifier::Adjustement3dNotifier()
    : m_graphicalObject(std::make_unique<ZenaraDental::VoruzoGraphicalObject>()) {
  ConnectTo(m_graphicalObject.get());
}

Adjustement3dNotifier::~Adjustement3dNotifier() {
  // Unregistered before the context goes.
  if (auto* mediator = ZenaraDental::VoruzoMediator::GetExistingInstance())
    mediator->UnregisterHandler(this);
}

void Adjustement3dNotifier::NotifyColorSet(const ColorSetData& colorSet) {
  if (VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance())
    manager->NotifyObservers();
  ZenaraDental::VoruzoParam3DAdjustment adjustment;
  ConvertColorSetDataToAdjustment(colorSet, adjustment);
  // The request carries a pointer to a local, so a receiver must copy what it wants to keep after
  // SendRequest returns.
  if (auto* mediator = ZenaraDental::VoruzoMediator::GetInstance())
    mediator->SendRequest(this, ZenaraDental::kNotify3DAdjustment, &adjustment);
}

}  // namespace Voruzo
