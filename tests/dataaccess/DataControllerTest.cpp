// The data controllers on rows built in memory: what each SOP class's checks complete, report,
// correct and refuse before an instance is written.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "dataaccess/controllers/ControllerAttributeIds.h"
#include "dataaccess/controllers/DicomDataControllerError.h"
#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/controllers/DicomFileDataControllerFactory.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/UIDGenerator.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

// The controller's reports, one line each, fields separated by "|".
std::vector<std::string> Reports(const DicomDataController& controller) {
  // The list is dereferenced unchecked, so this works only for controllers that own one;
  // ListlessController, whose GetErrors returns null, must not be passed in.
  std::vector<std::string> lines;
  const std::string text = controller.GetErrors()->Format("\n", "|");
  std::size_t start = 0;
  // A line counts only when a line break closes it: each pass cuts the text from start up to the
  // next break and moves start just past it. Text after the last break would be dropped, and a
  // break inside a quoted text would split one report into two.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// A pixel description that every image rule accepts.
void FillPixel(ImagePixelDataType& pixel, int bitsAllocated, int bitsStored,
               const char* rescaleType, double intercept) {
  // One sample in a 2 x 2 image gives four pixels, which at 16 bits allocated take the 8 bytes set
  // below. With 8 bits allocated the same buffer is longer than the pixels need.
  pixel.samplesPerPixel = 1;
  pixel.photometricInterpretation.SetCode("MONOCHROME2");
  pixel.rows = 2;
  pixel.columns = 2;
  pixel.bitsAllocated = bitsAllocated;
  pixel.bitsStored = bitsStored;
  // The rules expect the top bit directly above the stored ones, counted from 0: 12 stored bits
  // give High Bit 11. Any other pairing is reported as a wrong value.
  pixel.highBit = bitsStored - 1;
  pixel.pixelRepresentation.SetNumber(0);
  // The trailing parentheses zero the array, so the pixels have defined values. The test keeps no
  // pointer to it and leaves the buffer to the pixel data.
  pixel.pixelData.SetBufferWithSize(new unsigned char[8](), 8);
  // Intercept, slope and type are judged together and reported as one. Type and intercept are
  // parameters because the modalities differ: the X-ray rows use US with 0, the CT rows HU with
  // -1024.
  pixel.modalityLut.rescale.rescaleIntercept = intercept;
  pixel.modalityLut.rescale.rescaleSlope = 1.0;
  pixel.modalityLut.rescale.rescaleType.SetCode(rescaleType);
}

// Fills what the rules of every instance look at, so a row made this way causes no report from
// them. Class and UID are set twice, in the data set and in the meta information, and have to
// agree: CheckInstance reports a differing meta value and overwrites it with the instance's.
void CompleteInstance(InstanceDataRow& row, SOPClass::Enum sopClass) {
  row.sopClass = sopClass;
  row.sopInstanceUID.Assign("1.2.826.0.1.3680043.2.1125.1");
  row.fileMetaInformation.mediaStorageSOPClass = sopClass;
  row.fileMetaInformation.mediaStorageSOPInstanceUID.Assign("1.2.826.0.1.3680043.2.1125.1");
  row.fileMetaInformation.transferSyntax = TransferSyntax::ExplicitVRLittleEndian;
}

// Sets each attribute whose absence BareImageIsCompletedInOrder expects to be reported. A test
// that starts from this row and changes one value therefore sees only the reports which that
// change causes. A new X-ray rule that reports a missing value needs its attribute here too, or
// the tests expecting an empty list fail.
void CompleteDx(DxImageDataRow& row, SOPClass::Enum sopClass) {
  CompleteInstance(row, sopClass);
  row.pixelIntensityRelationship.SetCode("LIN");
  row.pixelIntensityRelationshipSign.SetNumber(1);
  // The doubled backslash is C++ escaping for the single one that separates values in DICOM, so
  // this sets two values, A and F.
  row.patientOrientation.SetCode("A\\F");
  row.presentationLUTShape.SetCode("IDENTITY");
  row.imageLaterality.SetCode("R");
  row.imageType.SetCode("ORIGINAL\\PRIMARY");
  row.lossyImageCompression = false;
  row.burnedInAnnotation = false;
  FillPixel(row.imagePixel, 16, 12, "US", 0.0);
}

// An intra-oral row is a complete X-ray row plus tooth, positioner and region. The laterality
// stays the "R" set by CompleteDx, so a test that wants the intra-oral default must reset it
// first.
void CompleteIo(IoImageDataRow& row) {
  CompleteDx(row, SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  row.teeth[0].SetValue(ToothNumber::FromFdiNumber(11));
  row.positionerType.SetCode("NONE");
  row.anatomicRegion.SetValue(static_cast<AnatomicRegion::Enum>(42));
}

// Builds on CompleteInstance and not on CompleteDx, since the CT rules ask for the slice's
// geometry and a three-valued image type instead of the X-ray attributes.
void CompleteCt(CtImageDataRow& row) {
  CompleteInstance(row, SOPClass::CTImageStorage);
  row.pixelSpacing.SetCode("0.5\\0.5");
  row.imageOrientationPatient.SetCode("1\\0\\0\\0\\1\\0");
  row.imagePositionPatient.SetCode("0\\0\\0");
  row.imageType.SetCode("ORIGINAL\\PRIMARY\\AXIAL");
  // With slope 1 and intercept -1024, a stored 0 stands for -1024 HU and a stored 1024 for 0 HU.
  // These are also the values the controller falls back on when the rescale is incomplete.
  FillPixel(row.imagePixel, 16, 12, "HU", -1024.0);
}

// The closing dot makes the kind match as a whole component: the prefix for kind 2 ends in ".2."
// and so does not accept a UID that goes on with ".20.". The tests use 2 for instances, 3 for
// series and 4 for studies.
std::string UidPrefix(int kind) {
  return UIDGenerator::GetInstance().GetRoot() + "." + std::to_string(kind) + ".";
}

// compare cuts its length to what the text holds, so a text shorter than the prefix is unequal and
// nothing is read past its end. An empty prefix matches any text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// --- error records and ids ----------------------------------------------------------------

TEST(DataControllerErrorTest, TextNamesTagKeywordKindAndQuotedText) {
  // The first number gives the severity and the second the kind of report: 1 reads as Error, 4 as
  // WrongValue and, below, 2 as AttributeMissingEmptyUsed. The argument of ToString separates the
  // fields.
  EXPECT_EQ(DicomDataControllerError(1, 4, ControllerAttributeId::ImageToEquipmentMappingMatrix,
                                     "Matrix not valid")
                .ToString("\t"),
            "Error\t(0028,9520)\tImageToEquipmentMappingMatrix\tWrongValue\t\"Matrix not valid\"");
  // Without a text the last field stays empty; outside the dictionary the row "Unknown".
  EXPECT_EQ(DicomDataControllerError(1, 2, ControllerAttributeId::SOPClassUID, "").ToString("|"),
            "Error|(0008,0016)|SOPClassUID|AttributeMissingEmptyUsed|");
  // All three numbers are out of range here, and each has its own fallback text, so a bad record
  // can still be printed. The quoted text is kept unchanged.
  EXPECT_EQ(DicomDataControllerError(9, 99, 5000, "x").ToString("|"),
            "Unknown|(ffff,ffff)|Unknown|Unknown|\"x\"");
}

// A tag packs its group into the upper 16 bits and its element into the lower 16, so 0x00080060 is
// (0008,0060). The ids are plain numbers looked up in the dictionary; if ids and dictionary rows
// shift against each other, reports would name the wrong attribute, and this table shows it.
TEST(DataControllerErrorTest, AttributeIdsNameTheirTags) {
  namespace Id = ControllerAttributeId;
  const struct {
    int32_t id;
    uint32_t tag;
  } kCases[] = {
      {Id::MediaStorageSOPClassUID, 0x00020002},
      {Id::TransferSyntaxUID, 0x00020010},
      {Id::ImageType, 0x00080008},
      {Id::SOPClassUID, 0x00080016},
      {Id::SOPInstanceUID, 0x00080018},
      {Id::Modality, 0x00080060},
      {Id::PresentationIntentType, 0x00080068},
      {Id::AnatomicRegionSequence, 0x00082218},
      {Id::PrimaryAnatomicStructureSequence, 0x00082228},
      {Id::PatientSex, 0x00100040},
      {Id::ImagerPixelSpacing, 0x00181164},
      {Id::PositionerType, 0x00181508},
      {Id::StudyInstanceUID, 0x0020000D},
      {Id::SeriesInstanceUID, 0x0020000E},
      {Id::PatientOrientation, 0x00200020},
      {Id::ImagePositionPatient, 0x00200032},
      {Id::ImageOrientationPatient, 0x00200037},
      {Id::FrameOfReferenceUID, 0x00200052},
      {Id::ImageLaterality, 0x00200062},
      {Id::SamplesPerPixel, 0x00280002},
      {Id::PhotometricInterpretation, 0x00280004},
      {Id::PixelSpacing, 0x00280030},
      {Id::BitsAllocated, 0x00280100},
      {Id::BitsStored, 0x00280101},
      {Id::HighBit, 0x00280102},
      {Id::PixelRepresentation, 0x00280103},
      {Id::BurnedInAnnotation, 0x00280301},
      {Id::PixelIntensityRelationship, 0x00281040},
      {Id::PixelIntensityRelationshipSign, 0x00281041},
      {Id::RescaleIntercept, 0x00281052},
      {Id::LossyImageCompression, 0x00282110},
      {Id::ImageToEquipmentMappingMatrix, 0x00289520},
      {Id::PresentationLUTShape, 0x20500020},
  };
  // The id goes into the message because a failure would otherwise show two tags without telling
  // which row of the table they belong to.
  for (const auto& c : kCases) EXPECT_EQ(GetAttributeTag(c.id), c.tag) << "id " << c.id;
}

// A controller that keeps no list, as the base of the DICOM controllers is before a derived
// one creates it.
class ListlessController : public DicomDataController {
 public:
  // The test that uses this class calls none of the five checks, so their answers do not matter.
  // They only give the class a body for each of them.
  bool CheckInstance(InstanceDataRow&) override { return true; }
  bool CheckEquipment(EquipmentDataRow&) override { return true; }
  bool CheckSeries(SeriesDataRow&) override { return true; }
  bool CheckStudy(StudyDataRow&) override { return true; }
  bool CheckPatient(PatientDataRow&) override { return true; }
};

// The result of AddError tells whether the report was stored. Without a list it is false and
// GetErrors stays null, while a file controller, which owns a list, returns true and counts one
// report.
TEST(DataControllerErrorTest, AddErrorWithoutListRecordsNothing) {
  ListlessController listless;
  EXPECT_FALSE(listless.AddError(1, 2, ControllerAttributeId::Modality, ""));
  EXPECT_EQ(listless.GetErrors(), nullptr);

  DicomFileDataController controller;
  EXPECT_TRUE(controller.AddError(1, 2, ControllerAttributeId::Modality, ""));
  EXPECT_EQ(controller.GetErrors()->GetCount(), 1u);
}

// --- factory ----------------------------------------------------------------------------------

TEST(DataControllerFactoryTest, ChoosesTheControllerOfTheSOPClass) {
  // The reference member is valid for the whole run, because the objects typeid yields live until
  // the program ends; type_info cannot be copied into the table. The last rows cover the
  // fallbacks: image classes without rules of their own get the general image controller, and
  // classes that are not images get the base controller.
  const struct {
    SOPClass::Enum sopClass;
    const std::type_info& type;
  } kCases[] = {
      {SOPClass::DigitalXRayImageStorage_ForPresentation, typeid(DxImageDicomFileDataController)},
      {SOPClass::DigitalXRayImageStorage_ForProcessing, typeid(DxImageDicomFileDataController)},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation,
       typeid(IoImageDicomFileDataController)},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing,
       typeid(IoImageDicomFileDataController)},
      {SOPClass::CTImageStorage, typeid(CtImageDicomFileDataController)},
      {SOPClass::DigitalMammographyXRayImageStorage_ForPresentation,
       typeid(GeneralImageDicomFileDataController)},
      {SOPClass::SecondaryCaptureImageStorage, typeid(GeneralImageDicomFileDataController)},
      {SOPClass::UnknownImageStorage, typeid(GeneralImageDicomFileDataController)},
      {SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass,
       typeid(DicomFileDataController)},
      {SOPClass::Unknown, typeid(DicomFileDataController)},
  };
  const DicomFileDataControllerFactory factory;
  for (const auto& c : kCases) {
    const std::unique_ptr<DicomFileDataController> controller = factory.Create(c.sopClass);
    // An ASSERT ends the test here on a null result. Going on would make typeid throw
    // std::bad_typeid on the dereferenced null pointer.
    ASSERT_NE(controller, nullptr);
    // typeid of the dereferenced pointer compares the exact dynamic type. A dynamic_cast would
    // also accept a class derived from the expected one and so miss a wrong choice between related
    // controllers.
    EXPECT_EQ(typeid(*controller), c.type) << "SOP class " << c.sopClass;
    // Every controller starts with an empty list of its own.
    ASSERT_NE(controller->GetErrors(), nullptr);
    EXPECT_EQ(controller->GetErrors()->GetCount(), 0u);
  }
}

