// The module writers and readers over a data set kept in memory: what each module writes, in
// which order, under which private creator, with which conversions, and what its reader makes
// of it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ElementWriterTestAdapter.h"
#include "PixelTransformerTestSupport.h"
#include "dataaccess/modules/DicomModules.h"
#include "dataaccess/modules/ModuleAttributeIds.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace {

using namespace zdtest;
namespace Attr = ModuleAttribute;

// Records every attribute an element is found or created for, in order, and removes elements.
class RecordingAdapter : public MemoryDicomAdapter {
 public:
  // The id is noted before the base class does its work, and for elements inside sequence items as
  // well as for the root. An entry shows that the element was asked for, not that it got a value.
  DicomDataElement* FindOrCreateElement(const int32_t& id, DicomDataElement* parent,
                                        bool sequenceItself) override {
    created.push_back(id);
    return MemoryDicomAdapter::FindOrCreateElement(id, parent, sequenceItself);
  }
  // Works on the root data set only and returns false when there was nothing to remove. The
  // recorded ids stay, so after a removal only Root tells whether the element still exists.
  bool RemoveElement(const int32_t& id) override { return root.elements.erase(id) != 0; }

  // The value a writer set on an attribute of the root data set, or null.
  template <class T>
  const T* RootValue(int32_t id) {
    return Value<T>(Root(id));
  }
  bool Created(int32_t id) const {
    return std::find(created.begin(), created.end(), id) != created.end();
  }
  // Where the attribute was first written; -1 when never.
  int Position(int32_t id) const {
    // The index counts every request, repeats included, so comparing two positions tells which
    // attribute came first.
    const auto found = std::find(created.begin(), created.end(), id);
    return found == created.end() ? -1 : static_cast<int>(found - created.begin());
  }
  std::string Creator() {
    // Both private creator names are stored under this one attribute. Since the root holds one
    // element per id, a module that writes several creators leaves the last one here.
    const WStringDataType* creator = RootValue<WStringDataType>(Attr::Zedidu_PrivateCreatorID);
    return creator ? creator->GetEncodedValue(TextEncoding::Utf8) : std::string();
  }

  // Repeated requests are kept, which lets Count tell how many private blocks were opened.
  std::vector<int32_t> created;
};

// Every id the modules name is the dictionary's row of that tag and keyword. The rows are a
// table walked by one loop: one check per row inlined into the test body makes it a single huge
// function that takes minutes to compile.
struct ModuleAttributeRow {
  int32_t id;
  uint32_t tag;
  const char* keyword;
};

// Each row takes its id from the constant and its keyword from the macro argument's own text, so
// an attribute added to the list is checked without further work here.
const ModuleAttributeRow kModuleAttributeRows[] = {
#define ZD_MODULE_ATTRIBUTE_ROW(keyword, id, tag) {Attr::keyword, tag, #keyword},
    ZD_MODULE_ATTRIBUTES(ZD_MODULE_ATTRIBUTE_ROW)
#undef ZD_MODULE_ATTRIBUTE_ROW
};

TEST(ModuleWriteRead, AttributeIdsAreTheDictionarysRows) {
  for (const ModuleAttributeRow& row : kModuleAttributeRows) {
    EXPECT_EQ(GetAttributeTag(row.id), row.tag) << row.keyword;
    EXPECT_STREQ(GetAttributeKeyword(row.id), row.keyword);
  }
  // The loop above would pass on an empty table. This bound makes sure that the list was really
  // expanded.
  EXPECT_GT(std::size(kModuleAttributeRows), 250u);
}

