/*
 * Ties a handler's registration to its lifetime: destruction removes its pairs, and ConnectTo
 * removes the old ones before adding the new.
 */
#include "appcore/mediator/VoruzoNotificationHandler.h"

#include "appcore/mediator/VoruzoMediator.h"

namespace ZenaraDental {

VoruzoNotificationHandlerDefault::~VoruzoNotificationHandlerDefault() {
  UnregisterNotificationHandler(this);
}

void VoruzoNotificationHandlerDefault::ConnectTo(VoruzoGraphicalObject* graphicalObject) {
  UnregisterNotificationHandler(this);
  RegisterNotificationHandler(graphicalObject, this);
}

}  // namespace ZenaraDental
