/*
 * Maps SOP classes to their UIDs and flags through one table, and modalities to image storage
 * classes. The table file is included here for the rows and in the header for the enum, so the two
 * stay in step.
 */
#include "datamodel/SOPClass.h"

#include "datamodel/OrganisationUID.h"

namespace ZenaraDental {
namespace DataModule {
namespace SOPClass {

const EnumTable& Table() {
  static const EnumRow kRows[] = {
#define ZD_SOP_CLASS(value, identifier, uid, description, flags) \
  {value, #identifier, uid, description, flags},
#include "datamodel/SOPClassTable.inc"
#undef ZD_SOP_CLASS
  };
  // Built on the first call, which is also when the organisation root is read.
  static const EnumTable table(kRows, EnumTable::Options().CodesUnderRoot(GetOrganisationUIDRoot()));
  return table;
}

bool IsNonImage(Enum value) { return (GetEntryOrDefault(value).flags & kImage) == 0; }

Enum FromModality(Modality::Enum modality) {
  struct ModalityClass {
    int32_t modality;
    Enum sopClass;
  };
  // CR, CT, MR, NM, US, OT and XA.
  static const ModalityClass kClasses[] = {
      {1, ComputedRadiographyImageStorage}, {2, CTImageStorage},
      {3, MRImageStorage},                  {4, NuclearMedicineImageStorage},
      {5, UltrasoundImageStorage},          {6, SecondaryCaptureImageStorage},
      {16, XRayAngiographicImageStorage},
  };
  // Modality 2 gives CTImageStorage; a value not listed, such as 7, falls through to
  // UnknownImageStorage.
  for (const ModalityClass& entry : kClasses)
    if (entry.modality == static_cast<int32_t>(modality)) return entry.sopClass;
  return UnknownImageStorage;
}

}  // namespace SOPClass
}  // namespace DataModule
}  // namespace ZenaraDental