int Count(const std::vector<int32_t>& ids, int32_t id) {
  return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

TEST(ModuleWriteRead, PatientAndStudyDatesAndTheCodeItems) {
  RecordingAdapter adapter;
  PatientDataRow patient;
  patient.patientName.GetGroup(0)[PersonNameComponent::FamilyName].SetValue("Doe");
  // The time part is given on purpose: it shows that the writer drops it rather than having none
  // to write.
  patient.patientBirthDate = date_time(1970, 5, 6, 7, 8, 9);
  ASSERT_TRUE(WritePatientModule(adapter, patient));
  // The birth time is never written.
  EXPECT_TRUE(adapter.Created(Attr::PatientBirthDate));
  EXPECT_FALSE(adapter.Created(Attr::PatientBirthTime));

  StudyDataRow study;
  // One member supplies both the study date and the study time attribute.
  study.studyDate = date_time(2020, 1, 2, 3, 4, 5);
  CodeSequenceDataType& code = study.procedureCodeSequence[0];
  code.codeValue.SetValue("P1");
  code.codingSchemeDesignator.SetValue("99Z");
  code.codingSchemeVersion.SetValue("2");
  code.codeMeaning.SetValue("Panoramic");
  ASSERT_TRUE(WriteStudyModule(adapter, study));
  EXPECT_TRUE(adapter.Created(Attr::StudyDate));
  EXPECT_TRUE(adapter.Created(Attr::StudyTime));
  // The scheme version of a code item is read, never written.
  EXPECT_FALSE(adapter.Created(Attr::CodingSchemeVersion));

  // Read from the same adapter, so it sees just what the writer stored. The scheme version 2 is
  // therefore lost, while the item and its code value come back.
  StudyDataRow read;
  ASSERT_TRUE(ReadStudyModule(adapter, read));
  ASSERT_EQ(read.procedureCodeSequence.GetCount(), 1u);
  EXPECT_EQ(read.procedureCodeSequence.Get(0).GetCodeValue(), "P1");
  EXPECT_TRUE(read.procedureCodeSequence.Get(0).codingSchemeVersion.IsUnset());
  EXPECT_TRUE(read.procedureCodeSequence.IsPresent());
}

TEST(ModuleWriteRead, SeriesAndEquipmentWriteTheModulesOfTheirKind) {
  RecordingAdapter cr;
  CrSeriesDataRow crSeries;
  // The filter type belongs to the CR series only, and the frame of reference to the CT series
  // below. Each writer call must pick its modules by the row's actual type.
  crSeries.filterType.SetValue("AL");
  ASSERT_TRUE(WriteSeriesModule(cr, crSeries));
  EXPECT_TRUE(cr.Created(Attr::FilterType));
  EXPECT_FALSE(cr.Created(Attr::FrameOfReferenceUID));

  RecordingAdapter ct;
  CtSeriesDataRow ctSeries;
  ctSeries.frameOfReferenceUID.Assign("1.2.3");
  ctSeries.positionReferenceIndicator.SetPresent(true);
  ASSERT_TRUE(WriteSeriesModule(ct, ctSeries));
  EXPECT_TRUE(ct.Created(Attr::FrameOfReferenceUID));
  EXPECT_TRUE(ct.Created(Attr::PositionReferenceIndicator));  // present, written empty

  // The detector's pixel spacing comes back with the rest of the detector.
  RecordingAdapter dx;
  DxEquipmentDataRow detector;
  // The two axes get different values so that swapping them in the writer or the reader would
  // show.
  detector.pixelSpacing[PixelAxes::Vertical] = 0.1;
  detector.pixelSpacing[PixelAxes::Horizontal] = 0.2;
  detector.detectorID.SetValue("D7");
  ASSERT_TRUE(WriteEquipmentModule(dx, detector));
  DxEquipmentDataRow read;
  ASSERT_TRUE(ReadEquipmentModule(dx, read));
  EXPECT_EQ(read.pixelSpacing.Get(PixelAxes::Horizontal).GetValue(), 0.2);
  EXPECT_EQ(read.detectorID.GetEncodedValue(TextEncoding::Utf8), "D7");
  // A plain equipment row carries no detector values.
  EquipmentDataRow plain;
  // The adapter still holds the detector's elements. Reading them into the base row succeeds all
  // the same.
  ASSERT_TRUE(ReadEquipmentModule(dx, plain));
  EXPECT_TRUE(plain.manufacturer.IsUnset());
}

TEST(ModuleWriteRead, TubeCurrentIsWrittenInMilliamperesAsWell) {
  RecordingAdapter ct;
  CtImageDataRow ctImage;
  // The milliampere value is cut off, not rounded: 2500.7 / 1000 = 2.5007 becomes 2, where
  // rounding would give 3. The CT module also keeps the exact microampere value, while the CR
  // module writes only the whole milliamperes.
  ctImage.xRayTubeCurrentInuA = 2500.7;
  ASSERT_TRUE(WriteCtImageModule(ct, ctImage));
  ASSERT_NE(ct.RootValue<NumberDataType<int>>(Attr::XRayTubeCurrent), nullptr);
  EXPECT_EQ(ct.RootValue<NumberDataType<int>>(Attr::XRayTubeCurrent)->GetValue(), 2);
  ASSERT_NE(ct.RootValue<NumberDataType<double>>(Attr::XRayTubeCurrentInuA), nullptr);
  EXPECT_DOUBLE_EQ(ct.RootValue<NumberDataType<double>>(Attr::XRayTubeCurrentInuA)->GetValue(),
                   2500.7);

  RecordingAdapter cr;
  CrImageDataRow crImage;
  crImage.xRayTubeCurrentInuA = 2500.7;
  ASSERT_TRUE(WriteCrImageModule(cr, crImage));
  EXPECT_EQ(cr.RootValue<NumberDataType<int>>(Attr::XRayTubeCurrent)->GetValue(), 2);
  EXPECT_FALSE(cr.Created(Attr::XRayTubeCurrentInuA));
  // Its own creator, also without holder values.
  EXPECT_EQ(cr.Creator(), "YuxoDentalPrivate");
  EXPECT_FALSE(cr.Created(Attr::Yuxo_HolderType));
}

TEST(ModuleWriteRead, DxPrivateBlocksGoAfterTheirCreatorOnlyWhenTheyHoldValues) {
  RecordingAdapter adapter;
  DxImageDataRow image;
  // Every block asked for here needs a value of its own. The head clamp ring and the other values
  // set below open blocks C and D, while the panoramic type alone does not open block A.
  image.headClampRingPosition[0] = 3;
  image.panoramicImageType.SetCode("STANDARD");  // block A, but no program number
  image.exposureTimeInMs = 120.0;
  image.isocenterProjectionPosition[0] = 10.7;
  image.isocenterProjectionPosition[1] = 20.2;
  ASSERT_TRUE(WriteDxImageModule(adapter, image));
  EXPECT_FALSE(adapter.Created(Attr::Zedidu_PanoramicImageType));
  EXPECT_FALSE(adapter.Created(Attr::Zedidu_ProgramNumber));
  EXPECT_FALSE(adapter.Created(Attr::Zedidu_DarkValue));
  // A creator before block C and before block D.
  EXPECT_EQ(Count(adapter.created, Attr::Zedidu_PrivateCreatorID), 2);
  EXPECT_LT(adapter.Position(Attr::Zedidu_PrivateCreatorID),
            adapter.Position(Attr::Zedidu_HeadClampRingPosition));
  EXPECT_EQ(adapter.Creator(), "ZEDIDU");
  EXPECT_TRUE(adapter.Created(Attr::AcquisitionContextSequence));
  // Exposure time in both attributes; the isocenter also as integers.
  EXPECT_DOUBLE_EQ(adapter.RootValue<NumberDataType<double>>(Attr::ExposureTime)->GetValue(), 120);
  EXPECT_DOUBLE_EQ(adapter.RootValue<NumberDataType<double>>(Attr::ExposureTimeInms)->GetValue(),
                   120);
  const auto* position = adapter.RootValue<IntListDataType>(Attr::PositionOfIsocenterProjection);
  ASSERT_NE(position, nullptr);
  // The integer copy is truncated: 10.7 becomes 10, where rounding would give 11, and 20.2 becomes
  // 20.
  EXPECT_EQ(position->Get(0).GetValue(), 10);
  EXPECT_EQ(position->Get(1).GetValue(), 20);

  // With a program number, block A with its zones.
  RecordingAdapter programmed;
  // The same row is written again, so the blocks from before return and the program number adds
  // block A. That makes three creator entries instead of two.
  image.acquisitionProgramNumber = 4;
  image.imageZones[0].position = 1;
  image.imageZones[0].width = 2;
  ASSERT_TRUE(WriteDxImageModule(programmed, image));
  // The number of zones is not set by the test; the writer derives it from the single zone filled
  // above.
  EXPECT_EQ(programmed.RootValue<NumberDataType<int>>(Attr::Zedidu_NumberOfImageZones)->GetValue(),
            1);
  // Position gives the first request only, so this proves that a creator precedes block A, not
  // that each block has its own; the count of three below covers that.
  EXPECT_LT(programmed.Position(Attr::Zedidu_PrivateCreatorID),
            programmed.Position(Attr::Zedidu_ProgramNumber));
  EXPECT_EQ(Count(programmed.created, Attr::Zedidu_PrivateCreatorID), 3);
  DxImageDataRow read;
  ASSERT_TRUE(ReadDxImageModule(programmed, read));
  EXPECT_EQ(read.acquisitionProgramNumber.GetValue(), 4);
  EXPECT_EQ(read.panoramicImageType.ToString(), "STANDARD");
}

// Files that give only the older attributes fill the newer members.
TEST(ModuleWriteRead, DxReadsTheOlderExposureAndIsocenterAttributes) {
  RecordingAdapter adapter;
  adapter.WriteElement(Attr::ExposureTime, NumberDataType<double>(120.0));
  IntListDataType position;
  position.SetCode("10\\20");
  adapter.WriteElement(Attr::PositionOfIsocenterProjection, position);
  adapter.WriteElement(Attr::XRayTubeCurrent, NumberDataType<double>(3.0));
  DxImageDataRow image;
  ASSERT_TRUE(ReadDxImageModule(adapter, image));
  EXPECT_DOUBLE_EQ(image.exposureTimeInMs.GetValue(), 120.0);
  // An integer position is read as the middle of its unit, 10 as 10.5 and 20 as 20.5, because the
  // writer truncates. A position of 10.7 written as 10 thus comes back at most half a unit off.
  EXPECT_DOUBLE_EQ(image.isocenterProjectionPosition.Get(0).GetValue(), 10.5);
  EXPECT_DOUBLE_EQ(image.isocenterProjectionPosition.Get(1).GetValue(), 20.5);
  // The older attribute is in milliamperes and the member in microamperes: 3 * 1000 = 3000.
  EXPECT_DOUBLE_EQ(image.xRayTubeCurrentInuA.GetValue(), 3000.0);
}

TEST(ModuleWriteRead, IntraOralSensorRecordIsWrittenWithItsSixValuesOnly) {
  // The record is all or nothing. With five values, indexes 0 to 4, neither the record nor its
  // private creator may be written; the sixth value brings both.
  for (const unsigned count : {5u, 6u}) {
    SCOPED_TRACE(count);
    RecordingAdapter adapter;
    IoImageDataRow image;
    for (unsigned i = 0; i < count; ++i)
      image.tovrelaInformation[static_cast<JuxTovrelaInformation::Enum>(i)] = 1.0 + i;
    ASSERT_TRUE(WriteDxImageModule(adapter, image));
    EXPECT_EQ(adapter.Created(Attr::Zedidu_JuxTovrelaInformation), count == 6);
    EXPECT_EQ(adapter.Created(Attr::Zedidu_PrivateCreatorID), count == 6);
  }
}

TEST(ModuleWriteRead, WindowsAndLookUpTables) {
  // Two centres and one width make no window at all.
  RecordingAdapter uneven;
  DoubleListDataType centers;
  centers.SetCode("40\\400");
  DoubleListDataType widths;
  widths.SetCode("80");
  uneven.WriteElement(Attr::WindowCenter, centers);
  uneven.WriteElement(Attr::WindowWidth, widths);
  WindowListDataType windows;
  // Centres and widths are paired by index, so unequal counts cannot be matched up. The reader
  // drops them all but still reports success, because this is not treated as a read error.
  ASSERT_TRUE(ReadWindows(uneven, windows, nullptr));
  EXPECT_EQ(windows.GetCount(), 0u);
  EXPECT_FALSE(windows.IsPresent());

  // A window without width writes both attributes empty.
  RecordingAdapter incomplete;
  WindowListDataType half;
  half[0].center = 40.0;
  ASSERT_TRUE(WriteWindows(incomplete, half, nullptr));
  for (const int32_t id : {Attr::WindowCenter, Attr::WindowWidth}) {
    // The elements must exist but hold no value. An element that was left out would fail the first
    // check, a lone centre of 40 the second.
    ASSERT_NE(incomplete.Root(id), nullptr) << id;
    EXPECT_FALSE(incomplete.Root(id)->HasValue()) << id;
  }

  // Descriptors: 0 entries stand for 65536; 12-bit entries stay 12-bit when written back.
  struct Case {
    const char* descriptor;
    int entries;
    int bitsAllocated;
    const char* written;
  } cases[] = {{"0\\0\\16", 65536, 16, "0\\0\\16"}, {"256\\0\\12", 256, 16, "256\\0\\12"}};
  // Each descriptor is read into a table, given data and written again, so the text must survive
  // both conversions. The 12-bit case shows that 16 bits are allocated per entry while the
  // descriptor keeps its 12.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    RecordingAdapter adapter;
    IntListDataType descriptor;
    descriptor.SetCode(c.descriptor);
    adapter.WriteElement(Attr::RedPaletteColorLookupTableDescriptor, descriptor);
    LUTDataType lut;
    ASSERT_TRUE(
        ReadLutDescriptor(adapter, Attr::RedPaletteColorLookupTableDescriptor, lut, nullptr));
    EXPECT_EQ(lut.numberOfEntries.GetValue(), c.entries);
    EXPECT_EQ(lut.bitsAllocated.GetValue(), c.bitsAllocated);
    // Two bytes are enough, since the descriptor is built from the stored number of entries and
    // not from the data length: 256 is written although only two bytes are there.
    unsigned char* bytes = new unsigned char[2]{1, 2};
    lut.data.SetBufferWithSize(bytes, 2);
    RecordingAdapter written;
    // The call names the data attribute only; the writer finds and writes the matching descriptor
    // itself.
    ASSERT_TRUE(WriteLut(written, Attr::RedPaletteColorLookupTableData, lut, nullptr));
    EXPECT_EQ(written.RootValue<IntListDataType>(Attr::RedPaletteColorLookupTableDescriptor)
                  ->ToString("\\"),
              c.written);
  }

  // An 8-bit table whose 256 entries arrive as 16-bit words keeps the first byte of each.
  RecordingAdapter words;
  // The table's elements have to lie inside an item of this sequence, so the item is created first
  // and passed as parent to both writes.
  DicomElementPtr item(words.FindOrCreateElement(Attr::VOILUTSequence, nullptr, false));
  IntListDataType descriptor;
  descriptor.SetCode("256\\0\\8");
  words.WriteElement(Attr::LUTDescriptor, descriptor, item.get());
  PointerDataType data;
  auto* bytes = new unsigned char[512];
  // Even bytes hold the entry's number, from 0 / 2 = 0 up to 510 / 2 = 255, and odd bytes a filler
  // that must not survive. Simply keeping the first 256 bytes would leave the filler at index 255
  // and fail the last check below.
  for (int i = 0; i < 512; ++i) bytes[i] = static_cast<unsigned char>(i % 2 == 0 ? i / 2 : 0xEE);
  data.SetBufferWithSize(bytes, 512);
  // Marks the buffer as 16-bit words. The reader has to clear this mark when it reduces the table
  // to one byte per entry.
  data.SetIsWords(true);
  words.WriteElement(Attr::LUTData, data, item.get());
  ImagePixelDataType image;
  LUTDataType lut;
  ASSERT_TRUE(ReadLut(words, Attr::VOILUTSequence, image, lut, nullptr, 0));
  ASSERT_EQ(lut.data.GetSize(), 256u);
  EXPECT_FALSE(lut.data.IsWords());
  EXPECT_EQ(lut.data.GetData()[0], 0);
  EXPECT_EQ(lut.data.GetData()[255], 255);
}