// --- rules of every instance ------------------------------------------------------------------

TEST(DataControllerBaseTest, MissingIdentifiersAreReallyFilledWithGeneratedUIDs) {
  // One controller checks all three rows, so their reports gather in a single list in the order of
  // the calls below. Changing that order changes the expected list.
  DicomFileDataController controller;
  InstanceDataRow instance;
  SeriesDataRow series;
  StudyDataRow study;
  // If the row already started with a UID, the checks below would prove nothing about generating
  // one.
  ASSERT_TRUE(instance.sopInstanceUID.IsUnset());

  EXPECT_TRUE(controller.CheckInstance(instance));
  EXPECT_TRUE(controller.CheckSeries(series));
  EXPECT_TRUE(controller.CheckStudy(study));

  // The UIDs the reports name are the ones now set in the rows, of their UID kinds, and the
  // meta information names the instance by the same UID.
  const std::string instanceUID = instance.sopInstanceUID.GetValue();
  const std::string seriesUID = series.seriesInstanceUID.GetValue();
  const std::string studyUID = study.studyInstanceUID.GetValue();
  EXPECT_FALSE(instance.sopInstanceUID.IsUnset());
  EXPECT_FALSE(series.seriesInstanceUID.IsUnset());
  EXPECT_FALSE(study.studyInstanceUID.IsUnset());
  // The kind component shows that each level draws its own sort of UID, so an instance UID can not
  // end up as the UID of a series or a study.
  EXPECT_TRUE(StartsWith(instanceUID, UidPrefix(2))) << instanceUID;
  EXPECT_TRUE(StartsWith(seriesUID, UidPrefix(3))) << seriesUID;
  EXPECT_TRUE(StartsWith(studyUID, UidPrefix(4))) << studyUID;
  EXPECT_EQ(instance.fileMetaInformation.mediaStorageSOPInstanceUID.GetValue(), instanceUID);
  EXPECT_FALSE(instance.fileMetaInformation.mediaStorageSOPInstanceUID.IsUnset());
  EXPECT_EQ(instance.fileMetaInformation.transferSyntax.GetValue(),
            TransferSyntax::ExplicitVRLittleEndian);

  // The class comes first, then the instance UID, each followed by its copy in the meta
  // information. The copy of the instance UID is reported under SOPInstanceUID as well, which is
  // why two lines are equal. A default is quoted with its value, while a value left empty has
  // nothing to quote.
  const std::vector<std::string> expected = {
      "Error|(0008,0016)|SOPClassUID|AttributeMissingEmptyUsed|",
      "Error|(0002,0002)|MediaStorageSOPClassUID|AttributeMissingEmptyUsed|",
      "Error|(0008,0018)|SOPInstanceUID|AttributeMissingDefaultUsed|\"" + instanceUID + "\"",
      "Error|(0008,0018)|SOPInstanceUID|AttributeMissingDefaultUsed|\"" + instanceUID + "\"",
      "Error|(0002,0010)|TransferSyntaxUID|AttributeMissingDefaultUsed|\"1.2.840.10008.1.2.1\"",
      "Error|(0008,0060)|Modality|AttributeMissingEmptyUsed|",
      "Error|(0020,000e)|SeriesInstanceUID|AttributeMissingDefaultUsed|\"" + seriesUID + "\"",
      "Error|(0020,000d)|StudyInstanceUID|AttributeMissingDefaultUsed|\"" + studyUID + "\"",
  };
  EXPECT_EQ(Reports(controller), expected);
  // Missing values without a default are written empty.
  EXPECT_TRUE(instance.sopClass.IsPresent());
  EXPECT_TRUE(instance.fileMetaInformation.mediaStorageSOPClass.IsPresent());
  EXPECT_TRUE(series.modality.IsPresent());
}

