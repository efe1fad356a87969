// The readers and writers of the DICOM modules: each turns the attributes of one module of the
// open file of a DICOM file adapter into the members of one row (or one value of a row), and
// back. Readers fill new rows and return false only when the element layer fails or a
// description they need is missing; an absent attribute leaves its member unset and not
// present. Writers skip members that are unset and not present and write empty elements for
// members that are unset but present.
#pragma once

#include <cstdint>

#include "datamodel/ImageDisplay.h"
#include "datamodel/ModalityImageRows.h"

namespace ZenaraDental {
namespace DataModule {

class CtImageDataRow;
class CrImageDataRow;
class DicomFileMetaInformationDataType;
class DxImageDataRow;
class EquipmentDataRow;
class ImageDataRow;
class InstanceDataRow;
class PatientDataRow;
class PresentationStateDataRow;
class SeriesDataRow;
class StudyDataRow;
class VlImageDataRow;
class XRay3DCraniofacialFunctionalGroupsDataType;
class XRay3DCraniofacialImageDataRow;

namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDataElement;
class DicomFileDataAdapter;

// Patient, general study, general series (with the DX, CR, CT and X-ray 3D series modules) and
// general equipment (with the DX detector and secondary-capture equipment modules).
bool ReadPatientModule(DicomFileDataAdapter& adapter, PatientDataRow& row);
bool ReadStudyModule(DicomFileDataAdapter& adapter, StudyDataRow& row);
bool ReadSeriesModule(DicomFileDataAdapter& adapter, SeriesDataRow& row);
bool ReadEquipmentModule(DicomFileDataAdapter& adapter, EquipmentDataRow& row);
bool WritePatientModule(DicomFileDataAdapter& adapter, const PatientDataRow& row);
bool WriteStudyModule(DicomFileDataAdapter& adapter, const StudyDataRow& row);
bool WriteSeriesModule(DicomFileDataAdapter& adapter, const SeriesDataRow& row);
bool WriteEquipmentModule(DicomFileDataAdapter& adapter, const EquipmentDataRow& row);

// SOP common and the file meta information, then the image modules of an image row or the
// presentation state module of a presentation-state row. A and B are the first two fill
// options.
bool ReadInstanceModule(DicomFileDataAdapter& adapter, InstanceDataRow& row, int32_t optionA,
                        uint32_t optionB);
bool WriteInstanceModule(DicomFileDataAdapter& adapter, const InstanceDataRow& row);
bool ReadFileMetaInformation(DicomFileDataAdapter& adapter, DicomFileMetaInformationDataType& meta);
bool WriteFileMetaInformation(DicomFileDataAdapter& adapter,
                              const DicomFileMetaInformationDataType& meta);

// General image, the icon and the image's pixel modules, then the modality module of the row's
// kind. False when frame B is not below Number of Frames.
bool ReadImageModule(DicomFileDataAdapter& adapter, ImageDataRow& row, int32_t optionA,
                     uint32_t optionB);
bool WriteImageModule(DicomFileDataAdapter& adapter, const ImageDataRow& row);
// One image pixel value, the image's or its icon's (inside the Icon Image Sequence). `first` is
// the frame read alone, `count` the frame count read with AllFrames.
bool ReadImagePixelModule(DicomFileDataAdapter& adapter, ImagePixelDataType& value, int32_t optionA,
                          uint32_t first, uint32_t count);
bool WriteImagePixelModule(DicomFileDataAdapter& adapter, const ImagePixelDataType& value);

// Look-up tables and windows. `index` picks the item of a LUT sequence; the palette data ids
// read their descriptor beside them instead. A table that does not read is left out without
// failing the image; `image` gives the tables its Pixel Representation.
bool ReadLutDescriptor(DicomFileDataAdapter& adapter, int32_t descriptorId, LUTDataType& lut,
                       DicomDataElement* parent);
bool ReadLut(DicomFileDataAdapter& adapter, int32_t id, const ImagePixelDataType& image,
             LUTDataType& lut, DicomDataElement* parent, uint32_t index);
bool WriteLut(DicomFileDataAdapter& adapter, int32_t id, const LUTDataType& lut,
              DicomDataElement* parent);
bool ReadPaletteLuts(DicomFileDataAdapter& adapter, const ImagePixelDataType& image,
                     PaletteColorLUTsDataType& luts, DicomDataElement* parent);
bool WritePaletteLuts(DicomFileDataAdapter& adapter, const PaletteColorLUTsDataType& luts,
                      DicomDataElement* parent);
// Window i from the i-th Window Center and Window Width; none when their counts differ.
bool ReadWindows(DicomFileDataAdapter& adapter, WindowListDataType& windows,
                 DicomDataElement* parent);
// The complete windows only; their explanations are not written.
bool WriteWindows(DicomFileDataAdapter& adapter, const WindowListDataType& windows,
                  DicomDataElement* parent);

// The modality modules of the image kinds, and the presentation state module (A: the first
// fill option, which says whether custom data values are read).
bool ReadCtImageModule(DicomFileDataAdapter& adapter, CtImageDataRow& row);
bool ReadCrImageModule(DicomFileDataAdapter& adapter, CrImageDataRow& row);
bool ReadDxImageModule(DicomFileDataAdapter& adapter, DxImageDataRow& row);
bool ReadVlImageModule(DicomFileDataAdapter& adapter, VlImageDataRow& row);
bool ReadXRay3DImageModule(DicomFileDataAdapter& adapter, XRay3DCraniofacialImageDataRow& row);
bool ReadPresentationStateModule(DicomFileDataAdapter& adapter, PresentationStateDataRow& row,
                                 int32_t optionA);
bool WriteCtImageModule(DicomFileDataAdapter& adapter, const CtImageDataRow& row);
bool WriteCrImageModule(DicomFileDataAdapter& adapter, const CrImageDataRow& row);
bool WriteDxImageModule(DicomFileDataAdapter& adapter, const DxImageDataRow& row);
bool WriteVlImageModule(DicomFileDataAdapter& adapter, const VlImageDataRow& row);
bool WriteXRay3DImageModule(DicomFileDataAdapter& adapter,
                            const XRay3DCraniofacialImageDataRow& row);
bool WritePresentationStateModule(DicomFileDataAdapter& adapter,
                                  const PresentationStateDataRow& row);
// One item of the shared or per-frame functional groups; the item's shared flag says which
// groups it holds.
bool ReadFunctionalGroup(DicomFileDataAdapter& adapter,
                         XRay3DCraniofacialFunctionalGroupsDataType& item,
                         DicomDataElement* parent);
bool WriteFunctionalGroup(DicomFileDataAdapter& adapter,
                          const XRay3DCraniofacialFunctionalGroupsDataType& item,
                          DicomDataElement* parent);
// The shared item and the per-frame items of the adapter's file (opened and closed here), for an
// enhanced multi-frame image whose row holds no functional groups of its own (an Enhanced CT
// image); they have the form of an X-ray 3D craniofacial image's.
bool ReadFunctionalGroups(DicomFileDataAdapter& adapter, SharedFunctionalGroupsDataType& shared,
                          PerFrameFunctionalGroupsDataType& perFrame);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
