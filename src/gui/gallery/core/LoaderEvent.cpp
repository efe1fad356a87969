#include "gui/gallery/core/LoaderEvent.h"

#include "gui/gallery/core/Thumbnail.h"

namespace Gallery {
namespace Core {

wxDEFINE_EVENT(wxEVT_LOADER_STARTED, LoaderEvent);
wxDEFINE_EVENT(wxEVT_LOADER_FINISHED, LoaderEvent);
wxDEFINE_EVENT(wxEVT_LOADER_PROGRESS, LoaderEvent);

wxIMPLEMENT_DYNAMIC_CLASS(LoaderEvent, wxEvent);

LoaderEvent::LoaderEvent(wxEventType type, std::shared_ptr<Thumbnail> thumbnail, double progress)
    : wxEvent(0, type), m_thumbnail(std::move(thumbnail)), m_progress(progress) {}

LoaderNotificationHandler::LoaderNotificationHandler() {
  Bind(wxEVT_LOADER_STARTED, &LoaderNotificationHandler::OnStarted, this);
  Bind(wxEVT_LOADER_PROGRESS, &LoaderNotificationHandler::OnProgress, this);
  Bind(wxEVT_LOADER_FINISHED, &LoaderNotificationHandler::OnFinished, this);
}

LoaderNotificationHandler::~LoaderNotificationHandler() {
  m_ignoreEvents = true;
  Unbind(wxEVT_LOADER_STARTED, &LoaderNotificationHandler::OnStarted, this);
  Unbind(wxEVT_LOADER_PROGRESS, &LoaderNotificationHandler::OnProgress, this);
  Unbind(wxEVT_LOADER_FINISHED, &LoaderNotificationHandler::OnFinished, this);
}

void LoaderNotificationHandler::OnStarted(LoaderEvent& event) {
  if (!m_ignoreEvents) OnLoadStarted(event.GetThumbnail());
}

void LoaderNotificationHandler::OnProgress(LoaderEvent& event) {
  if (!m_ignoreEvents) OnLoadProgress(event.GetThumbnail(), event.GetProgress());
}

void LoaderNotificationHandler::OnFinished(LoaderEvent& event) {
  if (!m_ignoreEvents) OnLoadFinished(event.GetThumbnail());
}

}  // namespace Core
}  // namespace Gallery
