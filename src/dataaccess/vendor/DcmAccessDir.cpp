// The DICOMDIR half of the DICOM access library: browsing a directory file into patient, study,
// series and leaf record lists, resolving the files the leaves reference, and creating a
// directory over the files of a folder.
#include <algorithm>
#include <cctype>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "dataaccess/vendor/DcmBoundedRead.h"
#include "dataaccess/vendor/DcmCheckedFile.h"
#include "dcmtk/dcmdata/dcddirif.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcdicdir.h"
#include "dcmtk/dcmdata/dcdirrec.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/oflog/oflog.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

namespace fs = std::filesystem;

struct DirRecord {
  DcmDirectoryRecord* record = nullptr;
  DicomDir* dir = nullptr;
  std::string fullPath;
  bool pathResolved = false;
  int32_t pathState = kLeafFileNone;
};

// The names of one folder, listed once for all the records that look into it: as they are, and
// in lower case (the first of several that differ only in case, in name order).
struct FolderListing {
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::string> folded;
};

struct DirList {
  std::vector<DirRecord*> records;
};

struct DicomDir {
  std::unique_ptr<DcmDicomDir> dicomDir;
  fs::path folder;
  bool isDicomDir = false;
  bool browsed = false;
  std::deque<DirRecord> records;
  std::deque<DirList> lists;
  std::map<DcmDirectoryRecord*, DirList*> childLists;
  DirList patients;
  std::map<std::string, FolderListing> listings;
  fs::path realFolder;  // the folder as its links lead, once a record needed it
  int32_t leavesHeld = 0;     // instance records of the sequence
  int32_t leavesReached = 0;  // of those, the ones the chain of records reaches
};

