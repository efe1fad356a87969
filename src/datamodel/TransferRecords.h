// Where images are sent and what became of each sending: the description of a DICOM server (a
// network peer) and of a file repository (a folder), the destination rows that hold them, the
// transfer rows, and the two data sets of one table that the server and repository lists are
// read into. The transfer queue itself is TransferDataSet.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/BooleanDataType.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DataCollection.h"
#include "datamodel/DataRow.h"
#include "datamodel/DataRowEvent.h"
#include "datamodel/DataSet.h"
#include "datamodel/DataTable.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/MemberList.h"
#include "datamodel/TransferStatus.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The UID type numbers of generated destination and transfer identifiers.
constexpr int32_t kDestinationUIDType = 10;
constexpr int32_t kTransferUIDType = 11;

// The XML key of each member is given beside it; the spare flag has none.
#define ZD_DICOM_SERVER_MEMBERS(X)                                                \
  X(UIDDataType, identifier)                    /* "Guid" */                      \
  X(WStringDataType, name)                      /* "UserName" */                  \
  X(WStringDataType, description)               /* "Description" */               \
  X(BooleanDataType, enabled)                   /* "Enabled" */                   \
  X(StringDataType, callingAeTitle)             /* "CallingAeTitle" */            \
  X(StringDataType, calledAeTitle)              /* "CalledAeTitle" */             \
  X(WStringDataType, calledHostName)            /* "CalledHostName" */            \
  X(CoreDataType<int>, calledPortNumber)        /* "CalledPortNumber" */          \
  X(BooleanDataType, verificationSupported)     /* "VerificationSupported" */     \
  X(BooleanDataType, verificationRequired)      /* "VerificationRequired" */      \
  X(BooleanDataType, modalityWorklistSupported) /* "ModalityWorklistSupported" */ \
  X(BooleanDataType, queryRetrieveSupported)    /* "QueryRetrieveSupported" */    \
  X(BooleanDataType, storageSupported)          /* "StorageSupported" */          \
  X(BooleanDataType, inDistributionList)        /* "InDistributionList" */        \
  X(BooleanDataType, xRay3DSupported)           /* "XRay3DSupported" */           \
  X(BooleanDataType, spareFlag)                                                   \
  X(BooleanDataType, verboseTracing)      /* "VerboseTracing" */                  \
  X(BooleanDataType, debugTracing)        /* "DebugTracing" */                    \
  X(CoreDataType<int>, connectionTimeout) /* "ConnectionTimeout" */               \
  X(CoreDataType<int>, responseTimeout)   /* "ResponseTimeout" */

// One DICOM peer, reached by AE titles, host and port.
class DicomServerDataType {
 public:
  // A generated identifier as default (unset); the flags unset, false by default and written
  // TRUE/FALSE (the spare flag YES/NO).
  DicomServerDataType();
  virtual ~DicomServerDataType() = default;

  // Every member reset, in member order.
  void Reset();
  // ARCHIVE ('PACS' on 'srv01' / 104)
  std::string ToString() const;

  ZD_DICOM_SERVER_MEMBERS(ZD_DECLARE_MEMBER)
};

#define ZD_FILE_REPOSITORY_MEMBERS(X)                               \
  X(UIDDataType, identifier)             /* "Guid" */               \
  X(WStringDataType, name)               /* "UserName" */           \
  X(WStringDataType, description)        /* "Description" */        \
  X(BooleanDataType, enabled)            /* "Enabled" */            \
  X(StringDataType, location)            /* "Location" */           \
  X(BooleanDataType, inDistributionList) /* "InDistributionList" */ \
  X(BooleanDataType, xRay3DSupported)    /* "XRay3DSupported" */

// One folder that images are copied to.
class FileRepositoryDataType {
 public:
  FileRepositoryDataType();
  virtual ~FileRepositoryDataType() = default;

  void Reset();
  // Backup ('D:\Images')
  std::string ToString() const;

  ZD_FILE_REPOSITORY_MEMBERS(ZD_DECLARE_MEMBER)
};

// What a destination row stands for.
namespace DestinationType {
enum Enum : int32_t { Plain = 0, DicomServer = 1, FileRepository = 2 };
}  // namespace DestinationType

// A place that instances and series are sent to.
class DestinationDataRow : public DataRow {
 public:
  DestinationDataRow();
  ~DestinationDataRow() override;
  void Dispose(bool disposing) override;
  // How the destination is shown; a plain destination has no text.
  virtual std::string ToString() const;

  int32_t GetDestinationType() const { return destinationType_; }
  void SetDestinationType(int32_t type) { destinationType_ = type; }

 private:
  int32_t destinationType_ = DestinationType::Plain;
};

class DicomServerDataRow : public DestinationDataRow {
 public:
  // The server's generated identifier becomes its set value.
  DicomServerDataRow();
  ~DicomServerDataRow() override;
  void Dispose(bool disposing) override;
  std::string ToString() const override;

