// The screen shots of the open analysis: pairs of a DICOM image file and an optional overlay
// file, kept in one list that announces additions and removals to one listener (the gallery),
// deletes the files on request and converts itself to and from the small XML text that the
// context file stores. GUI thread only.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <map>
#include <string>

class wxXmlNode;

namespace VoruzoCore {

class ISnapshotManagerNotificationHandler {
 public:
  virtual void OnSnapshotAdded(const wxFileName& file) = 0;
  virtual void OnSnapshotRemoved(const wxFileName& file) = 0;
  virtual void OnSnapshotsCleared() = 0;

 protected:
  ~ISnapshotManagerNotificationHandler() = default;
};

class SnapshotManager {
 public:
  // The process's list, created on first use and destroyed at exit.
  static SnapshotManager* GetInstance();

  SnapshotManager() = default;
  SnapshotManager(const SnapshotManager&) = delete;
  SnapshotManager& operator=(const SnapshotManager&) = delete;
  virtual ~SnapshotManager() = default;

  void SetFolder(const wxFileName& folder) { m_folder = folder; }
  const wxFileName& GetFolder() const { return m_folder; }
  // The listener (not owned; null for none).
  void SetHandler(ISnapshotManagerNotificationHandler* handler) { m_handler = handler; }

  // An absolute DICOM path is used as given; otherwise both files are looked for by name in
  // the folder, then one folder higher. Only an existing DICOM file is added.
  void Add(const wxFileName& dicomFile, const wxFileName& overlayFile, bool notify);
  // Deletes the entry's files and drops it; whether the DICOM file was deleted (false when
  // the entry does not exist).
  bool Remove(const wxFileName& dicomFile, bool notify);
  void Clear(bool notify);
  // Deletes every entry's files (failures ignored), then clears. Always true.
  bool DeleteAll(bool notify);
  // OnSnapshotAdded for every entry, in list order.
  void NotifyAll();

  // A new "ScreenShots" element owned by the caller; file names only unless `fullPaths`.
  wxXmlNode* BuildXml(bool fullPaths) const;
  bool ToXmlString(wxString* out) const;
  // Rebuilds the list from the text without notifying; false for a text that is not a list of
  // version "1.0" or whose entries stop being complete (later entries are not added). Entries
  // naming anything but a bare file name are refused: a context file never points the list
  // outside the snapshot folder.
  bool FromXmlString(const wxString& text);

  const std::map<wxString, wxString>& GetSnapshots() const { return m_snapshots; }

 private:
  std::map<wxString, wxString> m_snapshots;  // DICOM path -> overlay path ("" for none)
  ISnapshotManagerNotificationHandler* m_handler = nullptr;
  wxFileName m_folder;
};

}  // namespace VoruzoCore

// The folder holding the snapshots of a context file: "<context folder>/<context name>_ScreenShots".
std::string MakeSnapshotFolder(const std::string& contextPath);

// Where the screen shots of a volume go, made when missing, with its trailing separator: the
// analysis's snapshot folder (MakeSnapshotFolder) when there is one; without an analysis a
// folder named after the volume, beside it, or for a series folder (given with its separator)
// inside it; never among a series' own slices. "" when `volumePath` and `contextPath` are both
// empty.
std::string ScreenshotFolderFor(const std::string& volumePath, const std::string& contextPath);
