/*
 * Checks that the series, equipment and instance tables choose the concrete class of a row from
 * its SOP class, both for new rows and for copies. The first test exercises the key-to-creator
 * factory by itself; the others go through NewRow and NewRowFrom. A copy takes its class from the
 * SOP class value the source holds at that moment, which may no longer fit the class the source
 * was built in. The copy tests therefore change sopClass after creation and look at which members
 * come across.
 */
#include <gtest/gtest.h>

#include "datamodel/TypedTables.h"

using namespace ZenaraDental::DataModule;

TEST(TypedTables, FactoryKeepsTheFirstCreatorAndKnowsOnlyItsKeys) {
  Factory<SeriesDataRow, SOPClass::Enum, SeriesDataRow* (*)()> factory;
  factory.Register(SOPClass::CTImageStorage, &CreateRow<SeriesDataRow, CtSeriesDataRow>);
  // A second registration under the same key does not replace the first, so Create below still
  // yields the CT row.
  factory.Register(SOPClass::CTImageStorage, &CreateRow<SeriesDataRow, CrSeriesDataRow>);
  SeriesDataRow* row = factory.Create(SOPClass::CTImageStorage);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetRowKind(), DataRowKind::CtSeries);
  // The factory returns a bare row that no table holds, so the caller has to delete it. Rows made
  // by the tables below are not deleted by hand.
  delete row;
  // A key without a creator gives null here, while the tables below answer the same SOP class with
  // a plain row.
  EXPECT_EQ(factory.Create(SOPClass::MRImageStorage), nullptr);
}

TEST(TypedTables, RowsAreMadeInTheClassOfTheirSopClass) {
  struct Case {
    SOPClass::Enum sopClass;
    int32_t kind;
  };
  SeriesDataTable series("Series");
  // The last two entries expect the general series row: the pseudo-colour presentation state does
  // not share the class of the colour one.
  const Case seriesCases[] = {
      {SOPClass::DigitalXRayImageStorage_ForPresentation, DataRowKind::DxSeries},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing, DataRowKind::IoSeries},
      {SOPClass::CTImageStorage, DataRowKind::CtSeries},
      {SOPClass::ComputedRadiographyImageStorage, DataRowKind::CrSeries},
      {SOPClass::ColorSoftcopyPresentationStateStorageSOPClass,
       DataRowKind::PresentationStateSeries},
      {SOPClass::XRay3DCraniofacialImageStorage, DataRowKind::XRay3DCraniofacialSeries},
      {SOPClass::PseudoColorSoftcopyPresentationStateStorageSOPClass, DataRowKind::Series},
      {SOPClass::MRImageStorage, DataRowKind::Series},
  };
  for (const Case& c : seriesCases) {
    // Names the SOP class in any failure, since the expectations inside the loop do not say which
    // case they belong to.
    SCOPED_TRACE(c.sopClass);
    SeriesDataRow* row = series.NewRow(c.sopClass);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRowKind(), c.kind);
    EXPECT_EQ(row->GetState(), DataRowState::New);
    // The SOP class that selected the row is also stored in it. It counts as set but not as
    // present, because these are two separate flags.
    EXPECT_EQ(row->sopClass.GetValue(), c.sopClass);
    EXPECT_FALSE(row->sopClass.IsUnset());
    EXPECT_FALSE(row->sopClass.IsPresent());
  }
  // NewRow alone makes a row count: eight cases give eight rows without any add call. The check
  // has to come before the further NewRow calls below, which would raise the number.
  EXPECT_EQ(series.GetRowCount(true), std::size(seriesCases));
  SeriesDataRow* volume = series.NewRow(SOPClass::XRay3DCraniofacialImageStorage);
  // The craniofacial row starts with its modality already set to DX, while a general series row
  // leaves it unset.
  EXPECT_EQ(volume->modality.GetValue(), Modality::DX);
  EXPECT_FALSE(volume->modality.IsUnset());
  EXPECT_TRUE(series.NewRow(SOPClass::PseudoColorSoftcopyPresentationStateStorageSOPClass)
                  ->modality.IsUnset());

  EquipmentDataTable equipments("Equipments");
  // Intra-oral images share the DX equipment row, although the series and instance tables have a
  // separate IO class for them.
  const Case equipmentCases[] = {
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, DataRowKind::DxEquipment},
      {SOPClass::SecondaryCaptureImageStorage, DataRowKind::ScEquipment},
      {SOPClass::CTImageStorage, DataRowKind::Equipment},
  };
  for (const Case& c : equipmentCases)
    EXPECT_EQ(equipments.NewRow(c.sopClass)->GetRowKind(), c.kind) << c.sopClass;

  InstanceDataTable instances("Instances");
  // The mapping does not mirror the series table. The colour presentation state gets only the
  // general Instance row while the grayscale one has its own class, and MR falls back to Image,
  // not Instance.
  const Case instanceCases[] = {
      {SOPClass::DigitalXRayImageStorage_ForProcessing, DataRowKind::DxImage},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, DataRowKind::IoImage},
      {SOPClass::SecondaryCaptureImageStorage, DataRowKind::ScImage},
      {SOPClass::VLEndoscopicImageStorage, DataRowKind::VlImage},
      {SOPClass::VLPhotographicImageStorage, DataRowKind::VlImage},
      {SOPClass::CTImageStorage, DataRowKind::CtImage},
      {SOPClass::ComputedRadiographyImageStorage, DataRowKind::CrImage},
      {SOPClass::XRay3DCraniofacialImageStorage, DataRowKind::XRay3DCraniofacialImage},
      {SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass,
       DataRowKind::GrayscalePresentationState},
      {SOPClass::ColorSoftcopyPresentationStateStorageSOPClass, DataRowKind::Instance},
      {SOPClass::MRImageStorage, DataRowKind::Image},
      {SOPClass::ZediduReportSOPClass, DataRowKind::ZediduReport},
  };
  for (const Case& c : instanceCases)
    EXPECT_EQ(instances.NewRow(c.sopClass)->GetRowKind(), c.kind) << c.sopClass;
}

