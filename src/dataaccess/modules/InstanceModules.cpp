// SOP common, file meta information, general image and the image pixel modules of an image and
// its icon, with their look-up tables and windows.
#include <cstring>
#include <limits>

#include "dataaccess/modules/AttributeMapping.h"
#include "dataaccess/modules/CodeItems.h"
#include "dataaccess/modules/DicomModules.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

using namespace ModuleAttribute;
using MappingFlag::ReadOnly;
using MappingFlag::WriteOnly;

// The default repertoire goes without saying.
bool WriteCharacterSet(DicomFileDataAdapter& adapter, const InstanceDataRow& row,
                       const AttributeMapping<InstanceDataRow>& mapping, DicomDataElement* parent) {
  if (!row.specificCharacterSet.MustBeWritten(true)) return true;
  return adapter.WriteElement(mapping.id, row.specificCharacterSet, parent);
}

// Read and write orders differ only in where Specific Character Set goes. SOP Class UID is
// never read here: the fill chose the row's class from it.
const AttributeMapping<InstanceDataRow> kSopCommonModule[] = {
    Map<&InstanceDataRow::sopClass>(SOPClassUID, WriteOnly),
    Map<&InstanceDataRow::sopInstanceUID>(SOPInstanceUID),
    Map<&InstanceDataRow::specificCharacterSet>(SpecificCharacterSet, ReadOnly),
    MapDateTime<&InstanceDataRow::instanceCreationDate>(InstanceCreationDate, InstanceCreationTime),
    Map<&InstanceDataRow::instanceNumber>(InstanceNumber),
    MapWith<InstanceDataRow>(SpecificCharacterSet, nullptr, &WriteCharacterSet, WriteOnly),
};

using FileMeta = DicomFileMetaInformationDataType;

// The private information is written only with its creator, and only when there is some.
bool WritePrivateInformation(DicomFileDataAdapter& adapter, const FileMeta& meta,
                             const AttributeMapping<FileMeta>& mapping, DicomDataElement* parent) {
  // The creator and the information go out together or not at all, and leaving both out counts as
  // success. The table's own entry for the information is read-only, so it is not written a second
  // time.
  if (meta.privateInformationCreatorUID.IsUnset() || meta.privateInformation.IsNull()) return true;
  return adapter.WriteElement(mapping.id, meta.privateInformationCreatorUID, parent) &&
         adapter.WriteElement(PrivateInformation, meta.privateInformation, parent);
}

const AttributeMapping<FileMeta> kFileMetaInformation[] = {
    Map<&FileMeta::fileMetaInformationVersion>(FileMetaInformationVersion),
    Map<&FileMeta::mediaStorageSOPClass>(MediaStorageSOPClassUID),
    Map<&FileMeta::mediaStorageSOPInstanceUID>(MediaStorageSOPInstanceUID),
    Map<&FileMeta::transferSyntax>(TransferSyntaxUID),
    Map<&FileMeta::implementationClassUID>(ImplementationClassUID),
    Map<&FileMeta::implementationVersionName>(ImplementationVersionName),
    Map<&FileMeta::sourceApplicationEntityTitle>(SourceApplicationEntityTitle),
    MapWrittenWith<&FileMeta::privateInformationCreatorUID>(PrivateInformationCreatorUID,
                                                            &WritePrivateInformation),
    Map<&FileMeta::privateInformation>(PrivateInformation, ReadOnly),
};

// Written only for a complete image of several frames, as the count of frames held; a
// multi-frame image class carries it for a single frame too.
bool WriteNumberOfFrames(DicomFileDataAdapter& adapter, const ImageDataRow& row,
                         const AttributeMapping<ImageDataRow>& mapping, DicomDataElement* parent) {
  // The count comes from the container and not from row.numberOfFrames. A row that was filled with
  // one selected frame of a 100-frame file therefore writes no count, unless it is of the X-ray 3D
  // kind, which writes 1.
  const FrameContainerDataType& frames = row.imagePixel.frames;
  const uint32_t fewest = row.GetRowKind() == DataRowKind::XRay3DCraniofacialImage ? 1 : 2;
  if (frames.IsIncomplete() || frames.GetFrameCount() < fewest) return true;
  const NumberDataType<int> count(static_cast<int>(frames.GetFrameCount()));
  return adapter.WriteElement(mapping.id, count, parent);
}

