// The implant library folder's files: the update settings, the lists of interrupted work,
// catalogue files (plain or in password-protected zip archives), the export archive, copies
// and removals of manufacturer library trees, and the transform of server texts. Every name
// that comes from a catalogue, the server or the database is checked to be one plain path
// component before it is used inside the library folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"

namespace ZenaraDental {
namespace ImplantLibrary {

using TextList = std::vector<std::pair<std::string, std::string>>;
using LibraryMap = std::map<std::string, std::pair<std::string, std::string>>;
using ConfigMap = std::map<std::string, std::string>;

// The most each kind of library file may hold. A file past its bound is refused unread (its size
// is taken from the file as it was opened, so a sparse or growing file is never read whole), and
// the refusal is logged with the file's name, its size and the bound.
// An archive entry, and a plain model or template file (catalogues and models are far smaller).
constexpr uint64_t kMaxEntryBytes = 64u * 1024u * 1024u;
// A catalogue text: the bound of every catalogue file.
constexpr uint64_t kMaxCatalogueBytes =
    DataModule::DataAdapterModule::XmlCodecModule::kMaxCatalogueFileBytes;
// An installation's scrambled catalogue holds two bytes for each byte of its catalogue.
constexpr uint64_t kMaxScrambledBytes = 2 * kMaxCatalogueBytes;
// The update settings (".config") and the lists of interrupted work: a few short lines.
constexpr uint64_t kMaxSettingsBytes = 1u << 20;

// What one import of a folder reads at most: one catalogue text, all of them together, and the
// entries of one archive. Past them a file, entry or archive is skipped with the reason, and the
// import goes on, or stops once the total is spent.
struct CatalogueLimits {
  uint64_t catalogueBytes = kMaxCatalogueBytes;
  uint64_t importBytes = 128ull << 20;
  uint64_t archiveEntries = 1000;
};

// A catalogue file or archive entry an import left out, and why.
struct SkippedCatalogue {
  enum class Why {
    Unreadable,      // not a readable file, or a damaged archive or entry
    Protected,       // it does not open with the library's password
    TooLarge,        // `amount` bytes, more than limits.catalogueBytes
    TooManyEntries,  // an archive of `amount` entries, more than limits.archiveEntries
    ImportFull,      // the texts read before it already fill limits.importBytes
    NotTaken,        // read, but the library did not take it (`detail` says why)
  };
  std::string name;
  Why why = Why::Unreadable;
  uint64_t amount = 0;
  // The importer's words, in UTF-8.
  std::string detail;
};

// Called with each catalogue of a folder as soon as it is read, one at a time: the name it is
// known by (the file's name, or the archive's name, ": " and the entry's) and its text; false
// stops the reading.
using CatalogueVisitor = std::function<bool(const std::string& name, const std::string& text)>;
// Called after each file of the folder with how many of them are done and how many there are.
using CatalogueProgress = std::function<void(std::size_t done, std::size_t total)>;

// True for a non-empty name without '/', '\\' or NUL that is neither "." nor "..".
bool IsSinglePathComponent(const std::string& name);
// folder + "/" + name, or "" when the name is not one path component.
std::string ChildPath(const std::string& folder, const std::string& name);

// ".config": "[CONFIG]" skipped, "key=value" lines (split at the first '='); a last line
// without '=' and without line end fails, and so does a file past kMaxSettingsBytes. The file is
// only read, and its values never logged.
bool ReadUpdateConfiguration(const std::string& folder, ConfigMap& config);

namespace FileEncrypt {

class IFile {
 public:
  virtual bool Open(const std::string& path, const std::string& password) = 0;
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual bool Read(std::string& text) = 0;
  virtual ~IFile() = default;
};

// The first entry of a password-protected zip archive.
class CFile : public IFile {
 public:
  CFile(const std::string& path, const std::string& password);
  ~CFile() override;
  bool Open(const std::string& path, const std::string& password) override;
  bool Close() override;
  bool IsOpen() const override { return m_open; }
  // False for a wrong password, a damaged entry or one larger than kMaxEntryBytes.
  bool Read(std::string& text) override;
  // The same within `maxBytes` (at most kMaxEntryBytes); past them false, with the entry's size
  // in `tooLarge` when given (0 for any other failure).
  bool Read(std::string& text, uint64_t maxBytes, uint64_t* tooLarge = nullptr);