TEST(ModuleWriteRead, SpecificCharacterSetAndPrivateInformationOnlyWhenThereIsSome) {
  RecordingAdapter plain;
  InstanceDataRow instance;
  instance.sopInstanceUID.Assign("1.2.3");
  // A creator UID without private information is not enough to have either attribute written. The
  // second half of the test adds one byte of information, and then both appear.
  instance.fileMetaInformation.privateInformationCreatorUID.Assign("1.2.4");
  ASSERT_TRUE(WriteInstanceModule(plain, instance));
  EXPECT_FALSE(plain.Created(Attr::SpecificCharacterSet));
  EXPECT_FALSE(plain.Created(Attr::PrivateInformationCreatorUID));

  RecordingAdapter latin;
  instance.specificCharacterSet.SetCode("ISO_IR 100", "\\");
  instance.fileMetaInformation.privateInformation[0] = static_cast<unsigned char>(5);
  ASSERT_TRUE(WriteInstanceModule(latin, instance));
  EXPECT_TRUE(latin.Created(Attr::SpecificCharacterSet));
  EXPECT_TRUE(latin.Created(Attr::PrivateInformationCreatorUID));
  EXPECT_TRUE(latin.Created(Attr::PrivateInformation));

  // Read back from a data set without part-10 header: the header's values come from the
  // instance itself.
  RecordingAdapter bare;
  bare.WriteElement(Attr::SOPInstanceUID, UIDDataType("1.2.3"));
  InstanceDataRow read;
  // The adapter holds only the instance UID, so the class is put on the row beforehand for the
  // header value to be derived from it.
  read.sopClass.SetCode("1.2.840.10008.5.1.4.1.1.7");
  ASSERT_TRUE(ReadInstanceModule(bare, read, 0, 0));
  // Implicit VR little endian is DICOM's default transfer syntax, which applies when no header
  // names another.
  EXPECT_EQ(read.fileMetaInformation.transferSyntax.GetValue(),
            TransferSyntax::ImplicitVRLittleEndian);
  EXPECT_EQ(read.fileMetaInformation.mediaStorageSOPClass.GetValue(), read.sopClass.GetValue());
  EXPECT_EQ(std::string(read.fileMetaInformation.mediaStorageSOPInstanceUID.GetCString()), "1.2.3");
}

