#include "gui/gallery/core/Loader.h"

#include <wx/image.h>
#include <wx/log.h>

#include "appcore/text/StringHelpers.h"
#include "gui/gallery/core/DCMHelper.h"
#include "gui/gallery/core/LoaderEvent.h"
#include "gui/gallery/core/Overlays.h"
#include "gui/gallery/core/Thumbnail.h"

namespace Gallery {
namespace Core {

std::shared_ptr<Loader> Loader::Create(int kind) {
  if (kind == KindImage) return std::make_shared<LoaderSTD>();
  if (kind == KindDicom) return std::make_shared<LoaderDCM>();
  return nullptr;
}

bool Loader::Run(const std::shared_ptr<Thumbnail>& thumbnail) {
  if (Aborted()) return false;
  PostStarted(thumbnail);
  if (Aborted()) return false;
  const bool loaded = Load(thumbnail);
  if (Aborted()) return false;
  // A file that could not be loaded is finished too, so that its row says it is invalid rather
  // than loading for ever; only an aborted load stays silent.
  PostFinished(thumbnail);
  return loaded;
}

// Each notice joins the handler's inbox for the GUI thread.
void Loader::PostStarted(const std::shared_ptr<Thumbnail>& t) {
  if (m_handler) m_handler->Post(LoaderNotice::Started, t, 0);
}
void Loader::PostProgress(const std::shared_ptr<Thumbnail>& t, double p) {
  if (m_handler) m_handler->Post(LoaderNotice::Progress, t, p);
}
void Loader::PostFinished(const std::shared_ptr<Thumbnail>& t) {
  if (m_handler) m_handler->Post(LoaderNotice::Finished, t, 0);
}

bool LoaderSTD::Load(const std::shared_ptr<Thumbnail>& thumbnail) {
  if (!thumbnail) return false;
  const unsigned load = thumbnail->GetLoad();
  PostProgress(thumbnail, 0);
  if (Aborted()) return false;
  auto image = std::make_shared<wxImage>();
  bool ok;
  {
    // An unreadable file is the gallery's "Invalid Image..." placeholder, not a message box.
    wxLogNull quiet;
    ok = image->LoadFile(ZenaraDental::ToWxString(thumbnail->GetFileName()), wxBITMAP_TYPE_ANY);
  }
  if (ok) {
    Reduce(thumbnail->GetWidth(), thumbnail->GetHeight(), true).Process(image);
    PostProgress(thumbnail, 1);
    // A thumbnail reset meanwhile belongs to a new load.
    ok = thumbnail->AppendFrame(image, load);
  }
  return ok;
}

bool LoaderDCM::Load(const std::shared_ptr<Thumbnail>& thumbnail) {
  if (Aborted() || !thumbnail) return false;
  // Every write below belongs to this load: a reset thumbnail refuses them and ends it.
  const unsigned load = thumbnail->GetLoad();
  PostProgress(thumbnail, 0);
  const DCMHelper helper(thumbnail->GetFileName());
  const DicomInfo info = helper.GetInfo();
  if (!thumbnail->SetInfo(info, load) || Aborted()) return false;
  if (!thumbnail->SetOverlays(OverlaysHelper(thumbnail->GetFileName()).GetOverlays(), load))
    return false;
  const double pixelAspect = info.pixelSpacingX > 0.0 && info.pixelSpacingY > 0.0
                                ? info.pixelSpacingY / info.pixelSpacingX
                                : 1.0;
  for (int i = 0; i < info.numberOfFrames; ++i) {
    if (Aborted()) return false;
    std::shared_ptr<wxImage> frame;
    if (!helper.GetFrame(i, frame) || Aborted()) return false;
    Reduce(thumbnail->GetWidth(), thumbnail->GetHeight(), true, pixelAspect).Process(frame);
    if (!thumbnail->AppendFrame(frame, load)) return false;
    PostProgress(thumbnail, static_cast<double>(i + 1) / info.numberOfFrames);
  }
  return !Aborted();
}

}  // namespace Core
}  // namespace Gallery
