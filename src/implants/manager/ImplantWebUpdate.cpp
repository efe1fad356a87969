/*
 * Fetches catalogue updates over libcurl: the description of what the server offers, then for each
 * version step its catalogue text and its tree of files. DownloadManufacturerVersions walks the
 * version numbers and calls DownloadFolder for each, which recurses through the ImplList.xml
 * listings and fetches the files through ImplantWebFTP. A StepDownload travels along this path,
 * counting requests, entries and bytes against the limits of the UpdateContext and recording what
 * was written, so that a failed step can be removed. Updater compares the offer with the database
 * and reports progress to its observers.
 */
#include "implants/manager/ImplantWebUpdate.h"

#include <curl/curl.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/XmlText.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "implants/ImplantDataSet.h"
#include "implants/ImplantLog.h"
#include "implants/database/ImplantLibraryDataBase.h"

namespace ZenaraDental {

namespace fs = std::filesystem;
using ImplantLibrary::IsSinglePathComponent;

namespace {

// libcurl's global state is set up once for the process and never torn down while it runs.
bool CurlReady() {
  // The initialiser of a local static runs once even when several threads arrive together; the
  // others wait for it. A failure is kept too and not tried again.
  static const bool ready = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  return ready;
}

// The state of one file transfer, handed to WriteToFile. `written` never passes `limit`, because a
// block that would do so is refused whole.
struct FileTarget {
  std::string path;
  std::ofstream out;
  uint64_t written = 0;
  uint64_t limit = 0;
};

struct TextTarget {
  std::string text;
  uint64_t limit = 0;
};

// The highest version number a server or the catalogue may name; "-1" stands for a library
// that is not installed yet.
constexpr int64_t kMaxVersion = 1000000000;

// A version as a bounded whole number, read as before from its leading digits ("2.0" is 2, an
// empty text 0), but at most kMaxVersion and never below -1, so that the steps between two
// versions can never overflow.
bool ParseVersion(const std::string& text, int64_t& version) {
  // Examples: " 12" gives 12, "-1" gives -1, while "-2", "-" and "abc" are refused.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) {
    version = 0;
    return true;
  }
  const bool negative = text[i] == '-';
  if (negative || text[i] == '+') ++i;
  int64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so that the value is at most kMaxVersion before the next
    // multiplication and a long row of digits cannot overflow it.
    if (value > kMaxVersion) return false;
  }
  if (digits == 0 || (negative && value > 1)) return false;
  version = negative ? -value : value;
  return true;
}

// Either flag may be absent; one that is set is enough to stop.
bool StopRequested(const UpdateContext& context) {
  return (context.stop != nullptr && context.stop->load()) ||
         (context.cancel != nullptr && context.cancel->load());
}