TEST(DataControllerBaseTest, SetValuesStayAndMetaInformationFollowsTheInstance) {
  DicomFileDataController controller;
  InstanceDataRow instance;
  CompleteInstance(instance, SOPClass::SecondaryCaptureImageStorage);
  // Both meta values are valid in themselves but name another class and another instance. The
  // row's own values win, and the meta information is the side that gets corrected.
  instance.fileMetaInformation.mediaStorageSOPClass = SOPClass::CTImageStorage;
  instance.fileMetaInformation.mediaStorageSOPInstanceUID.Assign("1.2.3");

  EXPECT_TRUE(controller.CheckInstance(instance));
  EXPECT_EQ(instance.sopInstanceUID.GetValue(), "1.2.826.0.1.3680043.2.1125.1");
  EXPECT_EQ(instance.fileMetaInformation.mediaStorageSOPClass.GetValue(),
            SOPClass::SecondaryCaptureImageStorage);
  EXPECT_EQ(instance.fileMetaInformation.mediaStorageSOPInstanceUID.GetValue(),
            "1.2.826.0.1.3680043.2.1125.1");
  // WrongValue quotes the value that was replaced, not the new one: the first line shows the CT
  // class UID that stood in the meta information before the check.
  const std::vector<std::string> expected = {
      "Error|(0002,0002)|MediaStorageSOPClassUID|WrongValue|\"1.2.840.10008.5.1.4.1.1.2\"",
      "Error|(0008,0018)|SOPInstanceUID|WrongValue|\"1.2.3\"",
  };
  EXPECT_EQ(Reports(controller), expected);
}

TEST(DataControllerBaseTest, StudyPatientAndEquipmentAreCompletedSilentlyButForSex) {
  DicomFileDataController controller;
  StudyDataRow study;
  // With the UID set, the study has nothing left to report, so the only report to come belongs to
  // the patient.
  study.studyInstanceUID.Assign("1.2.3");
  PatientDataRow patient;
  EquipmentDataRow equipment;

  EXPECT_TRUE(controller.CheckStudy(study));
  EXPECT_TRUE(controller.CheckPatient(patient));
  EXPECT_TRUE(controller.CheckEquipment(equipment));

  // These attributes may be empty in a file. The checks mark them present without giving them a
  // value and add no report.
  EXPECT_TRUE(study.studyDate.IsPresent());
  EXPECT_TRUE(study.referringPhysicianName.IsPresent());
  EXPECT_TRUE(study.studyID.IsPresent());
  EXPECT_TRUE(study.accessionNumber.IsPresent());
  EXPECT_TRUE(patient.patientName.IsPresent());
  EXPECT_TRUE(patient.patientID.IsPresent());
  EXPECT_TRUE(patient.patientBirthDate.IsPresent());
  EXPECT_TRUE(equipment.manufacturer.IsPresent());
  // Sex is the one attribute of these three rows that gets a real default, "O", and a default that
  // puts in a value is reported.
  EXPECT_EQ(patient.patientSex.GetValue(), Sex::Other);
  EXPECT_FALSE(patient.patientSex.IsUnset());
  const std::vector<std::string> expected = {
      "Error|(0010,0040)|PatientSex|AttributeMissingDefaultUsed|\"O\""};
  EXPECT_EQ(Reports(controller), expected);
}