  DicomServerDataType& GetServer() { return server_; }
  const DicomServerDataType& GetServer() const { return server_; }

 private:
  DicomServerDataType server_;
};

class FileRepositoryDataRow : public DestinationDataRow {
 public:
  FileRepositoryDataRow();
  ~FileRepositoryDataRow() override;
  void Dispose(bool disposing) override;
  std::string ToString() const override;

  FileRepositoryDataType& GetRepository() { return repository_; }
  const FileRepositoryDataType& GetRepository() const { return repository_; }

 private:
  FileRepositoryDataType repository_;
};

// The transfer XML numbers the keys 1 to 13 in the order "Guid", "Status", "Code", "Message",
// "SubmissionDate", "LastAttemptDate", "UserID", "HostName", "Description", "Count",
// "Success", "Warning", "Error"; the spare text has no key.
#define ZD_TRANSFER_MEMBERS(X)                                                 \
  X(UIDDataType, identifier)                           /* "Guid" */            \
  X(WStringDataType, userID)                           /* "UserID" */          \
  X(WStringDataType, hostName)                         /* "HostName" */        \
  X(CodedStringDataType<TransferStatus::Enum>, status) /* "Status" */          \
  X(NumberDataType<int>, code)                         /* "Code" */            \
  X(WStringDataType, message)                          /* "Message" */         \
  X(DateTimeDataType, submissionDate)                  /* "SubmissionDate" */  \
  X(DateTimeDataType, lastAttemptDate)                 /* "LastAttemptDate" */ \
  X(WStringDataType, description)                      /* "Description" */     \
  X(StringDataType, spareText)                                                 \
  X(NumberDataType<int>, count)        /* "Count" */                           \
  X(NumberDataType<int>, successCount) /* "Success" */                         \
  X(NumberDataType<int>, warningCount) /* "Warning" */                         \
  X(NumberDataType<int>, errorCount)   /* "Error" */

// One request to send an instance or a series to a destination, with its outcome.
class TransferDataRow : public DataRow {
 public:
  // A set generated identifier, status New, submitted now; everything else unset.
  TransferDataRow();
  ~TransferDataRow() override;
  void Dispose(bool disposing) override;

  ZD_TRANSFER_MEMBERS(ZD_DECLARE_MEMBER)
};

// A data set of one table of destination rows, as a destination list is read into. Every
// operation refuses (false or null) while the data set is not ready.
template <class Row>
class DestinationListDataSet : public DataSet {
 public:
  using RowAddedEvent = event<DataRowEventArgs<Row>>;

  DestinationListDataSet(int32_t kind, const char* tableName)
      : DataSet(kind), table_(new DataTableInterface<Row>(tableName)) {
    ready_ = AddTable(table_);
    if (!ready_) delete table_;
  }

  bool IsReady() const { return ready_; }

  // A new row of the table, not yet among its rows.
  Row* NewRow() { return ready_ ? table_->NewRow() : nullptr; }
  // Adds the row unaccepted (state Added) whatever the data set's accept-on-add flag, and
  // raises the row-added event.
  bool AddRow(Row* row) {
    if (!ready_ || !table_->AddRow(row, false)) return false;
    DataRowEventArgs<Row> args(row, 0);
    rowAdded_.Raise(&args);
    return true;
  }
  // Every row of the table; false at the first row of another class (those added before it
  // stay in the collection).
  bool GetRows(DataCollection<Row*>& rows) const {
    rows.Clear();
    if (!ready_) return false;
    for (DataRow* row : table_->GetRows()) {
      if (!rows.Add(dynamic_cast<Row*>(row))) return false;
    }
    return true;
  }

  RowAddedEvent& GetRowAddedEvent() { return rowAdded_; }

 private:
  bool ready_ = false;
  DataTableInterface<Row>* table_;  // owned by the data set once added
  RowAddedEvent rowAdded_;
};

class DicomServerDataSet : public DestinationListDataSet<DicomServerDataRow> {
 public:
  DicomServerDataSet();

  DicomServerDataRow* NewDicomServerRow() { return NewRow(); }
  bool AddDicomServer(DicomServerDataRow* row) { return AddRow(row); }
  bool GetDicomServers(DataCollection<DicomServerDataRow*>& servers) const {
    return GetRows(servers);
  }
};

class FileRepositoryDataSet : public DestinationListDataSet<FileRepositoryDataRow> {
 public:
  FileRepositoryDataSet();

  FileRepositoryDataRow* NewFileRepositoryRow() { return NewRow(); }
  bool AddFileRepository(FileRepositoryDataRow* row) { return AddRow(row); }
  bool GetFileRepositories(DataCollection<FileRepositoryDataRow*>& repositories) const {
    return GetRows(repositories);
  }
};

}  // namespace DataModule
}  // namespace ZenaraDental
