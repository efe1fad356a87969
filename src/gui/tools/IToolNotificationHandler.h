// What the owner of the tools column is told by its panels: a panel's height changed, so the
// column lays its panels out again.
#pragma once

namespace VoruzoDesign {

class IToolNotificationHandler {
 public:
  virtual ~IToolNotificationHandler() = default;
  virtual void OnToolSizeChanged() = 0;
};

}  // namespace VoruzoDesign