TEST(DataControllerBaseTest, PresentationStateUsesTheBaseRulesOnly) {
  const std::unique_ptr<DicomFileDataController> controller =
      DicomFileDataControllerFactory().Create(
          SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass);
  // State and series are complete by the base rules, and the state has no pixels. An image
  // controller would refuse it, so acceptance without reports shows that no image rule was
  // applied.
  GrayscalePresentationStateDataRow state;
  CompleteInstance(state, SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass);
  PresentationStateSeriesDataRow series;
  series.modality.SetCode("PR");
  series.seriesInstanceUID.Assign("1.2.3");

  EXPECT_TRUE(controller->CheckInstance(state));
  EXPECT_TRUE(controller->CheckSeries(series));
  EXPECT_TRUE(Reports(*controller).empty());
}

// --- rules of any image -----------------------------------------------------------------------

TEST(DataControllerGeneralImageTest, RefusesRowsWithoutWritablePixelsAndSaysNothing) {
  ImageDataRow empty;  // no pixel data
  // This row is of the plain instance type and has no pixel description at all, so the image rules
  // have nothing to work on.
  InstanceDataRow notAnImage;
  ImageDataRow grey;
  CompleteInstance(grey, SOPClass::SecondaryCaptureImageStorage);
  FillPixel(grey.imagePixel, 8, 8, "US", 0.0);
  grey.imagePixel.samplesPerPixel = 3;  // three samples must be RGB
  // Like the first two rows, this one has no SOP class and no UID, which the base rules would
  // report. The empty list expected below thus also shows that the refusal comes before those
  // rules add anything.
  ImageDataRow noInterpretation;
  FillPixel(noInterpretation.imagePixel, 8, 8, "US", 0.0);
  noInterpretation.imagePixel.photometricInterpretation.Reset();

  // The elements of a braced list in a range-for must share one type, so the image rows are cast
  // to pointers to their base. The controller has to find out the real row type by itself.
  for (InstanceDataRow* row :
       {static_cast<InstanceDataRow*>(&empty), &notAnImage, static_cast<InstanceDataRow*>(&grey),
        static_cast<InstanceDataRow*>(&noInterpretation)}) {
    // A new controller for each row keeps a report caused by one row from being counted against
    // the next.
    GeneralImageDicomFileDataController controller;
    EXPECT_FALSE(controller.CheckInstance(*row));
    EXPECT_TRUE(Reports(controller).empty());
  }
}

TEST(DataControllerGeneralImageTest, CompletesColourLayoutAndBufferWidths) {
  GeneralImageDicomFileDataController controller;
  ScImageDataRow image;
  CompleteInstance(image, SOPClass::SecondaryCaptureImageStorage);
  FillPixel(image.imagePixel, 16, 12, "US", 0.0);
  // Three samples are accepted only together with RGB. They also make the planar configuration
  // necessary, which is left unset here so that the check has to fill it in.
  image.imagePixel.samplesPerPixel = 3;
  image.imagePixel.photometricInterpretation.SetCode("RGB");
  LUTDataType& modalityLut = image.imagePixel.modalityLut.lut;
  // More than 8 bits per entry need 16-bit words. The three tables cover the ways to decide this:
  // 12 stored bits give words, 8 stored bits give bytes, and without stored bits the allocated
  // width of 16 gives words.
  modalityLut.bitsStored = 12;
  modalityLut.data.SetBufferWithSize(new unsigned char[4](), 4);
  LUTDataType& voiLut = image.imagePixel.voiLut.luts[0];
  voiLut.bitsStored = 8;
  voiLut.data.SetBufferWithSize(new unsigned char[4](), 4);
  // Set wrongly on purpose: the check must also take the mark back for an 8-bit table, not merely
  // set it for wide ones.
  voiLut.data.SetIsWords(true);
  LUTDataType& red = image.imagePixel.paletteColorLuts[PaletteColor::Red];
  red.bitsAllocated = 16;  // no descriptor bits: the memory width decides
  red.data.SetBufferWithSize(new unsigned char[4](), 4);

  EXPECT_TRUE(controller.CheckInstance(image));
  EXPECT_EQ(image.imagePixel.planarConfiguration.GetValue(), PlanarConfiguration::ColorByPixel);
  EXPECT_FALSE(image.imagePixel.planarConfiguration.IsUnset());
  EXPECT_TRUE(image.imagePixel.pixelData.IsWords());
  EXPECT_TRUE(modalityLut.data.IsWords());
  EXPECT_FALSE(voiLut.data.IsWords());
  EXPECT_TRUE(red.data.IsWords());
  EXPECT_TRUE(image.instanceNumber.IsPresent());
  // Layout, word marks and the empty instance number are completed without a report, unlike the
  // missing identifiers in the base rules.
  EXPECT_TRUE(Reports(controller).empty());
}

TEST(DataControllerGeneralImageTest, IconIsOptionalAndItsPixelsAreCheckedWhenThere) {
  ImageDataRow image;
  CompleteInstance(image, SOPClass::SecondaryCaptureImageStorage);
  FillPixel(image.imagePixel, 8, 8, "US", 0.0);
  {
    GeneralImageDicomFileDataController controller;
    EXPECT_TRUE(controller.CheckInstance(image));  // no icon at all
  }
  // The main image stays valid and only the icon lacks its interpretation. An icon that has pixels
  // must pass the same pixel rules, and failing them refuses the whole instance.
  FillPixel(image.iconImage, 8, 8, "US", 0.0);
  image.iconImage.photometricInterpretation.Reset();
  GeneralImageDicomFileDataController controller;
  EXPECT_FALSE(controller.CheckInstance(image));
}

TEST(DataControllerGeneralImageTest, SeriesWithoutModalityBecomesOther) {
  GeneralImageDicomFileDataController controller;
  SeriesDataRow series;
  // The UID is given so that the modality is the only thing missing. The base controller would
  // leave it empty, while the general image controller puts in OT.
  series.seriesInstanceUID.Assign("1.2.3");
  EXPECT_TRUE(controller.CheckSeries(series));
  EXPECT_EQ(series.modality.GetValue(), Modality::OT);
  const std::vector<std::string> expected = {
      "Error|(0008,0060)|Modality|AttributeMissingDefaultUsed|\"OT\""};
  EXPECT_EQ(Reports(controller), expected);
}

// --- digital X-ray ----------------------------------------------------------------------------