TEST(TypedTables, CopiesFollowTheSopClassAndNeverReadMembersTheSourceLacks) {
  SeriesDataTable series("Series");
  // A plain series whose SOP class was changed to CT afterwards.
  SeriesDataRow* plain = series.NewRow(SOPClass::MRImageStorage);
  // Only the value changes; the object stays a plain series row without CT members, yet its copy
  // must be built as a CT row.
  plain->sopClass = SOPClass::CTImageStorage;
  plain->seriesNumber = 3;
  SeriesDataRow* copy = series.NewRowFrom(plain);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRowKind(), DataRowKind::CtSeries);
  EXPECT_EQ(copy->sopClass.GetValue(), SOPClass::CTImageStorage);
  EXPECT_EQ(copy->seriesNumber.GetValue(), 3);
  // The cast relies on the kind checked above. A member the source does not have stays unset in
  // the copy; treating the source as a CT row to fetch it would read beyond the object.
  EXPECT_TRUE(static_cast<CtSeriesDataRow*>(copy)->frameOfReferenceUID.IsUnset());
  EXPECT_EQ(copy->GetState(), DataRowState::New);

  auto* ct = static_cast<CtSeriesDataRow*>(series.NewRow(SOPClass::CTImageStorage));
  ct->frameOfReferenceUID = "1.2.3";
  ct->protocolName.SetValue("head");
  auto* ctCopy = static_cast<CtSeriesDataRow*>(series.NewRowFrom(ct));
  EXPECT_EQ(ctCopy->frameOfReferenceUID.GetValue(), "1.2.3");
  EXPECT_EQ(ctCopy->protocolName.GetEncodedValue(1), "head");

  // An intra-oral SOP class on a DX series row keeps the DX members it shares with the copy.
  auto* dx = static_cast<DxSeriesDataRow*>(
      series.NewRow(SOPClass::DigitalXRayImageStorage_ForPresentation));
  dx->presentationIntentType.SetCode("FOR PRESENTATION");
  dx->sopClass = SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation;
  auto* ioSeries = static_cast<DxSeriesDataRow*>(series.NewRowFrom(dx));
  EXPECT_EQ(ioSeries->GetRowKind(), DataRowKind::IoSeries);
  EXPECT_EQ(ioSeries->presentationIntentType.GetValue(), PresentationIntentType::ForPresentation);
  EXPECT_EQ(ioSeries->modality.GetValue(), Modality::DX);  // copied from the source

  // Null in gives null out, so callers must test the result before using it.
  EXPECT_EQ(series.NewRowFrom(nullptr), nullptr);

  // An image row given the CT SOP class copies as the image it is.
  InstanceDataTable instances("Instances");
  InstanceDataRow* image = instances.NewRow(SOPClass::MRImageStorage);
  static_cast<ImageDataRow*>(image)->imagePixel.rows = 256;
  image->sopClass = SOPClass::CTImageStorage;
  // The dynamic cast proves the real class of the copy, and the fatal check after it stops the
  // test before a null pointer is used.
  auto* ctImage = dynamic_cast<CtImageDataRow*>(instances.NewRowFrom(image));
  ASSERT_NE(ctImage, nullptr);
  EXPECT_EQ(ctImage->imagePixel.rows.GetValue(), 256);
  EXPECT_TRUE(ctImage->pixelSpacing.IsNull());

  auto* io = static_cast<IoImageDataRow*>(
      instances.NewRow(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing));
  io->imageComments.SetValue("molar");
  io->instanceNumber = 12;
  auto* ioCopy = static_cast<IoImageDataRow*>(instances.NewRowFrom(io));
  // Here the source's class and its SOP class agree, so text and number both come across.
  EXPECT_EQ(ioCopy->imageComments.GetEncodedValue(1), "molar");
  EXPECT_EQ(ioCopy->instanceNumber.GetValue(), 12);

  InstanceDataRow* colour =
      instances.NewRow(SOPClass::ColorSoftcopyPresentationStateStorageSOPClass);
  colour->instanceNumber = 5;
  InstanceDataRow* colourCopy = instances.NewRowFrom(colour);
  // The copy is again a general Instance row, and it still carries instanceNumber, which belongs
  // to the base row.
  EXPECT_EQ(colourCopy->GetRowKind(), DataRowKind::Instance);
  EXPECT_EQ(colourCopy->instanceNumber.GetValue(), 5);
}
