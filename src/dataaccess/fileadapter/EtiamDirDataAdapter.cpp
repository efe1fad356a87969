/*
 * Fills linked patient, study, series and instance rows from a DICOMDIR's records, and creates new
 * directories. OpenDirectory with mode 0 must succeed before FillPatients, because it leaves the
 * open handle in m_dir that the fill reads from; ReleaseData closes it. The fill descends from
 * FillPatient to FillLeaf, each level adding its own row before it reads the records below, and a
 * false at any level ends the whole fill. Leaf records with unusable files do not end it: they are
 * gathered in m_leftOut, from which FillPatients builds m_warning. IsDicomDir and CreateDicomDir
 * do not need m_dir.
 */
#include "dataaccess/fileadapter/EtiamDirDataAdapter.h"

#include <string>

#include "dataaccess/dicom/EtiamDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "dataaccess/vendor/EtiamDcmAcc32Wrapper.h"
#include "datamodel/CharSet.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// A record attribute read through the element codec, in the record's character set; the
// type's empty value when the record lacks it.
template <class T>
T RecordValue(DcmAcc::DirRecord* record, uint32_t tag, const MultiCharSetDataType& characterSet) {
  const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(tag);
  // The tag is split into its halves for the library: 0x00100020 becomes group 0x0010 and element
  // 0x0020.
  DcmAcc::Node* node = DcmAcc::dcAccFindNodeWithGroupElement(
      DcmAcc::dcAccDirGetRecordNode(record), static_cast<uint16_t>(tag >> 16),
      static_cast<uint16_t>(tag & 0xFFFF));
  // An attribute id of 0 stands for a tag the dictionary does not know. Such a tag gives the empty
  // value even when the record has a node for it.
  if (node == nullptr || entry.GetAttributeId() == 0) return EmptyCodecValue<T>();
  EtiamDataElement element(entry, node, characterSet);
  return element.GetCodec().Get<T>();
}

// Each record of the list in turn; false at the first that fails.
template <class Fill>
bool ForEachRecord(DcmAcc::DirList* list, Fill fill) {
  // A null list is a failure, whereas a list with no entries succeeds without calling `fill`. A
  // missing list below one patient or study thus ends the fill of the whole directory.
  if (list == nullptr) return false;
  for (int32_t index = 0; index < DcmAcc::dcAccListGetCount(list); ++index)
    if (!fill(DcmAcc::dcAccListGetElementAt(list, index))) return false;
  return true;
}

// How many file IDs of a reason are named, and how much of an ID (one may be megabytes long).
constexpr std::size_t kNamedFileIds = 5;
constexpr std::size_t kNamedFileIdLength = 80;

// The records left out, counted by the state of their files and named by their file IDs, in
// words.
std::string LeftOutText(const std::string& path,
                        const std::map<int32_t, EtiamDirDataAdapter::LeftOut>& leftOut) {
  int32_t total = 0;
  std::string reasons;
  // The map is ordered by state, so the reasons come out in the order of the state numbers,
  // whatever order the records were met in.
  for (const auto& [state, records] : leftOut) {
    const int32_t count = records.count;
    total += count;
    const bool one = count == 1;
    std::string why;
    switch (state) {
      case DcmAcc::kLeafFileOutside:
        why = one ? "its file lies" : "their files lie";
        why += " outside the DICOMDIR's folder, by a \"..\" or absolute path or a link leading out "
               "of it";
        break;
      case DcmAcc::kLeafFileMissing:
        why = one ? "its file does not exist" : "their files do not exist";
        break;
      case DcmAcc::kLeafFileNotRegular:
        why = one ? "it names" : "they name";
        why += " a folder, a pipe or another entry that is no file";
        break;
      // Every state without a case of its own gets this wording about the file ID's form. FillLeaf
      // never stores the states for no file and for a file found, but a state added later would
      // need its own case here.
      default:
        why = one ? "its file ID has" : "their file IDs have";
        why += " more than " + std::to_string(DcmAcc::kMaxFileIdComponents) +
               " components or one longer than " +
               std::to_string(DcmAcc::kMaxFileIdComponentLength) + " characters";
        break;
    }
    std::string named;
    for (const std::string& id : records.fileIds)
      named += (named.empty() ? "" : ", ") + id;
    // `count` covers all records of the reason while fileIds holds only the first few: 7 records
    // with 5 names kept end in "and 2 more".
    if (static_cast<std::size_t>(count) > records.fileIds.size())
      named += " and " + std::to_string(count - static_cast<int32_t>(records.fileIds.size())) + " more";
    if (!reasons.empty()) reasons += "; ";
    reasons += std::to_string(count) + " because " + why + " (" + named + ")";
  }
  const bool one = total == 1;
  // Two missing files A and B, for example, give "2 records of the DICOMDIR '...' were left out: 2
  // because their files do not exist (A, B)."
  return std::to_string(total) + (one ? " record" : " records") + " of the DICOMDIR '" + path +
         "' " + (one ? "was" : "were") + " left out: " + reasons + ".";
}

