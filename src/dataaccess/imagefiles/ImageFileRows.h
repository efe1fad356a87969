// Steps shared by the adapters of plain image files (TIFF, JPEG): the chain of new rows of one
// image, the pixel description and single frame taken from the file, the requested decoding,
// and writing one image row back as an encoded file.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/DataCollection.h"
#include "datamodel/SOPClass.h"
#include "datamodel/TransferSyntax.h"

class ZDDecoder;

namespace ZenaraDental {
namespace DataModule {

class CorePatientDataSet;
class DataRow;
class DataSet;
class EquipmentDataRow;
class ImageDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

namespace DataAdapterModule {

class DataAdapter;

namespace ImageFileRows {

// Fill flags asking for the image's frame.
constexpr int32_t kFrameFlags = 0x100 | 0x200;

struct Chain {
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  InstanceDataRow* instance = nullptr;
};

// New rows of the data set for one image file of the SOP class, with generated UIDs, the file
// meta information, the transfer syntax and the source path; false when a row cannot be made.
bool NewChain(CorePatientDataSet& dataSet, SOPClass::Enum sopClass, const std::string& path,
              TransferSyntax::Enum syntax, Chain& chain);
// The pixel description from the decoder's header and, when the flags ask for it, the single
// frame holding the whole file's bytes.
bool FillPixels(ImageDataRow& image, const ZDDecoder& header, int32_t flags,
                const std::string& path);
// Decodes the frame when the flags ask for it; true when nothing was asked.
bool DecodeIfRequested(InstanceDataRow* instance, int32_t flags, const int32_t* alignment,
                       const int32_t* interlacing);
// The collection's single image row with a complete frame container, encoded with the syntax
// into the file at `path`.
bool WriteSingleImage(DataCollection<DataRow*>& rows, TransferSyntax::Enum syntax,
                      const std::string& path);
// The instance rows of a patient data set through the adapter's WriteRows.
bool UpdateImages(DataAdapter& adapter, DataSet& dataSet);

}  // namespace ImageFileRows
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
