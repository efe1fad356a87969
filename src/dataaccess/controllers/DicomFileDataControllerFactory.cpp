/*
 * Maps a SOP class to a function that creates its data controller. The constructor fills the table
 * once, and Create looks the class up, falls back to one of two general controllers, and calls the
 * chosen function. Each call yields a new controller that the caller owns, so findings of one
 * instance do not mix with those of another.
 */
#include "dataaccess/controllers/DicomFileDataControllerFactory.h"

#include <new>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// One instantiation per controller class gives functions of the same signature, which the table
// can hold as plain pointers.
template <class Controller>
DicomFileDataController* CreateController() {
  // Running out of memory becomes a null result here; any other exception passes through to the
  // caller. The controller's constructor also allocates its error list, and a failure there is
  // caught as well.
  try {
    return new Controller();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// The presentation and processing variants of a class share one controller.
DicomFileDataControllerFactory::DicomFileDataControllerFactory()
    : m_creators{
          {SOPClass::DigitalXRayImageStorage_ForPresentation,
           &CreateController<DxImageDicomFileDataController>},
          {SOPClass::DigitalXRayImageStorage_ForProcessing,
           &CreateController<DxImageDicomFileDataController>},
          {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation,
           &CreateController<IoImageDicomFileDataController>},
          {SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing,
           &CreateController<IoImageDicomFileDataController>},
          {SOPClass::CTImageStorage, &CreateController<CtImageDicomFileDataController>},
      } {}

std::unique_ptr<DicomFileDataController> DicomFileDataControllerFactory::Create(
    SOPClass::Enum sopClass) const {
  const auto found = m_creators.find(sopClass);
  Creator creator = nullptr;
  // The table is asked first, so IsNonImage decides only for classes without an entry.
  if (found != m_creators.end())
    creator = found->second;
  else if (SOPClass::IsNonImage(sopClass))
    creator = &CreateController<DicomFileDataController>;
  else
    creator = &CreateController<GeneralImageDicomFileDataController>;
  return std::unique_ptr<DicomFileDataController>(creator());
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
