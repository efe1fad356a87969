// The functions with which the start dialog names, lists, creates, renames, reads and deletes
// the context files (analyses) of a volume, and finds and records its default analysis. The
// context files lie beside the volume's file (or, for a read-only volume, in the user's cache):
// BASE.xml (the base context) and BASE_<index>.xml.
#pragma once

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

#include "common/FileLock.h"

namespace ContextIO {

// Why an analysis cannot keep this name or comment (VoruzoContext::HeaderTextRefusal), as a
// sentence for the user; empty when it can.
wxString AnalysisTextsRefusal(const wxString& name, const wxString& comment);
// A new analysis of the volume, BASE_<index> (two digits at least) or, where a file holds that
// number already (another program's analysis made since the list was read), the lowest number
// after it that none holds, given the name and comment (the name "Analysis" and no comment where
// empty); `contextFile` names it. False when the file cannot be read or written (a name or
// comment longer than the file may hold among the reasons) or another program keeps the
// analyses' lock past the wait, with the reason in `why` when given; the file is then as it was.
bool CreateContext(wxFileName& contextFile, const wxFileName& volumeFile, int index,
                   const wxString& name, const wxString& comment, wxString* why = nullptr);
// The lock of the analyses in the folder of `contextFile`, which every write of an analysis there
// holds from the read it starts from through its writes (a save from its check for a change made
// elsewhere through the copy it may make beside; a new name; a new analysis; a removal; the
// mending of an older file as it is read; the record of the default analysis; the copy of a
// read-only disc's analyses into the user's cache), so that the read and the writes are one step
// for the programs writing there, on this machine or on others sharing the folder: a hidden file
// in the folder, kAnalysesLockName, which stays when the analyses are replaced. Another program's
// hold is waited for up to 10 s (on the GUI thread, the status bar says so meanwhile); a step of
// this thread that holds it already shares its hold. Where that lock cannot be had (the lock
// file another user's that this one may not open, something else in its place, a file system
// that takes no locks), the user's programs take their turns on a lock of the user's own for
// that folder (in the user's cache), the user is told once a session that saves there are not
// guarded against other programs, and the step goes on; without either lock it goes on
// unguarded, logged.
ZenaraDental::FileLock HoldAnalyses(const wxFileName& contextFile);
// Why a write of an analysis was not made while another program kept the lock past the wait.
wxString AnalysesBusyRefusal();
// A new analysis in the folder of `contextFile`, named after its base name with the lowest
// number no other file of that base holds (BASE_<index>: the name is taken by making the file
// exclusively, so that saves beside the same analysis at the same moment each get their own),
// with `contextFile`'s comment and its name followed by " (copy N)", N that number, for the
// volume `volumeFile`.
// The name is held (the empty file locked) until the copy is written over it: an empty file there
// that no save holds was left by one killed in between, and is taken over; one that is held is
// another program's copy under way, and is passed over. False, nothing made and the reason in
// `why` when given, when it cannot be made.
bool CreateContextBeside(wxFileName& created, const wxFileName& contextFile,
                         const wxFileName& volumeFile, wxString* why = nullptr);
// The name and comment (each left as it is when empty) written into the analysis, which is made
// when missing; false as CreateContext.
bool UpdateContext(const wxFileName& contextFile, const wxString& name, const wxString& comment,
                   const wxFileName& volumeFile, wxString* why = nullptr);
// What the start dialog shows of an analysis it lists, read without writing it
// (VoruzoContext::ReadWithoutWriting). False for a missing file or one that does not read, with
// the reason in `why` when given.
bool ReadContextInfo(const wxFileName& contextFile, wxString& name, wxString& comment,
                     wxDateTime& created, wxString* why = nullptr);
// Removes the analysis, in its turn with the programs writing analyses there (a save of it under
// way is waited for, as a new name waits). False, the file as it was and the reason in `why`
// when given, when it cannot be removed or another program keeps the analyses' lock past the
// wait; an analysis already gone is removed.
bool DeleteContext(const wxFileName& contextFile, wxString* why = nullptr);
// BASE.xml and BASE_<digits>.xml of the volume, and the highest index (-1 without any). An empty
// file holds no analysis (the reservation of a copy beside not yet, or never, written) and is
// not listed.
void ListContexts(std::vector<wxFileName>& contexts, const wxFileName& volumeFile,
                  int& highestIndex);
// The index of BASE_<digits>.xml; 0 for the base context and any other name.
int GetContextIndex(const wxFileName& volumeOrBaseContext, const wxFileName& contextFile);
// The path and, for a DICOM file (named .dcm in any case, or starting as a DICOM file does), the
// other DICOM files of its folder.
void ListDicomFiles(std::vector<std::string>& files, const std::string& path);
// What goes beside a copy of the volume (a patient disc) whose file is named `copyName` there, so
// that an open of the copy finds the volume's analyses: in `analyses` each file the program opens
// as one of them or as the record of its default one (from the user's cache for a folder it
// cannot write, once the cache holds them; else the folder's own), with the name an open of the
// copy looks for it under; in `replaced` the folder's own files of the same analyses and record,
// which those stand for. Only the names change: the files name neither the volume's file nor
// one another (the record names its default analysis by the analysis' UID).
void AnalysesForCopy(const wxFileName& volumeFile, const wxString& copyName,
                     std::vector<std::pair<wxFileName, wxString>>& analyses,
                     std::vector<wxFileName>& replaced);
// The path of the default context (created and recorded when none is; one another program
// recorded meanwhile is kept).
wxFileName GetDefaultContext(const wxFileName& volumeFile);
// Records the analysis as the volume's default (opened, and brought up to date, first); false
// when it has no "Uid" or the record cannot be written.
bool setDefaultContext(const wxFileName& volumeFile, const wxFileName& contextFile);

}  // namespace ContextIO

// The program's folder in the user's cache ($XDG_CACHE_HOME, default ~/.cache, then
// "morvantis"), not made here; empty without a cache folder.
wxString ProgramCacheFolder();

// The folder of a volume's context files: the volume's own folder when it can be written (or
// does not exist), else the same path under the user's cache folder ($XDG_CACHE_HOME, default ~/.cache, then
// "morvantis/contexts"), made when missing; the volume's folder when that cannot be made.
wxString ContextFolder(const wxFileName& volumeFile);
// The base context file of a volume.
wxFileName MakeContextFileName(const wxFileName& volumeFile);
// The series instance UID of the volume a load of the DICOM file opens (ReadVolumeSeries: a
// scout's is that of the volume beside it), or of the file's own series when its folder gives it
// no volume; empty when it cannot be read.
wxString GetReferenceFromDicom(const wxFileName& dicomFile);
// The name the volume's context files are based on: the reference when it is a UID fit for a
// file name (digits and dots, at most 64 characters), else the volume file's own name.
wxString ContextBaseName(const wxFileName& volumeFile);

// The name analyses of a series folder were given when the folder held no file ending in ".dcm"
// ("analysis"), under which such analyses are still found.
extern const char kFolderAnalysesName[];
// The name of the lock file of the analyses of a folder (ContextIO::HoldAnalyses).
extern const char kAnalysesLockName[];
