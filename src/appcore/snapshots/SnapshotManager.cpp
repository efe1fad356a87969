/*
 * Keeps a sorted map from DICOM path to overlay path and tells the handler about changes when
 * asked to notify. Relative names are resolved against m_folder, so SetFolder must come before Add
 * with such names and before FromXmlString, which passes its bare names to Add. Remove and
 * DeleteAll delete files, whereas Clear just forgets the entries. The two free functions at the
 * end derive the snapshot folder from a context or volume path.
 */
#include "appcore/snapshots/SnapshotManager.h"
#include "common/WxXmlText.h"

#include <wx/filefn.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace VoruzoCore {

namespace {

// Only the name of `file` counts, its own folders are dropped: folder "/a/b/" and file "x/s.dcm"
// give "/a/b/s.dcm". The folder must be held as a directory, since GetPath leaves out a last part
// stored as a file name.
wxFileName InFolder(const wxFileName& folder, const wxFileName& file) {
  wxFileName result(folder.GetPath(wxPATH_GET_VOLUME), wxString());
  result.SetFullName(file.GetFullName());
  return result;
}

// A bare file name: no folder part, not "." or "..".
bool IsBareFileName(const wxString& text) {
  if (text.empty() || text == wxS(".") || text == wxS("..")) return false;
  return text.find_first_of(wxS("/\\")) == wxString::npos;
}

void DeleteIfPresent(const wxString& path) {
  if (!path.empty() && wxFileExists(path)) wxRemoveFile(path);
}

}  // namespace

SnapshotManager* SnapshotManager::GetInstance() {
  static SnapshotManager instance;
  return &instance;
}

void SnapshotManager::Add(const wxFileName& dicomFile, const wxFileName& overlayFile,
                          bool notify) {
  wxFileName dicom = dicomFile;
  wxFileName overlay = overlayFile;
  if (!dicomFile.IsAbsolute()) {
    dicom = InFolder(m_folder, dicomFile);
    overlay = overlayFile.GetFullName().empty() ? wxFileName() : InFolder(m_folder, overlayFile);
    // The overlay moves up together with the DICOM file, so a pair is always taken from one
    // folder: "/a/shots/s.dcm" is retried as "/a/s.dcm".
    if (!dicom.FileExists() && dicom.GetDirCount() > 0) {
      dicom.RemoveLastDir();
      if (overlay.IsOk() && overlay.GetDirCount() > 0) overlay.RemoveLastDir();
    }
  }
  if (!dicom.FileExists()) return;
  const wxString overlayPath = overlay.GetFullName().empty() ? wxString() : overlay.GetFullPath();
  // emplace leaves an existing entry as it is, so adding a listed path again does not change its
  // overlay.
  m_snapshots.emplace(dicom.GetFullPath(), overlayPath);
  if (notify && m_handler) m_handler->OnSnapshotAdded(dicom);
}

bool SnapshotManager::Remove(const wxFileName& dicomFile, bool notify) {
  // The key is the full path as Add stored it; a bare name is not resolved against the folder
  // here.
  auto it = m_snapshots.find(dicomFile.GetFullPath());
  if (it == m_snapshots.end()) return false;
  // False as well when the file is already gone. The entry is dropped below in either case.
  const bool removed = wxFileExists(it->first) && wxRemoveFile(it->first);
  DeleteIfPresent(it->second);
  m_snapshots.erase(it);
  if (notify && m_handler) m_handler->OnSnapshotRemoved(dicomFile);
  return removed;
}

void SnapshotManager::Clear(bool notify) {
  // An already empty list sends no notification.
  if (m_snapshots.empty()) return;
  m_snapshots.clear();
  if (notify && m_handler) m_handler->OnSnapshotsCleared();
}

bool SnapshotManager::DeleteAll(bool notify) {
  // The files go first, because Clear drops the only record of their paths.
  for (const auto& entry : m_snapshots) {
    DeleteIfPresent(entry.first);
    DeleteIfPresent(entry.second);
  }
  Clear(notify);
  return true;
}

void SnapshotManager::NotifyAll() {
  if (!m_handler) return;
  // The handler must not remove entries during this call, as the loop holds an iterator into the
  // map.
  for (const auto& entry : m_snapshots) m_handler->OnSnapshotAdded(wxFileName(entry.first));
}

