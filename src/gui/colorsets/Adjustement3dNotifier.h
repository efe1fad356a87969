// Sends the colour sets the manager previews or confirms to the 3D views of the volume (and
// tells the rendering manager's observers), from a context of its own that the manager's live
// preview also shows.
#pragma once

#include <memory>

#include "appcore/mediator/VoruzoNotificationHandler.h"

struct ColorSetData;

namespace Voruzo {

class Adjustement3dNotifier : public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  Adjustement3dNotifier();
  ~Adjustement3dNotifier() override;

  virtual void NotifyColorSet(const ColorSetData& colorSet);
  ZenaraDental::VoruzoGraphicalObject* GetGraphicalObject() const { return m_graphicalObject.get(); }

 private:
  std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> m_graphicalObject;
};

}  // namespace Voruzo