TEST(DataControllerDxTest, CompleteImageIsAcceptedUntouched) {
  DxImageDicomFileDataController controller;
  DxImageDataRow image;
  CompleteDx(image, SOPClass::DigitalXRayImageStorage_ForProcessing);
  EXPECT_TRUE(controller.CheckInstance(image));
  EXPECT_TRUE(Reports(controller).empty());
  EXPECT_EQ(image.imageLaterality.ToString(), "R");
  EXPECT_EQ(image.imageType.ToString("\\"), "ORIGINAL\\PRIMARY");
  // FillPixel set 11 for 12 stored bits, so the correction of High Bit has nothing to do here.
  EXPECT_EQ(image.imagePixel.highBit.GetValue(), 11);
}

TEST(DataControllerDxTest, BareImageIsCompletedInOrder) {
  DxImageDicomFileDataController controller;
  DxImageDataRow image;
  CompleteInstance(image, SOPClass::DigitalXRayImageStorage_ForPresentation);
  // The row gets an interpretation and pixel data because an image without them is refused, not
  // completed. Everything else about the pixels stays open, so each later rule has something to
  // report.
  image.imagePixel.samplesPerPixel = 1;
  image.imagePixel.photometricInterpretation.SetCode("MONOCHROME2");
  image.imagePixel.pixelData.SetBufferWithSize(new unsigned char[8](), 8);
  // The ratio is given without the flag that says the image was compressed with loss. The flag
  // then defaults to "00", and the ratio has to go, since it would contradict it.
  image.lossyImageCompressionRatio.SetCode("10");

  EXPECT_TRUE(controller.CheckInstance(image));
  // The order is that of the checks: X-ray attributes, image type and flags, pixel layout,
  // rescale. Bits Allocated, Bits Stored and High Bit are reported but get no default. The rescale
  // takes a single line for its three values, joined by " - ": intercept 0, slope 1, type US.
  const std::vector<std::string> expected = {
      "Error|(0028,1040)|PixelIntensityRelationship|AttributeMissingEmptyUsed|",
      "Error|(0028,1041)|PixelIntensityRelationshipSign|AttributeMissingEmptyUsed|",
      "Error|(0020,0020)|PatientOrientation|AttributeMissingEmptyUsed|",
      "Error|(2050,0020)|PresentationLUTShape|AttributeMissingEmptyUsed|",
      "Error|(0020,0062)|ImageLaterality|AttributeMissingDefaultUsed|\"U\"",
      "Error|(0008,0008)|ImageType|AttributeMissingDefaultUsed|\"ORIGINAL\\PRIMARY\"",
      "Error|(0028,2110)|LossyImageCompression|AttributeMissingDefaultUsed|\"00\"",
      "Error|(0028,0301)|BurnedInAnnotation|AttributeMissingDefaultUsed|\"NO\"",
      "Error|(0028,0100)|BitsAllocated|AttributeMissingEmptyUsed|",
      "Error|(0028,0101)|BitsStored|AttributeMissingEmptyUsed|",
      "Error|(0028,0102)|HighBit|AttributeMissingEmptyUsed|",
      "Error|(0028,0103)|PixelRepresentation|AttributeMissingDefaultUsed|\"0000\"",
      "Error|(0028,1052)|RescaleIntercept|AttributeMissingDefaultUsed|"
      "\"0.00000000E+00 - 1.00000000E+00 - US\"",
  };
  EXPECT_EQ(Reports(controller), expected);
  EXPECT_EQ(image.imageLaterality.GetValue(), Laterality::Unpaired);
  EXPECT_EQ(image.imageType.ToString("\\"), "ORIGINAL\\PRIMARY");
  EXPECT_FALSE(image.lossyImageCompression.IsUnset());
  EXPECT_FALSE(image.lossyImageCompression.GetValue());
  EXPECT_TRUE(image.lossyImageCompressionRatio.IsNull());  // no ratio without the flag
  EXPECT_TRUE(image.pixelIntensityRelationship.IsPresent());
  EXPECT_TRUE(image.patientOrientation.IsPresent());
  // Present and unset together mean that the attribute is written with an empty value; a missing
  // High Bit is not worked out from other values.
  EXPECT_TRUE(image.imagePixel.highBit.IsPresent());
  EXPECT_TRUE(image.imagePixel.highBit.IsUnset());
  EXPECT_EQ(image.imagePixel.pixelRepresentation.GetValue(), PixelRepresentation::UnsignedInteger);
  EXPECT_EQ(image.imagePixel.modalityLut.rescale.rescaleSlope.GetValue(), 1.0);
  // Region and positioner are completed without appearing in the expected reports. For an
  // intra-oral image the same two gaps are reported and filled with defaults.
  EXPECT_TRUE(image.anatomicRegion.IsCodeValuePresent());
  EXPECT_TRUE(image.positionerType.IsPresent());
}

TEST(DataControllerDxTest, PixelValuesOutsideTheRulesAreReported) {
  // In the second case 12 stored bits turn High Bit 15 into 11. In the third the missing High Bit
  // is only reported and stays empty, though 12 - 1 would give it. In the last one High Bit 4 fits
  // the 5 stored bits, so only the 5 itself is reported.
  const struct {
    int bitsStored;
    int highBit;  // -1: none
    std::vector<std::string> reports;
    int highBitAfter;  // -1: still unset
  } kCases[] = {
      // Bits Stored 17 is reported and kept; High Bit follows it.
      {17,
       11,
       {"Error|(0028,0101)|BitsStored|WrongValue|\"17\"",
        "Error|(0028,0102)|HighBit|WrongValue|\"11\""},
       16},
      {12, 15, {"Error|(0028,0102)|HighBit|WrongValue|\"15\""}, 11},
      {12, -1, {"Error|(0028,0102)|HighBit|AttributeMissingEmptyUsed|"}, -1},
      {5, 4, {"Error|(0028,0101)|BitsStored|WrongValue|\"5\""}, 4},
  };
  for (const auto& c : kCases) {
    DxImageDicomFileDataController controller;
    DxImageDataRow image;
    CompleteDx(image, SOPClass::DigitalXRayImageStorage_ForPresentation);
    image.imagePixel.bitsStored = c.bitsStored;
    // CompleteDx has set High Bit to 11; without the reset the case marked -1 would still carry
    // that value.
    image.imagePixel.highBit.Reset();
    if (c.highBit >= 0) image.imagePixel.highBit = c.highBit;
    EXPECT_TRUE(controller.CheckInstance(image));
    EXPECT_EQ(Reports(controller), c.reports) << "bits stored " << c.bitsStored;
    // A wrong Bits Stored is reported but not changed, since it describes pixels that are already
    // there. High Bit is derived from it and can be corrected.
    EXPECT_EQ(image.imagePixel.bitsStored.GetValue(), c.bitsStored);
    if (c.highBitAfter < 0)
      EXPECT_TRUE(image.imagePixel.highBit.IsUnset());
    else
      EXPECT_EQ(image.imagePixel.highBit.GetValue(), c.highBitAfter);
  }
}

