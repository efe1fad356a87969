// The rendering-extension settings of the visualisation core as the application sees them: the
// core's own record, read, applied and reset through the core's entry points.
#pragma once

#include "visu/core/CVisuInterface.h"

namespace ZenaraDental {

using VisuExtensionsSettings = ::VisuExtensionsParameters;

}  // namespace ZenaraDental