// The instance records the directory holds that its chain of records does not reach, in words;
// empty when it reaches them all.
std::string UnreachedText(const std::string& path, int32_t held, int32_t reached) {
  // With 10 records held and 7 reached the text speaks of 3 of the 10. The comparison also covers
  // more reached than held, so the difference below is always positive.
  if (reached >= held) return std::string();
  return "The DICOMDIR '" + path + "' is damaged: its chain of records is broken, and " +
         std::to_string(held - reached) + " of the " + std::to_string(held) +
         " image records it holds cannot be reached; their images were left out.";
}

}  // namespace

EtiamDirDataAdapter::EtiamDirDataAdapter(const std::string& path) : DicomDirDataAdapter(path) {}

EtiamDirDataAdapter::~EtiamDirDataAdapter() {
  EtiamDirDataAdapter::ReleaseData();
}

DataAdapter* EtiamDirDataAdapter::Make(const std::string& path) {
  // The adapter is handed over as a raw pointer made with new, and nothing here keeps it, so
  // deleting it is up to the caller.
  return new EtiamDirDataAdapter(path);
}

bool EtiamDirDataAdapter::Initialize() {
  // Only the library's presence counts here; the file at m_path is not looked at.
  return EtiamDcmAcc32Wrapper::IsLibraryAvailable();
}

void EtiamDirDataAdapter::ReleaseData() {
  if (m_dir != nullptr) {
    DcmAcc::dcAccCloseDicomDir(m_dir);
    // Clearing the handle lets this run repeatedly, as it does from OpenDirectory, CloseDirectory
    // and the destructor. It also makes FillPatients refuse to run after a close.
    m_dir = nullptr;
  }
}

bool EtiamDirDataAdapter::IsDicomDir() {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return false;
  // The test opens a handle of its own, so a directory already open in m_dir stays open and
  // m_warning is left as it was.
  DcmAcc::DicomDir* dir = DcmAcc::dcAccOpenDicomDir(m_path.c_str(), 1024);
  if (dir == nullptr) return false;
  const bool result = DcmAcc::dcAccIsDicomDir(dir) != 0;
  DcmAcc::dcAccCloseDicomDir(dir);
  return result;
}

bool EtiamDirDataAdapter::OpenDirectory(const int32_t& mode) {
  // The earlier directory is closed before anything can fail, so after a false result none is
  // open.
  ReleaseData();
  m_openMode = mode;
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return false;
  // These modes leave m_dir null, and FillPatients then returns false.
  if (mode != 0) return true;
  std::string refusal;
  m_dir = DcmAcc::dcAccOpenDicomDir(m_path.c_str(), 1024, &refusal);
  if (m_dir == nullptr) {
    // A directory refused is said as such; a file that is none says nothing here.
    if (!refusal.empty()) m_warning = "The DICOMDIR '" + m_path + "' cannot be read: " + refusal + ".";
    return false;
  }
  // A file that opens but is no DICOMDIR, or whose records cannot be browsed, is closed again
  // below. A non-null m_dir therefore means that both tests were passed.
  if (DcmAcc::dcAccIsDicomDir(m_dir) != 0 && DcmAcc::dcAccDirBrowse(m_dir, 0, 0) != 0) return true;
  ReleaseData();
  return false;
}

bool EtiamDirDataAdapter::CloseDirectory() {
  ReleaseData();
  return true;
}

MultiCharSetDataType EtiamDirDataAdapter::RecordCharacterSet(DcmAcc::DirRecord* record) const {
  MultiCharSetDataType characterSet;
  const char* text = DcmAcc::dcAccDirGetText(record, 0x0008, 0x0005);
  // The directory's set is used both when the record has no such attribute and when its text is
  // empty. If neither gives a text, the default-constructed value is returned.
  if (text == nullptr || *text == 0) text = DcmAcc::dcAccDirGetFileSetCharacterSet(m_dir);
  // The backslash is DICOM's separator between the values of one attribute, so a text such as "ISO
  // 2022 IR 6\ISO 2022 IR 87" names two sets.
  if (text != nullptr && *text != 0) characterSet.SetCode(text, "\\");
  return characterSet;
}

