// The web update of the implant catalogue over HTTP or FTP: the server's update description,
// the catalogue text and files of each version step of a library, downloaded into the library
// folder, and the comparison of the offered versions with the installed ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "implants/files/LibraryFiles.h"
#include "implants/manager/ImplantObservable.h"

namespace ZenaraDental {

class InterfaceDataBase;

struct UpdateContext {
  // The manager's stop flag, read between files and during transfers; may be null.
  const std::atomic<bool>* stop = nullptr;
  // The asker's own flag, read as the stop flag is; may be null.
  const std::atomic<bool>* cancel = nullptr;
  // "server", "username", "password".
  ImplantLibrary::ConfigMap config;
  std::string libraryPath;
  // Seconds to connect, and seconds a transfer may stay under one byte a second.
  long connectTimeout = 20;
  long stallTimeout = 30;
  // The most one server text, one downloaded file and all the files of one version step may
  // hold: a transfer that grows beyond is stopped and dropped, and so is the step. The update
  // configuration may set them ("maxtextbytes", "maxfilebytes", "maxstepbytes").
  uint64_t maxTextBytes = 16ull << 20;
  uint64_t maxFileBytes = 512ull << 20;
  uint64_t maxStepBytes = 256ull << 20;
  // How deep the folders of one version step may lie below the library's own folder, how many
  // files and folders its listings may name and how many requests it may make; a step that
  // would pass one is refused, with the reason, and leaves nothing behind.
  int maxFolderDepth = 12;
  uint64_t maxStepEntries = 20000;
  uint64_t maxStepRequests = 20000;
};

// What one version step has downloaded so far: the files and the folders it made, in the order
// made, and the bytes of its files.
struct StepDownload {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  uint64_t bytes = 0;
  // The entries its listings named and the requests it made so far.
  uint64_t entries = 0;
  uint64_t requests = 0;
  // Why the step was refused (a limit passed), in words for the user; empty otherwise.
  std::string refusal;
  // Removes the step's files, then its folders, the last made first.
  void Remove() const;
};

// One libcurl handle over the configured server.
class ImplantWebFTP {
 public:
  explicit ImplantWebFTP(const UpdateContext& context);
  ~ImplantWebFTP();
  ImplantWebFTP(const ImplantWebFTP&) = delete;
  ImplantWebFTP& operator=(const ImplantWebFTP&) = delete;

  bool HasHandle() const { return m_curl != nullptr; }
  // The server text at server/remote, passed through the update-data transform.
  bool GetText(const std::string& remote, std::string& text);
  // Into libraryPath/local through a temporary file renamed when complete (an empty file
  // too); false, with nothing left behind, on failure. With a step, the file counts against
  // what is left of the step's limit and is added to the step.
  bool DownloadFile(const std::string& local, const std::string& remote,
                    StepDownload* step = nullptr);

  static size_t AppendToText(char* data, size_t size, size_t count, void* buffer);
  static size_t WriteToFile(char* data, size_t size, size_t count, void* target);
  static int OnTransferProgress(void* context, long long, long long, long long, long long);

 private:
  bool Perform(const std::string& remote);

  const UpdateContext& m_context;
  void* m_curl = nullptr;
};

// The most version steps one update downloads.
constexpr int kMaxVersionSteps = 1000;

bool GetUpdateDescription(const UpdateContext& context, std::string& text);
// Remote folder (its "ImplList.xml" lists files and sub-folders) into libraryPath/local; the
// folders and files made are added to the step, and count against its limits.
bool DownloadFolder(const UpdateContext& context, const std::string& remote,
                    const std::string& local, StepDownload* step = nullptr);
// One catalogue text per step from installed + 1 to offered, each step's files downloaded; a
// step that fails leaves none of the files and folders it made. A step refused for passing a
// limit says why in `refusal`.
bool DownloadManufacturerVersions(std::vector<std::string>& texts, const std::string& installed,
                                  const std::string& name, const UpdateContext& context,
                                  const std::string& offered, std::string* refusal = nullptr);

// Reads the server's offer and compares it with the installed libraries.
class Updater : public ImplantObservable {
 public:
  Updater(const UpdateContext& context, InterfaceDataBase* database,
          std::recursive_mutex* databaseLock);
  // True when an installed manufacturer is offered in another version (text comparison).
  bool CheckForUpdates(std::map<std::string, std::string>& offered);
  bool CompareWithInstalled(const std::string& text, std::map<std::string, std::string>& offered);
  // Name to (version, size) of every manufacturer of the description.
  bool GetAvailableUpdates(std::map<std::string, std::pair<std::string, std::string>>& offer);

 private:
  const UpdateContext& m_context;
  InterfaceDataBase* m_database;
  std::recursive_mutex* m_databaseLock;
};

}  // namespace ZenaraDental