// The creator is kept as read; the display settings are the maker's and are never written back.
const AttributeMapping<ImageDataRow> kGeneralImageModule[] = {
    Map<&ImageDataRow::patientOrientation>(PatientOrientation),
    MapDateTime<&ImageDataRow::contentDate>(ContentDate, ContentTime),
    Map<&ImageDataRow::imageType>(ImageType),
    Map<&ImageDataRow::acquisitionNumber>(AcquisitionNumber),
    MapDateTime<&ImageDataRow::acquisitionDate>(AcquisitionDate, AcquisitionTime),
    MapSequence<&ImageDataRow::sourceImageSequence, &ReadInstanceReference,
                &WriteInstanceReference>(SourceImageSequence),
    Map<&ImageDataRow::imagesInAcquisition>(ImagesInAcquisition),
    Map<&ImageDataRow::imageComments>(ImageComments),
    Map<&ImageDataRow::qualityControlImage>(QualityControlImage),
    Map<&ImageDataRow::burnedInAnnotation>(BurnedInAnnotation),
    Map<&ImageDataRow::lossyImageCompression>(LossyImageCompression),
    Map<&ImageDataRow::lossyImageCompressionRatio>(LossyImageCompressionRatio),
    Map<&ImageDataRow::lossyImageCompressionMethod>(LossyImageCompressionMethod),
    Map<&ImageDataRow::presentationLUTShape>(PresentationLUTShape),
    MapWrittenWith<&ImageDataRow::numberOfFrames>(NumberOfFrames, &WriteNumberOfFrames),
    Map<&ImageDataRow::privateCreator>(Zedidu_PrivateCreatorID, ReadOnly),
    Map<&ImageDataRow::imageFilterType>(Zedidu_Ovisa6FilterType, ReadOnly | MappingFlag::Private),
    Map<&ImageDataRow::imageFilterParameters>(Zedidu_Ovisa6FilterParams,
                                              ReadOnly | MappingFlag::Private),
    Map<&ImageDataRow::imageVisualizationLUT>(Zedidu_Ovisa6LUTVisu,
                                              ReadOnly | MappingFlag::Private),
    Map<&ImageDataRow::imageBrightness>(Zedidu_Ovisa6Brightness, ReadOnly | MappingFlag::Private),
    Map<&ImageDataRow::imageContrast>(Zedidu_Ovisa6Contrast, ReadOnly | MappingFlag::Private),
    Map<&ImageDataRow::imageGamma>(Zedidu_Ovisa6Gamma, ReadOnly | MappingFlag::Private),
    Map<&ImageDataRow::imageInverseVideo>(Zedidu_Ovisa6Inverse, ReadOnly | MappingFlag::Private),
};

// Pixel Data is left out of this table on purpose: the size of a frame is worked out from these
// members, so they must be read before the pixels.
const AttributeMapping<ImagePixelDataType> kImagePixelModule[] = {
    Map<&ImagePixelDataType::samplesPerPixel>(SamplesPerPixel),
    Map<&ImagePixelDataType::photometricInterpretation>(PhotometricInterpretation),
    Map<&ImagePixelDataType::rows>(Rows),
    Map<&ImagePixelDataType::columns>(Columns),
    Map<&ImagePixelDataType::bitsAllocated>(BitsAllocated),
    Map<&ImagePixelDataType::bitsStored>(BitsStored),
    Map<&ImagePixelDataType::highBit>(HighBit),
    Map<&ImagePixelDataType::pixelRepresentation>(PixelRepresentation),
    Map<&ImagePixelDataType::planarConfiguration>(PlanarConfiguration),
    Map<&ImagePixelDataType::pixelAspectRatio>(PixelAspectRatio),
    Map<&ImagePixelDataType::smallestImagePixelValue>(SmallestImagePixelValue),
    Map<&ImagePixelDataType::largestImagePixelValue>(LargestImagePixelValue),
};

// The rescale of the modality transformation, as the image itself carries it.
const AttributeMapping<RescaleDataType> kRescale[] = {
    Map<&RescaleDataType::rescaleIntercept>(RescaleIntercept),
    Map<&RescaleDataType::rescaleSlope>(RescaleSlope),
    Map<&RescaleDataType::rescaleType>(RescaleType),
};

// Serves the items of both the modality and the VOI sequence. The descriptor is missing here
// because its three values belong together and pass through ReadLutDescriptor and WriteLut.
const AttributeMapping<LUTDataType> kLutItem[] = {
    Map<&LUTDataType::explanation>(LUTExplanation),
    Map<&LUTDataType::data>(LUTData),
    Map<&LUTDataType::lutType>(ModalityLUTType),
};

// Ties a palette colour to its pair of elements. Both lie directly in the parent, not in an item
// of a sequence as the other tables do.
struct PaletteLut {
  PaletteColor::Enum color;
  int32_t descriptorId;
  int32_t dataId;
};

// The order of the rows is the order in which the palettes are read and written.
const PaletteLut kPaletteLuts[] = {
    {PaletteColor::Red, RedPaletteColorLookupTableDescriptor, RedPaletteColorLookupTableData},
    {PaletteColor::Green, GreenPaletteColorLookupTableDescriptor, GreenPaletteColorLookupTableData},
    {PaletteColor::Blue, BluePaletteColorLookupTableDescriptor, BluePaletteColorLookupTableData},
};