bool EtiamDirDataAdapter::FillPatients(DataSet& dataSet) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded() || m_dir == nullptr) return false;
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (patients == nullptr) return false;
  // m_leftOut is a member that FillLeaf adds to, so without this a second fill would count the
  // first one's records again.
  m_leftOut.clear();
  // The result is kept and not returned at once, so that the warning is also built when a record
  // stopped the fill.
  const bool filled =
      ForEachRecord(DcmAcc::dcAccDirGetPatientList(m_dir), [&](DcmAcc::DirRecord* record) {
        return FillPatient(*patients, record);
      });
  std::string warning = UnreachedText(m_path, DcmAcc::dcAccDirGetHeldLeafCount(m_dir),
                                      DcmAcc::dcAccDirGetReachedLeafCount(m_dir));
  if (!m_leftOut.empty()) warning += (warning.empty() ? "" : " ") + LeftOutText(m_path, m_leftOut);
  // The text is replaced even by an empty one, so the warning of an earlier open or fill does not
  // outlive this fill.
  m_warning = warning;
  return filled;
}

bool EtiamDirDataAdapter::FillPatient(CorePatientDataSet& dataSet, DcmAcc::DirRecord* record) {
  PatientDataRow* patient = record != nullptr ? dataSet.NewPatientRow() : nullptr;
  if (patient == nullptr) return false;
  const MultiCharSetDataType characterSet = RecordCharacterSet(record);
  patient->patientName = RecordValue<PersonNameDataType>(record, 0x00100010, characterSet);
  patient->patientID = RecordValue<WStringDataType>(record, 0x00100020, characterSet);
  patient->patientBirthDate = RecordValue<DateTimeDataType>(record, 0x00100030, characterSet);
  patient->patientSex = RecordValue<CodecValue::SexCode>(record, 0x00100040, characterSet);
  // The values are set before the row is added, since a second record of the same patient is
  // refused here. The studies follow only once the patient is in the data set they will be linked
  // in.
  if (!dataSet.AddPatient(patient, true)) return false;
  return ForEachRecord(DcmAcc::dcAccDirGetStudyList(record), [&](DcmAcc::DirRecord* study) {
    return FillStudy(dataSet, patient, study);
  });
}

bool EtiamDirDataAdapter::FillStudy(CorePatientDataSet& dataSet, PatientDataRow* patient,
                                    DcmAcc::DirRecord* record) {
  StudyDataRow* study = record != nullptr ? dataSet.NewStudyRow() : nullptr;
  if (study == nullptr) return false;
  const MultiCharSetDataType characterSet = RecordCharacterSet(record);
  study->studyInstanceUID = RecordValue<UIDDataType>(record, 0x0020000D, characterSet);
  // Study Date and Study Time make the row's one date and time.
  DateTimeDataType date = RecordValue<DateTimeDataType>(record, 0x00080020, characterSet);
  const char* time = DcmAcc::dcAccDirGetText(record, 0x0008, 0x0030);
  // A time without a date is dropped: the row's value then stays unset.
  if (!date.IsUnset() && time != nullptr && *time != 0) {
    std::string text(time);
    // Trailing padding is cut off: for "1030  " the last other character is at 3, so erasing
    // starts at 4 and leaves "1030". For nothing but spaces the search gives npos, which plus 1
    // wraps to 0, and the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    date.Parse(text, DateTimeKind::Time);
  }
  study->studyDate = date;
  study->studyID = RecordValue<WStringDataType>(record, 0x00200010, characterSet);
  study->accessionNumber = RecordValue<WStringDataType>(record, 0x00080050, characterSet);
  study->studyDescription = RecordValue<WStringDataType>(record, 0x00081030, characterSet);
  if (!dataSet.AddStudy(patient, study, true)) return false;
  return ForEachRecord(DcmAcc::dcAccDirGetSeriesList(record), [&](DcmAcc::DirRecord* series) {
    return FillSeries(dataSet, study, series);
  });
}

bool EtiamDirDataAdapter::FillSeries(CorePatientDataSet& dataSet, StudyDataRow* study,
                                     DcmAcc::DirRecord* record) {
  SeriesDataRow* series = record != nullptr ? dataSet.NewSeriesRow(SOPClass::Enum(0)) : nullptr;
  if (series == nullptr) return false;
  const MultiCharSetDataType characterSet = RecordCharacterSet(record);
  series->modality = RecordValue<CodecValue::ModalityCode>(record, 0x00080060, characterSet);
  series->seriesInstanceUID = RecordValue<UIDDataType>(record, 0x0020000E, characterSet);
  series->seriesNumber = RecordValue<CodecValue::Int>(record, 0x00200011, characterSet);
  // The number is marked present even when the record has none and RecordValue gave the empty
  // value.
  series->seriesNumber.SetPresent(true);
  series->seriesDescription = RecordValue<WStringDataType>(record, 0x0008103E, characterSet);
  if (!dataSet.AddSeries(study, series, true)) return false;
  return ForEachRecord(DcmAcc::dcAccDirGetLeafList(record), [&](DcmAcc::DirRecord* leaf) {
    return FillLeaf(dataSet, series, leaf);
  });
}

