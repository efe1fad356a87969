// The strip of thumbnails at the bottom of the main window: it shows every screen shot the
// snapshot register holds, deletes the files of the thumbnails the user erases (and says so in
// the status bar, which may still name a screen shot just saved), and orients DICOM thumbnails
// like the views.
#pragma once

#include <wx/panel.h>

#include <memory>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/snapshots/SnapshotManager.h"

namespace ZenaraDental {
class VoruzoGraphicalObject;
}

namespace Gallery {
namespace GUI {
class ListPanelGallery;
class wxGalleryEvent;
}  // namespace GUI
}  // namespace Gallery

namespace Voruzo {

class ImageGallery : public wxPanel,
                     public ZenaraDental::VoruzoNotificationHandlerDefault,
                     public VoruzoCore::ISnapshotManagerNotificationHandler {
 public:
  explicit ImageGallery(wxWindow* parent);
  ~ImageGallery() override;

  void OnSnapshotAdded(const wxFileName& file) override;
  void OnSnapshotRemoved(const wxFileName& file) override;
  void OnSnapshotsCleared() override;
  void OnViewOrientation(const ZenaraDental::VoruzoParamViewOrientation* orientation,
                         bool ownContext) override;

  Gallery::GUI::ListPanelGallery* GetListPanel() const { return m_list; }

 private:
  void OnGalleryItemRemoved(Gallery::GUI::wxGalleryEvent& event);
  void OnGalleryCleared(Gallery::GUI::wxGalleryEvent& event);
  void ApplyOrientation(bool frontToBack, bool headToFeet);

  Gallery::GUI::ListPanelGallery* m_list = nullptr;
  std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> m_graphicalObject;
};

}  // namespace Voruzo
