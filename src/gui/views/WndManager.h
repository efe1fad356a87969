// The process-wide owner of the floating view frame: opens it when a view is detached, re-targets
// it (there is at most one), shows or hides its view so that it follows the main window's
// layout, keeps its position and size in the configuration per layout kind, and closes it.
#pragma once

#include <map>

class VoruzoFloatingFrame;
class wxWindow;
namespace VoruzoCore {
class IIntegratedToolsCreator;
}
namespace ZenaraDental {
class VoruzoGraphicalObject;
class VoruzoParameters;
}  // namespace ZenaraDental

class VoruzoWndManager {
 public:
  static VoruzoWndManager* GetInstance();
  static void DeleteInstance();
  virtual ~VoruzoWndManager() = default;

  // Opens (or re-targets) the floating frame for the set's layout kind (Mode3D; none: nothing).
  void OnCreateView(const ZenaraDental::VoruzoParameters& parameters);
  // The main window shows layout `layoutKind`: the frame's view follows; false without frame.
  bool OnLayoutChanged(int layoutKind);
  void AddFrame(VoruzoFloatingFrame* frame, ZenaraDental::VoruzoGraphicalObject* object);
  // Saves the frame's geometry (under every layout kind) and forgets it; false when unknown.
  bool RemoveFrame(VoruzoFloatingFrame* frame);
  // Asks every frame to close; a frame that vetoes stays open and registered. False without
  // frames.
  bool CloseAllFrames();
  void SetFramesKeepOpen(bool keepOpen);
  // Restores the geometry saved for the frame's layout kind; false when nothing was saved.
  bool loadFrameConfig(VoruzoFloatingFrame* frame);

  // Who makes the integrated tools of the frames' 3D views (the main frame); null: none.
  void SetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator* creator) {
    m_creator = creator;
  }
  VoruzoCore::IIntegratedToolsCreator* GetIntegratedToolsCreator() const { return m_creator; }
  // A creator going away: the manager, when there is one, forgets it.
  static void ForgetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator* creator);

  const std::map<VoruzoFloatingFrame*, ZenaraDental::VoruzoGraphicalObject*>& GetFrames() const {
    return m_frames;
  }

 private:
  VoruzoWndManager();
  VoruzoFloatingFrame* GetFrameForLayout(int layoutKind);
  VoruzoFloatingFrame* CreateFrame(int layoutKind);

  wxWindow* m_parent = nullptr;
  VoruzoCore::IIntegratedToolsCreator* m_creator = nullptr;
  std::map<VoruzoFloatingFrame*, ZenaraDental::VoruzoGraphicalObject*> m_frames;
};
