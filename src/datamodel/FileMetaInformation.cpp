/*
 * Fills, copies and resets the group 0002 header that precedes a DICOM data set. One constructor
 * builds the header for an instance about to be written, while assignment and clearing both run
 * over the shared member list, so a member added to that list is covered by both.
 */
#include "datamodel/FileMetaInformation.h"

namespace ZenaraDental {
namespace DataModule {

const char* const kImplementationVersionName = "TELQO";

DicomFileMetaInformationDataType::DicomFileMetaInformationDataType(
    const CodedStringDataType<SOPClass::Enum>& sopClass, const UIDDataType& sopInstanceUID,
    TransferSyntax::Enum syntax) {
  fileMetaInformationVersion[0] = static_cast<unsigned char>(0);
  fileMetaInformationVersion[1] = static_cast<unsigned char>(1);
  mediaStorageSOPClass = sopClass;
  mediaStorageSOPInstanceUID = sopInstanceUID;
  // Set without a kept code, so the syntax is written as its UID.
  transferSyntax = syntax;
  // One generated text serves both UIDs below, so the implementation class and the private
  // information creator cannot differ.
  const std::string implementationUID = GenerateUID(50, "7.0.0.0");
  implementationClassUID = implementationUID;
  implementationVersionName.SetValue(kImplementationVersionName);
  privateInformationCreatorUID = implementationUID;
}

DicomFileMetaInformationDataType::DicomFileMetaInformationDataType(
    const DicomFileMetaInformationDataType& other) {
  *this = other;
}

DicomFileMetaInformationDataType::~DicomFileMetaInformationDataType() {
  Clear();
}

DicomFileMetaInformationDataType& DicomFileMetaInformationDataType::operator=(
    const DicomFileMetaInformationDataType& other) {
  // Without this test, self-assignment would clear the very values it is about to copy.
  if (this == &other) return *this;
  Clear();
  ZD_FILE_META_MEMBERS(ZD_COPY_MEMBER)
  return *this;
}

void DicomFileMetaInformationDataType::Clear() {
  ZD_FILE_META_MEMBERS(ZD_RESET_MEMBER)
}

}  // namespace DataModule
}  // namespace ZenaraDental
