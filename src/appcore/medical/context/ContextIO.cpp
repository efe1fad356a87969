#include "appcore/medical/context/ContextIO.h"

#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/context/ContextManager.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "dataaccess/dicom/DicomDataStream.h"

namespace {

void ShowMessage(const wxString& text, const wxString& caption) {
  ZenaraDental::ShowMessageBox(text, caption, wxOK);
}

bool IsDicomExtension(const wxString& extension) { return extension.Lower() == "dcm"; }

// A UID fit for a file name: digits and dots only, at most 64 characters.
bool IsPlainUid(const wxString& text) {
  if (text.empty() || text.length() > 64) return false;
  for (wxUniChar c : text)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The indices of BASE_<index> are below this.
constexpr int kContextIndexBound = 1000000;

// BASE_<digits> (with trailing blanks) gives its index; anything else -1.
int IndexOfName(const wxString& base, const wxString& name) {
  if (name == base) return 0;
  if (!name.StartsWith(base + "_")) return -1;
  wxString rest = name.Mid(base.length() + 1);
  rest.Trim(true);
  if (rest.empty()) return -1;
  for (wxUniChar c : rest)
    if (c < '0' || c > '9') return -1;
  unsigned long value = 0;
  return rest.ToCULong(&value) && value < static_cast<unsigned long>(kContextIndexBound) ? static_cast<int>(value) : -1;
}

std::string Narrow(const wxString& text) { return text.utf8_string(); }

// The name of a copy beside an analysis, held from its reservation until the copy is written over
// it: the empty file made at the name, locked. An empty file no save holds was left by one killed
// between the two (the listing does not take it for an analysis) and is taken over; one that is
// held is another program's copy under way.
class Reservation {
 public:
  Reservation() = default;
  ~Reservation() { Release(); }
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;

  // Whether the name is now this reservation's; false with `failure` empty when it is another's
  // (go on to the next name), with the reason when no name of the folder can be had.
  bool Take(const wxFileName& name, wxString& failure) {
    Release();
    m_path = name.GetFullPath().utf8_string();
    int descriptor =
        ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    const bool made = descriptor >= 0;
    if (!made && errno != EEXIST) {
      failure = wxString::FromUTF8(std::strerror(errno));
      return false;
    }
    if (!made) {
      // Only an empty regular file is opened and locked: an analysis there (every one below the
      // free number, at each save beside) is passed over as it stands, never opened to write,
      // which sync and backup tools take for a change of it.
      struct stat found {};
      if (::lstat(m_path.c_str(), &found) != 0 || !S_ISREG(found.st_mode) || found.st_size != 0)
        return false;
      // Only a file this user may write is taken over: the copy replaces it.
      descriptor = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (descriptor < 0) return false;
    }
    int locked = -1;
    do locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    // Where the file system takes no lock, a file made here is still this save's own, and one
    // found cannot be told from another's under way.
    if (locked != 0 && (!made || errno == EWOULDBLOCK)) {
      ::close(descriptor);
      return false;
    }
    // Made or found, it is ours only while the name still leads to it, empty: another save may
    // have taken it over and written its copy between the making and the lock.
    struct stat named {};
    if (!ZenaraDental::PathNamesOpenFile(m_path, descriptor, &named) || !S_ISREG(named.st_mode) ||
        named.st_size != 0) {
      ::close(descriptor);
      return false;
    }
    if (!made)
      wxLogMessage("The empty %s, left by a save that did not end, is taken for the new analysis",
                   name.GetFullName());
    m_descriptor = descriptor;
    m_made = named;
    return true;
  }
  // Removes the empty file reserved, when the copy could not be written over it.
  void Remove() {
    struct stat now {};
    if (m_descriptor >= 0 && ::lstat(m_path.c_str(), &now) == 0 && now.st_ino == m_made.st_ino &&
        now.st_dev == m_made.st_dev && now.st_size == 0)
      ::unlink(m_path.c_str());
    Release();
  }

 private:
  void Release() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
  }
  std::string m_path;
  int m_descriptor = -1;
  struct stat m_made {};
};

// A new analysis BASE_<n> beside `base` (BASE.xml), n the lowest number from `first` on that no
// file holds, for the volume `volumeFile`, with the name `nameOf` gives for n and the comment
// given (the name "Analysis" and no comment where empty); false, nothing made and the reason in
// `why` when given, when it cannot be made (a name or comment longer than the file may hold
// among the reasons); the volume's reference is `reference`, or read from the volume where none
// is given.
// A stray file at a high number leaves the numbers below it free. The name is
// taken by making the file, exclusively: programs making analyses of the volume at the same
// moment find it taken and go on to the next number, and a file already there (an analysis, or
// one the listing does not number) is never taken over.
bool MakeAnalysis(wxFileName& created, const wxFileName& base, int first,
                  const wxFileName& volumeFile, const std::optional<wxString>& reference,
                  const std::function<wxString(int index)>& nameOf, const wxString& comment,
                  wxString* why) {
  created.Clear();
  wxFileName reserved;
  Reservation reservation;
  int index = first;
  for (;; ++index) {
    if (index >= kContextIndexBound) {
      if (why) *why = _("every number of an analysis of this volume is taken");
      return false;
    }
    reserved = wxFileName(base.GetPath(), wxString::Format("%s_%02d", base.GetName(), index),
                          base.GetExt());
    wxString failure;
    if (reservation.Take(reserved, failure)) break;
    if (!failure.empty()) {
      if (why) *why = failure;
      return false;
    }
  }
  const wxString name = nameOf(index);
  const wxString refusal = ContextIO::AnalysisTextsRefusal(name, comment);
  if (!refusal.empty()) {
    reservation.Remove();
    if (why) *why = refusal;
    return false;
  }
  // Filled in memory, its reference among the rest, and written over the empty file at once:
  // nothing but the whole analysis is left under the name, and the next read has nothing to add.
  VoruzoContext context;
  context.New(reserved, volumeFile, reference);
  if (!name.empty()) context.SetName(name);
  if (!comment.empty()) context.SetComment(comment);
  wxString failure;
  if (!context.Save(&failure)) {
    reservation.Remove();
    if (why) *why = failure;
    return false;
  }
  created = reserved;
  return true;
}

}  // namespace

