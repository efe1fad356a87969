#include <vtkFixedPointVolumeRayCastMapper.h>

#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/Pipeline3DHelper.h"

namespace VtkExtensionsAPI {

// The toolkit's New does not consult the object factory for this class: the changed mapper is
// made explicitly while the extensions are installed.
vtkFixedPointVolumeRayCastMapper* NewFixedPointRayCastMapper() {
  if (IsVtkExtensionsInstalled()) return vtkFixedPointVolumeRayCastMapperEx::New();
  return vtkFixedPointVolumeRayCastMapper::New();
}

}  // namespace VtkExtensionsAPI