TEST(DataControllerDxTest, WrongPixelLayoutIsReportedOrCorrected) {
  DxImageDicomFileDataController controller;
  DxImageDataRow image;
  CompleteDx(image, SOPClass::DigitalXRayImageStorage_ForPresentation);
  // Three wrong values are treated in two ways: interpretation and Bits Allocated are reported,
  // while Pixel Representation is also set back to unsigned. The reports follow the order of the
  // checks, not the order of the assignments here.
  image.imagePixel.bitsAllocated = 12;
  image.imagePixel.photometricInterpretation.SetCode("PALETTE COLOR");
  image.imagePixel.pixelRepresentation.SetNumber(1);

  EXPECT_TRUE(controller.CheckInstance(image));
  const std::vector<std::string> expected = {
      "Error|(0028,0004)|PhotometricInterpretation|WrongValue|\"PALETTE COLOR\"",
      "Error|(0028,0100)|BitsAllocated|WrongValue|\"12\"",
      "Error|(0028,0103)|PixelRepresentation|WrongValue|\"0001\"",
  };
  EXPECT_EQ(Reports(controller), expected);
  EXPECT_EQ(image.imagePixel.pixelRepresentation.GetValue(), PixelRepresentation::UnsignedInteger);
  EXPECT_EQ(image.imagePixel.bitsAllocated.GetValue(), 12);
}

TEST(DataControllerDxTest, ImageTypeKeepsTwoValuesAndAnEmptyThird) {
  // A third value is emptied but keeps its place, which is why the second result ends in a
  // separator. A single value counts as a missing image type: the default replaces both places, so
  // "DERIVED" does not survive, and the report quotes the default instead of the old value.
  const struct {
    const char* before;
    const char* after;
    const char* report;
  } kCases[] = {
      {"DERIVED\\SECONDARY", "DERIVED\\SECONDARY", nullptr},
      {"ORIGINAL\\PRIMARY\\PANORAMIC", "ORIGINAL\\PRIMARY\\",
       "Error|(0008,0008)|ImageType|WrongValue|\"ORIGINAL\\PRIMARY\\PANORAMIC\""},
      {"DERIVED", "ORIGINAL\\PRIMARY",
       "Error|(0008,0008)|ImageType|AttributeMissingDefaultUsed|\"ORIGINAL\\PRIMARY\""},
  };
  for (const auto& c : kCases) {
    DxImageDicomFileDataController controller;
    DxImageDataRow image;
    CompleteDx(image, SOPClass::DigitalXRayImageStorage_ForPresentation);
    image.imageType.SetCode(c.before);
    EXPECT_TRUE(controller.CheckInstance(image));
    EXPECT_EQ(image.imageType.ToString("\\"), c.after);
    const std::vector<std::string> expected =
        c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{};
    EXPECT_EQ(Reports(controller), expected) << c.before;
  }
}

TEST(DataControllerDxTest, IncompleteMappingMatrixIsRemovedAndEmptyOneLeftAlone) {
  // The matrix is valid with all 16 elements or with none. 15 is the nearest incomplete case; the
  // check then removes the whole matrix and does not fill the gap.
  for (const int setElements : {0, 15, 16}) {
    DxImageDicomFileDataController controller;
    DxImageDataRow image;
    CompleteDx(image, SOPClass::DigitalXRayImageStorage_ForPresentation);
    for (unsigned int i = 0; i < 16; ++i) {
      // The element is taken from the matrix on every pass, also when it gets no value, so with 15
      // the last one is touched but left unset.
      NumberDataType<double>& element = image.imageToEquipmentMappingMatrix[i];
      if (static_cast<int>(i) < setElements) element = 1.0;
    }
    // The loop has touched the elements even when it set none, so the matrix is emptied again to
    // make this case a row truly without one.
    if (setElements == 0) image.imageToEquipmentMappingMatrix.Reset();
    EXPECT_TRUE(controller.CheckInstance(image));
    if (setElements == 15) {
      const std::vector<std::string> expected = {
          "Error|(0028,9520)|ImageToEquipmentMappingMatrix|WrongValue|\"Matrix not valid\""};
      EXPECT_EQ(Reports(controller), expected);
      EXPECT_EQ(image.imageToEquipmentMappingMatrix.GetCount(), 0u);
    } else {
      EXPECT_TRUE(Reports(controller).empty()) << setElements;
      EXPECT_EQ(image.imageToEquipmentMappingMatrix.GetCount(), static_cast<uint32_t>(setElements));
    }
  }
}

TEST(DataControllerDxTest, RefusesRowsOfOtherKinds) {
  DxImageDicomFileDataController controller;
  // The CT row is complete by its own rules, so only its type can be the reason for the refusal.
  CtImageDataRow ct;
  CompleteCt(ct);
  ImageDataRow image;
  FillPixel(image.imagePixel, 16, 12, "US", 0.0);
  EquipmentDataRow equipment;
  SeriesDataRow series;
  CtSeriesDataRow ctSeries;
  EXPECT_FALSE(controller.CheckInstance(ct));
  EXPECT_FALSE(controller.CheckInstance(image));
  EXPECT_FALSE(controller.CheckEquipment(equipment));
  EXPECT_FALSE(controller.CheckSeries(series));
  // A CT series is refused like a plain one: the controller asks for the X-ray series row and not
  // merely for something more specific than the base.
  EXPECT_FALSE(controller.CheckSeries(ctSeries));
  // One controller served all five calls, so the empty list shows that none of the refusals left a
  // report.
  EXPECT_TRUE(Reports(controller).empty());
}

TEST(DataControllerDxTest, EquipmentNeedsImagerPixelSpacing) {
  DxImageDicomFileDataController controller;
  DxEquipmentDataRow equipment;
  // The spacing is the only equipment attribute whose absence is reported, and it is left empty
  // because no default could be right for an unknown detector.
  EXPECT_TRUE(controller.CheckEquipment(equipment));
  const std::vector<std::string> expected = {
      "Error|(0018,1164)|ImagerPixelSpacing|AttributeMissingEmptyUsed|"};
  EXPECT_EQ(Reports(controller), expected);
  EXPECT_TRUE(equipment.imagerPixelSpacing.IsPresent());
  // The list is evaluated after the check, so it holds the state of the seven attributes that were
  // completed without a report.
  for (const bool present :
       {equipment.institutionName.IsPresent(), equipment.manufacturerModelName.IsPresent(),
        equipment.detectorType.IsPresent(), equipment.detectorID.IsPresent(),
        equipment.detectorManufacturerName.IsPresent(),
        equipment.detectorManufacturerModelName.IsPresent(), equipment.manufacturer.IsPresent()})
    EXPECT_TRUE(present);
}