TEST(ModuleWriteRead, NumberOfFramesFollowsTheCompleteFrames) {
  for (const uint32_t frameCount : {1u, 2u}) {
    SCOPED_TRACE(frameCount);
    RecordingAdapter adapter;
    // The encoder is set before the module is written, as the pixel frames pass through it on
    // their way to the adapter.
    adapter.SetPixelEncoder(DataTransformerModule::DataTransformerEncoder::Create(
        TransferSyntax::ExplicitVRLittleEndian, true));
    ImageDataRow image;
    pixeltest::Description d;
    d.rows = 2;
    d.columns = 2;
    pixeltest::Describe(image.imagePixel.frames, d);
    // Each frame gets four bytes that carry its own index. The frame count is nowhere set on the
    // row, so the writer can only get it from these frames.
    for (uint32_t f = 0; f < frameCount; ++f)
      pixeltest::SetItem(image.imagePixel.frames, f, 0, std::string(4, static_cast<char>(f)));
    ASSERT_TRUE(WriteImageModule(adapter, image));
    const auto* written = adapter.RootValue<NumberDataType<int>>(Attr::NumberOfFrames);
    if (frameCount == 1) {
      // A single frame writes no count at all, rather than a count of 1.
      EXPECT_EQ(written, nullptr);
    } else {
      ASSERT_NE(written, nullptr);
      EXPECT_EQ(written->GetValue(), 2);
    }
  }
}