wxString GetReferenceFromDicom(const wxFileName& dicomFile) {
  std::vector<std::string> files;
  ContextIO::ListDicomFiles(files, Narrow(dicomFile.GetFullPath()));
  // The series of the volume the file opens: a scout chosen opens the volume beside it, and the
  // analyses are that volume's, however it is opened, not the scout's series'.
  std::string series, file;
  if (ReadVolumeSeries(files, SeriesChoice::ByFile, series, file))
    return wxString::FromUTF8(series.c_str());
  // Files that give no volume (their load is refused, naming why) keep the analyses of the
  // file's own series, found again once the files are mended.
  VoruzoMedicalObject3DInfo info;
  if (!ReadDicomVolumeInformation(&info, {files.front()}, false)) return wxString();
  return wxString::FromUTF8(info.m_seriesInstanceUid.c_str());
}

const char kFolderAnalysesName[] = "analysis";
const char kAnalysesLockName[] = ".morvantis-analyses.lock";

namespace {
// The name the analyses of a volume take where none bears an earlier one: a raw volume's own
// name; a DICOM series' UID whatever its files are called (a patient disc names them
// "IM000001"..., other devices "I10" or "CT0001" without an extension); the file's own name for
// a series without a UID fit for a file name. `fileName` is the name of the volume's file, or of
// a copy of it; `reference` becomes the series' UID text, when read.
wxString FreshBaseName(const wxFileName& volumeFile, const wxFileName& fileName, wxString& reference) {
  reference.clear();
  if (fileName.GetExt().Lower() == "vol") return fileName.GetName();
  reference = GetReferenceFromDicom(volumeFile);
  return IsPlainUid(reference) ? reference : fileName.GetName();
}
}  // namespace

