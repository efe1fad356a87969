// The integrated 3D tool panel under a 3D view: the window that fills it (the main frame), what
// the panel's tools ask of their view, and what a view container hands the panel.
#pragma once

class wxWindow;
namespace ZenaraDental {
class VoruzoParam3DClasses;
class VoruzoParameter;
}  // namespace ZenaraDental

namespace VoruzoCore {

// The tools' requests, implemented by the 3D view.
class IIntegratedToolsNotificationHanlder {
 public:
  virtual ~IIntegratedToolsNotificationHanlder() = default;
  virtual void OnIntegrated3DClasses(const ZenaraDental::VoruzoParam3DClasses& classes) = 0;
  virtual void OnIntegratedInteraction(bool started) = 0;
};

// Fills a container's (hidden) integrated-tools panel with the tools.
class IIntegratedToolsCreator {
 public:
  virtual ~IIntegratedToolsCreator() = default;
  virtual void CreateIntegratedTools(wxWindow* panel, IIntegratedToolsNotificationHanlder* handler) = 0;
};

// The first child of a filled panel: takes the 3D adjustment and 3D class values the canvas
// forwards.
class IIntegratedToolsBase {
 public:
  virtual ~IIntegratedToolsBase() = default;
  virtual void OnParameter(const ZenaraDental::VoruzoParameter& parameter) = 0;
};

}  // namespace VoruzoCore
