/*
 * Decides which row class the series, equipment and instance tables make for a SOP class. Each
 * table gets a list of entries, pairing a SOP class with the means to create and copy its row, and
 * a fallback function for what the list does not settle. The three lists are independent, so one
 * SOP class may have its own row class at one level and the plain one at another. The table
 * constructors at the end hand list and fallback to the shared base class, which does the look-up.
 */
#include "datamodel/TypedTables.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

using Series = SeriesDataRow;
using Equipment = EquipmentDataRow;
using Instance = InstanceDataRow;

// In registration order; a SOP class listed twice keeps its first row class.
const RowClassEntry<Series> kSeriesClasses[] = {
    RowClass<Series, DxSeriesDataRow, Series>(SOPClass::DigitalXRayImageStorage_ForPresentation),
    RowClass<Series, DxSeriesDataRow, Series>(SOPClass::DigitalXRayImageStorage_ForProcessing),
    RowClass<Series, IoSeriesDataRow, DxSeriesDataRow, Series>(
        SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation),
    RowClass<Series, IoSeriesDataRow, DxSeriesDataRow, Series>(
        SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing),
    RowClass<Series, CtSeriesDataRow, Series>(SOPClass::CTImageStorage),
    RowClass<Series, CrSeriesDataRow, Series>(SOPClass::ComputedRadiographyImageStorage),
    RowClass<Series, PresentationStateSeriesDataRow, Series>(
        SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass),
    RowClass<Series, PresentationStateSeriesDataRow, Series>(
        SOPClass::ColorSoftcopyPresentationStateStorageSOPClass),
    RowClass<Series, XRay3DCraniofacialSeriesDataRow, Series>(
        SOPClass::XRay3DCraniofacialImageStorage),
};

// Serves SOP classes missing from the list above with the plain series row. Secondary capture is
// one: its series is plain, though its equipment and instance have classes of their own.
RowClassEntry<Series> SeriesFallback(SOPClass::Enum sopClass) {
  return RowClass<Series, Series>(sopClass);
}

// Intraoral images share the DX equipment class here, unlike in the series and instance lists,
// where they have IO classes. CT, CR and presentation states are not listed and so get plain
// equipment from the fallback.
const RowClassEntry<Equipment> kEquipmentClasses[] = {
    RowClass<Equipment, DxEquipmentDataRow, Equipment>(
        SOPClass::DigitalXRayImageStorage_ForPresentation),
    RowClass<Equipment, DxEquipmentDataRow, Equipment>(
        SOPClass::DigitalXRayImageStorage_ForProcessing),
    RowClass<Equipment, DxEquipmentDataRow, Equipment>(
        SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation),
    RowClass<Equipment, DxEquipmentDataRow, Equipment>(
        SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing),
    RowClass<Equipment, ScEquipmentDataRow, Equipment>(SOPClass::SecondaryCaptureImageStorage),
};

RowClassEntry<Equipment> EquipmentFallback(SOPClass::Enum sopClass) {
  return RowClass<Equipment, Equipment>(sopClass);
}

// Colour presentation states have no row class of their own: their creator makes nothing, so
// the fallback decides.
Instance* CreateNothing() {
  return nullptr;
}

using Image = ImageDataRow;

// In each entry the first type is the common base and the second the class to be made, followed by
// the more general classes back to that base. An intraoral image thus runs from IO image through
// DX image and image to instance. The colour presentation state entry is written out by hand
// because its creator differs from the one RowClass would give.
const RowClassEntry<Instance> kInstanceClasses[] = {
    RowClass<Instance, DxImageDataRow, Image, Instance>(
        SOPClass::DigitalXRayImageStorage_ForPresentation),
    RowClass<Instance, DxImageDataRow, Image, Instance>(
        SOPClass::DigitalXRayImageStorage_ForProcessing),
    RowClass<Instance, IoImageDataRow, DxImageDataRow, Image, Instance>(
        SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation),
    RowClass<Instance, IoImageDataRow, DxImageDataRow, Image, Instance>(
        SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing),
    RowClass<Instance, ScImageDataRow, Image, Instance>(SOPClass::SecondaryCaptureImageStorage),
    RowClass<Instance, VlImageDataRow, Image, Instance>(SOPClass::VLEndoscopicImageStorage),
    RowClass<Instance, VlImageDataRow, Image, Instance>(SOPClass::VLPhotographicImageStorage),
    RowClass<Instance, CtImageDataRow, Image, Instance>(SOPClass::CTImageStorage),
    RowClass<Instance, CrImageDataRow, Image, Instance>(SOPClass::ComputedRadiographyImageStorage),
    RowClass<Instance, GrayscalePresentationStateDataRow, PresentationStateDataRow, Instance>(
        SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass),
    {SOPClass::ColorSoftcopyPresentationStateStorageSOPClass, &CreateNothing,
     &CopyRowAs<Instance, Instance>},
    RowClass<Instance, XRay3DCraniofacialImageDataRow, Image, Instance>(
        SOPClass::XRay3DCraniofacialImageStorage),
    RowClass<Instance, ZediduReportDataRow, Instance>(SOPClass::ZediduReportSOPClass),
};

// Anything not known as a non-image gets an image row, so an unlisted storage class still has the
// image members. A new class without pixels must therefore be recognised by IsNonImage or listed
// above. The same test settles the colour presentation state, whose own creator returns null.
RowClassEntry<Instance> InstanceFallback(SOPClass::Enum sopClass) {
  if (SOPClass::IsNonImage(sopClass)) return RowClass<Instance, Instance>(sopClass);
  return RowClass<Instance, Image, Instance>(sopClass);
}

}  // namespace

// The count is taken from the array itself, so an entry added to the list needs no change here.
SeriesDataTable::SeriesDataTable(const std::string& name)
    : SOPClassDataTable<SeriesDataRow>(name, kSeriesClasses, std::size(kSeriesClasses),
                                       &SeriesFallback) {}

EquipmentDataTable::EquipmentDataTable(const std::string& name)
    : SOPClassDataTable<EquipmentDataRow>(name, kEquipmentClasses, std::size(kEquipmentClasses),
                                          &EquipmentFallback) {}

InstanceDataTable::InstanceDataTable(const std::string& name)
    : SOPClassDataTable<InstanceDataRow>(name, kInstanceClasses, std::size(kInstanceClasses),
                                         &InstanceFallback) {}

}  // namespace DataModule
}  // namespace ZenaraDental
