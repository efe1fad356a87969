// The File Meta Information (group 0002) of a DICOM part-10 file: the header before the data
// set that names the file's SOP class, instance, transfer syntax and the implementation that
// wrote it. Every file the program writes carries its own implementation identification.
#pragma once

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/SOPClass.h"
#include "datamodel/TransferSyntax.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The bytes of an OB value, by index from 0.
using ByteListDataType = CoreMultiDataType<NumberDataType<unsigned char>, unsigned int>;

// File Meta Information Version (0002,0001) to Private Information (0002,0102); no group
// length.
#define ZD_FILE_META_MEMBERS(X)                                \
  X(ByteListDataType, fileMetaInformationVersion)              \
  X(CodedStringDataType<SOPClass::Enum>, mediaStorageSOPClass) \
  X(UIDDataType, mediaStorageSOPInstanceUID)                   \
  X(CodedStringDataType<TransferSyntax::Enum>, transferSyntax) \
  X(UIDDataType, implementationClassUID)                       \
  X(WStringDataType, implementationVersionName)                \
  X(StringDataType, sourceApplicationEntityTitle)              \
  X(UIDDataType, privateInformationCreatorUID)                 \
  X(ByteListDataType, privateInformation)

class DicomFileMetaInformationDataType {
 public:
  // Every member unset and not present: writes nothing.
  DicomFileMetaInformationDataType() = default;
  // The header of a file the program writes: version 00 01, the instance's SOP class and
  // UID, the transfer syntax, and this program's implementation class UID (the organisation
  // root followed by .50.7.0.0.0, also as private information creator) and version name.
  DicomFileMetaInformationDataType(const CodedStringDataType<SOPClass::Enum>& sopClass,
                                   const UIDDataType& sopInstanceUID,
                                   TransferSyntax::Enum transferSyntax);
  DicomFileMetaInformationDataType(const DicomFileMetaInformationDataType& other);
  virtual ~DicomFileMetaInformationDataType();

  // Every member's value and flags (code texts included); the defaults stay.
  DicomFileMetaInformationDataType& operator=(const DicomFileMetaInformationDataType& other);

  // Resets every member; present flags stay.
  void Clear();

  ZD_FILE_META_MEMBERS(ZD_DECLARE_MEMBER)
};

// The implementation version name the program writes.
extern const char* const kImplementationVersionName;

}  // namespace DataModule
}  // namespace ZenaraDental
