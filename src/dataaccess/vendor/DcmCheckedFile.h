// Writing a DICOM file through the toolkit so that no byte is lost unseen: every write to the
// file and its close are checked (the toolkit's own file stream ignores the close of its buffered
// file, where the last bytes of a file on a full disk are lost).
#pragma once

#include <string>

#include "dcmtk/dcmdata/dcxfer.h"

class DcmFileFormat;

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

// Writes `file` (its meta information as it stands, in `syntax`, explicit lengths, without group
// lengths) over the existing file at `path` and flushes it to the disk. False with the reason
// when anything of it failed; the file at `path` is then incomplete.
bool WriteFileFormatChecked(DcmFileFormat& file, const std::string& path, E_TransferSyntax syntax,
                            std::string& reason);

// Whether the DICOM directory file at `path` is whole: it reads, and it holds exactly the bytes its
// content encodes to (a file whose last bytes were lost is shorter). False with the reason.
bool DicomDirectoryComplete(const std::string& path, std::string& reason);

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
