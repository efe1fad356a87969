// The per-volume file that records which context file is the volume's default analysis (the one
// opened last), by the context's "Uid".
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <memory>
#include <optional>

class wxXmlDocument;
class wxXmlNode;

namespace VoruzoCore {

class ContextManager {
 public:
  ContextManager();
  virtual ~ContextManager();
  ContextManager(const ContextManager&) = delete;
  ContextManager& operator=(const ContextManager&) = delete;

  // Finds (and when asked creates) the volume's manager file and reads it. A file made holds
  // the series' reference `reference`, read from the volume when none is given.
  bool Load(const wxFileName& volumeFile, bool create,
            const std::optional<wxString>& reference = std::nullopt);
  void GetDefaultContextUid(wxString& uid) const;
  bool SetDefaultContext(const wxString& uid);
  // Refreshes "DateTime" and "Version" and writes the file, when SetDefaultContext changed the
  // default since it was read; else leaves it as it is (true).
  bool Save();

  // ctxtmng<base name>.xml beside the volume's file.
  static wxFileName GetManagerFilename(const wxFileName& volumeFile);
  // The name of that file for the analyses' base name `base`.
  static wxString ManagerName(const wxString& base);

 private:
  bool CreateNewFile(const wxString& reference, const wxFileName& path);

  wxFileName m_managerFile;
  std::unique_ptr<wxXmlDocument> m_document;
  wxXmlNode* m_root = nullptr;
  bool m_changed = false;
};

}  // namespace VoruzoCore
