// One load of a gallery file on a loader thread: the protocol that posts started, progress and
// finished notices around it, and the two loaders, of raster images and of DICOM files.
#pragma once

#include <memory>

namespace Gallery {
namespace Core {

class LoaderNotificationHandler;
class Thumbnail;

class ILoaderAborter {
 public:
  virtual bool IsAborted() const = 0;

 protected:
  ~ILoaderAborter() = default;
};

class Loader {
 public:
  virtual ~Loader() = default;

  // A loader of the thumbnail kind: raster images and DICOM files; none for other kinds.
  static std::shared_ptr<Loader> Create(int kind);

  void SetAborter(const ILoaderAborter* aborter) { m_aborter = aborter; }
  void SetHandler(LoaderNotificationHandler* handler) { m_handler = handler; }

  // Started, the load with its progress, finished (a failed load finishes too, with what it
  // got); an aborted load posts nothing more. True when it succeeded and was not aborted.
  bool Run(const std::shared_ptr<Thumbnail>& thumbnail);
  virtual bool Load(const std::shared_ptr<Thumbnail>& thumbnail) = 0;

  void PostStarted(const std::shared_ptr<Thumbnail>& thumbnail);
  void PostProgress(const std::shared_ptr<Thumbnail>& thumbnail, double progress);
  void PostFinished(const std::shared_ptr<Thumbnail>& thumbnail);

 protected:
  // Without an aborter a loader counts as aborted.
  bool Aborted() const { return m_aborter == nullptr || m_aborter->IsAborted(); }

 private:
  const ILoaderAborter* m_aborter = nullptr;
  LoaderNotificationHandler* m_handler = nullptr;
};

class LoaderSTD : public Loader {
 public:
  bool Load(const std::shared_ptr<Thumbnail>& thumbnail) override;
};

class LoaderDCM : public Loader {
 public:
  bool Load(const std::shared_ptr<Thumbnail>& thumbnail) override;
};

}  // namespace Core
}  // namespace Gallery