TEST(ModuleWriteRead, XRay3DFunctionalGroups) {
  RecordingAdapter adapter;
  XRay3DCraniofacialImageDataRow image;
  // Three frames are declared, but only the first and third get values. The second is merely
  // marked present, so its item must still be written to keep the per-frame items in step with the
  // frames.
  image.numberOfFrames = 3;
  image.perFrameFunctionalGroups[0].frameContent[0].frameComments.SetValue("first");
  image.perFrameFunctionalGroups[2].frameContent[0].frameComments.SetValue("third");
  image.perFrameFunctionalGroups[1].frameContent.SetPresent(true);
  XRay3DCraniofacialFunctionalGroupsDataType& shared = image.sharedFunctionalGroups[0];
  shared.frameVOILUT[0].windows[0].center = 400.0;
  shared.frameVOILUT[0].windows[0].width = 2000.0;
  shared.pixelValueTransformation[0].rescaleIntercept = -1000.0;
  shared.pixelValueTransformation[0].rescaleSlope = 1.0;
  shared.pixelMeasures[0].sliceThickness = 0.25;
  // Only the third frame has a position, which makes it possible to see that the writer does not
  // add an empty plane sequence to the others.
  image.perFrameFunctionalGroups[2].planePosition[0].imagePositionPatient[PositionCoordinates::Z] =
      -7.5;
  // The image's own window repeats the shared one. It must not lead to a second copy at the top
  // level.
  image.imagePixel.voiLut.windows[0].center = 400.0;
  image.imagePixel.voiLut.windows[0].width = 2000.0;
  adapter.WriteElement(Attr::WindowCenter, DoubleListDataType());  // a top-level copy
  ASSERT_TRUE(WriteXRay3DImageModule(adapter, image));
  // The window is carried by the functional groups only.
  EXPECT_EQ(adapter.Root(Attr::WindowCenter), nullptr);
  // Three per-frame items. The second holds nothing: none of its sequences is written, but its
  // frame content, marked present, as one empty item. An empty sequence would stand beside the
  // shared item's plane sequences.
  MemoryNode* perFrame = adapter.Root(Attr::PerFrameFunctionalGroupsSequence);
  ASSERT_NE(perFrame, nullptr);
  ASSERT_EQ(perFrame->items.size(), 3u);
  const MemoryItem& second = *perFrame->items[1];
  for (const int32_t group : {Attr::PlanePositionSequence, Attr::PlaneOrientationSequence})
    EXPECT_EQ(second.elements.count(group), 0u) << group;
  ASSERT_EQ(second.elements.count(Attr::FrameContentSequence), 1u);
  EXPECT_EQ(second.elements.at(Attr::FrameContentSequence)->items.size(), 1u);
  EXPECT_EQ(second.elements.count(Attr::PixelMeasuresSequence), 0u);
  EXPECT_TRUE(adapter.Created(Attr::AcquisitionContextSequence));

  // Read back, the shared window and rescale become the image's.
  XRay3DCraniofacialImageDataRow read;
  ASSERT_TRUE(ReadXRay3DImageModule(adapter, read));
  ASSERT_EQ(read.perFrameFunctionalGroups.GetCount(), 3u);
  EXPECT_EQ(read.perFrameFunctionalGroups.Get(2).frameContent[0].frameComments.GetEncodedValue(
                TextEncoding::Utf8),
            "third");
  EXPECT_DOUBLE_EQ(read.perFrameFunctionalGroups.Get(2)
                       .planePosition[0]
                       .imagePositionPatient.Get(PositionCoordinates::Z)
                       .GetValue(),
                   -7.5);
  EXPECT_DOUBLE_EQ(read.sharedFunctionalGroups[0].pixelMeasures[0].sliceThickness.GetValue(), 0.25);
  // The top-level window is gone from the adapter, so this width can only have come from the
  // shared functional group. The rescale intercept below was likewise set only there.
  EXPECT_DOUBLE_EQ(read.imagePixel.voiLut.windows.Get(0).width.GetValue(), 2000.0);
  EXPECT_DOUBLE_EQ(read.imagePixel.modalityLut.rescale.rescaleIntercept.GetValue(), -1000.0);
}