// Null means that the id is not palette data. ReadLut and WriteLut then take the id for that of a
// LUT sequence, so this lookup decides between their two layouts.
const PaletteLut* FindPaletteLut(int32_t dataId) {
  for (const PaletteLut& palette : kPaletteLuts)
    if (palette.dataId == dataId) return &palette;
  return nullptr;
}

// An 8-bit table whose entries arrived as 16-bit words keeps the first byte of each word.
void NarrowWordLut(LUTDataType& lut) {
  PointerDataType& data = lut.data;
  // Tables that already hold bytes, have no data, lack a description or use more than 8 bits per
  // entry are left as they are.
  if (!data.IsWords() || data.IsNull() || lut.bitsAllocated.IsUnset() ||
      lut.bitsAllocated.GetValue() > 8 || lut.numberOfEntries.IsUnset())
    return;
  const int32_t entries = lut.numberOfEntries.GetValue();
  // Half the byte size is the number of words. With 256 entries at least 512 bytes are needed, and
  // the highest index read below is 510; a buffer of 256 bytes gives 128 words and is left alone,
  // since its entries are already packed or incomplete.
  if (entries <= 0 || data.GetSize() / 2 < static_cast<uint32_t>(entries)) return;
  const unsigned char* words = data.GetData();
  // A fresh buffer: the words may be shared with another value.
  auto* bytes = new unsigned char[static_cast<std::size_t>(entries)];
  // The bytes 07 00 09 00 become 07 09: the index steps over the second byte of each word.
  for (int32_t i = 0; i < entries; ++i) bytes[i] = words[2 * static_cast<std::size_t>(i)];
  // The flag is saved before the buffer is replaced and set again afterwards, so that narrowing
  // does not change whether the table counts as present. The new buffer is handed over to the
  // value and is not deleted here.
  const bool present = data.IsPresent();
  data.SetBufferWithSize(bytes, static_cast<uint32_t>(entries));
  data.SetPresent(present);
  // The flag must follow the new layout. It also makes a second call return at the first test
  // instead of halving the table again.
  data.SetIsWords(false);
}

bool ReadLutItem(DicomFileDataAdapter& adapter, LUTDataType& lut, DicomDataElement* item) {
  // The descriptor comes first, and one that is refused ends the item before its data is read.
  return ReadLutDescriptor(adapter, LUTDescriptor, lut, item) &&
         ReadMappings(adapter, lut, kLutItem, item);
}

// A table that does not read is left out; the image still reads.
bool KeepLut(bool read, const ImagePixelDataType& image, LUTDataType& lut) {
  // A failed read may leave a table half filled, for instance with a descriptor but no data, so it
  // is wiped whole. The result is true on both paths, which lets callers use the function inside a
  // chain of && without losing the image.
  if (!read) {
    lut.Clear();
    lut.SetPresent(false);
    return true;
  }
  // The table's item does not carry this value in its mapping, so it is copied from the image. The
  // image's own description must therefore be read before its tables.
  lut.pixelRepresentation = image.pixelRepresentation;
  NarrowWordLut(lut);
  return true;
}

bool ReadVoiLuts(DicomFileDataAdapter& adapter, ImagePixelDataType& value) {
  // The callback returns true for a bad table as well, so the tables after it are still read. It
  // captures the whole pixel value because KeepLut needs the image's Pixel Representation, while
  // the list being filled lies inside that same value.
  return adapter.ReadSequence(
      VOILUTSequence, value.voiLut.luts, nullptr,
      [&value](DicomFileDataAdapter& reader, LUTDataType& lut, DicomDataElement* item) {
        lut.Clear();
        lut.SetPresent(false);
        return KeepLut(ReadLutItem(reader, lut, item), value, lut);
      });
}

bool WriteVoiLuts(DicomFileDataAdapter& adapter, const LUTListDataType& luts) {
  if (luts.GetCount() == 0 && !luts.IsPresent()) return true;
  // WriteLut appends an item on each call, so the items follow the order of the list. The keys of
  // the list are not stored.
  for (const auto& entry : luts.GetItems())
    if (!WriteLut(adapter, VOILUTSequence, entry.second, nullptr)) return false;
  return true;
}

