// Adapter kind 3: a DICOMDIR read through the DICOM access library into patient, study, series
// and instance rows (each instance with the path of its file), and DICOMDIRs created over the
// files of a folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dataaccess/fileadapter/DicomDataAdapter.h"

namespace ZenaraDental {
namespace DataModule {

class CorePatientDataSet;
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;

namespace DataAdapterModule {
namespace DicomCodecModule {

namespace DcmAcc {
struct DicomDir;
struct DirRecord;
}  // namespace DcmAcc

// The application profiles of a created DICOMDIR.
namespace DicomDirProfile {
enum Enum : int32_t { GeneralCd = 1, GeneralDvdRam = 2, DentalCd = 3, None = 4 };
}  // namespace DicomDirProfile

class EtiamDirDataAdapter : public DicomDirDataAdapter {
 public:
  // The DICOMDIR's path: the file read, or the file created.
  explicit EtiamDirDataAdapter(const std::string& path);
  ~EtiamDirDataAdapter() override;

  static DataAdapter* Make(const std::string& path);

  bool Initialize() override;
  // Closes the open directory.
  void ReleaseData() override;

  bool IsDicomDir() override;
  // Mode 0 opens and browses the directory (false for a file that is no DICOMDIR); any other
  // mode opens nothing and succeeds.
  bool OpenDirectory(const int32_t& mode) override;
  bool CloseDirectory() override;
  // One row per record, linked as the records are; each record's texts are decoded in its own
  // Specific Character Set, else the directory's, else the default repertoire. Stops with false
  // at the first record that cannot be added (a second record of the same patient, study,
  // series or instance); the rows added before stay.
  bool FillPatients(DataSet& dataSet) override;
  // A new DICOMDIR at the adapter's path over the DICOM files of its folder and sub-folders;
  // false when no file could be indexed or the directory cannot be written.
  bool CreateDicomDir(const int32_t& profile) override;

  // The records of one reason left out of a fill: how many, and the file IDs of the first ones
  // (an ID cut short when long).
  struct LeftOut {
    int32_t count = 0;
    std::vector<std::string> fileIds;
  };

 private:
  bool FillPatient(CorePatientDataSet& dataSet, DcmAcc::DirRecord* record);
  bool FillStudy(CorePatientDataSet& dataSet, PatientDataRow* patient, DcmAcc::DirRecord* record);
  bool FillSeries(CorePatientDataSet& dataSet, StudyDataRow* study, DcmAcc::DirRecord* record);
  bool FillLeaf(CorePatientDataSet& dataSet, SeriesDataRow* series, DcmAcc::DirRecord* record);
  // The set a record's texts are decoded with.
  MultiCharSetDataType RecordCharacterSet(DcmAcc::DirRecord* record) const;

  DcmAcc::DicomDir* m_dir = nullptr;
  // Records of the running fill left out, by the state of their file (DcmAcc's kLeafFile...).
  std::map<int32_t, LeftOut> m_leftOut;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