// Every component of a relative path given by the server is a plain name.
bool SafeRelativePath(const std::string& path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    // For "lib/abc" the first round checks "lib"; the second finds no further slash, so the count
    // passed to substr reaches past the end and takes all of "abc".
    const std::size_t slash = path.find('/', start);
    if (!IsSinglePathComponent(path.substr(start, slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Makes libraryPath/local a component at a time; the folders it makes are added to the step.
bool MakeFolder(const UpdateContext& context, const std::string& local, StepDownload* step) {
  std::error_code error;
  // The library folder itself is not recorded in the step, so removing a failed step leaves it in
  // place.
  fs::create_directories(context.libraryPath, error);
  fs::path folder = context.libraryPath;
  for (const fs::path& part : fs::path(local)) {
    folder /= part;
    // Folders that were already there are not recorded either: only those made here belong to the
    // step.
    if (fs::exists(fs::symlink_status(folder, error))) continue;
    if (!fs::create_directory(folder, error)) break;
    if (step != nullptr) step->folders.push_back(folder.string());
  }
  // symlink_status does not follow links, so a last component that is a link or a file gives
  // false. This also catches the loop's early end when a folder could not be made.
  return fs::is_directory(fs::symlink_status(folder, error));
}

}  // namespace

void StepDownload::Remove() const {
  std::error_code error;
  // Files go first, then the folders from the newest to the oldest, so that a subfolder goes
  // before its parent. fs::remove does not delete a folder that still holds something, so one with
  // other files in it stays. Errors are ignored and the rest is still tried.
  for (const std::string& path : files) fs::remove(path, error);
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    fs::remove(*folder, error);
}

// Sets the options that hold for each transfer of this handle. Without a login name, a password or
// a working libcurl it leaves early with no handle made; GetText and DownloadFile return false
// when m_curl is null.
ImplantWebFTP::ImplantWebFTP(const UpdateContext& context) : m_context(context) {
  const auto user = context.config.find("username");
  const auto password = context.config.find("password");
  if (user == context.config.end() || password == context.config.end() || !CurlReady()) return;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return;
  const std::string credentials = user->second + ":" + password->second;
  curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
  // Keeps libcurl from using signals for its time-outs, which is needed where transfers run on
  // worker threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // An HTTP answer of 400 or above becomes a failed transfer; otherwise the server's error page
  // would be stored as if it were the file.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Other schemes that libcurl may know, such as file, are refused.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, context.connectTimeout);
  // Together with the next option: a transfer slower than one byte per second for stallTimeout
  // seconds is given up. A slow but moving download has no overall time limit.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, context.stallTimeout);
  // libcurl calls the progress function only when this is switched off.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ImplantWebFTP::OnTransferProgress);
  // The callback gets the address of this object's member, so the handle must not be used after
  // the object is gone. The cast only fits the option's plain pointer; the callback reads it as
  // const.
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<UpdateContext*>(&m_context));
  m_curl = curl;
}

ImplantWebFTP::~ImplantWebFTP() {
  if (m_curl != nullptr) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

// A short count makes libcurl stop the transfer with a write error.
size_t ImplantWebFTP::AppendToText(char* data, size_t size, size_t count, void* buffer) {
  auto* target = static_cast<TextTarget*>(buffer);
  // The text held never exceeds the limit, so the subtraction cannot wrap below zero. With a limit
  // of 100 and 90 bytes held, a block of 10 is taken and one of 11 refused.
  if (target == nullptr || size * count > target->limit - target->text.size()) return 0;
  target->text.append(data, size * count);
  return size * count;
}

size_t ImplantWebFTP::WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* file = static_cast<FileTarget*>(target);
  if (file == nullptr || !file->out.is_open() || size * count > file->limit - file->written)
    return 0;
  file->out.write(data, static_cast<std::streamsize>(size * count));
  file->written += size * count;
  // A failed write, for example on a full disk, returns 0 and so ends the transfer.
  return file->out ? size * count : 0;
}

int ImplantWebFTP::OnTransferProgress(void* context, long long, long long, long long,
                                      long long) {
  // Anything but 0 makes libcurl abort, so a stop request also ends a transfer under way and
  // Perform returns false.
  return StopRequested(*static_cast<const UpdateContext*>(context)) ? 1 : 0;
}

bool ImplantWebFTP::Perform(const std::string& remote) {
  const auto server = m_context.config.find("server");
  if (server == m_context.config.end()) return false;
  const std::string url = server->second + "/" + remote;
  CURL* curl = static_cast<CURL*>(m_curl);
  // Set for each request, so that an FTP address is fetched as a file and not listed by names.
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 0L);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  return curl_easy_perform(curl) == CURLE_OK;
}

bool ImplantWebFTP::GetText(const std::string& remote, std::string& text) {
  if (m_curl == nullptr) return false;
  TextTarget buffer;
  buffer.limit = m_context.maxTextBytes;
  CURL* curl = static_cast<CURL*>(m_curl);
  // The target is a local of this call, so the write function and its data are set again before
  // each transfer; the handle still points at those of the previous one.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ImplantWebFTP::AppendToText);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
  // A server that announces its size is refused before the transfer starts.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(buffer.limit));
  if (!Perform(remote)) {
    if (buffer.text.size() >= buffer.limit || buffer.limit == 0)
      ZD_IMPLANT_ERROR("ImplantWebFTP:: the text " + remote + " is larger than allowed");
    return false;
  }
  if (!ImplantLibrary::UnscrambleUpdateData(buffer.text, text)) {
    ZD_IMPLANT_ERROR("ImplantWebFTP:: cannot understand the flux");
    return false;
  }
  return true;
}

bool ImplantWebFTP::DownloadFile(const std::string& local, const std::string& remote,
                                 StepDownload* step) {
  if (m_curl == nullptr) return false;
  const std::string target = m_context.libraryPath + "/" + local;
  FileTarget file;
  // The data goes to a ".part" file and takes the real name only once it is whole, so a broken
  // transfer never leaves half a file under the target name.
  file.path = target + ".part";
  file.limit = m_context.maxFileBytes;
  // The smaller of the file limit and what the step has left. With 100 per file, 500 per step and
  // 450 already fetched, this file may have 50. The inner minimum keeps the subtraction from
  // wrapping when the step is used up.
  if (step != nullptr)
    file.limit = std::min(file.limit, m_context.maxStepBytes -
                                          std::min(step->bytes, m_context.maxStepBytes));
  file.out.open(file.path, std::ios::binary | std::ios::trunc);
  if (!file.out.is_open()) return false;
  CURL* curl = static_cast<CURL*>(m_curl);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ImplantWebFTP::WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
  // 0 would mean no limit to libcurl: the write function alone refuses then.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(file.limit));
  const bool transferred = Perform(remote);
  file.out.close();
  std::error_code error;
  // The stream is tested after close, because closing writes out the last buffered bytes and can
  // fail itself.
  if (transferred && file.out) {
    fs::rename(file.path, target, error);
    if (!error) {
      if (step != nullptr) {
        step->files.push_back(target);
        step->bytes += file.written;
      }
      return true;
    }
  } else if (file.limit > 0 && file.written >= file.limit) {
    ZD_IMPLANT_ERROR("ImplantWebFTP:: the file " + remote + " is larger than allowed");
  }
  // Reached after a failed transfer and after a failed rename; the partial file goes in both
  // cases.
  fs::remove(file.path, error);
  return false;
}

bool GetUpdateDescription(const UpdateContext& context, std::string& text) {
  ImplantWebFTP web(context);
  return web.GetText("update.xml", text);
}

namespace {

std::string Words(const wxString& text) { return std::string(text.utf8_str()); }

// Counts one request of the step; false, with the reason kept, past the step's limit.
bool CountRequest(const UpdateContext& context, StepDownload& step) {
  // The count rises before the test: with a limit of 10 the tenth request passes and the eleventh
  // is refused.
  if (++step.requests <= context.maxStepRequests) return true;
  step.refusal = Words(wxString::Format(wxGetTranslation("it needs more than %llu requests"),
                                        static_cast<unsigned long long>(context.maxStepRequests)));
  return false;
}

// Fetches one folder and, by recursion, those below it. `step` is shared by all levels, so its
// counts cover the whole tree. A single failed file or subfolder makes the result false but the
// rest is still tried; a passed limit or a stop request ends the walk.
bool DownloadFolderAt(const UpdateContext& context, const std::string& remote,
                      const std::string& local, StepDownload& step, int depth) {
  if (!SafeRelativePath(local)) return false;
  // The top folder has depth 0, so a limit of 2 allows the top and two levels below it.
  if (depth > context.maxFolderDepth) {
    step.refusal = Words(wxString::Format(
        wxGetTranslation("its folders lie deeper than %d levels"), context.maxFolderDepth));
    return false;
  }
  if (!CountRequest(context, step)) return false;
  ImplantWebFTP web(context);
  std::string list;
  // The listing is read before the folder is made, so a missing listing leaves no empty folder
  // behind.
  if (!web.GetText(remote + "/ImplList.xml", list)) return false;
  if (!MakeFolder(context, local, &step)) {
    ZD_IMPLANT_ERROR("VERSIONNING::cannot create folder to save the implant file");
    return false;
  }
  TiXmlDocument document;
  ParseXmlText(document, list, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
  if (root == nullptr) return false;
  // The whole listing counts before anything of it is fetched: a listing that alone passes the
  // step's bound is refused before its first download, not after thousands of them.
  for (const char* kind : {"file", "folder"}) {
    for (const TiXmlElement* entry = root->FirstChildElement(kind); entry != nullptr;
         entry = entry->NextSiblingElement(kind)) {
      if (++step.entries > context.maxStepEntries) {
        step.refusal = Words(wxString::Format(
            wxGetTranslation("its listings name more than %llu files and folders"),
            static_cast<unsigned long long>(context.maxStepEntries)));
        return false;
      }
    }
  }
  bool result = true;
  for (const char* kind : {"file", "folder"}) {
    for (const TiXmlElement* entry = root->FirstChildElement(kind); entry != nullptr;
         entry = entry->NextSiblingElement(kind)) {
      if (StopRequested(context)) return false;
      const char* attribute = entry->Attribute("name");
      const std::string name = attribute != nullptr ? attribute : "";
      if (!IsSinglePathComponent(name)) {
        ZD_IMPLANT_ERROR("VERSIONNING::refused the name " + name);
        result = false;
        continue;
      }
      const bool file = std::string(kind) == "file";
      // Only files are counted here; a subfolder counts its own listing when it is entered. A
      // folder with three files and one empty subfolder thus takes 1 + 3 + 1 = 5 requests.
      if (file && !CountRequest(context, step)) return false;
      const bool done =
          file ? web.DownloadFile(local + "/" + name, remote + "/" + name, &step)
               : DownloadFolderAt(context, remote + "/" + name, local + "/" + name, step,
                                  depth + 1);
      // A limit passed ends the whole step at once.
      if (!step.refusal.empty()) return false;
      if (!done) result = false;
    }
  }
  return result;
}

}  // namespace

bool DownloadFolder(const UpdateContext& context, const std::string& remote,
                    const std::string& local, StepDownload* step) {
  StepDownload own;
  // Without a step from the caller the counts go to a local one, so the limits hold there too, but
  // the record of what was written is lost on return.
  StepDownload& counted = step != nullptr ? *step : own;
  const bool done = DownloadFolderAt(context, remote, local, counted, 0);
  if (!counted.refusal.empty())
    ZD_IMPLANT_ERROR("VERSIONNING::refused the files of " + remote + ": " + counted.refusal);
  return done;
}

// Appends the texts of the versions after `installed` up to `offered`, in rising order. When a
// later version fails, the texts and files of the earlier ones stay; only the failed version's
// files are removed.
bool DownloadManufacturerVersions(std::vector<std::string>& texts, const std::string& installed,
                                  const std::string& name, const UpdateContext& context,
                                  const std::string& offered, std::string* refusal) {
  if (!IsSinglePathComponent(name)) return false;
  int64_t from = 0;
  int64_t to = 0;
  if (!ParseVersion(installed, from) || !ParseVersion(offered, to)) {
    ZD_IMPLANT_ERROR("VERSIONNING::refused the versions \"" + installed + "\" and \"" + offered +
                     "\" of " + name);
    return false;
  }
  // The number of steps is bounded before the first request. From "-1" to "3" the difference is 4,
  // for versions 0, 1, 2 and 3.
  if (to - from > kMaxVersionSteps) {
    ZD_IMPLANT_ERROR("VERSIONNING::too many versions to download for " + name);
    return false;
  }
  ImplantWebFTP web(context);
  // When the offered version is not above the installed one the loop does not run, and the result
  // is true with no texts added.
  for (int64_t i = from + 1; i <= to; ++i) {
    if (StopRequested(context)) return false;
    const std::string base = name + "/" + name + "_V_" + std::to_string(i);
    std::string text;
    if (!web.GetText(base + ".xml", text)) return false;
    // A new step for each version, so the limits apply to each version and not to the sum of them.
    StepDownload step;
    if (!DownloadFolder(context, base, name, &step)) {
      step.Remove();
      if (refusal != nullptr && !step.refusal.empty())
        *refusal = Words(wxString::Format(wxGetTranslation("version %lld: "),
                                          static_cast<long long>(i))) +
                   step.refusal;
      return false;
    }
    // Added only once the version's files are there as well, so each text in the list has its
    // files in the library folder.
    texts.push_back(std::move(text));
  }
  return true;
}

Updater::Updater(const UpdateContext& context, InterfaceDataBase* database,
                 std::recursive_mutex* databaseLock)
    : m_context(context), m_database(database), m_databaseLock(databaseLock) {}

bool Updater::CheckForUpdates(std::map<std::string, std::string>& offered) {
  if (m_database == nullptr) return false;
  // The status is set without notifying; the SetProgress that follows sends both in one event.
  SetStatus(wxGetTranslation("Checking updates from the web"), false);
  SetProgress(0.2);
  std::string text;
  if (!GetUpdateDescription(m_context, text)) {
    SetStatus(wxGetTranslation("Impossible to get update"), false);
    SetProgress(0.0);
    return false;
  }
  // The transfer is over by now: the database lock is taken only inside the comparison, so a slow
  // server does not hold up other users of the database.
  const bool result = CompareWithInstalled(text, offered);
  SetStatus(wxGetTranslation("Checking updates from the web done"), false);
  SetProgress(1.0);
  SetStatus(wxGetTranslation(result ? "Update available" : "Up To Date"));
  return result;
}

bool Updater::CompareWithInstalled(const std::string& text,
                                   std::map<std::string, std::string>& offered) {
  DataModule::DataAdapterModule::XmlCodecModule::ImplantXmlDataAdapter adapter(text);
  DataModule::ImplantDataSet description;
  if (!adapter.FillManufacturers(description)) {
    ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot read flux implant xml");
    return false;
  }
  if (m_database == nullptr) {
    ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot find a database");
    return false;
  }
  std::unique_lock<std::recursive_mutex> lock;
  // The lock is optional and, once taken, is held until return, so that all manufacturers are
  // compared with the same state of the database.
  if (m_databaseLock != nullptr) lock = std::unique_lock<std::recursive_mutex>(*m_databaseLock);
  bool result = false;
  DataModule::ImplantManufacturerCollection manufacturers;
  description.GetManufacturers(manufacturers);
  for (DataModule::ImplantManufacturerDataRow* row : manufacturers) {
    std::string installed;
    // A manufacturer for which the database gives no version is skipped and not offered.
    if (!m_database->GetManufacturerCustomData(row->name.GetValue(), installed)) continue;
    // Compared as text and not by size: any difference counts, so "2" and "2.0" are taken as
    // different.
    if (installed != row->version.GetValue()) {
      offered[row->name.GetValue()] = row->version.GetValue();
      result = true;
    }
  }
  return result;
}

// Lists what the server describes, without asking the database. Entries are added to `offer`,
// which is not emptied first; nothing is added when the description cannot be fetched or parsed.
bool Updater::GetAvailableUpdates(
    std::map<std::string, std::pair<std::string, std::string>>& offer) {
  std::string text;
  if (!GetUpdateDescription(m_context, text)) {
    ZD_IMPLANT_ERROR("UPDATER::cannot get update implant xml");
    return false;
  }
  TiXmlDocument document;
  ParseXmlText(document, text, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
  if (root == nullptr) return false;
  for (const TiXmlElement* element = root->FirstChildElement("manufacturer"); element != nullptr;
       element = element->NextSiblingElement("manufacturer")) {
    auto attribute = [&](const char* name) {
      const char* value = element->Attribute(name);
      return std::string(value != nullptr ? value : "");
    };
    // A missing attribute becomes an empty text. When a name comes twice, the later entry replaces
    // the earlier one.
    offer[attribute("name")] = {attribute("version"), attribute("size")};
  }
  return true;
}

}  // namespace ZenaraDental