// The frame size in bytes of `samples` samples per pixel; 0 when a description is missing or
// the frame would not fit the 32-bit sizes of the frame reads.
uint32_t FrameSize(const ImagePixelDataType& value, int64_t samples) {
  // The first factor is widened to 64 bits, so the whole product is computed in 64 bits. A 16-bit
  // image of 512 by 512 with one sample gives 2 * 512 * 512 = 524288 bytes; 40000 by 40000 with
  // three 8-bit samples gives 4800000000, which 32 bits could not hold.
  const int64_t bytes = static_cast<int64_t>(value.bitsAllocated.GetValue() / 8) *
                        value.rows.GetValue() * value.columns.GetValue() * samples;
  // Zero also results from fewer than 8 allocated bits, because the division by 8 drops them. Both
  // callers take 0 as a failure.
  if (bytes <= 0 || bytes > std::numeric_limits<uint32_t>::max()) return 0;
  return static_cast<uint32_t>(bytes);
}

// One block of Pixel Data, as it is stored: the icon's frame 0 or the image's frame `index`.
bool ReadRawPixelData(DicomFileDataAdapter& adapter, ImagePixelDataType& value, uint32_t index,
                      DicomDataElement* parent) {
  // Photometric Interpretation is required here, unlike in ReadPixelFrames, because the size of
  // the block is derived from it and not from Samples per Pixel.
  if (value.rows.IsUnset() || value.columns.IsUnset() || value.bitsAllocated.IsUnset() ||
      value.photometricInterpretation.IsUnset())
    return false;
  const int32_t samples =
      PhotometricInterpretation::StoredSamplesPerPixel(value.photometricInterpretation.GetValue());
  const uint32_t size = FrameSize(value, samples);
  if (size == 0) return false;
  // The block goes to pixelData and leaves the frame container alone; WriteImagePixelModule later
  // chooses between the two.
  return adapter.ReadPixelFrame(PixelData, index, size, value.pixelData, parent);
}

// Frames [first, end) of Pixel Data into the frame container, described for the decoder.
bool ReadPixelFrames(DicomFileDataAdapter& adapter, ImagePixelDataType& value, uint32_t first,
                     uint32_t end, DicomDataElement* parent) {
  // Only whole bytes per sample are accepted: 12 allocated bits leave a remainder of 4 and are
  // refused, while 8 and 16 pass.
  if (value.rows.IsUnset() || value.columns.IsUnset() || value.bitsAllocated.IsUnset() ||
      value.bitsAllocated.GetValue() <= 0 || value.bitsAllocated.GetValue() % 8 != 0 ||
      value.rows.GetValue() <= 0 || value.columns.GetValue() <= 0)
    return false;
  // The default is stored in the value itself, so a row read this way afterwards states one sample
  // per pixel.
  if (value.samplesPerPixel.IsUnset()) value.samplesPerPixel = 1;
  const int32_t samples = value.samplesPerPixel.GetValue();
  // With two or more samples the layout cannot be told without Planar Configuration, so its
  // absence is a failure. A single sample has no planes and needs none.
  if (samples <= 0 || (samples >= 2 && value.planarConfiguration.IsUnset())) return false;
  const uint32_t size = FrameSize(value, samples);
  if (size == 0) return false;

  FrameContainerDataType& frames = value.frames;
  const int32_t bytesPerSample = value.bitsAllocated.GetValue() / 8;
  frames.GetRows() = static_cast<unsigned int>(value.rows.GetValue());
  frames.GetColumns() = static_cast<unsigned int>(value.columns.GetValue());
  // This is the stride of one plane and holds for a single sample or separate planes. For 640
  // columns of three 8-bit samples it is 640, and the branch for interleaved colour below raises
  // it to 640 * 3 = 1920.
  frames.GetRowStride() = bytesPerSample * value.columns.GetValue();
  frames.GetBitsAllocated() = static_cast<unsigned int>(value.bitsAllocated.GetValue());
  // Without Bits Stored the container keeps the value it already has.
  if (!value.bitsStored.IsUnset())
    frames.GetBitsStored() = static_cast<unsigned int>(value.bitsStored.GetValue());
  frames.GetSamplesPerPixel() = static_cast<unsigned int>(samples);
  frames.GetInterlacing() = Interlacing::Planar;
  // A missing Pixel Representation counts as unsigned.
  frames.GetSigned() = !value.pixelRepresentation.IsUnset() &&
                       value.pixelRepresentation.GetValue() == PixelRepresentation::TwosComplement;
  // Planar Configuration is known to be set at this point, because several samples without it were
  // refused above. The stride and the interlacing must change together, or rows would be stepped
  // over by the wrong length.
  if (samples > 1 && value.planarConfiguration.GetValue() == PlanarConfiguration::ColorByPixel) {
    frames.GetRowStride() = bytesPerSample * value.columns.GetValue() * samples;
    frames.GetInterlacing() = Interlacing::Interleaved;
  }
  // Number of Frames comes from the file: a count the pixel data cannot hold would make as many
  // empty frames. The last frame asked for must be there before any is read.
  if (end - first > 1) {
    // For frames 0 to 99 this reads frame 99 first and then drops it. A range of one frame skips
    // the probe, so the extra read is paid only for several frames.
    PointerDataType last;
    if (!adapter.ReadPixelFrame(PixelData, end - 1, size, last, parent) || last.IsNull())
      return false;
  }
  return adapter.ReadPixelFrames(PixelData, first, end, size, frames, parent);
}

}  // namespace