namespace {

bool IsLevel(E_DirRecType type, E_DirRecType level) {
  return type == level;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The components of a Referenced File ID: its values, each split again at "/" and "\" as
// some writers put whole paths in one value. Empty when the ID has more components, or a
// longer one, than kMaxFileIdComponents and kMaxFileIdComponentLength allow.
std::vector<std::string> FileIdComponents(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  const auto close = [&]() {
    while (!part.empty() && (part.back() == ' ' || part.back() == '\0')) part.pop_back();
    std::size_t lead = 0;
    while (lead < part.size() && part[lead] == ' ') ++lead;
    part.erase(0, lead);
    if (parts.size() == kMaxFileIdComponents || part.size() > kMaxFileIdComponentLength)
      return false;
    parts.push_back(std::move(part));
    part.clear();
    return true;
  };
  for (const char c : text) {
    if (c == '\\' || c == '/') {
      if (!close()) return {};
    } else {
      part += c;
    }
  }
  if (!close()) return {};
  return parts;
}

// The names of `folder`, listed on its first look-up; an empty listing when it is no folder.
const FolderListing& ListingOf(DicomDir* dir, const fs::path& folder) {
  const auto found = dir->listings.find(folder.string());
  if (found != dir->listings.end()) return found->second;
  FolderListing& listing = dir->listings[folder.string()];
  std::error_code error;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    listing.folded.emplace(LowerCase(name), name);
    listing.names.insert(std::move(name));
  }
  return listing;
}

// The file a Referenced File ID names inside the directory's folder, in `path`, and the state of
// the look-up: found only for a regular file inside the folder. Refused as outside are empty
// components, absolute paths, "." or ".." components, drive letters and links leading out. A
// component absent under its exact name is matched without regard to letter case.
int32_t ResolveFileId(DicomDir* dir, const std::string& fileId, std::string& resolved) {
  resolved.clear();
  const std::vector<std::string> parts = FileIdComponents(fileId);
  if (parts.empty()) return kLeafFileIdTooLong;
  for (const std::string& part : parts)
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
      return kLeafFileOutside;
  fs::path path = dir->folder;
  for (const std::string& part : parts) {
    const FolderListing& listing = ListingOf(dir, path);
    if (listing.names.count(part) != 0) {
      path /= part;
      continue;
    }
    const auto folded = listing.folded.find(LowerCase(part));
    if (folded == listing.folded.end()) return kLeafFileMissing;
    path /= folded->second;
  }
  // A symbolic link inside the folder may still lead out of it: the path is judged by where it
  // really leads.
  std::error_code error;
  const fs::path real = fs::weakly_canonical(path, error);
  if (error) return kLeafFileMissing;
  if (dir->realFolder.empty()) dir->realFolder = fs::weakly_canonical(dir->folder, error);
  if (error || dir->realFolder.empty()) return kLeafFileMissing;
  const fs::path& root = dir->realFolder;
  auto inside = root.begin();
  for (auto part = real.begin(); inside != root.end() && part != real.end(); ++part, ++inside)
    if (*part != *inside) return kLeafFileOutside;
  if (inside != root.end()) return kLeafFileOutside;
  // A folder, a pipe or a device is no instance file: a pipe would block its first read.
  if (!IsRegularFile(path.string())) {
    error.clear();
    return fs::exists(path, error) ? kLeafFileNotRegular : kLeafFileMissing;
  }
  resolved = path.string();
  return kLeafFileFound;
}

DirList* ListOf(DicomDir* dir, DcmDirectoryRecord* parent) {
  const auto found = dir->childLists.find(parent);
  return found != dir->childLists.end() ? found->second : nullptr;
}

// The lists of the records below `parent` that are of the level after `level`: studies under
// a patient, series under a study, any other record type (the leaves) under a series.
void Browse(DicomDir* dir, DcmDirectoryRecord* parent, int depth) {
  static const E_DirRecType kLevels[] = {ERT_Patient, ERT_Study, ERT_Series};
  DirList* list = depth == 0 ? &dir->patients : &(dir->lists.emplace_back());
  if (depth > 0) dir->childLists[parent] = list;
  // One pass along the records: fetching them by index walks the list from its start each time.
  for (DcmDirectoryRecord* child = parent->nextSub(nullptr); child != nullptr;
       child = parent->nextSub(child)) {
    const E_DirRecType type = child->getRecordType();
    const bool wanted = depth < 3 ? IsLevel(type, kLevels[depth])
                                  : type != ERT_Patient && type != ERT_Study && type != ERT_Series;
    if (!wanted) continue;
    DirRecord& record = dir->records.emplace_back();
    record.record = child;
    record.dir = dir;
    list->records.push_back(&record);
    if (depth < 3) Browse(dir, child, depth + 1);
  }
}

// DCMTK links a directory's records into their tree by recursion along the lower-level offsets
// (and by a loop along the next ones), so a chain of records each naming the next as its lower
// level overflows the stack. Real directories go 4 levels deep (patient, study, series,
// instance), a few with private levels below.
constexpr int kMaxRecordDepth = 64;

// How the records of a directory's sequence are linked, as DCMTK links them (lower level first,
// each record once), walked with a stack of our own: whether they nest deeper than
// kMaxRecordDepth (the walk then stops), whether a link leads back to a record met before (a loop,
// which DCMTK refuses), and how many instance records the sequence holds and the links reach.
struct RecordLinks {
  bool tooDeep = false;
  bool loop = false;
  int32_t leavesHeld = 0;
  int32_t leavesReached = 0;
};

// A record of an instance: any type but the three levels above the instances, in use.
bool IsLeafRecord(DcmItem& record) {
  OFString type;
  record.findAndGetOFString(DCM_DirectoryRecordType, type);
  if (type == "PATIENT" || type == "STUDY" || type == "SERIES") return false;
  Uint16 inUse = 0xFFFF;
  return record.findAndGetUint16(DCM_RecordInUseFlag, inUse).bad() || inUse != 0;
}

RecordLinks WalkRecordLinks(DcmDataset& data) {
  RecordLinks links;
  DcmSequenceOfItems* sequence = nullptr;
  if (data.findAndGetSequence(DCM_DirectoryRecordSequence, sequence).bad() || sequence == nullptr)
    return links;
  std::map<Uint32, DcmItem*> byOffset;
  for (DcmObject* item = sequence->nextInContainer(nullptr); item != nullptr;
       item = sequence->nextInContainer(item))
    if (auto* record = dynamic_cast<DcmDirectoryRecord*>(item)) {
      byOffset[record->getFileOffset()] = record;
      if (IsLeafRecord(*record)) ++links.leavesHeld;
    }
  const auto link = [](DcmItem* item, const DcmTagKey& tag) {
    Uint32 offset = 0;
    item->findAndGetUint32(tag, offset);
    return offset;
  };
  struct Step {
    Uint32 offset;
    int depth;
  };
  std::vector<Step> pending = {
      {link(&data, DCM_OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity), 1}};
  std::set<Uint32> visited;
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    const auto found = byOffset.find(step.offset);
    if (step.offset == 0 || found == byOffset.end()) continue;
    if (!visited.insert(step.offset).second) {
      links.loop = true;
      continue;
    }
    if (step.depth > kMaxRecordDepth) {
      links.tooDeep = true;
      return links;
    }
    if (IsLeafRecord(*found->second)) ++links.leavesReached;
    pending.push_back({link(found->second, DCM_OffsetOfTheNextDirectoryRecord), step.depth});
    pending.push_back(
        {link(found->second, DCM_OffsetOfReferencedLowerLevelDirectoryEntity), step.depth + 1});
  }
  return links;
}

}  // namespace