wxString ContextBaseName(const wxFileName& volumeFile) {
  const wxString own = volumeFile.GetName();
  wxString reference;
  const wxString fresh = FreshBaseName(volumeFile, volumeFile, reference);
  if (fresh != reference || IsDicomExtension(volumeFile.GetExt())) return fresh;
  // Analyses made before series without ".dcm" names were named by their series are kept under
  // the file's own name, or for a series folder under the folder's name for them; the series'
  // name wins once an analysis bears it.
  const wxString folder = ContextFolder(volumeFile);
  const auto holds = [](const wxString& where, const wxString& name) {
    return wxFileName(where, name, "xml").FileExists();
  };
  if (holds(folder, reference) || holds(volumeFile.GetPath(), reference)) return reference;
  for (const wxString& earlier : {own, wxString(kFolderAnalysesName)})
    if (holds(folder, earlier)) return earlier;
  return reference;
}

wxString ProgramCacheFolder() {
  wxString cache;
  if (!wxGetEnv("XDG_CACHE_HOME", &cache) || !cache.StartsWith("/")) {
    wxString home;
    if (!wxGetEnv("HOME", &home) || !home.StartsWith("/")) return wxString();
    cache = home + "/.cache";
  }
  return cache + "/morvantis";
}

wxString ContextFolder(const wxFileName& volumeFile) {
  const wxString folder = volumeFile.GetPath();
  if (folder.empty() || !wxDirExists(folder) || wxFileName::IsDirWritable(folder)) return folder;
  // A read-only series (a patient disc): the same path under the user's cache folder.
  const wxString cache = ProgramCacheFolder();
  if (cache.empty()) return folder;
  wxFileName kept = wxFileName::DirName(cache + "/contexts");
  const wxFileName absolute = wxFileName::DirName(folder);
  for (const wxString& part : absolute.GetDirs()) kept.AppendDir(part);
  {
    wxLogNull quiet;
    if (!kept.DirExists() && !kept.Mkdir(0700, wxPATH_MKDIR_FULL)) return folder;
  }
  return kept.GetPath();
}

wxFileName MakeContextFileName(const wxFileName& volumeFile) {
  return wxFileName(ContextFolder(volumeFile), ContextBaseName(volumeFile), "xml");
}

namespace {

// Says, while the window's thread waits for another program's turn on the analyses (the window
// frozen meanwhile, up to the whole wait), that it waits: the status bar's text, its bar filling
// up to the end of the wait and the wait cursor, drawn at once; "Ready" again once the wait ends.
// Another thread's wait blocks no window and says nothing.
class TurnWait {
 public:
  TurnWait() = default;
  TurnWait(const TurnWait&) = delete;
  TurnWait& operator=(const TurnWait&) = delete;
  ~TurnWait() {
    if (!m_shown) return;
    ZenaraDental::VoruzoMessage ready(ZenaraDental::kMessageStatus, _("Ready"), -1.0);
    ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(ready);
  }
  std::function<void(double)> Teller() {
    if (!wxIsMainThread()) return nullptr;
    return [this](double spent) {
      m_shown = true;
      ZenaraDental::VoruzoMessage waiting(ZenaraDental::kMessageStatus,
                                          _("Waiting for another program's save"), spent);
      ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(waiting);
    };
  }

