// The bases of every DICOM adapter: the per-SOP-class data controller and the pixel encoder that
// a write checks and encodes with, and the data set's Specific Character Set once a file is read.
// DICOMDIR adapters share one Fill and one directory-creation flow over the few operations each
// of them provides.
#pragma once

#include <cstdint>

#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/CharSet.h"
#include "datamodel/TransferSyntax.h"

namespace ZenaraDental {
namespace DataModule {

class DataRow;
class DataSet;

namespace DataTransformerModule {
class DataTransformerEncoder;
}  // namespace DataTransformerModule

namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomFileDataController;

class DicomDataAdapter : public DataAdapter {
 public:
  DicomDataAdapter();
  ~DicomDataAdapter() override;

  // Makes the controller (and, for image rows, the pixel encoder) for the row's SOP class and
  // the transfer syntax the row will be written with.
  virtual bool CreateDataController(DataRow* row, const TransferSyntax::Enum* syntax) = 0;
  // Deletes the controller and the pixel encoder and resets the character set. The file
  // adapters extend it to release what they loaded.
  virtual void ReleaseData();

  DicomFileDataController* GetDataController() const { return m_dataController; }
  DataTransformerModule::DataTransformerEncoder* GetPixelEncoder() const { return m_pixelEncoder; }
  MultiCharSetDataType& GetCharacterSet() { return m_characterSet; }
  const MultiCharSetDataType& GetCharacterSet() const { return m_characterSet; }
  void SetCharacterSet(const MultiCharSetDataType& characterSet) { m_characterSet = characterSet; }

 protected:
  // Only the base's own release: the destructor must not reach a derived class's override.
  void ReleaseDicomData();

  DicomFileDataController* m_dataController = nullptr;
  DataTransformerModule::DataTransformerEncoder* m_pixelEncoder = nullptr;
  MultiCharSetDataType m_characterSet;
};

// A DICOMDIR: Fill browses it into patient, study, series and instance rows; CreateDirectory
// makes a new one. The directory is open only inside those two calls.
class DicomDirDataAdapter : public DicomDataAdapter {
 public:
  explicit DicomDirDataAdapter(const std::string& path);
  ~DicomDirDataAdapter() override;

  // Nothing to check or encode per row in a directory.
  bool CreateDataController(DataRow* row, const TransferSyntax::Enum* syntax) override;

  // Empties the data set's tables, then fills them from the directory; only patient data sets
  // (kind 1). Records the directory holds but the fill leaves out are told to the user (the
  // message box hook) and kept in GetWarning(); the fill still succeeds with the others.
  bool Fill(DataSet& dataSet) override;
  // As the Fill of a data set, then every instance row of the data set goes into `rows`. The
  // options are not used.
  bool Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
            const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
            const int32_t* sopClass) override;
  // Opens the directory for writing, creates it with `profile`, closes it.
  bool CreateDirectory(const int32_t& profile) override;

  virtual bool IsDicomDir() = 0;
  // Mode 0 reads, 1 writes.
  virtual bool OpenDirectory(const int32_t& mode) = 0;
  virtual bool CloseDirectory() = 0;
  virtual bool FillPatients(DataSet& dataSet) = 0;
  virtual bool CreateDicomDir(const int32_t& profile) = 0;

  const std::string& GetPath() const { return m_path; }
  int32_t GetOpenMode() const { return m_openMode; }
  // What the last fill left out and why, as the user is told it; empty when nothing was.
  const std::string& GetWarning() const { return m_warning; }

 protected:
  std::string m_path;
  int32_t m_openMode = 0;
  std::string m_warning;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