DicomDir* dcAccOpenDicomDir(const char* path, int32_t, std::string* error) {
  dcAccInitialize();
  if (error != nullptr) error->clear();
  std::string reason;
  // Told to the debug channel, and to the caller for the user.
  const auto refuse = [&](const std::string& why) -> DicomDir* {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOMDIR '%s' refused: %s", path,
                                                      why.c_str());
    if (error != nullptr) *error = why;
    return nullptr;
  };
  if (path == nullptr || dcIsDicomFile(path) == 0) return nullptr;
  if (dcIsNestedTooDeeply(path, &reason) != 0) return refuse(reason);
  // A first look decides whether the file is a directory at all: the toolkit's directory
  // class would otherwise start a new, empty one for it.
  // The toolkit throws on some damaged files (a cut record type of a directory record among
  // them): such a file is refused like any other it cannot read.
  try {
    DcmFileFormat probe;
    if (LoadFileBounded(probe, path, &reason).bad()) return reason.empty() ? nullptr : refuse(reason);
    OFString sopClass;
    probe.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPClassUID, sopClass);
    const bool directory = sopClass == UID_MediaStorageDirectoryStorage ||
                           probe.getDataset()->tagExists(DCM_DirectoryRecordSequence);
    std::unique_ptr<DicomDir> dir(new (std::nothrow) DicomDir);
    if (!dir) return nullptr;
    dir->isDicomDir = directory;
    dir->folder = fs::path(path).parent_path();
    if (dir->folder.empty()) dir->folder = ".";
    if (!directory) return dir.release();
    const RecordLinks links = WalkRecordLinks(*probe.getDataset());
    if (links.tooDeep)
      return refuse("its records nest more than " + std::to_string(kMaxRecordDepth) + " levels deep");
    dir->leavesHeld = links.leavesHeld;
    dir->leavesReached = links.leavesReached;
    // The directory class reads the file again, as the probe just read it within its bounds;
    // on the reader's stack all the same.
    RunOnReaderStack([&] { dir->dicomDir.reset(new (std::nothrow) DcmDicomDir(path)); });
    if (!dir->dicomDir) return nullptr;
    if (dir->dicomDir->error().bad())
      return refuse(links.loop ? "its chain of records leads back to a record met before (a loop)"
                               : std::string("its records do not link into a tree (") +
                                     dir->dicomDir->error().text() + ")");
    return dir.release();
  } catch (const std::exception& failure) {
    return refuse(std::string("it cannot be read (") + failure.what() + ")");
  }
}

int32_t dcAccIsDicomDir(DicomDir* dir) {
  return dir != nullptr && dir->isDicomDir ? 1 : 0;
}

void dcAccCloseDicomDir(DicomDir* dir) {
  delete dir;
}

int32_t dcAccDirBrowse(DicomDir* dir, int32_t, int32_t) {
  if (dir == nullptr || !dir->isDicomDir || !dir->dicomDir) return 0;
  if (!dir->browsed) {
    try {
      Browse(dir, &dir->dicomDir->getRootRecord(), 0);
    } catch (const std::exception& failure) {
      ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOMDIR not browsed: %s", failure.what());
      dir->records.clear();
      dir->lists.clear();
      dir->childLists.clear();
      dir->patients.records.clear();
      return 0;
    }
    dir->browsed = true;
  }
  return 1;
}