// One row of the modality tables: the code a series starts with, the code it must end with, and
// the one report expected on the way.
struct ModalityCase {
  const char* before;  // nullptr: none
  const char* after;
  const char* report;  // nullptr: none
};

// The series modality rule of an X-ray controller over the given cases.
template <class Controller, class Series>
void ExpectSeriesModalities(std::initializer_list<ModalityCase> cases) {
  // Each case gets its own controller and series, so no report or corrected modality carries over.
  // The series type must have a presentation intent type, as the X-ray series rows do.
  for (const ModalityCase& c : cases) {
    Controller controller;
    Series series;
    // Intent type and UID are filled in so that any report can only come from the modality.
    series.presentationIntentType.SetCode("FOR PRESENTATION");
    series.seriesInstanceUID.Assign("1.2.3");
    // Clears whatever modality the row type may start with, so a case without a code really begins
    // with none.
    series.modality.Reset();
    if (c.before) series.modality.SetCode(c.before);
    EXPECT_TRUE(controller.CheckSeries(series));
    EXPECT_EQ(series.modality.ToString(), c.after);
    const std::vector<std::string> expected =
        c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{};
    EXPECT_EQ(Reports(controller), expected) << (c.before ? c.before : "(none)");
  }
}

TEST(DataControllerDxTest, SeriesModalityMustBeOfTheXRayFamily) {
  // PX and MG stay although the default is DX, so the rule accepts a family of codes and not one.
  // A foreign code is quoted as it was, while for a missing one the default put in its place is
  // quoted.
  ExpectSeriesModalities<DxImageDicomFileDataController, DxSeriesDataRow>({
      {"PX", "PX", nullptr},
      {"MG", "MG", nullptr},
      {"CT", "DX", "Error|(0008,0060)|Modality|WrongValue|\"CT\""},
      {nullptr, "DX", "Error|(0008,0060)|Modality|AttributeMissingDefaultUsed|\"DX\""},
  });
}

// --- intra-oral X-ray -------------------------------------------------------------------------

TEST(DataControllerIoTest, BareImageGetsIntraoralDefaults) {
  IoImageDicomFileDataController controller;
  IoImageDataRow image;
  // The row starts complete and loses just the four attributes under test, so the reports hold the
  // intra-oral rules and nothing else.
  CompleteIo(image);
  image.teeth.Reset();
  image.positionerType.Reset();
  image.imageLaterality.Reset();
  image.anatomicRegion.Clear();

  EXPECT_TRUE(controller.CheckInstance(image));
  // Two defaults differ from the plain X-ray rules: the laterality becomes "B" instead of "U", and
  // the region gets a real code instead of an empty one. The teeth cannot be guessed and are left
  // empty.
  const std::vector<std::string> expected = {
      "Error|(0008,2228)|PrimaryAnatomicStructureSequence|AttributeMissingEmptyUsed|",
      "Error|(0018,1508)|PositionerType|AttributeMissingDefaultUsed|\"NONE\"",
      "Error|(0020,0062)|ImageLaterality|AttributeMissingDefaultUsed|\"B\"",
      "Error|(0008,2218)|AnatomicRegionSequence|AttributeMissingDefaultUsed|\"T-D1213\"",
  };
  EXPECT_EQ(Reports(controller), expected);
  EXPECT_EQ(image.imageLaterality.GetValue(), Laterality::Both);
  EXPECT_EQ(image.positionerType.GetValue(), PositionerType::None);
  // The default region is a triple of code, coding scheme and meaning. The report names only the
  // code, so the other two are checked here.
  EXPECT_EQ(image.anatomicRegion.GetCodeValue(), "T-D1213");
  EXPECT_EQ(image.anatomicRegion.codingSchemeDesignator.GetEncodedValue(1), "SRT");
  EXPECT_EQ(image.anatomicRegion.codeMeaning.GetEncodedValue(1), "Jaw region");
  // No tooth was added; the sequence is merely marked present and is written without items.
  EXPECT_TRUE(image.teeth.IsPresent());
}