wxXmlNode* SnapshotManager::BuildXml(bool fullPaths) const {
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("ScreenShots"));
  root->AddAttribute(wxS("version"), wxS("1.0"));
  wxXmlNode* last = nullptr;
  for (const auto& entry : m_snapshots) {
    auto* shot = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("ScreenShot"));
    // The condition groups as (fullPaths or no overlay). A missing overlay is still written, as an
    // empty attribute, because FromXmlString stops at an entry lacking either attribute.
    const wxString overlay =
        fullPaths || entry.second.empty() ? entry.second : wxFileName(entry.second).GetFullName();
    shot->AddAttribute(wxS("dcmfile"),
                       fullPaths ? entry.first : wxFileName(entry.first).GetFullName());
    shot->AddAttribute(wxS("overlayfile"), overlay);
    // Appended after the last child, so the document keeps the list's order.
    if (last)
      last->SetNext(shot);
    else
      root->SetChildren(shot);
    // SetNext and SetChildren only link the node, so its parent has to be set by hand.
    shot->SetParent(root);
    last = shot;
  }
  return root;
}

bool SnapshotManager::ToXmlString(wxString* out) const {
  if (!out) return false;
  wxXmlDocument document;
  document.SetVersion(wxS("1.0"));
  document.SetFileEncoding(wxS("UTF-8"));
  // Names without folders, since FromXmlString skips entries that carry a path. The document takes
  // ownership of the tree.
  document.SetRoot(BuildXml(false));
  wxStringOutputStream stream(out, wxConvUTF8);
  return ZenaraDental::SaveWxXmlStream(document, stream);
}

bool SnapshotManager::FromXmlString(const wxString& text) {
  // The old list is gone even when the text turns out to be unreadable.
  m_snapshots.clear();
  wxXmlDocument document;
  if (!ZenaraDental::LoadWxXmlText(document, text.utf8_string())) return false;
  const wxXmlNode* root = document.GetRoot();
  if (!root || root->GetName() != wxS("ScreenShots") ||
      root->GetAttribute(wxS("version")) != wxS("1.0"))
    return false;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    wxString dicom, overlay;
    if (!child->GetAttribute(wxS("dcmfile"), &dicom) ||
        !child->GetAttribute(wxS("overlayfile"), &overlay))
      return false;
    if (!IsBareFileName(dicom) || (!overlay.empty() && !IsBareFileName(overlay))) continue;
    Add(wxFileName(dicom), overlay.empty() ? wxFileName() : wxFileName(overlay), false);
  }
  return true;
}

}  // namespace VoruzoCore

std::string MakeSnapshotFolder(const std::string& contextPath) {
  const wxFileName context(wxString::FromUTF8(contextPath.c_str()));
  wxFileName folder(context.GetPath(wxPATH_GET_VOLUME), wxString());
  // GetName leaves out the extension: "/data/case.ctx" gives "/data/case_ScreenShots", without a
  // trailing separator.
  folder.AppendDir(context.GetName() + wxS("_ScreenShots"));
  return std::string(folder.GetPath(wxPATH_GET_VOLUME).utf8_str());
}

std::string ScreenshotFolderFor(const std::string& volumePath, const std::string& contextPath) {
  wxFileName folder;
  const wxFileName context(wxString::FromUTF8(contextPath.c_str()));
  if (!contextPath.empty() && !context.GetFullName().empty()) {
    // DirName takes the whole path as folders; otherwise its last part would count as a file name
    // and be missing from the result.
    folder = wxFileName::DirName(wxString::FromUTF8(MakeSnapshotFolder(contextPath).c_str()));
  } else if (!volumePath.empty()) {
    folder = wxFileName(wxString::FromUTF8(volumePath.c_str()));
    // "/v/scan.dcm" gives "/v/scan/", and the series folder "/v/series/" gives
    // "/v/series/series/".
    if (!folder.GetName().empty()) folder.AppendDir(folder.GetName());
    else if (folder.GetDirCount() > 0) folder.AppendDir(folder.GetDirs().Last());
    folder.SetName(wxString());
    folder.ClearExt();
  } else {
    return std::string();
  }
  // wxMkdir makes a single level, so the parent folder must exist.
  if (!folder.DirExists()) wxMkdir(folder.GetPath(), 0777);
  return std::string(folder.GetPathWithSep().utf8_str());
}
