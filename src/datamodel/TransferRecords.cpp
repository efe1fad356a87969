/*
 * Gives the destination rows, the server and repository descriptions inside them, and the transfer
 * rows their starting values, text and teardown. A destination row is built base first as a plain
 * destination, then the derived constructor overwrites its kind and type and makes the generated
 * identifier a set value. Text and clearing are passed on to the description the row holds, which
 * is reset through the member list in the header. The two list data sets only hand a kind and a
 * table name to their shared template.
 */
#include "datamodel/TransferRecords.h"

#include "common/StringConversionUtils.h"
#include "datamodel/RowLevel.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

DicomServerDataType::DicomServerDataType()
    : identifier(kDestinationUIDType, std::string()),
      enabled(BooleanDataType::TrueFalse),
      calledPortNumber(0),
      verificationSupported(BooleanDataType::TrueFalse),
      verificationRequired(BooleanDataType::TrueFalse),
      modalityWorklistSupported(BooleanDataType::TrueFalse),
      queryRetrieveSupported(BooleanDataType::TrueFalse),
      storageSupported(BooleanDataType::TrueFalse),
      inDistributionList(BooleanDataType::TrueFalse),
      xRay3DSupported(BooleanDataType::TrueFalse),
      spareFlag(BooleanDataType::YesNo),
      verboseTracing(BooleanDataType::TrueFalse),
      debugTracing(BooleanDataType::TrueFalse),
      connectionTimeout(0),
      responseTimeout(0) {}

// Expands the header's member list, so a member added there is reset without a change here.
void DicomServerDataType::Reset(){ZD_DICOM_SERVER_MEMBERS(ZD_RESET_MEMBER)}

// The wide name and host are encoded as UTF-8 to be joined with the AE title, which is taken as
// held.
std::string DicomServerDataType::ToString() const {
  return name.GetEncodedValue(TextEncoding::Utf8) + " ('" + calledAeTitle.GetValue() + "' on '" +
         calledHostName.GetEncodedValue(TextEncoding::Utf8) + "' / " +
         IntToString(calledPortNumber.GetValue()) + ")";
}

FileRepositoryDataType::FileRepositoryDataType()
    : identifier(kDestinationUIDType, std::string()),
      enabled(BooleanDataType::TrueFalse),
      inDistributionList(BooleanDataType::TrueFalse),
      xRay3DSupported(BooleanDataType::TrueFalse) {}

void FileRepositoryDataType::Reset(){ZD_FILE_REPOSITORY_MEMBERS(ZD_RESET_MEMBER)}

std::string FileRepositoryDataType::ToString() const {
  return name.GetEncodedValue(TextEncoding::Utf8) + " ('" + location.GetValue() + "')";
}

DestinationDataRow::DestinationDataRow() {
  SetRowKind(DataRowKind::Unknown);
}

DestinationDataRow::~DestinationDataRow() {
  DestinationDataRow::Dispose(false);
}

// The destructor passes false, so the base step is left out there; the base destructor runs next
// by itself.
void DestinationDataRow::Dispose(bool disposing) {
  if (disposing) DataRow::Dispose(true);
}

std::string DestinationDataRow::ToString() const {
  return std::string();
}

DicomServerDataRow::DicomServerDataRow() {
  server_.identifier.AssignDefault();
  SetRowKind(DataRowKind::DicomServer);
  SetDestinationType(DestinationType::DicomServer);
}

DicomServerDataRow::~DicomServerDataRow() {
  DicomServerDataRow::Dispose(false);
}

// The description is cleared on both paths, while the base is reached only on an explicit dispose.
// A row disposed and then destroyed is reset twice, so the reset must bear repeating.
void DicomServerDataRow::Dispose(bool disposing) {
  server_.Reset();
  if (disposing) DestinationDataRow::Dispose(true);
}

std::string DicomServerDataRow::ToString() const {
  return server_.ToString();
}

FileRepositoryDataRow::FileRepositoryDataRow() {
  repository_.identifier.AssignDefault();
  SetRowKind(DataRowKind::FileRepository);
  SetDestinationType(DestinationType::FileRepository);
}

FileRepositoryDataRow::~FileRepositoryDataRow() {
  FileRepositoryDataRow::Dispose(false);
}

void FileRepositoryDataRow::Dispose(bool disposing) {
  repository_.Reset();
  if (disposing) DestinationDataRow::Dispose(true);
}

std::string FileRepositoryDataRow::ToString() const {
  return repository_.ToString();
}

TransferDataRow::TransferDataRow() : identifier(kTransferUIDType, std::string()) {
  identifier.AssignDefault();
  status = TransferStatus::New;
  submissionDate = date_time::Now();
  SetRowKind(DataRowKind::Transfer);
}

// Supplies the destructor and Dispose declared in the header, working from the transfer member
// list.
ZD_ROW_LEVEL_DISPOSE(TransferDataRow, DataRow, ZD_TRANSFER_MEMBERS)

DicomServerDataSet::DicomServerDataSet()
    : DestinationListDataSet<DicomServerDataRow>(DataSetKind::DicomServers, "DicomServers") {}

FileRepositoryDataSet::FileRepositoryDataSet()
    : DestinationListDataSet<FileRepositoryDataRow>(DataSetKind::FileRepositories,
                                                    "FileRepositories") {}

}  // namespace DataModule
}  // namespace ZenaraDental