int32_t dcAccDirGetHeldLeafCount(DicomDir* dir) {
  return dir != nullptr ? dir->leavesHeld : 0;
}

int32_t dcAccDirGetReachedLeafCount(DicomDir* dir) {
  return dir != nullptr ? dir->leavesReached : 0;
}

DirList* dcAccDirGetPatientList(DicomDir* dir) {
  return dir != nullptr && dir->browsed ? &dir->patients : nullptr;
}

DirList* dcAccDirGetStudyList(DirRecord* patient) {
  return patient != nullptr ? ListOf(patient->dir, patient->record) : nullptr;
}

DirList* dcAccDirGetSeriesList(DirRecord* study) {
  return study != nullptr ? ListOf(study->dir, study->record) : nullptr;
}

DirList* dcAccDirGetLeafList(DirRecord* series) {
  return series != nullptr ? ListOf(series->dir, series->record) : nullptr;
}

int32_t dcAccListGetCount(DirList* list) {
  return list != nullptr ? static_cast<int32_t>(list->records.size()) : 0;
}

DirRecord* dcAccListGetElementAt(DirList* list, int32_t index) {
  if (list == nullptr || index < 0 || index >= static_cast<int32_t>(list->records.size()))
    return nullptr;
  return list->records[static_cast<std::size_t>(index)];
}

const char* dcAccDirGetText(DirRecord* record, uint16_t group, uint16_t element) {
  if (record == nullptr) return nullptr;
  const char* text = nullptr;
  if (record->record->findAndGetString(DcmTagKey(group, element), text).bad()) return nullptr;
  return text;
}

const char* dcAccDirGetFileSetCharacterSet(DicomDir* dir) {
  if (dir == nullptr || !dir->dicomDir) return nullptr;
  const char* text = nullptr;
  DcmDataset* data = dir->dicomDir->getDirFileFormat().getDataset();
  if (data == nullptr || data->findAndGetString(DCM_SpecificCharacterSet, text).bad())
    return nullptr;
  return text;
}

namespace {
void ResolveLeaf(DirRecord& leaf) {
  if (leaf.pathResolved) return;
  leaf.pathResolved = true;
  // The value as stored, its components split here: the toolkit's array of a code string fetches
  // each value by counting the ones before it, so 10,000 components took minutes.
  const char* fileId = nullptr;
  if (leaf.record->findAndGetString(DCM_ReferencedFileID, fileId).good() && fileId != nullptr &&
      *fileId != 0)
    leaf.pathState = ResolveFileId(leaf.dir, fileId, leaf.fullPath);
}
}  // namespace

const char* dcAccDirGetLeafFullPath(DirRecord* leaf) {
  if (leaf == nullptr) return nullptr;
  ResolveLeaf(*leaf);
  return leaf->fullPath.empty() ? nullptr : leaf->fullPath.c_str();
}

int32_t dcAccDirGetLeafFileState(DirRecord* leaf) {
  if (leaf == nullptr) return kLeafFileNone;
  ResolveLeaf(*leaf);
  return leaf->pathState;
}

int32_t dcAccDirGetLeafInstanceNumber(DirRecord* leaf) {
  if (leaf == nullptr) return 0;
  Sint32 number = 0;
  if (leaf->record->findAndGetSint32(DCM_InstanceNumber, number).bad()) return 0;
  return number;
}

Node* dcAccDirGetLeafNode(DirRecord* leaf) {
  return leaf != nullptr ? reinterpret_cast<Node*>(static_cast<DcmObject*>(leaf->record))
                         : nullptr;
}

Node* dcAccDirGetRecordNode(DirRecord* record) {
  return dcAccDirGetLeafNode(record);
}