bool ReadFileMetaInformation(DicomFileDataAdapter& adapter,
                             DicomFileMetaInformationDataType& meta) {
  return ReadMappings(adapter, meta, kFileMetaInformation, nullptr);
}

bool WriteFileMetaInformation(DicomFileDataAdapter& adapter,
                              const DicomFileMetaInformationDataType& meta) {
  return WriteMappings(adapter, meta, kFileMetaInformation, nullptr);
}

bool ReadInstanceModule(DicomFileDataAdapter& adapter, InstanceDataRow& row, int32_t optionA,
                        uint32_t optionB) {
  // The common attributes come before the header because the fallback below copies from them.
  if (!ReadMappings(adapter, row, kSopCommonModule, nullptr) ||
      !ReadFileMetaInformation(adapter, row.fileMetaInformation))
    return false;
  FileMeta& meta = row.fileMetaInformation;
  // A data set without a part-10 header: what the header would have said.
  if (meta.mediaStorageSOPClass.IsUnset() && meta.mediaStorageSOPInstanceUID.IsUnset() &&
      meta.transferSyntax.IsUnset()) {
    // The fallback applies only when the three members tested are unset together; a header that
    // gives even one of them is kept as it was read.
    meta.mediaStorageSOPClass = row.sopClass;
    if (!row.sopInstanceUID.IsUnset()) meta.mediaStorageSOPInstanceUID = row.sopInstanceUID;
    // Implicit VR Little Endian is the default transfer syntax of DICOM, to be assumed when no
    // header names another.
    meta.transferSyntax = TransferSyntax::ImplicitVRLittleEndian;
  }
  row.filePath = adapter.GetPath();
  // The family test is what makes the downcast valid, so the two must be kept in step. A row of
  // neither family is finished with the common part and the header.
  if (row.IsOfFamily(DataRowFamily::Image))
    return ReadImageModule(adapter, static_cast<ImageDataRow&>(row), optionA, optionB);
  if (row.IsOfFamily(DataRowFamily::PresentationState))
    return ReadPresentationStateModule(adapter, static_cast<PresentationStateDataRow&>(row),
                                       optionA);
  return true;
}

bool WriteInstanceModule(DicomFileDataAdapter& adapter, const InstanceDataRow& row) {
  // Writing keeps the order of reading: common attributes, then header, then the part that depends
  // on the row's family.
  if (!WriteMappings(adapter, row, kSopCommonModule, nullptr) ||
      !WriteFileMetaInformation(adapter, row.fileMetaInformation))
    return false;
  if (row.IsOfFamily(DataRowFamily::Image))
    return WriteImageModule(adapter, static_cast<const ImageDataRow&>(row));
  if (row.IsOfFamily(DataRowFamily::PresentationState))
    return WritePresentationStateModule(adapter, static_cast<const PresentationStateDataRow&>(row));
  return true;
}

namespace {

bool ReadModalityModule(DicomFileDataAdapter& adapter, ImageDataRow& row) {
  // The kind chooses both the module and the cast, so a case may name only a kind whose row
  // derives from the type it casts to. The DX and IO kinds share one module and one row type. A
  // new kind with a module of its own needs a case here and in WriteModalityModule; without one it
  // reads as a plain image and still succeeds.
  switch (row.GetRowKind()) {
    case DataRowKind::DxImage:
    case DataRowKind::IoImage:
      return ReadDxImageModule(adapter, static_cast<DxImageDataRow&>(row));
    case DataRowKind::CtImage:
      return ReadCtImageModule(adapter, static_cast<CtImageDataRow&>(row));
    // Secondary capture adds only a date and time here, which the adapter handles itself.
    case DataRowKind::ScImage:
      return adapter.ReadSecondaryCaptureDateTime(static_cast<ScImageDataRow&>(row));
    case DataRowKind::VlImage:
      return ReadVlImageModule(adapter, static_cast<VlImageDataRow&>(row));
    case DataRowKind::CrImage:
      return ReadCrImageModule(adapter, static_cast<CrImageDataRow&>(row));
    case DataRowKind::XRay3DCraniofacialImage:
      return ReadXRay3DImageModule(adapter, static_cast<XRay3DCraniofacialImageDataRow&>(row));
    default:
      return true;
  }
}

bool WriteModalityModule(DicomFileDataAdapter& adapter, const ImageDataRow& row) {
  // Mirrors the cases of ReadModalityModule, so that what is read for a kind has a matching
  // writer.
  switch (row.GetRowKind()) {
    case DataRowKind::DxImage:
    case DataRowKind::IoImage:
      return WriteDxImageModule(adapter, static_cast<const DxImageDataRow&>(row));
    case DataRowKind::CtImage:
      return WriteCtImageModule(adapter, static_cast<const CtImageDataRow&>(row));
    case DataRowKind::ScImage:
      return adapter.WriteSecondaryCaptureDateTime(static_cast<const ScImageDataRow&>(row));
    case DataRowKind::VlImage:
      return WriteVlImageModule(adapter, static_cast<const VlImageDataRow&>(row));
    case DataRowKind::CrImage:
      return WriteCrImageModule(adapter, static_cast<const CrImageDataRow&>(row));
    case DataRowKind::XRay3DCraniofacialImage:
      return WriteXRay3DImageModule(adapter,
                                    static_cast<const XRay3DCraniofacialImageDataRow&>(row));
    default:
      return true;
  }
}

}  // namespace