bool EtiamDirDataAdapter::FillLeaf(CorePatientDataSet& dataSet, SeriesDataRow* series,
                                   DcmAcc::DirRecord* record) {
  // A record whose file lies outside the directory's folder (a ".." or absolute reference, a
  // link leading out), does not exist or is no regular file (a folder, a pipe whose first read
  // would wait for ever) is left out, so that no row stands for a file nobody may open.
  const int32_t state = record != nullptr ? DcmAcc::dcAccDirGetLeafFileState(record)
                                          : DcmAcc::kLeafFileNone;
  const char* path = state == DcmAcc::kLeafFileFound ? DcmAcc::dcAccDirGetLeafFullPath(record)
                                                     : nullptr;
  // A record that names no file still becomes a row; its filePath is just not set.
  if (state != DcmAcc::kLeafFileNone && state != DcmAcc::kLeafFileFound) {
    // The file ID as stored may be megabytes long: the channel gets its start.
    const char* fileId = DcmAcc::dcAccDirGetText(record, 0x0004, 0x1500);
    ZDDebuggerString(__FILE__, __LINE__, "DICOMDIR")(
        "record left out (state %d of its file '%.200s') of '%s'", state,
        fileId != nullptr ? fileId : "", m_path.c_str());
    LeftOut& records = m_leftOut[state];
    // The count is compared before it is raised, so the values 0 to 4 store an ID and the sixth
    // record only raises the count.
    if (records.count++ < static_cast<int32_t>(kNamedFileIds)) {
      std::string id = fileId != nullptr ? fileId : "";
      // An ID of 100 bytes is kept as its first 80 followed by "...", which bounds the size of the
      // warning.
      if (id.size() > kNamedFileIdLength) id = id.substr(0, kNamedFileIdLength) + "...";
      records.fileIds.push_back(id);
    }
    // True lets ForEachRecord go on with the next leaf; false would end the whole fill because of
    // one unusable file.
    return true;
  }
  InstanceDataRow* instance =
      record != nullptr ? dataSet.NewInstanceRow(SOPClass::Enum(0)) : nullptr;
  if (instance == nullptr) return false;
  const MultiCharSetDataType characterSet = RecordCharacterSet(record);
  // The row gets a character set only when the record states its own. One taken over from the
  // directory serves to decode the texts but is not stored in the row.
  if (const char* own = DcmAcc::dcAccDirGetText(record, 0x0008, 0x0005))
    if (*own != 0) instance->specificCharacterSet = characterSet;
  instance->sopClass = RecordValue<CodecValue::SOPClassCode>(record, 0x00041510, characterSet);
  instance->sopInstanceUID = RecordValue<UIDDataType>(record, 0x00041511, characterSet);
  if (path != nullptr) instance->filePath = path;
  instance->referencedFileID = RecordValue<StringDataType>(record, 0x00041500, characterSet);
  // The meta information is put together from the directory record's references to the file, not
  // from the file's own header.
  DicomFileMetaInformationDataType& meta = instance->fileMetaInformation;
  meta.transferSyntax = RecordValue<CodecValue::TransferSyntaxCode>(record, 0x00041512, characterSet);
  meta.mediaStorageSOPClass = instance->sopClass;
  meta.mediaStorageSOPInstanceUID = instance->sopInstanceUID;
  instance->instanceNumber = DcmAcc::dcAccDirGetLeafInstanceNumber(record);
  // As with the series number, this is set whether or not the record holds an instance number.
  instance->instanceNumber.SetPresent(true);
  return dataSet.AddInstance(series, instance, true);
}

bool EtiamDirDataAdapter::CreateDicomDir(const int32_t& profile) {
  if (!EtiamDcmAcc32Wrapper::EnsureLoaded()) return false;
  const std::string name = MediaApplicationProfile::ToCode(
      static_cast<MediaApplicationProfile::Enum>(profile), std::string());
  // No profile passes no text; a number the profiles do not list passes an empty one, which the
  // library takes as no profile as well.
  return DcmAcc::dcCreateDicomdir(
             m_path.c_str(), profile == DicomDirProfile::None ? nullptr : name.c_str(), 0) > 0;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
