// The tool strip a 3D view shows inside itself (its integrated tools): who makes it, what it is
// told, and to whom it reports.
#pragma once

class wxWindow;
namespace ZenaraDental {
class VoruzoParameter;
class VoruzoParam3DClasses;
}  // namespace ZenaraDental

namespace VoruzoCore {

// The strip: takes every new colour set and set of class limits the view applies.
class IIntegratedToolsBase {
 public:
  virtual ~IIntegratedToolsBase() = default;
  virtual void SetParameter(const ZenaraDental::VoruzoParameter& parameter) = 0;
};

// The 3D view behind the strip: new class limits, and whether an interaction is going on.
class IIntegratedToolsNotificationHanlder {
 public:
  virtual ~IIntegratedToolsNotificationHanlder() = default;
  virtual void OnIntegrated3DClasses(const ZenaraDental::VoruzoParam3DClasses& classes) = 0;
  virtual void OnIntegratedInteraction(bool inProgress) = 0;
};

// Makes the strip inside a window of a 3D view (the main frame).
class IIntegratedToolsCreator {
 public:
  virtual ~IIntegratedToolsCreator() = default;
  virtual bool CreateIntegratedTools(wxWindow* window, int value) = 0;
};

}  // namespace VoruzoCore