TEST(DataControllerIoTest, ADxImageIsNoIntraoralImage) {
  IoImageDicomFileDataController controller;
  DxImageDataRow image;
  // The SOP class is the intra-oral one and the values are complete, so the refusal rests on the
  // row's type alone: an X-ray image row has no place for the teeth.
  CompleteDx(image, SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  EXPECT_FALSE(controller.CheckInstance(image));
}

TEST(DataControllerIoTest, SeriesModalityDefaultsToIntraoralButCtBecomesDx) {
  // Only the missing modality gets the intra-oral default. A wrong code is corrected as for any
  // X-ray series, which gives DX and not IO.
  ExpectSeriesModalities<IoImageDicomFileDataController, IoSeriesDataRow>({
      {nullptr, "IO", "Error|(0008,0060)|Modality|AttributeMissingDefaultUsed|\"IO\""},
      {"CT", "DX", "Error|(0008,0060)|Modality|WrongValue|\"CT\""},
      {"IO", "IO", nullptr},
  });
}

// --- CT ---------------------------------------------------------------------------------------

TEST(DataControllerCtTest, CompleteSliceIsAcceptedUntouched) {
  CtImageDicomFileDataController controller;
  CtImageDataRow image;
  CompleteCt(image);
  EXPECT_TRUE(controller.CheckInstance(image));
  EXPECT_TRUE(Reports(controller).empty());
  // CompleteCt leaves these three out. They are marked present without a report, so a slice
  // without them still counts as complete.
  EXPECT_TRUE(image.sliceThickness.IsPresent());
  EXPECT_TRUE(image.kvp.IsPresent());
  EXPECT_TRUE(image.acquisitionNumber.IsPresent());
}

TEST(DataControllerCtTest, ImageTypeHasThreeKnownValues) {
  // Each correction quotes the image type as it stood at that moment. "ORIGINAL\OTHER" is reported
  // first for its second value, which becomes PRIMARY; the second report therefore quotes
  // "ORIGINAL\PRIMARY", now for the lacking third value, which becomes AXIAL. A type missing
  // altogether takes one step and one report.
  const struct {
    const char* before;  // nullptr: none
    const char* after;
    std::vector<std::string> reports;
  } kCases[] = {
      {"ORIGINAL\\PRIMARY\\AXIAL\\HELICAL",
       "ORIGINAL\\PRIMARY\\AXIAL",
       {"Error|(0008,0008)|ImageType|WrongValue|\"ORIGINAL\\PRIMARY\\AXIAL\\HELICAL\""}},
      {"DERIVED\\SECONDARY\\LOCALIZER", "DERIVED\\SECONDARY\\LOCALIZER", {}},
      {"ORIGINAL\\OTHER",
       "ORIGINAL\\PRIMARY\\AXIAL",
       {"Error|(0008,0008)|ImageType|WrongValue|\"ORIGINAL\\OTHER\"",
        "Error|(0008,0008)|ImageType|WrongValue|\"ORIGINAL\\PRIMARY\""}},
      // Everything past the third value goes, with one report.
      {"ORIGINAL\\PRIMARY\\AXIAL\\A\\B",
       "ORIGINAL\\PRIMARY\\AXIAL",
       {"Error|(0008,0008)|ImageType|WrongValue|\"ORIGINAL\\PRIMARY\\AXIAL\\A\\B\""}},
      {nullptr,
       "ORIGINAL\\PRIMARY\\AXIAL",
       {"Error|(0008,0008)|ImageType|AttributeMissingDefaultUsed|\"ORIGINAL\\PRIMARY\\AXIAL\""}},
  };
  for (const auto& c : kCases) {
    CtImageDicomFileDataController controller;
    CtImageDataRow image;
    CompleteCt(image);
    // CompleteCt has already set a valid type; it has to go so that the last case starts without
    // any.
    image.imageType.Reset();
    if (c.before) image.imageType.SetCode(c.before);
    EXPECT_TRUE(controller.CheckInstance(image));
    EXPECT_EQ(image.imageType.ToString("\\"), c.after);
    EXPECT_EQ(image.imageType.GetCount(), 3u);
    EXPECT_EQ(Reports(controller), c.reports) << (c.before ? c.before : "(none)");
  }
}

TEST(DataControllerCtTest, RescaleIsInHounsfieldUnits) {
  {
    CtImageDicomFileDataController controller;
    CtImageDataRow image;
    CompleteCt(image);
    // One missing part makes the whole rescale count as missing: the report says a default was
    // used and quotes all three values after completion, here -1024, 1 and HU.
    image.imagePixel.modalityLut.rescale.rescaleSlope.Reset();
    EXPECT_TRUE(controller.CheckInstance(image));
    const std::vector<std::string> expected = {
        "Error|(0028,1052)|RescaleIntercept|AttributeMissingDefaultUsed|"
        "\"-1.02400000E+03 - 1.00000000E+00 - HU\""};
    EXPECT_EQ(Reports(controller), expected);
    EXPECT_EQ(image.imagePixel.modalityLut.rescale.rescaleIntercept.GetValue(), -1024.0);
  }
  CtImageDicomFileDataController controller;
  CtImageDataRow image;
  CompleteCt(image);
  // The rescale is complete this time but has the wrong unit. It is reported as a wrong value with
  // the old US in the quoted text, and the type is then set to HU.
  image.imagePixel.modalityLut.rescale.rescaleType.SetCode("US");
  EXPECT_TRUE(controller.CheckInstance(image));
  const std::vector<std::string> expected = {
      "Error|(0028,1052)|RescaleIntercept|WrongValue|\"-1.02400000E+03 - 1.00000000E+00 - US\""};
  EXPECT_EQ(Reports(controller), expected);
  EXPECT_EQ(image.imagePixel.modalityLut.rescale.rescaleType.ToString(), "HU");
}

TEST(DataControllerCtTest, BareSliceIsReportedInOrder) {
  CtImageDicomFileDataController controller;
  CtImageDataRow image;
  CompleteInstance(image, SOPClass::CTImageStorage);
  image.imagePixel.samplesPerPixel = 1;
  // RGB with a single sample does not fit a CT slice, yet it is only reported. The general rules
  // refuse the reverse, three samples that are not RGB.
  image.imagePixel.photometricInterpretation.SetCode("RGB");
  image.imagePixel.bitsAllocated = 8;
  image.imagePixel.bitsStored = 8;
  image.imagePixel.pixelRepresentation.SetNumber(1);  // CT images may be signed
  image.imagePixel.pixelData.SetBufferWithSize(new unsigned char[4](), 4);

  EXPECT_TRUE(controller.CheckInstance(image));
  // Geometry and image type come first, then the pixel layout, then the rescale. Both values of 8
  // are reported as wrong, though an X-ray image may use other depths than a CT slice; the missing
  // geometry gets no default.
  const std::vector<std::string> expected = {
      "Error|(0028,0030)|PixelSpacing|AttributeMissingEmptyUsed|",
      "Error|(0020,0037)|ImageOrientationPatient|AttributeMissingEmptyUsed|",
      "Error|(0020,0032)|ImagePositionPatient|AttributeMissingEmptyUsed|",
      "Error|(0008,0008)|ImageType|AttributeMissingDefaultUsed|\"ORIGINAL\\PRIMARY\\AXIAL\"",
      "Error|(0028,0004)|PhotometricInterpretation|WrongValue|\"RGB\"",
      "Error|(0028,0100)|BitsAllocated|WrongValue|\"8\"",
      "Error|(0028,0101)|BitsStored|WrongValue|\"8\"",
      "Error|(0028,0102)|HighBit|AttributeMissingEmptyUsed|",
      "Error|(0028,1052)|RescaleIntercept|AttributeMissingDefaultUsed|"
      "\"-1.02400000E+03 - 1.00000000E+00 - HU\"",
  };
  EXPECT_EQ(Reports(controller), expected);
  // The sign survives and is not in the list above, whereas the X-ray controller reports the same
  // value and sets it back to unsigned.
  EXPECT_EQ(image.imagePixel.pixelRepresentation.GetNumber(), 1);
  EXPECT_TRUE(image.pixelSpacing.IsPresent());
}

TEST(DataControllerCtTest, SeriesIsACtSeriesWithFrameOfReference) {
  CtImageDicomFileDataController controller;
  // The plain series is refused before anything is recorded: it lacks a UID and a modality, yet
  // the list expected further down holds only the reports of the CT series.
  SeriesDataRow plain;
  EXPECT_FALSE(controller.CheckSeries(plain));

  CtSeriesDataRow series;
  series.seriesInstanceUID.Assign("1.2.3");
  // A CT series allows one modality only, so MR is reported and replaced, with no family of
  // accepted codes as for X-ray.
  series.modality.SetCode("MR");
  EXPECT_TRUE(controller.CheckSeries(series));
  const std::vector<std::string> expected = {
      "Error|(0020,0052)|FrameOfReferenceUID|AttributeMissingEmptyUsed|",
      "Error|(0008,0060)|Modality|WrongValue|\"MR\"",
  };
  EXPECT_EQ(Reports(controller), expected);
  EXPECT_EQ(series.modality.GetValue(), Modality::CT);
  // The frame of reference is left empty and reported, since a made-up one would claim a spatial
  // relation between images. Position indicator and series number are completed without a report.
  EXPECT_TRUE(series.frameOfReferenceUID.IsPresent());
  EXPECT_TRUE(series.positionReferenceIndicator.IsPresent());
  EXPECT_TRUE(series.seriesNumber.IsPresent());
}

}  // namespace
