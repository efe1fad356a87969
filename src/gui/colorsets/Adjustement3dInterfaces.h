// The small interfaces of the colour-set manager: the pages (components) act on their host, the
// dialog, only through its commands and preview; the anatomic-class rows report changes to their
// owner; the library rows and the default combo report to the selection page (their master).
#pragma once

struct ColorSetData;

namespace Voruzo {
namespace Adjustement3d {

class IHost;

class IComponent {
 public:
  virtual ~IComponent() = default;
  // A null host is ignored.
  virtual void SetHost(IHost* host) = 0;
  virtual IHost* GetHost() = 0;
};

class IHost {
 public:
  // The commands the pages send.
  enum Command {
    kOK = 1,            // the working colour set to the views, the dialog ends with OK
    kCancel = 2,        // the same, the dialog ends with Cancel
    kShowSelection = 3,
    kSaveCurrent = 4,   // the edition page on the dialog's colour set, as a new one
    kEditEntry = 5      // the edition page on the selection page's chosen entry
  };
  virtual ~IHost() = default;
  virtual void AddComponent(IComponent* component) = 0;
  virtual void Execute(int command) = 0;
  virtual void Preview(const ColorSetData& colorSet) = 0;
};

}  // namespace Adjustement3d

class IClassesPanelHandler {
 public:
  virtual ~IClassesPanelHandler() = default;
  // `finished` is false while a slider thumb is dragged.
  virtual void OnClassesChanged(bool finished) = 0;
};

class IMaster {
 public:
  // The commands of the library rows and the default combo.
  enum Command { kEdit = 0, kDelete = 1, kToggleFavourite = 2, kMakeDefault = 3 };
  virtual bool Command(int command, const ColorSetData& colorSet) = 0;
  virtual ~IMaster() = default;
};

class ISlave {
 public:
  virtual void SetMaster(IMaster* master) = 0;
  virtual ~ISlave() = default;
};

}  // namespace Voruzo