namespace {
// The toolkit's directory writer tells on its log about every file it checks and every value it
// makes up, on standard error: while it writes, that log is off, and what matters reaches the
// caller through the result and the debug channel.
class QuietDirectoryLog {
 public:
  QuietDirectoryLog() : m_level(DCM_dcmdataLogger.getLogLevel()) {
    DCM_dcmdataLogger.setLogLevel(OFLogger::OFF_LOG_LEVEL);
  }
  ~QuietDirectoryLog() { DCM_dcmdataLogger.setLogLevel(m_level); }
  QuietDirectoryLog(const QuietDirectoryLog&) = delete;
  QuietDirectoryLog& operator=(const QuietDirectoryLog&) = delete;

 private:
  dcmtk::log4cplus::LogLevel m_level;
};
}  // namespace

int32_t dcCreateDicomdir(const char* path, const char* profile, int32_t flags) {
  dcAccInitialize();
  if (path == nullptr || *path == 0) return -1;
  const std::string name = profile != nullptr ? profile : "";
  DicomDirInterface::E_ApplicationProfile applicationProfile = DicomDirInterface::AP_GeneralPurpose;
  if (name == "STD-GEN-DVD-RAM") applicationProfile = DicomDirInterface::AP_GeneralPurposeDVDJPEG;
  else if (name == "STD-DEN-CD") applicationProfile = DicomDirInterface::AP_DentalRadiograph;
  else if (!name.empty() && name != "STD-GEN-CD") return -1;

  const fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::vector<std::string> files;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    // Named as the folder lists it: a linked file is referenced by its link, never by where the
    // link points (which may lie outside the folder).
    const fs::path relative = it->path().lexically_relative(folder);
    if (relative.empty() || it->path() == target || fs::equivalent(it->path(), target, error)) continue;
    // The directory reads every file it indexes with the toolkit: a file refused by the checks
    // before the toolkit, or nesting too deeply in the toolkit's own bounded reading, is left out
    // like one that is no DICOM file.
    const std::string file = it->path().string();
    if (dcIsDicomFile(file.c_str()) == 0 || dcIsNestedTooDeeply(file.c_str()) != 0) continue;
    std::string refusal;
    try {
      DcmFileFormat probe;
      LoadFileBounded(probe, file, &refusal);
    } catch (const std::exception&) {
    }
    if (!refusal.empty()) continue;
    files.push_back(relative.string());
  }
  error.clear();
  std::sort(files.begin(), files.end());

  const QuietDirectoryLog quiet;
  DicomDirInterface directory;
  // The files keep the names they have; the directory names them in upper case, which the
  // browser matches without regard to case. Without a profile, any syntax and size is indexed.
  directory.enableMapFilenamesMode(true);
  directory.disableBackupMode(true);
  if (flags & kDicomDirInventMissing) directory.enableInventMode(true);
  if (name.empty()) {
    applicationProfile = DicomDirInterface::AP_GeneralPurposeDVDJPEG2000;
    directory.disableTransferSyntaxCheck(true);
    directory.disableResolutionCheck(true);
    directory.disableEncodingCheck(true);
  }
  // The directory is written beside the old one and takes its place only once complete (read
  // back whole: the toolkit does not check the close of the file it writes).
  ZenaraDental::FileReplacement replacement(target.string());
  if (replacement.TemporaryPath().empty()) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("directory '%s' not written: %s", path,
                                                      replacement.Reason().c_str());
    return -1;
  }
  if (directory.createNewDicomDir(applicationProfile, replacement.TemporaryPath().c_str(), "").bad())
    return -1;
  int32_t added = 0;
  bool written = false;
  RunOnReaderStack([&] {
    for (const std::string& file : files) {
      const OFCondition status = directory.addDicomFile(file.c_str(), folder.string().c_str());
      if (status.good()) {
        ++added;
      } else {
        ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("'%s' not added to the directory: %s",
                                                        file.c_str(), status.text());
      }
    }
    written = added > 0 && directory.writeDicomDir().good();
  });
  if (added == 0) return 0;
  if (!written) return -1;
  std::string reason;
  if (!DicomDirectoryComplete(replacement.TemporaryPath(), reason) || !replacement.Commit()) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")(
        "directory '%s' not written: %s", path,
        reason.empty() ? replacement.Reason().c_str() : reason.c_str());
    return -1;
  }
  return added;
}

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