bool ReadImageModule(DicomFileDataAdapter& adapter, ImageDataRow& row, int32_t optionA,
                     uint32_t optionB) {
  // The general attributes must come first: Number of Frames is among them, and the check and the
  // pixel read below depend on it.
  if (!ReadMappings(adapter, row, kGeneralImageModule, nullptr)) return false;
  // The icon is a single frame, hence first 0 and count 1 whatever frame of the image is asked
  // for.
  if (!ReadImagePixelModule(adapter, row.iconImage, optionA, 0, 1)) return false;
  // An image without the attribute has one frame. The value is stored in the row, so later readers
  // of the row find 1 and not an unset number.
  if (row.numberOfFrames.IsUnset()) row.numberOfFrames = 1;
  const int32_t frameCount = row.numberOfFrames.GetValue();
  // Of 10 frames, 9 is the last index accepted and 10 is refused. The sign is tested before the
  // cast, since -1 would turn into 4294967295 and let almost any index through. The check applies
  // even when the options ask for no pixels.
  if (frameCount <= 0 || optionB >= static_cast<uint32_t>(frameCount)) return false;
  if (!ReadImagePixelModule(adapter, row.imagePixel, optionA, optionB,
                            static_cast<uint32_t>(frameCount)))
    return false;
  return ReadModalityModule(adapter, row);
}

bool WriteImageModule(DicomFileDataAdapter& adapter, const ImageDataRow& row) {
  if (!WriteMappings(adapter, row, kGeneralImageModule, nullptr)) return false;
  // The test keeps an image without icon pixels from gaining an Icon Image Sequence, which
  // WriteImagePixelModule would otherwise create.
  if (!row.iconImage.HasNoPixelData() && !WriteImagePixelModule(adapter, row.iconImage))
    return false;
  return WriteImagePixelModule(adapter, row.imagePixel) && WriteModalityModule(adapter, row);
}

bool ReadImagePixelModule(DicomFileDataAdapter& adapter, ImagePixelDataType& value, int32_t optionA,
                          uint32_t first, uint32_t count) {
  // The value itself says which of the two it is. That decides the parent of its elements, the
  // frame to read and whether the modality and VOI tables apply.
  const bool icon = value.IsIcon();
  DicomElementPtr iconItem;
  if (icon) {
    // An icon nobody asked for is left untouched, and that is a success, as is an image that has
    // no icon.
    if ((optionA & (DicomFillOption::IconRawData | DicomFillOption::IconOrSelectedFrame)) == 0)
      return true;
    iconItem.reset(adapter.FindSequenceItem(IconImageSequence, nullptr, 0));
    if (!iconItem) return true;
  }
  // Null stands for the data set itself, which holds the image's own attributes. For an icon the
  // pointer borrows from iconItem, so iconItem must live until the last read below.
  DicomDataElement* parent = iconItem.get();
  if (!ReadMappings(adapter, value, kImagePixelModule, parent)) return false;

  const int32_t frameBits = DicomFillOption::SelectedFrame | DicomFillOption::AllFrames |
                            DicomFillOption::IconOrSelectedFrame;
  // The raw options are tested first and win over the frame options when both are set. With
  // neither kind of option only the description and the tables are read, and no pixels.
  if ((icon && (optionA & DicomFillOption::IconRawData) != 0) ||
      (optionA & DicomFillOption::MainImageRawFrame) != 0) {
    if (!ReadRawPixelData(adapter, value, icon ? 0 : first, parent)) return false;
  } else if ((optionA & frameBits) != 0) {
    // The range is half open. With first 4 and a selected frame it is [4, 5); AllFrames with a
    // count of 10 widens it to [0, 10) and wins over a selected frame. The addition cannot
    // overflow for the image, as ReadImageModule has checked first against the frame count.
    uint32_t begin = first;
    uint32_t end = first + 1;
    if (icon) {
      begin = 0;
      end = 1;
    } else if ((optionA & DicomFillOption::AllFrames) != 0) {
      begin = 0;
      end = count;
    }
    if (!ReadPixelFrames(adapter, value, begin, end, parent)) return false;
  }

  // These attributes are read from the data set's root and belong to the image alone, so an icon
  // must skip them. They come after the description because the tables copy Pixel Representation
  // from it.
  if (!icon) {
    if (!ReadLut(adapter, ModalityLUTSequence, value, value.modalityLut.lut, nullptr, 0) ||
        !ReadMappings(adapter, value.modalityLut.rescale, kRescale, nullptr) ||
        !ReadVoiLuts(adapter, value) || !ReadWindows(adapter, value.voiLut.windows, nullptr) ||
        !adapter.ReadElement(VOILUTFunction, value.voiLut.voiLutFunction, nullptr))
      return false;
  }
  // Palettes exist for the image and the icon alike, hence the parent chosen above.
  return ReadPaletteLuts(adapter, value, value.paletteColorLuts, parent);
}