 private:
  std::string m_path;
  std::string m_password;
  bool m_open = false;
  void* m_zip = nullptr;
};

}  // namespace FileEncrypt

// True when the file starts like a zip archive.
bool LooksLikeZip(const std::string& path);
// The readers below take the bound of the kind of file they read (a model or template file by
// default), and fail for a file or entry past it.
bool ReadProtectedFile(const std::string& path, const std::string& password, std::string& text,
                       uint64_t maxBytes = kMaxEntryBytes);
// Every line without its line end, joined.
bool ReadPlainFile(const std::string& path, std::string& text, uint64_t maxBytes = kMaxEntryBytes);
// A protected archive, else plain text, from one open of the path; a file that is a zip archive
// but cannot be read with the password is a failure, never taken as text.
bool ReadLibraryFile(const std::string& path, const std::string& password, std::string& text,
                     uint64_t maxBytes = kMaxEntryBytes);
bool ReadFileIntoList(const std::string& path, const std::string& password, TextList& list,
                      uint64_t maxBytes = kMaxEntryBytes);
// Each entry whose extension is "xml" (lower case) of a plain zip archive, within the limits.
bool ReadZipCatalogues(const std::string& archive, TextList& list,
                       const CatalogueLimits& limits = CatalogueLimits());
// The ".xml" files, then the entries of the ".zip" archives of the folder, each handed to the
// visitor as it is read; what cannot be read or passes the limits is added to `skipped` with
// its name and the reading goes on with the next. False when the folder cannot be read.
bool ReadFolderCatalogues(const std::string& folder, const std::string& password,
                          const CatalogueLimits& limits, const CatalogueVisitor& visit,
                          std::vector<SkippedCatalogue>& skipped,
                          const CatalogueProgress& progress = CatalogueProgress());
// Full paths of the regular ".xml" files of the folder, sorted by name.
bool ListCatalogueFiles(const std::string& folder, std::vector<std::string>& files);
// A zip archive without password with one entry "userCatalog.xml" holding the first text.
bool WriteExportArchive(const TextList& list, const std::string& destination);
// Removes a folder tree without following symbolic links (a link is removed, not its target).
bool RemoveDirectoryTree(const std::string& folder);
// Copies the source tree into libraryFolder/name (files overwritten, links skipped); failures
// are logged and the copy goes on.
bool CopyLibraryTree(const std::string& source, const std::string& libraryFolder,
                     const std::string& name);
// The bytes of a regular file of at most maxBytes; empty otherwise, with the file's size in
// `tooLarge` when given and it is past the bound (0 for any other failure).
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes, uint64_t* tooLarge = nullptr);
std::string ReadScrambledFile(const std::string& path, uint64_t maxBytes = kMaxScrambledBytes,
                              uint64_t* tooLarge = nullptr);
// Even-position characters xor odd-position ones; false for an empty or odd-length text.
bool UnscrambleUpdateData(const std::string& in, std::string& out);

// "updateLibrary.tmp" (version;name lines) and "deleteLibrary.tmp" (one name a line); a list
// past kMaxSettingsBytes is not read.
bool ReadPendingUpdates(const std::string& path, LibraryMap& libraries);
bool WritePendingUpdates(const std::string& path, const LibraryMap& libraries,
                         const std::string& firstName);
bool ReadPendingRemovals(const std::string& path, std::vector<std::string>& names);
bool WritePendingRemovals(const std::string& path, const std::vector<std::string>& names,
                          std::size_t first);

}  // namespace ImplantLibrary
}  // namespace ZenaraDental