 private:
  bool m_shown = false;
};

// The user's own lock of the analyses of `folder`, keyed by the folder itself (its device and
// inode, whichever path leads to it), in the program's cache folder; empty when there is none to
// be had.
std::string OwnAnalysesLock(const wxString& folder) {
  struct stat info {};
  const wxString cache = ProgramCacheFolder();
  if (cache.empty() || ::stat(folder.utf8_string().c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return std::string();
  const wxString locks = cache + "/locks";
  {
    wxLogNull quiet;
    if (!wxDirExists(locks) && !wxFileName::Mkdir(locks, 0700, wxPATH_MKDIR_FULL))
      return std::string();
  }
  return wxString::Format("%s/analyses-%llu-%llu.lock", locks,
                          static_cast<unsigned long long>(info.st_dev),
                          static_cast<unsigned long long>(info.st_ino))
      .utf8_string();
}

// Tells the user, once a session for each folder, that the analyses of a folder where analyses
// can be written are saved without its lock, so that another program saving there at the same
// moment is not kept out; `ownTurns`: this user's programs take turns on a lock of their own.
void TellUnguardedOnce(const wxString& folder, const wxFileName& lockFile, const wxString& reason,
                       bool ownTurns) {
  // A folder no analysis can be written to needs no guard (its writes fail, and say so).
  if (::access(folder.utf8_string().c_str(), W_OK) != 0) return;
  static std::mutex toldMutex;
  static std::set<wxString> told;
  {
    const std::lock_guard<std::mutex> guard(toldMutex);
    if (!told.insert(folder).second) return;
  }
  wxString text = wxString::Format(
      _("Saves of the analyses in the folder %s are not guarded against another program saving "
        "there at the same moment, which may lose one of the two saves: the programs take turns "
        "there by the lock file %s, and %s."),
      folder, lockFile.GetFullName(), reason);
  if (ownTurns)
    text += " " + _("The program's windows you open on this computer still take their turns; "
                    "those of other users and of other computers do not.");
  text += "\n" + _("To guard the saves again, have the lock file removed: the next save makes "
                    "it afresh.");
  ZenaraDental::ShowMessageBox(text, _("Warning"), wxOK | wxICON_WARNING);
}

}  // namespace

namespace ContextIO {

wxString AnalysisTextsRefusal(const wxString& name, const wxString& comment) {
  wxString why = VoruzoContext::HeaderTextRefusal(name);
  if (!why.empty()) return _("The name is too long: ") + why + ".";
  why = VoruzoContext::HeaderTextRefusal(comment);
  if (!why.empty()) return _("The comment is too long: ") + why + ".";
  return wxString();
}

ZenaraDental::FileLock HoldAnalyses(const wxFileName& contextFile) {
  // Long enough for another program's save of a large analysis on a slow share; the window waits
  // meanwhile, so not for one that stopped while holding it.
  const std::chrono::milliseconds longest(10000);
  const wxString folder = contextFile.GetPath();
  if (folder.empty()) return ZenaraDental::FileLock(std::string(), longest);
  TurnWait wait;
  const wxFileName lockFile(folder, kAnalysesLockName);
  ZenaraDental::FileLock hold(lockFile.GetFullPath().utf8_string(), longest, wait.Teller());
  if (hold.GetState() != ZenaraDental::FileLock::State::kUnavailable) return hold;
  // No lock to be had there (another user's lock file this one may not open, something else
  // planted in its place, a file system that takes no locks): the programs of this user take
  // their turns on a lock of the user's own for that folder; the user is told, once a session,
  // that the others do not.
  const std::string own = OwnAnalysesLock(folder);
  // What the user is told depends on whether the own lock can be had; it is not held while the
  // user reads, which would keep the user's other windows waiting on the box.
  bool ownTakes = false;
  if (!own.empty()) {
    const ZenaraDental::FileLock probe(own, longest, wait.Teller());
    ownTakes = probe.GetState() != ZenaraDental::FileLock::State::kUnavailable;
  }
  TellUnguardedOnce(folder, lockFile, wxString::FromUTF8(hold.Reason()), ownTakes);
  if (ownTakes) {
    ZenaraDental::FileLock ownHold(own, longest, wait.Teller());
    if (ownHold.GetState() != ZenaraDental::FileLock::State::kUnavailable) {
      wxLogMessage("The analysis %s is written under the user's own lock of its folder (%s), "
                   "without the folder's: %s",
                   contextFile.GetFullName(), wxString::FromUTF8(own),
                   wxString::FromUTF8(hold.Reason()));
      return ownHold;
    }
  }
  wxLogMessage("The analysis %s is written without the lock of its folder: %s",
               contextFile.GetFullName(), wxString::FromUTF8(hold.Reason()));
  return hold;
}

wxString AnalysesBusyRefusal() {
  return _("another program is saving the analyses of this volume and did not end within 10 "
           "seconds; try again once it has");
}

bool CreateContext(wxFileName& contextFile, const wxFileName& volumeFile, int index,
                   const wxString& name, const wxString& comment, wxString* why) {
  contextFile = MakeContextFileName(volumeFile);
  const wxFileName base = contextFile;
  contextFile.SetName(wxString::Format("%s_%02d", base.GetName(), index));
  // Refused before the file is made: a text the reader would refuse is never written.
  const wxString refusal = AnalysisTextsRefusal(name, comment);
  if (!refusal.empty()) {
    if (why) *why = refusal;
    return false;
  }
  // The series is read for its reference before the lock, which another program's save may be
  // waiting for.
  std::optional<wxString> reference;
  if (volumeFile.FileExists()) reference = GetReferenceFromDicom(volumeFile);
  // The number the list of analyses gave may have been taken since by another program (a new
  // analysis of its own, a save beside): that analysis is kept, and this one takes the next
  // number free.
  const ZenaraDental::FileLock hold = HoldAnalyses(contextFile);
  if (hold.GetState() == ZenaraDental::FileLock::State::kBusy) {
    if (why) *why = AnalysesBusyRefusal();
    return false;
  }
  wxFileName made;
  if (!MakeAnalysis(made, base, index, volumeFile, reference, [&name](int) { return name; },
                    comment, why))
    return false;
  contextFile = made;
  return true;
}

bool CreateContextBeside(wxFileName& created, const wxFileName& contextFile,
                         const wxFileName& volumeFile, wxString* why) {
  created.Clear();
  // The copy is of the same volume: it takes the original's reference, which the volume a window
  // holds (a series opened by its folder: the folder) may not give.
  wxString name, comment, reference;
  VoruzoContext original;
  if (original.ReadWithoutWriting(contextFile)) {
    original.GetName(name);
    original.GetComment(comment);
    original.GetReference(reference);
  }
  if (name.empty()) name = _("Analysis");
  // Each copy named by its number, as its file is: the copies of one analysis (a copy at every
  // session of two windows) are told apart in the list.
  const auto copyName = [&name](int index) {
    return wxString::Format(_("%s (copy %d)"), name, index);
  };
  // BASE_<digits> and BASE share the base.
  wxString base = contextFile.GetName();
  const int separator = base.Find('_', true);
  if (separator != wxNOT_FOUND && IndexOfName(base.Left(separator), base) > 0)
    base = base.Left(separator);
  return MakeAnalysis(created, wxFileName(contextFile.GetPath(), base, contextFile.GetExt()), 1,
                      volumeFile, reference.empty() ? std::nullopt : std::optional(reference),
                      copyName, comment, why);
}

bool UpdateContext(const wxFileName& contextFile, const wxString& name, const wxString& comment,
                   const wxFileName& volumeFile, wxString* why) {
  const wxString refusal = AnalysisTextsRefusal(name, comment);
  if (!refusal.empty()) {
    if (why) *why = refusal;
    return false;
  }
  // Read, named and written as one step for the programs saving there: read before another
  // program's save and written after it, the name would take that save's parts away, and the
  // other way round the save would take the name.
  const ZenaraDental::FileLock hold = HoldAnalyses(contextFile);
  if (hold.GetState() == ZenaraDental::FileLock::State::kBusy) {
    if (why) *why = AnalysesBusyRefusal();
    return false;
  }
  VoruzoContext context;
  const bool loaded = context.Load(contextFile, volumeFile);
  if (!name.empty()) context.SetName(name);
  if (!comment.empty()) context.SetComment(comment);
  wxString failure;
  const bool saved = context.Save(&failure);
  if (why) *why = loaded ? failure : context.GetRefusal();
  return loaded && saved;
}

bool ReadContextInfo(const wxFileName& contextFile, wxString& name, wxString& comment,
                     wxDateTime& created, wxString* why) {
  // Listed, not opened: an analysis that lacks something is given it when it is opened.
  VoruzoContext context;
  const bool loaded = context.ReadWithoutWriting(contextFile);
  if (why) *why = context.GetRefusal();
  const bool gotName = context.GetName(name);
  const bool gotDate = context.GetCreationDateTime(created);
  const bool gotComment = context.GetComment(comment);
  return loaded && gotName && gotDate && gotComment;
}

bool DeleteContext(const wxFileName& contextFile, wxString* why) {
  wxString refusal;
  {
    // Removed in its turn: between two pages of another program's save, the next page would
    // make the analysis again of its own part alone.
    const ZenaraDental::FileLock hold = HoldAnalyses(contextFile);
    if (hold.GetState() == ZenaraDental::FileLock::State::kBusy) {
      refusal = AnalysesBusyRefusal();
    } else {
      const std::string path = contextFile.GetFullPath().utf8_string();
      // One another program removed already is gone as asked.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        refusal = wxString::FromUTF8(std::strerror(errno));
    }
  }
  if (why) *why = refusal;
  if (!refusal.empty()) {
    wxLogMessage("Delete Context: %s is not removed: %s", contextFile.GetFullPath(), refusal);
    return false;
  }
  wxLogMessage("Delete Context: %s", contextFile.GetFullPath());
  return true;
}

int GetContextIndex(const wxFileName& volumeOrBaseContext, const wxFileName& contextFile) {
  const wxString base = volumeOrBaseContext.GetExt().Lower() == "xml"
                            ? volumeOrBaseContext.GetName()
                            : ContextBaseName(volumeOrBaseContext);
  const int index = IndexOfName(base, contextFile.GetName());
  return index < 0 ? 0 : index;
}

namespace {
// The names of the analyses of base name `base` in `folder`: BASE.xml and BASE_<digits>.xml, not
// another series whose reference begins with the same characters, nor an empty file (a copy's
// reserved name, CreateContextBeside). False where the folder cannot be opened.
bool AnalysisFilesIn(const wxString& folder, const wxString& base, std::vector<wxString>& names) {
  names.clear();
  wxDir dir;
  {
    wxLogNull quiet;
    if (!wxDir::Exists(folder) || !dir.Open(folder)) return false;
  }
  wxString name;
  for (bool found = dir.GetFirst(&name, base + "*.xml", wxDIR_FILES); found;
       found = dir.GetNext(&name)) {
    const wxFileName file(folder, name);
    struct stat info {};
    if (IndexOfName(base, file.GetName()) >= 0 && file.GetExt() == "xml" &&
        !(::stat(file.GetFullPath().utf8_string().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          info.st_size == 0))
      names.push_back(name);
  }
  return true;
}

std::vector<wxString> AnalysisFilesIn(const wxString& folder, const wxString& base) {
  std::vector<wxString> names;
  AnalysisFilesIn(folder, base, names);
  return names;
}
}  // namespace

void ListContexts(std::vector<wxFileName>& contexts, const wxFileName& volumeFile,
                  int& highestIndex) {
  contexts.clear();
  highestIndex = -1;
  const wxFileName base = MakeContextFileName(volumeFile);
  std::vector<wxString> names;
  if (!AnalysisFilesIn(base.GetPath(), base.GetName(), names)) {
    ShowMessage("Error on opening dir.", "Message");
    return;
  }
  for (const wxString& name : names) {
    contexts.emplace_back(base.GetPath(), name);
    highestIndex = std::max(highestIndex, GetContextIndex(base, contexts.back()));
  }
}

void ListDicomFiles(std::vector<std::string>& files, const std::string& path) {
  files.clear();
  files.push_back(path);
  // Named so, or told by their first bytes: a disc's files ("IM000001") and many devices' ("I10",
  // "CT0001") have no extension, and the volume a file of them opens lies among the others.
  const auto isDicom = [](const wxFileName& file, const std::string& full) {
    return IsDicomExtension(file.GetExt()) ||
           ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::IsDicomFile(full, false);
  };
  const wxFileName chosen(wxString::FromUTF8(path.c_str()));
  if (!isDicom(chosen, path)) return;
  // The walk state is this call's own: the loading thread lists while the GUI thread may too.
  wxDir folder;
  {
    wxLogNull quiet;
    if (!folder.Open(chosen.GetPath())) return;
  }
  wxString name;
  for (bool found = folder.GetFirst(&name, wxString(), wxDIR_FILES); found;
       found = folder.GetNext(&name)) {
    const wxFileName file(chosen.GetPath(), name);
    const std::string full = Narrow(file.GetFullPath());
    if (full != path && isDicom(file, full)) files.push_back(full);
  }
  // In the order of their names, as the check and the load list them: the sort the check made
  // of the same files serves then.
  std::sort(files.begin() + 1, files.end());
}

namespace {

// A series on read-only media (a patient disc) keeps its analyses in the user's cache. The first
// time it opens there, the analyses the media carries (the plan of the case the disc was made
// from) and the record of its default one are taken along, writable, so that the recipient sees
// the plan and may go on with it. The check that the cache holds none and the copy are one step
// for the programs writing there: another program opening the disc at the same moment would
// find the cache with some of them and make the base analysis or the record afresh, and the
// disc's own would not be copied over it.
void TakeAnalysesFromReadOnlyMedia(const wxFileName& volumeFile) {
  const wxString media = volumeFile.GetPath();
  const wxString folder = ContextFolder(volumeFile);
  if (media.empty() || folder == media) return;
  std::vector<wxString> carried = AnalysisFilesIn(media, ContextBaseName(volumeFile));
  if (carried.empty()) return;
  const ZenaraDental::FileLock hold = HoldAnalyses(wxFileName(folder, carried.front()));
  // Held past the wait, the lock is another program's writing analyses of this cache folder: it
  // holds some already, or will once that program's copy ends.
  if (hold.GetState() == ZenaraDental::FileLock::State::kBusy) {
    wxLogMessage("ContextIO: the analyses of the read-only media are not taken: %s",
                 AnalysesBusyRefusal());
    return;
  }
  std::vector<wxFileName> kept;
  int highest = -1;
  ListContexts(kept, volumeFile, highest);
  if (!kept.empty()) return;
  const wxString manager = VoruzoCore::ContextManager::GetManagerFilename(volumeFile).GetFullName();
  if (wxFileName(media, manager).FileExists()) carried.push_back(manager);
  for (const wxString& file : carried) {
    const std::filesystem::path to = (wxFileName(folder, file).GetFullPath()).utf8_string();
    std::error_code error;
    if (!std::filesystem::copy_file(wxFileName(media, file).GetFullPath().utf8_string(), to, error)) {
      wxLogMessage("ContextIO: %s could not be taken from the read-only media: %s", file,
                   wxString::FromUTF8(error.message()));
      continue;
    }
    std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
  }
}
}  // namespace

void AnalysesForCopy(const wxFileName& volumeFile, const wxString& copyName,
                     std::vector<std::pair<wxFileName, wxString>>& analyses,
                     std::vector<wxFileName>& replaced) {
  analyses.clear();
  replaced.clear();
  const wxString media = volumeFile.GetPath();
  const wxString base = ContextBaseName(volumeFile);
  const wxFileName manager = VoruzoCore::ContextManager::GetManagerFilename(volumeFile);
  // An analysis' snapshots lie in a folder named after it, beside it: they go with it.
  const auto snapshots = [](const wxFileName& analysis) {
    return wxFileName(wxString::FromUTF8(MakeSnapshotFolder(analysis.GetFullPath().utf8_string())));
  };
  std::vector<wxFileName> own;
  for (const wxString& name : AnalysisFilesIn(media, base)) {
    own.emplace_back(media, name);
    replaced.push_back(own.back());
    if (wxDirExists(snapshots(own.back()).GetFullPath())) replaced.push_back(snapshots(own.back()));
  }
  if (wxFileName(media, manager.GetFullName()).FileExists()) replaced.emplace_back(media, manager.GetFullName());
  // Where the program keeps them: the cache's for a folder it cannot write, else the folder's
  // own; and the folder's own where the cache holds none yet, which the first open takes.
  std::vector<wxFileName> kept;
  int highest = -1;
  ListContexts(kept, volumeFile, highest);
  const bool fromCache = !kept.empty() && manager.GetPath() != media;
  if (kept.empty()) kept = own;
  // The copy's file has a name of its own ("IM000001" on a disc), which an open of the copy
  // derives the analyses' names from: analyses named after the volume's file ("CT1.xml",
  // "CT1_02.xml", from before series were named by their UID) would not be found there.
  wxString reference;
  const wxString copyBase = FreshBaseName(volumeFile, wxFileName(media, copyName), reference);
  for (const wxFileName& file : kept) {
    const wxFileName copy(media, copyBase + file.GetFullName().Mid(base.length()));
    analyses.emplace_back(file, copy.GetFullName());
    if (wxDirExists(snapshots(file).GetFullPath())) analyses.emplace_back(snapshots(file), snapshots(copy).GetFullName());
  }
  const wxFileName keptManager = fromCache ? manager : wxFileName(media, manager.GetFullName());
  if (keptManager.FileExists())
    analyses.emplace_back(keptManager, VoruzoCore::ContextManager::ManagerName(copyBase));
}

namespace {

// The analysis of the volume whose "Uid" is `uid`, looked at, not opened: the search rewrites
// none of the analyses it passes (an older one is brought up to date when it is opened). Unset
// when none is.
wxFileName AnalysisOfUid(const wxFileName& volumeFile, const wxString& uid) {
  if (uid.empty()) return wxFileName();
  std::vector<wxFileName> contexts;
  int highest = -1;
  ContextIO::ListContexts(contexts, volumeFile, highest);
  for (const wxFileName& file : contexts) {
    VoruzoContext context;
    wxString contextUid;
    if (context.ReadWithoutWriting(file) && context.GetUid(contextUid) && contextUid == uid)
      return file;
  }
  return wxFileName();
}

// Records the analysis of "Uid" `uid` as the volume's default, the record read (made when
// missing) and written as one step for the programs writing analyses there: taken apart, a
// record read before another program's and written after it lost that one's default. Where
// `unlessNow` is given, the default it was read with (one naming no analysis) is replaced only
// when the record still names it: one another program recorded meanwhile is kept, its analysis
// in `kept`. False when the record cannot be read or written, or another program keeps the lock
// past the wait. A record made holds the series' reference `reference`, read from the volume
// where none is given.
bool RecordDefault(const wxFileName& volumeFile, const wxString& uid,
                   std::optional<wxString> reference = std::nullopt,
                   const wxString* unlessNow = nullptr, wxFileName* kept = nullptr) {
  const wxFileName record = VoruzoCore::ContextManager::GetManagerFilename(volumeFile);
  // Read before the lock.
  if (!reference && !record.FileExists()) reference = GetReferenceFromDicom(volumeFile);
  const ZenaraDental::FileLock hold = ContextIO::HoldAnalyses(record);
  if (hold.GetState() == ZenaraDental::FileLock::State::kBusy) {
    wxLogMessage("ContextIO: the default analysis of %s is not recorded: %s",
                 volumeFile.GetFullName(), ContextIO::AnalysesBusyRefusal());
    return false;
  }
  VoruzoCore::ContextManager manager;
  if (!manager.Load(volumeFile, true, reference)) return false;
  if (unlessNow) {
    wxString now;
    manager.GetDefaultContextUid(now);
    if (now != *unlessNow) {
      const wxFileName other = AnalysisOfUid(volumeFile, now);
      if (other.IsOk()) {
        if (kept) *kept = other;
        return true;
      }
    }
  }
  manager.SetDefaultContext(uid);
  return manager.Save();
}

}  // namespace

wxFileName GetDefaultContext(const wxFileName& volumeFile) {
  TakeAnalysesFromReadOnlyMedia(volumeFile);
  // Looked up without writing: a default recorded that names an analysis there is the answer.
  wxString recorded;
  {
    VoruzoCore::ContextManager manager;
    if (manager.Load(volumeFile, false)) manager.GetDefaultContextUid(recorded);
  }
  wxFileName result = AnalysisOfUid(volumeFile, recorded);
  if (result.IsOk() && result.FileExists()) return result;
  // None: the base analysis, made when missing, becomes the default.
  result = MakeContextFileName(volumeFile);
  const bool made = !result.FileExists() && volumeFile.FileExists();
  VoruzoContext context;
  context.Load(result, volumeFile);
  wxString contextUid;
  if (context.GetUid(contextUid)) {
    // A base analysis made now holds the series' reference read for it: a record made with it
    // takes it, the series not read again.
    std::optional<wxString> reference;
    wxString own;
    if (made && context.GetReference(own)) reference = own;
    wxFileName kept;
    RecordDefault(volumeFile, contextUid, reference, &recorded, &kept);
    if (kept.IsOk()) result = kept;
  }
  return result;
}

bool setDefaultContext(const wxFileName& volumeFile, const wxFileName& contextFile) {
  VoruzoContext context;
  context.Load(contextFile, volumeFile);
  wxString uid;
  if (!context.GetUid(uid) || uid.empty()) {
    wxLogMessage("!!!ContextIO::setDefaultContext: Context UID is empty for %s",
                 contextFile.GetFullPath());
    return false;
  }
  return RecordDefault(volumeFile, uid);
}

}  // namespace ContextIO