bool WriteImagePixelModule(DicomFileDataAdapter& adapter, const ImagePixelDataType& value) {
  DicomElementPtr iconItem;
  if (value.IsIcon()) {
    iconItem.reset(adapter.FindOrCreateRootElement(IconImageSequence));
    if (!iconItem) return false;
  }
  // As in reading, null writes to the data set itself and an icon's elements go into its sequence.
  DicomDataElement* parent = iconItem.get();
  if (!WriteMappings(adapter, value, kImagePixelModule, parent)) return false;
  // Complete frames win if both forms are held. Otherwise the stored block goes out as it is,
  // which is the form ReadRawPixelData fills.
  const bool pixelsWritten = value.frames.IsIncomplete()
                                 ? adapter.WriteElement(PixelData, value.pixelData, parent)
                                 : adapter.WritePixelData(PixelData, value.frames, parent);
  if (!pixelsWritten) return false;
  // Follows the rule of the reader: modality and VOI attributes are the image's only, while
  // palettes below are written for both.
  if (!value.IsIcon()) {
    if (!WriteLut(adapter, ModalityLUTSequence, value.modalityLut.lut, nullptr) ||
        !WriteMappings(adapter, value.modalityLut.rescale, kRescale, nullptr) ||
        !WriteVoiLuts(adapter, value.voiLut.luts) ||
        !WriteWindows(adapter, value.voiLut.windows, nullptr) ||
        !adapter.WriteElement(VOILUTFunction, value.voiLut.voiLutFunction, nullptr))
      return false;
  }
  return WritePaletteLuts(adapter, value.paletteColorLuts, parent);
}

bool ReadLutDescriptor(DicomFileDataAdapter& adapter, int32_t descriptorId, LUTDataType& lut,
                       DicomDataElement* parent) {
  IntListDataType descriptor;
  if (!adapter.ReadElement(descriptorId, descriptor, parent)) return false;
  // The three values are the number of entries, the first mapped value and the bits per entry. A
  // descriptor of 4096, 0, 12 describes 4096 entries of 12 bits starting at input value 0. Refused
  // values make the result false, and KeepLut then drops the table.
  return lut.SetDescriptor(descriptor.Get(0), descriptor.Get(1), descriptor.Get(2));
}

bool ReadLut(DicomFileDataAdapter& adapter, int32_t id, const ImagePixelDataType& image,
             LUTDataType& lut, DicomDataElement* parent, uint32_t index) {
  // The table is reset before the lookup, so that a missing item leaves an empty table and not the
  // one from an earlier read.
  lut.Clear();
  lut.SetPresent(false);
  // For a palette the elements are read straight from the parent and the index plays no part.
  if (const PaletteLut* palette = FindPaletteLut(id))
    return KeepLut(ReadLutDescriptor(adapter, palette->descriptorId, lut, parent) &&
                       adapter.ReadElement(palette->dataId, lut.data, parent),
                   image, lut);
  const DicomElementPtr item(adapter.FindSequenceItem(id, parent, index));
  // A missing item is a success: the table simply stays empty and not present.
  return !item || KeepLut(ReadLutItem(adapter, lut, item.get()), image, lut);
}

