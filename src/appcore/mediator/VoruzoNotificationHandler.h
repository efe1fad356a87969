// The receiving end of the notification bus: one operation per notification code, called by the
// mediator with the code's parameter (null when the sender passed another class) and the
// own-context flag. Receivers derive from VoruzoNotificationHandlerDefault, override what they
// need and connect to the graphical object of their context.
#pragma once

#include "appcore/mediator/NotificationHandlerOperations.h"
#include "appcore/mediator/ParameterClasses.h"

namespace ZenaraDental {

class VoruzoGraphicalObject;

class VoruzoNotificationHandler {
 public:
#define ZD_DECLARE_PURE_P(op, Class) virtual void op(const Class* parameter, bool ownContext) = 0;
#define ZD_DECLARE_PURE_F(op) virtual void op(bool ownContext) = 0;
  ZD_NOTIFICATION_HANDLER_OPERATIONS(ZD_DECLARE_PURE_P, ZD_DECLARE_PURE_F)
#undef ZD_DECLARE_PURE_P
#undef ZD_DECLARE_PURE_F
  virtual ~VoruzoNotificationHandler() = default;
};

// Empty bodies for every operation; connects to one graphical object and disconnects itself when
// destroyed, so that the mediator never calls a destroyed handler.
class VoruzoNotificationHandlerDefault : public VoruzoNotificationHandler {
 public:
  VoruzoNotificationHandlerDefault() = default;
  VoruzoNotificationHandlerDefault(const VoruzoNotificationHandlerDefault&) = delete;
  VoruzoNotificationHandlerDefault& operator=(const VoruzoNotificationHandlerDefault&) = delete;

#define ZD_DECLARE_EMPTY_P(op, Class) void op(const Class*, bool) override {}
#define ZD_DECLARE_EMPTY_F(op) void op(bool) override {}
  ZD_NOTIFICATION_HANDLER_OPERATIONS(ZD_DECLARE_EMPTY_P, ZD_DECLARE_EMPTY_F)
#undef ZD_DECLARE_EMPTY_P
#undef ZD_DECLARE_EMPTY_F

  ~VoruzoNotificationHandlerDefault() override;

  // Drops every registration of this handler, then registers it with `graphicalObject` (which
  // must not be null: requests are routed through its medical object).
  virtual void ConnectTo(VoruzoGraphicalObject* graphicalObject);
};

}  // namespace ZenaraDental