TEST(ModuleWriteRead, OnlyGrayscaleStatesCarryTheirReferencedSeries) {
  UIDDataType series("1.2.3");
  UIDDataType instance("1.2.3.4");
  // Both kinds get the same label, reference and custom data. Only the grayscale state writes the
  // last two, and the plain one still reports success without them.
  for (const bool grayscale : {false, true}) {
    SCOPED_TRACE(grayscale);
    RecordingAdapter adapter;
    std::unique_ptr<PresentationStateDataRow> state;
    if (grayscale)
      state = std::make_unique<GrayscalePresentationStateDataRow>();
    else
      state = std::make_unique<PresentationStateDataRow>();
    state->contentLabel = "LABEL";
    state->AddReferencedImage(series, instance, SOPClass::CTImageStorage);
    state->customData["notes"].SetFromString("abc");
    ASSERT_TRUE(WritePresentationStateModule(adapter, *state));
    EXPECT_TRUE(adapter.Created(Attr::ContentLabel));
    EXPECT_EQ(adapter.Created(Attr::ReferencedSeriesSequence), grayscale);
    EXPECT_EQ(adapter.Created(Attr::Zedidu_CustomDataSequence), grayscale);
    // The plain state wrote neither references nor custom data, so there is nothing to compare
    // after reading.
    if (!grayscale) continue;
    EXPECT_EQ(adapter.Creator(), "ZEDIDU");
    // The custom data's values only when the fill asks for them.
    for (const int32_t option : {0, static_cast<int32_t>(DicomFillOption::CustomData)}) {
      // A fresh row for each option, so that values from one fill cannot show up in the next.
      GrayscalePresentationStateDataRow read;
      ASSERT_TRUE(ReadPresentationStateModule(adapter, read, option));
      EXPECT_TRUE(read.ReferencesInstance(instance));
      ASSERT_EQ(read.customData.GetCount(), 1u);
      // Without the option the entry is still listed under its name, but its value stays empty. A
      // caller can thus see that notes exists before asking for its content.
      EXPECT_EQ(read.customData.Get("notes").ToString(), option == 0 ? "" : "abc");
    }
  }
}

}  // namespace