bool WriteLut(DicomFileDataAdapter& adapter, int32_t id, const LUTDataType& lut,
              DicomDataElement* parent) {
  if (lut.IsDataEmpty() && !lut.IsPresent()) return true;
  // The bits of an entry as read, so that a 12-bit table stays a 12-bit table.
  const DataModule::LUTDescriptor stored = lut.GetDescriptor();
  IntListDataType descriptor;
  // The order must match the one ReadLutDescriptor expects.
  descriptor[0] = stored.entries;
  descriptor[1] = stored.firstMapped;
  descriptor[2] = stored.bitsPerEntry;
  if (const PaletteLut* palette = FindPaletteLut(id))
    return adapter.WriteElement(palette->descriptorId, descriptor, parent) &&
           adapter.WriteElement(palette->dataId, lut.data, parent);
  // Each call adds a new item, so writing the same table twice would give the sequence two items.
  const DicomElementPtr item = adapter.AppendSequenceItem(id, parent);
  if (!item) return false;
  // A table that is present but empty is kept as an empty item, without a descriptor.
  if (lut.IsDataEmpty()) return true;
  return adapter.WriteElement(LUTDescriptor, descriptor, item.get()) &&
         WriteMappings(adapter, lut, kLutItem, item.get());
}

bool ReadPaletteLuts(DicomFileDataAdapter& adapter, const ImagePixelDataType& image,
                     PaletteColorLUTsDataType& luts, DicomDataElement* parent) {
  luts.Reset();
  luts.SetPresent(false);
  // The red data alone decides whether there is a palette; without it green and blue are not
  // looked at. The temporary pointer releases the element as soon as the test is done.
  if (!DicomElementPtr(adapter.FindElement(RedPaletteColorLookupTableData, parent, 0))) return true;
  bool allPresent = true;
  for (const PaletteLut& palette : kPaletteLuts) {
    LUTDataType& lut = luts[palette.color];
    if (!ReadLut(adapter, palette.dataId, image, lut, parent, 0)) {
      luts.Reset();
      luts.SetPresent(false);
      return false;
    }
    // The set counts as present only if its three tables do. If blue was dropped by KeepLut, the
    // set is not present although red and green keep their data.
    allPresent = allPresent && lut.IsPresent();
  }
  luts.SetPresent(allPresent);
  return true;
}

bool WritePaletteLuts(DicomFileDataAdapter& adapter, const PaletteColorLUTsDataType& luts,
                      DicomDataElement* parent) {
  if (luts.GetCount() == 0 && !luts.IsPresent()) return true;
  // Once the set is to be written, the three colours are offered in turn, and WriteLut skips one
  // that is empty and not present.
  for (const PaletteLut& palette : kPaletteLuts)
    if (!WriteLut(adapter, palette.dataId, luts.Get(palette.color), parent)) return false;
  return true;
}

bool ReadWindows(DicomFileDataAdapter& adapter, WindowListDataType& windows,
                 DicomDataElement* parent) {
  // The reset comes first because the early return below reports success: the caller then gets an
  // empty list instead of old windows.
  windows.Reset();
  windows.SetPresent(false);
  DoubleListDataType centers;
  DoubleListDataType widths;
  TextListDataType explanations;
  // Windows that do not read never fail the image. Two centres with one width cannot be paired, so
  // neither gives a window. The number of explanations is not compared, since a window is usable
  // without one.
  if (!adapter.ReadElement(WindowCenter, centers, parent) ||
      !adapter.ReadElement(WindowWidth, widths, parent) ||
      !adapter.ReadElement(WindowCenterWidthExplanation, explanations, parent) ||
      centers.GetCount() != widths.GetCount())
    return true;
  windows.SetPresent(centers.IsPresent() && widths.IsPresent());
  for (const auto& center : centers.GetItems()) {
    const NumberDataType<double>& width = widths.Get(center.first);
    // A skipped pair leaves a gap in the list. With the second of three centres unset, the windows
    // keep the indexes 0 and 2, which still match their places in the file.
    if (center.second.IsUnset() || width.IsUnset()) continue;
    WindowDataType& window = windows[center.first];
    window.center = center.second;
    window.width = width;
    window.explanation = explanations.Get(center.first);
  }
  return true;
}

bool WriteWindows(DicomFileDataAdapter& adapter, const WindowListDataType& windows,
                  DicomDataElement* parent) {
  if (windows.GetCount() == 0 && !windows.IsPresent()) return true;
  DoubleListDataType centers;
  DoubleListDataType widths;
  // A separate counter closes such gaps: complete windows at 0 and 2 are written as values 0 and
  // 1. Both lists thus grow together and keep equal counts, which ReadWindows requires.
  unsigned int index = 0;
  for (const auto& entry : windows.GetItems()) {
    if (entry.second.IsIncomplete()) continue;
    centers[index] = entry.second.center;
    widths[index] = entry.second.width;
    ++index;
  }
  // Both lists are marked present even when no complete window was found, so that the two elements
  // are written empty instead of being skipped.
  centers.SetPresent(true);
  widths.SetPresent(true);
  return adapter.WriteElement(WindowCenter, centers, parent) &&
         adapter.WriteElement(WindowWidth, widths, parent);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
